#pragma once

#include "core/base/PerSide.h"

#include <QString>

#include <optional>
#include <vector>

namespace zt {

// The derived prices of the price lists. A product stores its buy price B, its tax as a
// factor T (1.1 for 10 %) and its mark-ups N and R as amounts; everything else follows
// from these and the list's calculation method (CALCMETH 1, 2 or 3).
namespace PriceCalc {

// Short names of the calculation methods 1 to 3, as the registry grid shows them.
QString calcMethodName(int method);

struct ProductPrices {
    double realTaxRate = 0; // percent
    // Unset under an unknown method.
    PerSide<std::optional<double>> taxAmount;
    PerSide<std::optional<double>> actualMarkUpRate;
    PerSide<double> priceEx;
    PerSide<std::optional<double>> priceInc;
};
ProductPrices product(double buyPrice, double taxFactor, double retailMarkUp, double resellerMarkUp, int method);

// The product editor's price sheet: mark-ups entered as amounts (useAmount) or as rates.
struct SheetInput {
    double buyPrice = 0;
    double taxRate = 0; // percent
    PerSide<double> markUpRate;
    PerSide<double> markUpAmount;
    bool useAmount = false;
};
struct SheetPrices {
    PerSide<double> taxAmount;
    PerSide<double> markUpAmount;
    PerSide<double> markUpRate;
    PerSide<double> exTax;
    PerSide<double> taxInc;
};
SheetPrices sheet(const SheetInput& in, int method);

// Display texts of the registry: shipping class 0..6 ("A".."F", "<none>"), quantity type
// 0..6, short-description conversion 0..1. An index outside its list gives "".
QString shipClassName(int index);
QString qtyTypeName(int index);
QString shortDescName(int index);

// Weight units of a list, for range texts.
struct WeightUnits {
    QString base = QStringLiteral("g");   // BWGHT
    QString major = QStringLiteral("Kg"); // MWGHT
    double basePerMajor = 1000;           // BPERMWGHT
};

// A range bound as text: as a weight when the first character of options (RNSHIPOPT)
// is "T" ("500g", "1.500Kg" with the given decimal separator), else a whole number.
QString formatRangeValue(double number, const QString& options, const WeightUnits& units, QChar decimalSeparator);

// The text of a shipping range whose upper bound is rangeTo (-1: the open-ended range),
// given every RangeTo of its table. bound() formats one bound.
template <typename Bound> QString rangeText(int rangeTo, const std::vector<double>& allRangeTos, Bound bound)
{
    if (rangeTo == -1) {
        double m = 0;
        bool any = false;
        for (double r : allRangeTos) {
            if (!any || r > m)
                m = r;
            any = true;
        }
        return bound(m + 1) + QStringLiteral("+");
    }
    bool found = false;
    double m = 0;
    for (double r : allRangeTos) {
        if (r < rangeTo && (!found || r > m)) {
            m = r;
            found = true;
        }
    }
    if (!found || m == -1)
        return bound(1) + QStringLiteral(" to ") + bound(rangeTo);
    return bound(m + 1) + QStringLiteral(" to ") + bound(rangeTo);
}

} // namespace PriceCalc
} // namespace zt
