/*
 * Builds a LocaleValues from a QLocale. The currency symbol, language tag and separators come
 * straight from the locale. The symbol's side, its spacing and the number of decimals are read off
 * the locale's own rendering of a sample amount. The two symbol flags keep the struct's defaults
 * when that sample shows no marker or no digit '1'.
 */
#include "core/generator/render/LocaleValues.h"

#include <algorithm>

namespace zt {

LocaleValues LocaleValues::fromLocale(const QLocale& locale)
{
    LocaleValues v;
    v.currencySymbol = locale.currencySymbol(QLocale::CurrencySymbol);
    v.language = locale.bcp47Name();
    // An empty tag, or the "C" of the C locale, becomes "en", so the pages' LANG attribute always
    // names a language.
    if (v.language.isEmpty() || v.language == QLatin1String("C"))
        v.language = QStringLiteral("en");
    const QString decimal = locale.decimalPoint();
    // Only the first character of the decimal point is kept, and an empty one falls back to '.'.
    v.decimalSeparator = decimal.isEmpty() ? QLatin1Char('.') : decimal.front();
    const QString group = locale.groupSeparator();
    // An empty group separator becomes a null QChar, which the struct reads as no grouping.
    v.groupSeparator = group.isEmpty() ? QChar() : group.front();
    // The two characters tested here are written as an ASCII blank instead.
    if (v.groupSeparator == QChar(0x00A0) || v.groupSeparator == QChar(0x202F))
        v.groupSeparator = QLatin1Char(' '); // Windows writes a plain blank

    // Position, spacing and decimals of the currency format, read off a sample amount ("$1.50", "1,50 €").
    const QString marker = QStringLiteral("\u00A4");
    const QString sample = locale.toCurrencyString(1.5, marker);
    const qsizetype symbolAt = sample.indexOf(marker);
    const qsizetype digitAt = sample.indexOf(QLatin1Char('1'));
    if (symbolAt >= 0 && digitAt >= 0) {
        v.symbolAfterAmount = symbolAt > digitAt;
        // For a sample "1,50 ¤" this takes the text from the '1' up to the marker, "1,50 ". That
        // text holds a blank, so symbolSeparated is true. For "¤1.50" the text between marker and
        // digit is empty, so it is false.
        const QString between = v.symbolAfterAmount ? sample.mid(digitAt, symbolAt - digitAt)
                                                    : sample.mid(symbolAt + 1, digitAt - symbolAt - 1);
        v.symbolSeparated = std::any_of(between.begin(), between.end(), [](QChar c) { return c.isSpace(); });
    }
    // The search starts at the amount's first digit, so a separator character in text before the
    // amount is not taken for the decimal point.
    const qsizetype point = sample.indexOf(v.decimalSeparator, digitAt >= 0 ? digitAt : 0);
    int decimals = 0;
    if (point >= 0) {
        // Counts the digits straight after the separator: "1.50" gives 2. With no separator after
        // the amount, decimals stays 0.
        for (qsizetype i = point + 1; i < sample.size() && sample[i].isDigit(); ++i)
            ++decimals;
    }
    v.currencyDecimals = decimals;
    return v;
}

} // namespace zt
