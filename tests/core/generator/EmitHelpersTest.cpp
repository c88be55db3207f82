// The emit helpers of the page writers, the locale values and the price texts every writer shares.
#include "core/generator/render/EmitHelpers.h"
#include "core/base/CodePage.h"
#include "core/base/UserMessages.h"
#include "core/generator/render/GenerationContext.h"
#include "core/generator/render/LocaleValues.h"
#include "core/pricelist/Paths.h"
#include "core/pricelist/PriceListStore.h"
#include "core/settings/ShopSettings.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zt;

namespace {

// One named call of a helper and the exact text it must return. The name becomes the test's
// suffix.
struct TextCase {
    const char* name;
    std::function<QString()> call;
    QString expected;
};

// Found by argument-dependent lookup, this makes gtest print the case name for a failing parameter
// instead of the object's raw bytes.
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

class EmitHelpers : public ::testing::TestWithParam<TextCase> {};

TEST_P(EmitHelpers, GivesTheText)
{
    // Comparing std::string copies lets gtest print both texts readably on failure.
    EXPECT_EQ(GetParam().call().toStdString(), GetParam().expected.toStdString());
}

// Background image for the body cases. With an empty QString, the Background attribute is left out
// entirely.
const QString back = QStringLiteral("back.gif");
// Colours keep red in the low byte, so blue is 0xFF0000 and red 0x0000FF. htmlColor swaps the
// bytes back, e.g. 0x00FF8000 to #0080FF, and drops the high byte, so 0x8000000F gives #0F0000.
constexpr quint32 white = 0xFFFFFF, black = 0, blue = 0xFF0000, purple = 0x800080, red = 0x0000FF;

// htmlEscape turns both quote kinds into &quot; and leaves non-ASCII unchanged. stripSpecials
// removes & < > ' and " but keeps spaces. chargeText gives 1.005 as 1.01 and carries 999.995 to
// 1000.00. rateToFraction divides by 100 to four decimals: "12.50" becomes "0.1250". padLeft and
// padRight never shorten, and pointDecimal replaces only the first separator.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmitHelpers,
    ::testing::Values(
        TextCase{"colour_red", [] { return htmlColor(255); }, QStringLiteral("#FF0000")},
        TextCase{"colour_bytes_swapped", [] { return htmlColor(0x00FF8000); }, QStringLiteral("#0080FF")},
        TextCase{"colour_system_colour_untranslated", [] { return htmlColor(0x8000000F); }, QStringLiteral("#0F0000")},
        TextCase{"colour_black", [] { return htmlColor(0); }, QStringLiteral("#000000")},
        TextCase{"colour_white", [] { return htmlColor(0x00FFFFFF); }, QStringLiteral("#FFFFFF")},
        TextCase{"escape", [] { return htmlEscape(u"A&B <x> 'y'"); },
                 QStringLiteral("A&amp;B &lt;x&gt; &quot;y&quot;")},
        TextCase{"escape_double_quote", [] { return htmlEscape(u"say \"hi\""); }, QStringLiteral("say &quot;hi&quot;")},
        TextCase{"escape_other_characters_unchanged", [] { return htmlEscape(u"Caf\u00e9 \u20ac5"); },
                 QStringLiteral("Caf\u00e9 \u20ac5")},
        TextCase{"strip", [] { return stripSpecials(u"A&B <x> 'y'"); }, QStringLiteral("AB x y")},
        TextCase{"strip_double_quote", [] { return stripSpecials(u"O\"Neil's"); }, QStringLiteral("ONeils")},
        TextCase{"body_with_image", [] { return bodyTag(back, white, black, blue, purple, red); },
                 QStringLiteral("<BODY Background=\"back.gif\" BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\" LINK=\"#0000FF\" "
                                "VLINK=\"#800080\" ALINK=\"#FF0000\">")},
        TextCase{"body_without_image", [] { return bodyTag(QString(), white, black, blue, purple, red); },
                 QStringLiteral("<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\" LINK=\"#0000FF\" VLINK=\"#800080\" "
                                "ALINK=\"#FF0000\">")},
        TextCase{"body_bare_with_image", [] { return bodyTagBare(back, white, black, blue, purple, red); },
                 QStringLiteral("<BODY Background=back.gif BGCOLOR=#FFFFFF TEXT=#000000 LINK=#0000FF VLINK=#800080 "
                                "ALINK=#FF0000>")},
        TextCase{"body_bare_without_image", [] { return bodyTagBare(QString(), white, black, blue, purple, red); },
                 QStringLiteral("<BODY BGCOLOR=#FFFFFF TEXT=#000000 LINK=#0000FF VLINK=#800080 ALINK=#FF0000>")},
        TextCase{"centered_image_trimmed", [] { return centeredImage(QStringLiteral("  logo.gif ")); },
                 QStringLiteral("<IMG SRC=\"logo.gif\" ALIGN=CENTER>")},
        TextCase{"credit_footer", [] { return creditFooter(); },
                 QStringLiteral("<CENTER><BR><BR><BR><BR><H5><EM>This Page was Created Using <A HREF=\"") +
                     MakerHomePage +
                     QStringLiteral("\" TARGET=\"ZtvHomePageWindow\">Zantrove 2001</A><BR></EM></H5></CENTER></BODY>"
                                    "</HTML>")},
        TextCase{"charge_half_cent_up", [] { return chargeText(6.005); }, QStringLiteral("6.01")},
        TextCase{"charge_binary_below_half", [] { return chargeText(1.005); }, QStringLiteral("1.01")},
        TextCase{"charge_millions_keep_cents", [] { return chargeText(9876543.21); }, QStringLiteral("9876543.21")},
        TextCase{"charge_carry", [] { return chargeText(999.995); }, QStringLiteral("1000.00")},
        TextCase{"charge_below_a_cent", [] { return chargeText(0.004); }, QStringLiteral("0.00")},
        TextCase{"charge_negative", [] { return chargeText(-2.5); }, QStringLiteral("-2.50")},
        TextCase{"rate_empty", [] { return rateText(QStringLiteral("  ")); }, QStringLiteral("0.00")},
        TextCase{"rate_whole", [] { return rateText(QStringLiteral("7")); }, QStringLiteral("7.00")},
        TextCase{"rate_as_stored", [] { return rateText(QStringLiteral("12.50")); }, QStringLiteral("12.50")},
        TextCase{"fraction_5", [] { return rateToFraction(QStringLiteral("5.00")); }, QStringLiteral("0.0500")},
        TextCase{"fraction_12_5", [] { return rateToFraction(QStringLiteral("12.50")); }, QStringLiteral("0.1250")},
        TextCase{"fraction_100", [] { return rateToFraction(QStringLiteral("100.00")); }, QStringLiteral("1.0000")},
        TextCase{"fraction_0", [] { return rateToFraction(QStringLiteral("0.00")); }, QStringLiteral("0.0000")},
        TextCase{"fraction_1000", [] { return rateToFraction(QStringLiteral("1000.00")); }, QStringLiteral("10.0000")},
        TextCase{"fraction_without_point", [] { return rateToFraction(QStringLiteral("5")); }, QStringLiteral(".5")},
        TextCase{"pad_left", [] { return padLeft(QStringLiteral("Tax"), 6); }, QStringLiteral("   Tax")},
        TextCase{"pad_right", [] { return padRight(QStringLiteral("Tax"), 6); }, QStringLiteral("Tax   ")},
        TextCase{"pad_left_longer_unchanged", [] { return padLeft(QStringLiteral("Taxation"), 6); },
                 QStringLiteral("Taxation")},
        TextCase{"pad_right_longer_unchanged", [] { return padRight(QStringLiteral("Taxation"), 6); },
                 QStringLiteral("Taxation")},
        TextCase{"point_decimal_comma", [] { return pointDecimal(QStringLiteral("12,50"), QLatin1Char(',')); },
                 QStringLiteral("12.50")},
        TextCase{"point_decimal_first_only", [] { return pointDecimal(QStringLiteral("1,2,3"), QLatin1Char(',')); },
                 QStringLiteral("1.2,3")},
        TextCase{"point_decimal_without_separator", [] { return pointDecimal(QStringLiteral("12"), QLatin1Char(',')); },
                 QStringLiteral("12")},
        TextCase{"generator_name", [] { return GeneratorName; }, QStringLiteral("Zantrove 2001 v2.0")}),
    [](const ::testing::TestParamInfo<TextCase>& p) { return std::string(p.param.name); });

