// Page bytes: the digits of prices (a fast exact path for common prices, and the general path through the decimal
// form of the binary value) against a plain reference that rounds the printed digits, and escaping on the way to
// Windows-1252.
#include "core/generator/render/PageBytes.h"

#include <QRandomGenerator>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>

using namespace zt;

namespace {

// Eight significant digits from the printed exponent form, then the decimals, halves away from zero at both steps.
QString referenceDigits(double value, int decimals)
{
    if (!std::isfinite(value) || value == 0.0)
        return QString::number(0.0, 'f', decimals);
    const QString e = QString::number(std::fabs(value), 'e', 7);
    QString digits = e.left(1) + e.mid(2, 7);
    int point = e.mid(e.indexOf(QLatin1Char('e')) + 1).toInt() + 1;
    if (point < 0) {
        digits.prepend(QString(-point, QLatin1Char('0')));
        point = 0;
    }
    const int keep = point + decimals;
    if (digits.size() < keep)
        digits += QString(keep - digits.size(), QLatin1Char('0'));
    const bool up = digits.size() > keep && digits[keep] >= QLatin1Char('5');
    digits.truncate(keep);
    if (up) {
        int i = keep - 1;
        for (; i >= 0 && digits[i] == QLatin1Char('9'); --i)
            digits[i] = QLatin1Char('0');
        if (i >= 0) {
            digits[i] = QChar(digits[i].unicode() + 1);
        } else {
            digits.prepend(QLatin1Char('1'));
            ++point;
        }
    }
    QString whole = digits.left(point);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    return decimals > 0 ? whole + QLatin1Char('.') + digits.mid(point) : whole;
}

QString digitsOf(double value, int decimals)
{
    char buf[pagebytes::FixedDigitsSize];
    return QString::fromLatin1(buf, pagebytes::fixedDigits(value, decimals, buf));
}

} // namespace

TEST(PageBytes, PriceDigitsRoundLikeThePrintedValue)
{
    const struct {
        double value;
        int decimals;
        const char* digits;
    } cases[] = {
        {12.5, 2, "12.50"},
        {2.675, 2, "2.68"},
        {1.005, 2, "1.01"},
        {0.125, 2, "0.13"},
        {1234567.891, 2, "1234567.90"},
        {1234567.25, 1, "1234567.3"},
        {12345678.5, 0, "12345679"},
        {9.999999951, 2, "10.00"},
        {0.0000000125, 2, "0.00"},
        {99999999.5, 0, "100000000"},
        {0, 3, "0.000"},
        {-3.5, 2, "3.50"},
        {1e300, 0, nullptr},
        {5e-324, 4, "0.0000"},
    };
    for (const auto& c : cases) {
        const QString expected = c.digits ? QString::fromLatin1(c.digits) : referenceDigits(c.value, c.decimals);
        EXPECT_EQ(digitsOf(c.value, c.decimals), expected) << c.value << " " << c.decimals;
    }
    // Prices of every kind, ties of the binary value among them, against the reference.
    QRandomGenerator random(20261213);
    for (int i = 0; i < 200000; ++i) {
        double value = 0;
        switch (i % 5) {
        case 0: value = std::ldexp(random.generateDouble(), int(random.bounded(80)) - 40); break;
        case 1: value = std::round(random.generateDouble() * 1e8) / 100.0; break;
        case 2: value = double(random.bounded(1u << 30)) / 8.0; break;
        case 3: value = i / 200.0 + 0.005; break;
        default: value = std::bit_cast<double>(random.generate64()); break;
        }
        const int decimals = int(random.bounded(5));
        ASSERT_EQ(digitsOf(value, decimals), referenceDigits(value, decimals)) << value << " " << decimals;
    }
}

TEST(PageBytes, TextIsEscapedOnItsWayToWindows1252)
{
    const struct {
        const char16_t* text;
        pagebytes::Escape escape;
        const char* bytes;
    } cases[] = {
        {u"Fish & \"Chips\" <b>'s", pagebytes::Escape::Shopper, "Fish &amp; &quot;Chips&quot; &lt;b&gt;&#39;s"},
        {u"O'Neil \\ \"x\" <&>", pagebytes::Escape::Script, "O\\'Neil \\\\ &quot;x&quot; &lt;&amp;&gt;"},
        {u"O'Neil \\ \"x\" <&>", pagebytes::Escape::ScriptPlain, "ONeil \\\\ x "},
        {u"Cr\u00e8me \u20ac5", pagebytes::Escape::None,
         "Cr\xe8me \x80"
         "5"},
    };
    for (const auto& c : cases) {
        pagebytes::Bytes out;
        ASSERT_TRUE(pagebytes::append(out, QStringView(c.text), c.escape, nullptr));
        EXPECT_EQ(out.toByteArray(), QByteArray(c.bytes));
    }
    // Characters Windows-1252 lacks are numeric character references, whatever the escape.
    for (auto escape : {pagebytes::Escape::None, pagebytes::Escape::Shopper, pagebytes::Escape::Script}) {
        pagebytes::Bytes out;
        EXPECT_TRUE(pagebytes::append(out, u"ab\u0394c\U0001F600", escape, nullptr));
        EXPECT_EQ(out.toByteArray(), QByteArray("ab&#916;c&#128512;"));
    }
}
