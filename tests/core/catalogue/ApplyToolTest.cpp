// The apply tool and the case conversion on a list made from the sample templates: the value
// each item writes, the mark-up arithmetic of each calculation method and tax option, the
// scopes, and a run that cannot complete changing nothing.
#include "support/SampleList.h"

#include "core/catalogue/ApplyTool.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace zt;
using zt::test::SampleList;
namespace AT = zt::ApplyTool;

namespace {

// Each test builds its own SampleList through makeList. The texts expected from presetText depend
// on the default locale, so SetUp fixes it to C.
class ApplyToolTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }

    void makeList(int method = 1, int taxOption = 0)
    {
        // The previous list is destroyed before the next one is built, so two lists never exist at
        // once.
        m_list.reset();
        m_list = std::make_unique<SampleList>();
        // A failed ASSERT here returns from makeList only; the calling test carries on with
        // whatever list was left.
        ASSERT_TRUE(m_list->setUp(method, taxOption)) << qPrintable(m_list->error());
    }
    SampleList& list() { return *m_list; }

    // The error text is cleared first, so after a call it holds only that call's message. The call
    // always works on the current list's data.
    AT::Result apply(int item, const QVariant& value, AT::Scope scope)
    {
        error.clear();
        return AT::apply(list().data(), item, value, scope, &error);
    }

    // The codes whose field differs between two reads of a column.
    static QStringList changed(const QHash<QString, QVariant>& before, const QHash<QString, QVariant>& after)
    {
        // Only keys of before are walked, so a code present only in after is not reported. A code
        // missing from after reads as an invalid QVariant and counts as changed. The result is
        // sorted so that hash order does not matter when it is compared.
        QStringList codes;
        for (auto it = before.begin(); it != before.end(); ++it) {
            if (after.value(it.key()) != it.value())
                codes << it.key();
        }
        codes.sort();
        return codes;
    }

    std::unique_ptr<SampleList> m_list;
    QString error;
};

// Under methods 1 and 3 the rate applies to the buy price: 20 % of 50 is 10, and 15 % of 40 is 6,
// whatever the tax factor. Under method 2 with tax option 0 the base includes tax: 10 % of 100 ×
// 1.1 gives 11. With tax option 1 the base is the buy price alone, so the same rate gives 10.
TEST_F(ApplyToolTest, MarkUpRatesBecomeAmountsOnTheBaseOfTheCalculationMethod)
{
    const struct Case {
        int method;
        int taxOption;
        int item;
        double rate; // DEFNMUP or DEFRMUP
        double buy;
        double taxFactor;
        double expected;
    } cases[] = {
        {1, 0, AT::RetailMarkUp, 20, 50, 1.2, 10},    {1, 1, AT::ResellerMarkUp, 10, 80, 1.0, 8},
        {2, 0, AT::ResellerMarkUp, 10, 100, 1.1, 11}, {2, 0, AT::RetailMarkUp, 20, 100, 1.1, 22},
        {2, 1, AT::ResellerMarkUp, 10, 100, 1.1, 10}, {3, 0, AT::RetailMarkUp, 20, 100, 1.1, 20},
        {3, 1, AT::ResellerMarkUp, 15, 40, 1.1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << c.method << " tax option " << c.taxOption << " item "
                                        << c.item);
        makeList(c.method, c.taxOption);
        // The retail item reads DEFNMUP and writes NORMALMU; the reseller item reads DEFRMUP and
        // writes RESELLERMU.
        const char* rateField = c.item == AT::RetailMarkUp ? "DEFNMUP" : "DEFRMUP";
        const QString column = c.item == AT::RetailMarkUp ? QStringLiteral("NORMALMU") : QStringLiteral("RESELLERMU");
        ASSERT_TRUE(list().setRegistry({{QString::fromLatin1(rateField), c.rate}}));
        ASSERT_TRUE(list().setProduct(QStringLiteral("KN-102"), {{"BUYPRICE", c.buy}, {"TAXRATE", c.taxFactor}}));
        ASSERT_TRUE(list().selectProduct(QStringLiteral("KN-102")));
        const auto before = list().column(column);

        // A list index of -1 makes boundValue take the value from the registry rather than from a
        // list choice.
        const QVariant value = AT::boundValue(c.item, list().registry(), -1);
        ASSERT_EQ(apply(c.item, value, AT::Scope::CurrentProduct), AT::Result::Done) << qPrintable(error);

        const auto after = list().column(column);
        EXPECT_NEAR(after.value(QStringLiteral("KN-102")).toDouble(), c.expected, 1e-9);
        EXPECT_EQ(changed(before, after), QStringList{QStringLiteral("KN-102")});
        // The grid's actual rate shows the default rate again.
        ASSERT_TRUE(list().selectProduct(QStringLiteral("KN-102")));
        const char* actual = c.item == AT::RetailMarkUp ? "ActualNMarkUpRate" : "ActualRMarkUpRate";
        // The actual-rate check is left out only for method 2 with tax option 1.
        if (c.taxOption == 0 || c.method != 2) {
            EXPECT_NEAR(list().products().number(QString::fromLatin1(actual)), c.rate, 1e-9);
        }
    }
}