// ---- locale values and the price texts

class NoMessages : public UserMessages {
public:
    // Every callback is silent and question always answers no, so a context can be built without
    // any user interface.
    void error(const QString&) override {}
    void information(const QString&) override {}
    void message(const QString&) override {}
    bool question(const QString&) override { return false; }
};

// A locale, a value, its page text and its script text. The script text always has a point, no
// grouping and no symbol.
struct PriceCase {
    const char* locale;
    double value;
    const char* display;
    const char* script;
};

TEST(GenerationPrices, DisplayAndScriptPricesFollowTheLocale)
{
    // Worked cases: 2.675 shows $2.68; -3.5 puts the sign before the symbol as "-$3.50"; de_DE
    // -0.004 shows "0,00 €" with no minus; 999.995 carries to $1,000.00.
    const PriceCase cases[] = {
        {"en_AU", 12.5, "$12.50", "12.50"},
        {"en_AU", 0.05, "$0.05", "0.05"},
        {"en_AU", 0, "$0.00", "0.00"},
        {"en_AU", 1234567.891, "$1,234,567.90", "1234567.90"},
        {"en_AU", 2.675, "$2.68", "2.68"},
        {"en_AU", -3.5, "-$3.50", "-3.50"},
        {"de_DE", 12.5, "12,50 \u20ac", "12.50"},
        {"de_DE", 0.05, "0,05 \u20ac", "0.05"},
        {"de_DE", 1234.5, "1.234,50 \u20ac", "1234.50"},
        {"de_DE", -0.004, "0,00 \u20ac", "0.00"},
        {"en_US", 999.995, "$1,000.00", "1000.00"},
    };
    // Default store and settings are enough here; only the locale changes between cases.
    PriceListStore data{Paths()};
    ShopSettings settings;
    NoMessages messages;
    for (const PriceCase& c : cases) {
        // A fresh context per case, so each price uses that case's locale values.
        const LocaleValues locale = LocaleValues::fromLocale(QLocale(QString::fromLatin1(c.locale)));
        GenerationContext ctx(data, settings, locale, messages);
        EXPECT_EQ(ctx.displayPrice(c.value).toStdString(), QString::fromUtf8(c.display).toStdString())
            << c.locale << " " << c.value;
        EXPECT_EQ(ctx.scriptPrice(c.value).toStdString(), c.script) << c.locale << " " << c.value;
    }
}

