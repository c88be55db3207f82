/*
 * Turns doubles into plain decimal text in three ways: the shortest round-trip form from
 * std::to_chars, QString::number rounding with trailing zeros stripped, and rounding by hand on
 * the digits of the shortest form for fixed decimals.
 */
#include "core/base/NumberText.h"

#include <charconv>
#include <cmath>

namespace zt {

QString formatPlainNumber(double value)
{
    if (!std::isfinite(value))
        return QString();
    // Zero compares equal to -0, which would otherwise print with a sign.
    if (value == 0)
        return QStringLiteral("0"); // also for -0
    char buffer[400];               // room for the longest fixed form of a double
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc())
        return QString::number(value, 'f', 17);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString formatPlainNumber(double value, int maxDecimals)
{
    QString text = QString::number(value, 'f', maxDecimals);
    if (text.contains(QLatin1Char('.'))) {
        // Zeros are stripped only after a point, so "100" keeps its zeros. -0.001 with two
        // decimals goes "-0.00", "-0.", "-0" and then "0".
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

bool formatFixedNumber(double value, int decimals, QByteArray* out)
{
    if (!std::isfinite(value))
        return false;
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
    if (r.ec != std::errc())
        return false;
    const QByteArray text(buf, r.ptr - buf);
    const qsizetype dot = text.indexOf('.');
    QByteArray whole = dot < 0 ? text : text.left(dot);
    QByteArray frac = dot < 0 ? QByteArray() : text.mid(dot + 1);
    bool up = false;
    // Only the first dropped digit of the shortest form decides: 2.675 with two decimals gives
    // whole "2", frac "67" and up set, so digits "267" become "268", read as "2.68".
    if (frac.size() > decimals) {
        up = frac[decimals] >= '5';
        frac.truncate(decimals);
    }
    // Short fractions are padded: 2.5 with three decimals gives frac "500".
    frac.append(QByteArray(decimals - frac.size(), '0'));
    QByteArray digits = whole + frac;
    if (up) {
        qsizetype i = digits.size() - 1;
        for (; i >= 0; --i) {
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                digits[i] = char(digits[i] + 1);
                break;
            }
        }
        // A carry through all nines adds a digit: 9.995 with two decimals turns "999" into "000",
        // then "1000", read as "10.00".
        if (i < 0)
            digits.prepend('1');
    }
    // The sign is dropped when every digit is zero: -0.001 with two decimals gives "0.00".
    const bool zero = digits.count('0') == digits.size();
    out->clear();
    if (value < 0 && !zero)
        out->append('-');
    out->append(digits.left(digits.size() - decimals));
    if (decimals > 0)
        out->append('.').append(digits.right(decimals));
    return true;
}

} // namespace zt
