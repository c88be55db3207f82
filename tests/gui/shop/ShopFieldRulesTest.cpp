// The field rules of the shop generation window as plain functions: what the order script and the tax option
// enable, which category sample shows, and the checks made on leaving the S&H tax rate and reseller folder boxes.
#include "gui/shop/ShopFieldRules.h"

#include <gtest/gtest.h>

using namespace zt;

namespace {

// Two-flag box states used in the expected tables below.
constexpr ScriptBoxState kOn{true, true};
constexpr ScriptBoxState kOff{false, false};
// Only the first flag is set. Every script except OrderFile gives this state to orderFilePath.
constexpr ScriptBoxState kGreyedInput{true, false};

} // namespace

TEST(ShopFieldRules, EachOrderScriptEnablesItsOwnBoxes)
{
    struct Case {
        int index;
        OrderScript script;
        OrderScriptFields fields; // perl, sendMail, email, userName, responseUrl, orderFilePath, openMailLineShown
    } cases[] = {
        {-1, OrderScript::UserDefined, {kOff, kOff, kOff, kOff, kOff, kGreyedInput, false}},
        {0, OrderScript::UserDefined, {kOff, kOff, kOff, kOff, kOff, kGreyedInput, false}},
        {1, OrderScript::MailPl, {kOn, kOn, kOn, kOff, kOff, kGreyedInput, true}},
        {2, OrderScript::MailCgi, {kOn, kOn, kOn, kOff, kOff, kGreyedInput, true}},
        {3, OrderScript::HostedFormMail, {kOff, kOff, kOn, kOn, kOn, kGreyedInput, false}},
        {4, OrderScript::OrderFile, {kOn, kOff, kOff, kOff, kOff, kOn, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Both -1 (nothing selected) and 0 map to UserDefined, so an unselected box behaves as a
        // user-defined script.
        EXPECT_EQ(orderScriptAt(c.index), c.script);
        // Only the scripts at indexes 1 and 2 show the open-mail line. HostedFormMail is the only
        // one that enables userName and responseUrl.
        EXPECT_EQ(orderScriptFields(c.script), c.fields);
    }
}

TEST(ShopFieldRules, RegionalTaxRatesClearAndDisableShowTaxEx)
{
    const TaxOptionFields open{true, false, true};
    // No chosen option gives the same fields as product rates. Only RegionalRates flips all three
    // flags.
    EXPECT_EQ(taxOptionFields(std::nullopt), open);
    EXPECT_EQ(taxOptionFields(int(TaxOption::ProductRates)), open);
    EXPECT_EQ(taxOptionFields(int(TaxOption::RegionalRates)), (TaxOptionFields{false, true, false}));
}

TEST(ShopFieldRules, OnlyTheChosenCategoryStyleShowsItsSample)
{
    EXPECT_EQ(categorySamplesShown(0), (std::array<bool, 2>{true, false}));
    EXPECT_EQ(categorySamplesShown(1), (std::array<bool, 2>{false, true}));
    // An index outside 0 and 1 shows neither sample.
    EXPECT_EQ(categorySamplesShown(-1), (std::array<bool, 2>{false, false}));
}

TEST(ShopFieldRules, TheShTaxRateIsTakenToTwoDecimalsOrRefused)
{
    const QString invalid = QStringLiteral("Error - Invalid S&H Tax Rate");
    const QString negative = QStringLiteral("Error - S&H Tax Rate Can Not be Negative");
    struct Case {
        const char* typed;
        QLocale locale;
        ShRateCheck check;
    } cases[] = {
        {"", QLocale::c(), {QStringLiteral("0.00"), {}, false}},
        {"  ", QLocale::c(), {QStringLiteral("0.00"), {}, false}},
        {"5", QLocale::c(), {QStringLiteral("5.00"), {}, false}},
        {" 12.345", QLocale::c(), {QStringLiteral("12.35"), {}, false}},
        {"-0.001", QLocale::c(), {QStringLiteral("0.00"), {}, false}},
        {"1234.5", QLocale::c(), {QStringLiteral("1234.50"), {}, false}},
        {"abc", QLocale::c(), {QStringLiteral("0.00"), invalid, false}},
        {"1,5", QLocale::c(), {QStringLiteral("0.00"), invalid, false}},
        {"1,5", QLocale(QLocale::German, QLocale::Germany), {QStringLiteral("1,50"), {}, false}},
        {"-1", QLocale::c(), {QString(), negative, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Blank input becomes "0.00" without a message, and " 12.345" is trimmed and rounded to
        // "12.35". "-0.001" is taken as "0.00" with no message, while "-1" gives an empty text,
        // the negative message and the third flag set. The locale decides the decimal mark for
        // both reading and writing: "1,5" is refused under C but gives "1,50" under German. No
        // group separator is added, so 1234.5 is written "1234.50".
        EXPECT_EQ(checkShRate(QString::fromLatin1(c.typed), c.locale), c.check);
    }
}

TEST(ShopFieldRules, AnEmptyResellerDirectoryBecomesTradeacc)
{
    EXPECT_EQ(checkResellerDirectory(QString()), QStringLiteral("tradeacc"));
    // Empty or blank input becomes "tradeacc". Anything else is returned untrimmed, as the leading
    // space of " members" shows.
    EXPECT_EQ(checkResellerDirectory(QStringLiteral("   ")), QStringLiteral("tradeacc"));
    EXPECT_EQ(checkResellerDirectory(QStringLiteral(" members")), QStringLiteral(" members"));
}

TEST(ShopFieldRules, DisplayEntriesMoveOnePlaceWithinTheList)
{
    const QStringList order = {"Code", "Qty", "Description"};
    struct Case {
        int row, by;
        std::optional<QStringList> moved;
    } cases[] = {
        {1, -1, QStringList{"Qty", "Code", "Description"}},
        {1, +1, QStringList{"Code", "Description", "Qty"}},
        {0, -1, std::nullopt},
        {2, +1, std::nullopt},
        {-1, +1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << " by " << c.by);
        // The entry at row swaps places with its neighbour in the direction of by. When the move
        // would leave the list, or the row is outside it, no list is returned.
        EXPECT_EQ(movedDisplayEntry(order, c.row, c.by), c.moved);
    }
}

TEST(ShopFieldRules, TheOrdersPageNoteSaysWhereTheOrdersAreAndWhetherBrowsersMayReachThem)
{
    const struct {
        const char* path;
        bool served;
        const char* page;
    } cases[] = {
        {"/home/shop/orders/", false, "/home/shop/orders/orders.html"},
        {" /var/lib/shop/ ", false, "/var/lib/shop/orders.html"},
        {"/home/shop/public_html/", true, "/home/shop/public_html/orders.html"},
        {"/home/shop/Public_HTML/orders/", true, "/home/shop/Public_HTML/orders/orders.html"},
        {"/var/www/", true, "/var/www/orders.html"},
        {"/srv/htdocs/", true, "/srv/htdocs/orders.html"},
        {"/home/shop/cgi-bin/", true, "/home/shop/cgi-bin/orders.html"},
        {"", true, "orders.html"},               // the script's own folder
        {"orders/", true, "orders/orders.html"}, // below the script's folder
        // A folder typed without its final "/": the page goes into it.
        {"/home/shop/orders", false, "/home/shop/orders/orders.html"},
        {"/home/shop/public_html", true, "/home/shop/public_html/orders.html"},
    };
    for (const auto& c : cases) {
        // The path is trimmed and gets a final "/" if it lacks one, then "orders.html" is
        // appended. An empty path gives just "orders.html".
        const OrdersPageNote note = ordersPageNote(QString::fromLatin1(c.path));
        // Served is true for the public_html (matched in any case), www, htdocs and cgi-bin
        // folders listed and for relative paths. The absolute paths without these folders give
        // false.
        EXPECT_EQ(note.served, c.served) << c.path;
        // Only the start of the note is checked, up to " on the server".
        EXPECT_TRUE(note.text.startsWith(QStringLiteral("Orders are kept in ") + QString::fromLatin1(c.page) +
                                         QStringLiteral(" on the server")))
            << note.text.toStdString();
    }
}
