/*
 * Builds the message shown when a typed number is outside a field's range, writing the field's
 * plain limit string in the current locale's format.
 */
#include "gui/widgets/NumberLimit.h"

#include "core/tables/FieldDef.h"

#include <QLocale>

namespace zt {

namespace {

// A plain limit ("-999999999.99999999") in the locale's form with at most `decimals` decimals.
QString limitWords(const QString& plain, int decimals)
{
    const QLocale locale;
    const bool negative = plain.startsWith(QLatin1Char('-'));
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    // Example: "-999999999.99999999" with 2 decimals gives the whole part "999999999". Separators
    // go before indexes 3 and 6, and the decimals are cut to "99", giving "-999,999,999.99" in an
    // English locale.
    const QString whole = plain.mid(negative ? 1 : 0, point < 0 ? -1 : point - (negative ? 1 : 0));
    QString text;
    // Group the whole digits from the right as the locale does.
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            text += locale.groupSeparator();
        text += whole.at(i);
    }
    if (point >= 0 && decimals > 0)
        text += locale.decimalPoint() + plain.mid(point + 1, decimals);
    return negative ? locale.negativeSign() + text : text;
}

} // namespace

QString numberLimitProblem(const QString& caption, const FieldDef& field, double value, int shownDecimals)
{
    if (field.holdsNumber(value))
        return QString();
    const bool negative = value < 0;
    // The sign of the rejected value picks which end of the range to report.
    const QString limit = field.numberLimit(negative);
    if (limit.isEmpty())
        return QStringLiteral("%1 cannot hold this number.").arg(caption);
    return QStringLiteral("%1 can be at %2 %3.")
        .arg(caption, negative ? QStringLiteral("least") : QStringLiteral("most"), limitWords(limit, shownDecimals));
}

} // namespace zt