// A registry tax of 17.5 is stored in every product as the factor 1.175. Under tax option 1 the
// same call returns RegionalTaxRefused and leaves TAXRATE as it was.
TEST_F(ApplyToolTest, TaxRateStoresTheFactorAndIsRefusedUnderRegionalTaxation)
{
    makeList(1, 0);
    ASSERT_TRUE(list().setRegistry({{"DEFTAX", 17.5}}));
    EXPECT_EQ(apply(AT::TaxRate, AT::boundValue(AT::TaxRate, list().registry(), -1), AT::Scope::AllProducts),
              AT::Result::Done);
    for (const QVariant& v : list().column(QStringLiteral("TAXRATE")))
        EXPECT_DOUBLE_EQ(v.toDouble(), 1.175);

    makeList(1, 1);
    const auto before = list().column(QStringLiteral("TAXRATE"));
    EXPECT_EQ(apply(AT::TaxRate, AT::boundValue(AT::TaxRate, list().registry(), -1), AT::Scope::AllProducts),
              AT::Result::RegionalTaxRefused);
    EXPECT_EQ(list().column(QStringLiteral("TAXRATE")), before);
}

// The cursor sits on AC-202, so CurrentCategory covers AC-201 to AC-204, the products of its
// category.
TEST_F(ApplyToolTest, EachScopeChangesItsProductsOnly)
{
    makeList();
    ASSERT_TRUE(list().setRegistry({{"DEFWEIGHT", 250.4}}));
    const struct {
        AT::Scope scope;
        QStringList codes;
    } cases[] = {
        {AT::Scope::CurrentProduct, {"AC-202"}},
        {AT::Scope::CurrentCategory, {"AC-201", "AC-202", "AC-203", "AC-204"}},
        {AT::Scope::AllProducts, list().column(QStringLiteral("CODE")).keys()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.scope));
        // The default weight rises by 1 each round, so each scope writes values that differ from
        // the last round and show up in changed. With a start of 250.4, the stored weights are
        // 251, then 252, then 253.
        ASSERT_TRUE(list().setRegistry({{"DEFWEIGHT", list().registry().number(u"DEFWEIGHT") + 1}}));
        ASSERT_TRUE(list().selectProduct(QStringLiteral("AC-202")));
        const auto before = list().column(QStringLiteral("WEIGHT"));
        ASSERT_EQ(apply(AT::Weight, AT::boundValue(AT::Weight, list().registry(), -1), c.scope), AT::Result::Done);
        const auto after = list().column(QStringLiteral("WEIGHT"));
        QStringList expected = c.codes;
        expected.sort();
        EXPECT_EQ(changed(before, after), expected);
        // Whole numbers of the default weight.
        EXPECT_EQ(after.value(QStringLiteral("AC-202")).toDouble(), std::round(list().registry().number(u"DEFWEIGHT")));
        // The cursor stays on the current product.
        EXPECT_EQ(list().products().text(u"CODE"), QStringLiteral("AC-202"));
    }
}

// The code holds quotes, a percent sign and an underscore. The test shows that the current-product
// scope still changes that one row and no other.
TEST_F(ApplyToolTest, TheCurrentProductIsMatchedByItsCodeWhateverItHolds)
{
    makeList();
    const QString code = QStringLiteral("O'Brien's \"Tin\" %_");
    ASSERT_TRUE(list().setProduct(QStringLiteral("HG-302"), {{"CODE", code}}));
    ASSERT_TRUE(list().setRegistry({{"APBUYPRICE", 9.5}}));
    ASSERT_TRUE(list().selectProduct(code));
    const auto before = list().column(QStringLiteral("BUYPRICE"));
    ASSERT_EQ(apply(AT::BuyPrice, AT::boundValue(AT::BuyPrice, list().registry(), -1), AT::Scope::CurrentProduct),
              AT::Result::Done);
    const auto after = list().column(QStringLiteral("BUYPRICE"));
    EXPECT_EQ(changed(before, after), QStringList{code});
    EXPECT_DOUBLE_EQ(after.value(code).toDouble(), 9.5);
}

