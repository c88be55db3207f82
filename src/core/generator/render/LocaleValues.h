#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

namespace zt {

// The regional money and number format of the machine that generates a shop. The generated pages carry these
// values as text, so a shop shows amounts in the merchant's format, not the visitor's.
struct LocaleValues {
    QString currencySymbol = QStringLiteral("$");
    bool symbolAfterAmount = false; // "12.50 $" rather than "$12.50"
    bool symbolSeparated = false;   // a blank between amount and symbol ("12,50 €")
    QChar decimalSeparator = QLatin1Char('.');
    QChar groupSeparator = QLatin1Char(','); // thousands separator of displayed prices; null for none
    int currencyDecimals = 2;
    QString language = QStringLiteral("en"); // the pages' language as a BCP 47 tag ("en-AU")

    // The values of a locale: QLocale::system() for the machine's, QLocale(u"de_DE") to fix them.
    static LocaleValues fromLocale(const QLocale& locale);
};

} // namespace zt
