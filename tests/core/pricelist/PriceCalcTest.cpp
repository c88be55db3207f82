// Derived prices, the price sheet in both directions, registry texts and range texts.
#include "core/pricelist/PriceCalc.h"

#include <gtest/gtest.h>

namespace pc = zt::PriceCalc;

namespace {

// One expected row per calculation method: mark-up and tax amounts, then ex-tax and tax-inclusive
// prices, retail before reseller each time.
struct WorkedExample {
    int method;
    double n, r, nTax, rTax, nEx, rEx, nInc, rInc;
};

// Buy price 100, tax 10 %, retail mark-up 20 %, reseller 10 %, entered as rates.
const WorkedExample kExamples[] = {
    {1, 20, 10, 10, 10, 120, 110, 130, 120},
    {2, 22, 11, 10, 10, 122, 111, 132, 121},
    {3, 20, 10, 12, 11, 120, 110, 132, 121},
};

// Method 1 taxes the buy price (100 + 20 + 10 = 130), method 2 takes the mark-up rate of buy plus
// tax (20 % of 110 = 22), and method 3 taxes the ex-tax price (10 % of 120 = 12).
TEST(PriceCalc, WorkedExampleUnderEachMethodBothWays)
{
    for (const auto& e : kExamples) {
        SCOPED_TRACE(e.method);
        // Sheet input: buy price, tax percent, mark-up rates, mark-up amounts, and whether the
        // amounts are what was entered; here the rates are.
        const pc::SheetPrices s = pc::sheet({100, 10, {20, 10}, {0, 0}, false}, e.method);
        EXPECT_NEAR(s.markUpAmount.retail, e.n, 1e-9);
        EXPECT_NEAR(s.markUpAmount.reseller, e.r, 1e-9);
        EXPECT_NEAR(s.taxAmount.retail, e.nTax, 1e-9);
        EXPECT_NEAR(s.taxAmount.reseller, e.rTax, 1e-9);
        EXPECT_NEAR(s.exTax.retail, e.nEx, 1e-9);
        EXPECT_NEAR(s.exTax.reseller, e.rEx, 1e-9);
        EXPECT_NEAR(s.taxInc.retail, e.nInc, 1e-9);
        EXPECT_NEAR(s.taxInc.reseller, e.rInc, 1e-9);

        // Stored as the editor stores it, the product shows the same figures.
        const pc::ProductPrices p =
            pc::product(100, 10.0 / 100 + 1, s.markUpAmount.retail, s.markUpAmount.reseller, e.method);
        EXPECT_NEAR(p.realTaxRate, 10, 1e-9);
        EXPECT_NEAR(*p.taxAmount.retail, e.nTax, 1e-9);
        EXPECT_NEAR(*p.taxAmount.reseller, e.rTax, 1e-9);
        EXPECT_NEAR(p.priceEx.retail, e.nEx, 1e-9);
        EXPECT_NEAR(p.priceEx.reseller, e.rEx, 1e-9);
        EXPECT_NEAR(*p.priceInc.retail, e.nInc, 1e-9);
        EXPECT_NEAR(*p.priceInc.reseller, e.rInc, 1e-9);
        EXPECT_NEAR(*p.actualMarkUpRate.retail, 20, 1e-9);
        EXPECT_NEAR(*p.actualMarkUpRate.reseller, 10, 1e-9);

        // Entered as amounts, the sheet gives back the rates.
        const pc::SheetPrices a = pc::sheet({100, 10, {0, 0}, {e.n, e.r}, true}, e.method);
        EXPECT_NEAR(a.markUpRate.retail, 20, 1e-9);
        EXPECT_NEAR(a.taxInc.retail, e.nInc, 1e-9);
    }
}

TEST(PriceCalc, ZeroBuyPriceAndUnknownMethod)
{
    // With buy price 0 the mark-up rate comes out as 0 rather than a division by zero; only method
    // 3 taxes the mark-up, 5 × 1.1 = 5.5.
    for (int method : {1, 2, 3}) {
        const pc::ProductPrices p = pc::product(0, 1.1, 5, 3, method);
        EXPECT_EQ(*p.actualMarkUpRate.retail, 0);
        EXPECT_EQ(*p.actualMarkUpRate.reseller, 0);
        EXPECT_NEAR(*p.priceInc.retail, method == 3 ? 5.5 : 5, 1e-12);
        const pc::SheetPrices s = pc::sheet({0, 10, {0, 0}, {5, 3}, true}, method);
        EXPECT_EQ(s.markUpRate.retail, 0);
        EXPECT_EQ(s.markUpRate.reseller, 0);
    }
    // An unknown method leaves the tax, tax-inclusive and rate optionals empty, while the ex-tax
    // price, 100 + 20, and the tax rate are still filled.
    const pc::ProductPrices p = pc::product(100, 1.1, 20, 10, 7);
    EXPECT_FALSE(p.taxAmount.retail.has_value());
    EXPECT_FALSE(p.priceInc.retail.has_value());
    EXPECT_FALSE(p.actualMarkUpRate.retail.has_value());
    EXPECT_NEAR(p.realTaxRate, 10, 1e-9);
    EXPECT_EQ(p.priceEx.retail, 120);
}

TEST(PriceCalc, RegistryTexts)
{
    // Indexes past the end of each name list, or below 0, give an empty text.
    EXPECT_EQ(pc::shipClassName(0), "A");
    EXPECT_EQ(pc::shipClassName(6), "<none>");
    EXPECT_EQ(pc::shipClassName(7), "");
    EXPECT_EQ(pc::qtyTypeName(2), "2 Digit Quantity");
    EXPECT_EQ(pc::qtyTypeName(-1), "");
    EXPECT_EQ(pc::shortDescName(1), "Convert to LowerCase");
    EXPECT_EQ(pc::calcMethodName(2), "MarkUp on (Buy + Tax) - Tax on Buy");
    EXPECT_EQ(pc::calcMethodName(0), "");
}

// A range starts one above the bound before it; -1 marks the open-ended last range, shown as
// "start+", which starts at 0 when it is the only range.
TEST(PriceCalc, RangeTexts)
{
    const auto plain = [](double v) { return QString::number(static_cast<qint64>(v)); };
    const std::vector<double> ranges{5, 10, -1};
    EXPECT_EQ(pc::rangeText(5, ranges, plain), "1 to 5");
    EXPECT_EQ(pc::rangeText(10, ranges, plain), "6 to 10");
    EXPECT_EQ(pc::rangeText(-1, ranges, plain), "11+");
    EXPECT_EQ(pc::rangeText(-1, {-1}, plain), "0+");

    const pc::WeightUnits units;
    // Options starting with T are weight based: values under 1000 print in grams, larger ones in
    // Kg with three decimals and the given separator, so 1500 becomes "1.500Kg".
    const auto weight = [&](double v) { return pc::formatRangeValue(v, QStringLiteral("T00F00"), units, '.'); };
    const std::vector<double> weights{500, 1500, -1};
    EXPECT_EQ(pc::rangeText(500, weights, weight), "1g to 500g");
    EXPECT_EQ(pc::rangeText(1500, weights, weight), "501g to 1.500Kg");
    EXPECT_EQ(pc::rangeText(-1, weights, weight), "1.501Kg+");
    // With F first the value prints as a plain number; a bare "T" still counts as weight based.
    EXPECT_EQ(pc::formatRangeValue(1500, QStringLiteral("F00T00"), units, '.'), "1500");
    EXPECT_EQ(pc::formatRangeValue(2250, QStringLiteral("T"), units, ','), "2,250Kg");
}

} // namespace