TEST(GenerationPrices, PageBytesOfADisplayPriceAreItsText)
{
    PriceListStore data{Paths()};
    ShopSettings settings;
    NoMessages messages;
    for (const char* name : {"en_AU", "de_DE", "fr_FR", "de_CH", "ja_JP", "en_IN", "ar_EG", "nl_NL"}) {
        const LocaleValues locale = LocaleValues::fromLocale(QLocale(QString::fromLatin1(name)));
        GenerationContext ctx(data, settings, locale, messages);
        // Values cover zero, halves, a carry at 999.995, large and negative amounts and a tiny
        // negative.
        for (double value : {0.0, 0.5, 7.0, 12.345, 999.995, 1000.0, 123456.5, -1234567.891, 1e12, -0.001}) {
            // The same text in Windows-1252, characters it lacks as references.
            pagebytes::Bytes bytes;
            QByteArray expected;
            pagebytes::append(expected, ctx.displayPrice(value), pagebytes::Escape::None, nullptr);
            // appendDisplayPrice must report success and match, byte for byte, the encoded
            // displayPrice text appended with no escaping.
            EXPECT_TRUE(ctx.appendDisplayPrice(bytes, value)) << name;
            EXPECT_EQ(bytes.toByteArray(), expected) << name << " " << value;
        }
    }
}

TEST(GenerationPrices, LocaleValuesOfTwoRegions)
{
    // en_AU puts $ before the amount and de_DE puts € after it with a space. ja_JP has no currency
    // decimals, the case where checkout charges still keep two.
    const LocaleValues au = LocaleValues::fromLocale(QLocale(QStringLiteral("en_AU")));
    EXPECT_EQ(au.currencySymbol, QStringLiteral("$"));
    EXPECT_FALSE(au.symbolAfterAmount);
    EXPECT_EQ(au.decimalSeparator, QLatin1Char('.'));
    EXPECT_EQ(au.currencyDecimals, 2);

    const LocaleValues de = LocaleValues::fromLocale(QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(de.currencySymbol, QStringLiteral("\u20ac"));
    EXPECT_TRUE(de.symbolAfterAmount);
    EXPECT_TRUE(de.symbolSeparated);
    EXPECT_EQ(de.decimalSeparator, QLatin1Char(','));
    EXPECT_EQ(de.currencyDecimals, 2);

    const LocaleValues jp = LocaleValues::fromLocale(QLocale(QStringLiteral("ja_JP")));
    EXPECT_EQ(jp.currencyDecimals, 0);
}

TEST(GenerationPrices, ACommaSeparatorBecomesAPointForScripts)
{
    PriceListStore data{Paths()};
    ShopSettings settings;
    NoMessages messages;
    const LocaleValues de = LocaleValues::fromLocale(QLocale(QStringLiteral("de_DE")));
    GenerationContext ctx(data, settings, de, messages);
    // ctx.pointDecimal uses the locale's comma, and text without one is unchanged. The result can
    // feed rateToFraction: "12,50" becomes "12.50", then "0.1250".
    EXPECT_EQ(ctx.pointDecimal(QStringLiteral("12,50")), QStringLiteral("12.50"));
    EXPECT_EQ(ctx.pointDecimal(QStringLiteral("7")), QStringLiteral("7"));
    EXPECT_EQ(rateToFraction(ctx.pointDecimal(QStringLiteral("12,50"))), QStringLiteral("0.1250"));
}

} // namespace
