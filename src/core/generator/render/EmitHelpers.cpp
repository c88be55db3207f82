/*
 * Small text builders that the page writers share: HTML colours from packed 32-bit values,
 * escaping or dropping HTML special characters, BODY tags, padding, and money and rate texts. The
 * money and rate texts follow the decimal form the cart script uses. Every function builds a new
 * string from its arguments alone.
 */
#include "core/generator/render/EmitHelpers.h"

#include <QByteArray>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zt {
namespace {

// Only the low eight bits are used, as two uppercase hex digits.
QString hexByte(quint32 value)
{
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

bool isSpecial(QChar c)
{
    return c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('&') || c == QLatin1Char('<') ||
           c == QLatin1Char('>');
}

// q is the attribute quote: a double quote for bodyTag, empty for bodyTagBare.
QString bodyTagWith(const QString& image, quint32 bg, quint32 text, quint32 link, quint32 vlink, quint32 alink,
                    const QString& q)
{
    QString tag = QStringLiteral("<BODY ");
    if (!image.isEmpty())
        tag += QStringLiteral("Background=") + q + image + q + QLatin1Char(' ');
    tag += QStringLiteral("BGCOLOR=") + q + htmlColor(bg) + q + QStringLiteral(" TEXT=") + q + htmlColor(text) + q +
           QStringLiteral(" LINK=") + q + htmlColor(link) + q + QStringLiteral(" VLINK=") + q + htmlColor(vlink) + q +
           QStringLiteral(" ALINK=") + q + htmlColor(alink) + q + QLatin1Char('>');
    return tag;
}

} // namespace

QString htmlColor(quint32 colour)
{
    // The low byte comes first. Example: 0x0000FF gives "#FF0000" and 0xFF0000 gives "#0000FF".
    return QLatin1Char('#') + hexByte(colour) + hexByte(colour >> 8) + hexByte(colour >> 16);
}

QString htmlEscape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\'':
        // Both quote characters become &quot;.
        case '"': out += QStringLiteral("&quot;"); break;
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        default: out += c;
        }
    }
    return out;
}

QString stripSpecials(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (!isSpecial(c))
            out += c;
    }
    return out;
}

QString bodyTag(const QString& image, quint32 bg, quint32 text, quint32 link, quint32 vlink, quint32 alink)
{
    return bodyTagWith(image, bg, text, link, vlink, alink, QStringLiteral("\""));
}

QString bodyTagBare(const QString& image, quint32 bg, quint32 text, quint32 link, quint32 vlink, quint32 alink)
{
    return bodyTagWith(image, bg, text, link, vlink, alink, QString());
}

QString centeredImage(const QString& file)
{
    return QStringLiteral("<IMG SRC=\"") + file.trimmed() + QStringLiteral("\" ALIGN=CENTER>");
}

QString creditFooter()
{
    return QStringLiteral("<CENTER><BR><BR><BR><BR><H5><EM>This Page was Created Using <A HREF=\"") + MakerHomePage +
           QStringLiteral("\" TARGET=\"ZtvHomePageWindow\">Zantrove 2001</A><BR></EM></H5></CENTER></BODY></HTML>");
}

// Divides a percentage text by 100 by moving its point two places left. Examples: "7.5" becomes
// "0.075", "17.5" becomes "0.175", and "117.5" becomes "1.175".
QString rateToFraction(const QString& rate)
{
    const qsizetype p = rate.indexOf(QLatin1Char('.')) + 1; // position from 1, 0 for none
    QString rest = rate;
    if (p > 0)
        rest.remove(p - 1, 1);
    if (p == 2)
        return QStringLiteral("0.0") + rest;
    if (p == 3)
        return QStringLiteral("0.") + rest;
    const qsizetype at = p - 2 < 1 ? 0 : p - 3; // before the character at position p - 2
    rest.insert(at, QLatin1Char('.'));
    return rest;
}

QString padRight(const QString& text, int width)
{
    return text.size() >= width ? text : text + QString(width - text.size(), QLatin1Char(' '));
}

QString padLeft(const QString& text, int width)
{
    return text.size() >= width ? text : QString(width - text.size(), QLatin1Char(' ')) + text;
}

QString pointDecimal(const QString& text, QChar decimalSeparator)
{
    QString out = text;
    const qsizetype at = out.indexOf(decimalSeparator);
    if (at >= 0)
        out[at] = QLatin1Char('.');
    return out;
}

QString chargeText(double charge)
{
    if (!std::isfinite(charge))
        return QStringLiteral("0.00");
    // The shortest decimal text that reads back as the charge: what was typed, not the binary value's expansion.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(charge), std::chars_format::fixed);
    const QByteArray text(buf, r.ptr - buf);
    const qsizetype point = text.indexOf('.');
    QByteArray whole = point < 0 ? text : text.left(point);
    QByteArray fraction = point < 0 ? QByteArray() : text.mid(point + 1);
    // Rounds half up on the third decimal digit of the text. Example: 2.675 gives "2.675", then
    // digits "267", which becomes "268" and "2.68".
    const bool up = fraction.size() > 2 && fraction[2] >= '5';
    fraction = (fraction + "00").left(2);
    QByteArray digits = whole + fraction;
    if (up) {
        qsizetype i = digits.size() - 1;
        // A carry through all nines adds a leading 1: 9.995 gives "999", then "000", then "1000",
        // which is "10.00".
        for (; i >= 0 && digits[i] == '9'; --i)
            digits[i] = '0';
        if (i >= 0)
            ++digits[i];
        else
            digits.prepend('1');
    }
    // At least three digits stay, so 0.05 keeps "005" and becomes "0.05".
    while (digits.size() > 3 && digits[0] == '0')
        digits.remove(0, 1);
    const bool zero = digits.count('0') == digits.size();
    QString out =
        QString::fromLatin1(digits.left(digits.size() - 2)) + QLatin1Char('.') + QString::fromLatin1(digits.right(2));
    // No minus sign on a value that rounds to zero: -0.001 gives "0.00".
    return charge < 0 && !zero ? QLatin1Char('-') + out : out;
}

QString rateText(const QString& pointRate)
{
    const QString rate = pointRate.trimmed();
    if (rate.isEmpty())
        return QStringLiteral("0.00");
    // A bare whole number gets two decimals: "5" becomes "5.00". Empty text becomes "0.00", and
    // any other text is returned trimmed.
    if (!rate.contains(QLatin1Char('.')) && std::all_of(rate.begin(), rate.end(), [](QChar c) { return c.isDigit(); }))
        return rate + QStringLiteral(".00");
    return rate;
}

} // namespace zt