// Items chosen from a list take listIndex, and typed items take -1. For the two specials, index 0
// means true and 1 false. For ship tables and the quantity type, the index is stored as the
// number.
TEST_F(ApplyToolTest, EveryItemWritesItsProductFieldWithTheBoundValue)
{
    makeList();
    ASSERT_TRUE(list().setRegistry(
        {{"APURLADDR", "http://example.com/a"}, {"APTHUMB", "thumb.jpg"}, {"DEFQWEIGHT", 12.0}, {"APBUYPRICE", 3.25}}));
    const struct {
        int item;
        int listIndex;
        const char* field;
        QVariant expected;
    } cases[] = {
        {AT::BuyPrice, -1, "BUYPRICE", 3.25},
        {AT::RetailShipTable, 4, "NSHIP", 4.0},
        {AT::ResellerShipTable, 6, "RSHIP", 6.0},
        {AT::RetailSpecial, 1, "NSPEC", false},
        {AT::ResellerSpecial, 0, "RSPEC", true},
        {AT::QuantityType, 5, "DISPTYPE", 5.0},
        {AT::UrlAddress, -1, "URLADDRESS", "http://example.com/a"},
        {AT::ThumbNail, -1, "THUMBNAIL", "thumb.jpg"},
        {AT::DisplayBoth, 0, "USEBOTH", true},
        {AT::QtyWeight, -1, "QTYWEIGHT", 12.0},
        {AT::NewLine1, 0, "NL1", true},
        {AT::NewLine4, 0, "NL4", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(AT::itemText(c.item)));
        ASSERT_TRUE(list().selectProduct(QStringLiteral("KN-101")));
        const QVariant value = AT::boundValue(c.item, list().registry(), c.listIndex);
        ASSERT_EQ(apply(c.item, value, AT::Scope::CurrentProduct), AT::Result::Done) << qPrintable(error);
        const QVariant stored = list().column(QString::fromLatin1(c.field)).value(QStringLiteral("KN-101"));
        // Doubles are compared with a tolerance, and texts and flags exactly.
        if (c.expected.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(stored.toDouble(), c.expected.toDouble());
        else
            EXPECT_EQ(stored, c.expected);
    }
}

// KN-101's OPTID3 differs from the others, yet its NL3 is cleared too. Clearing the flag for
// category 0 reaches KN-101 to KN-104, while AC-201 in the other category keeps true.
TEST_F(ApplyToolTest, NotCheckedForACategoryClearsTheFlagOfEveryProductInIt)
{
    makeList();
    for (const char* code : {"KN-101", "KN-103", "AC-201"})
        ASSERT_TRUE(list().setProduct(QString::fromLatin1(code), {{"NL3", true}, {"OPTID3", -1}}));
    ASSERT_TRUE(list().setProduct(QStringLiteral("KN-101"), {{"OPTID3", 1}}));
    list().selectCategory(0);
    ASSERT_EQ(apply(AT::NewLine3, AT::boundValue(AT::NewLine3, list().registry(), 1), AT::Scope::CurrentCategory),
              AT::Result::Done);
    const auto nl3 = list().column(QStringLiteral("NL3"));
    for (const char* code : {"KN-101", "KN-102", "KN-103", "KN-104"})
        EXPECT_EQ(nl3.value(QString::fromLatin1(code)), false) << code;
    EXPECT_EQ(nl3.value(QStringLiteral("AC-201")), true);
}

TEST_F(ApplyToolTest, AValueAFieldCannotHoldChangesNoProduct)
{
    makeList();
    // The registry's thumbnail field is wider than the product's.
    const QString longName = QString(34, QLatin1Char('t')) + QStringLiteral(".gif");
    ASSERT_TRUE(list().setRegistry({{"APTHUMB", longName}}));
    ASSERT_TRUE(list().selectProduct(QStringLiteral("AC-203")));
    const auto before = list().column(QStringLiteral("THUMBNAIL"));
    // The run over all products returns Failed, sets an error and writes no thumbnail at all. It
    // also leaves the table browsing with the cursor back on AC-203.
    EXPECT_EQ(apply(AT::ThumbNail, AT::boundValue(AT::ThumbNail, list().registry(), -1), AT::Scope::AllProducts),
              AT::Result::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(list().column(QStringLiteral("THUMBNAIL")), before);
    EXPECT_EQ(list().products().state(), Table::State::Browse);
    EXPECT_EQ(list().products().text(u"CODE"), QStringLiteral("AC-203"));
}

TEST_F(ApplyToolTest, TheValueBoxShowsTheRegistryValues)
{
    makeList();
    // DEFTAX 1234.5 shows as "1,234.50 %", and boundValue turns it into the factor 1 + 1234.5 /
    // 100 = 13.345.
    ASSERT_TRUE(list().setRegistry({{"DEFTAX", 1234.5},
                                    {"DEFNSHIP", 6},
                                    {"DEFRSHIP", 2},
                                    {"DEFQTYPE", 3},
                                    {"APNSPEC", true},
                                    {"APRSPEC", false},
                                    {"DEFWEIGHT", 2.5}}));
    const Table& reg = list().registry();
    EXPECT_EQ(AT::presetText(AT::TaxRate, reg), QStringLiteral("1,234.50 %"));
    // The retail mark-up, not set here, shows the sample registry's 20.00 %.
    EXPECT_EQ(AT::presetText(AT::RetailMarkUp, reg), QStringLiteral("20.00 %"));
    // The weight box shows 2.5, but its bound value is the whole number 3.
    EXPECT_EQ(AT::presetText(AT::Weight, reg), QStringLiteral("2.5"));
    EXPECT_EQ(AT::presetIndex(AT::RetailShipTable, reg), 6); // "<none>" finds "<None>"
    EXPECT_EQ(AT::presetIndex(AT::ResellerShipTable, reg), 2);
    EXPECT_EQ(AT::presetIndex(AT::QuantityType, reg), 3);
    // APNSPEC true selects index 0 and APRSPEC false index 1, matching the 0-is-true order of the
    // apply items.
    EXPECT_EQ(AT::presetIndex(AT::RetailSpecial, reg), 0);
    EXPECT_EQ(AT::presetIndex(AT::ResellerSpecial, reg), 1);
    EXPECT_EQ(AT::presetIndex(AT::NewLine2, reg), 0);
    // A list item gives no value without an index: -1 yields an invalid QVariant.
    EXPECT_FALSE(AT::boundValue(AT::RetailSpecial, reg, -1).isValid());
    EXPECT_EQ(AT::boundValue(AT::Weight, reg, -1), QVariant(qint64(3)));
    EXPECT_DOUBLE_EQ(AT::boundValue(AT::TaxRate, reg, -1).toDouble(), 13.345);
}

// Category 1 is AC-201 to AC-204. Upper case turns é into É and œ into Œ, but leaves ß and µ as
// they are. Lower case over all products restores AC-201 and lowers the knitwear names too.
TEST_F(ApplyToolTest, CaseConversionChangesTheShortDescriptionsOfItsScope)
{
    makeList();
    ASSERT_TRUE(list().setProduct(QStringLiteral("AC-201"), {{"PRODUCT", QStringLiteral(u"Café straße µ œuvre")}}));
    list().selectCategory(1);
    const auto before = list().column(QStringLiteral("PRODUCT"));
    ASSERT_EQ(AT::convertShortDescriptions(list().data(), true, AT::Scope::CurrentCategory, &error), AT::Result::Done);
    const auto upper = list().column(QStringLiteral("PRODUCT"));
    EXPECT_EQ(upper.value(QStringLiteral("AC-201")), QStringLiteral(u"CAFÉ STRAßE µ ŒUVRE"));
    EXPECT_EQ(upper.value(QStringLiteral("AC-204")), QStringLiteral("WOOL SOCKS, PACK OF TWO"));
    EXPECT_EQ(changed(before, upper), (QStringList{QStringLiteral("AC-201"), QStringLiteral("AC-202"),
                                                   QStringLiteral("AC-203"), QStringLiteral("AC-204")}));

    ASSERT_EQ(AT::convertShortDescriptions(list().data(), false, AT::Scope::AllProducts, &error), AT::Result::Done);
    const auto lower = list().column(QStringLiteral("PRODUCT"));
    EXPECT_EQ(lower.value(QStringLiteral("AC-201")), QStringLiteral(u"café straße µ œuvre"));
    EXPECT_EQ(lower.value(QStringLiteral("KN-101")), QStringLiteral("aran crew neck jumper"));
}

// When upper-casing, ß, µ and ÿ keep their form. Going the other way, Ÿ lowers to ÿ, while Š, Ž
// and Œ convert in both directions. An empty string stays empty.
TEST(ConvertCase, KeepsLettersWhoseOtherCaseNoTableCodePageHolds)
{
    const struct {
        const char16_t* text;
        bool upper;
        const char16_t* expected;
    } cases[] = {
        {u"abc xyz 123", true, u"ABC XYZ 123"},
        {u"ÀÉÎÕÜ", false, u"àéîõü"},
        {u"àéîõüþ", true, u"ÀÉÎÕÜÞ"},
        {u"µ ÿ ß", true, u"µ ÿ ß"},
        {u"Ÿ Š Ž Œ", false, u"ÿ š ž œ"},
        {u"š ž œ", true, u"Š Ž Œ"},
        {u"", true, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AT::convertCase(QString::fromUtf16(c.text), c.upper), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.text).toStdString();
}

} // namespace
