/*
 * Computes the derived prices of a product and of the product editor's price sheet under
 * calculation methods 1 to 3, and gives the display texts for registry codes. Every name lookup
 * goes through entry(), so a code outside its list shows as an empty string. product() takes the
 * tax as a factor, while sheet() takes it as a percentage. Both work out each shop side in turn
 * from the same buy price and tax.
 */
#include "core/pricelist/PriceCalc.h"

#include <QStringList>

#include <cmath>

namespace zt::PriceCalc {
namespace {

QString entry(const QStringList& list, int index)
{
    // The bounds check makes any negative or too-large index give an empty string instead of
    // reading outside the list.
    return index >= 0 && index < list.size() ? list[index] : QString();
}

// A rate whose divisor is 0 is 0.
double rate(double amount, double base)
{
    // For example, rate(20, 80) is 25.
    return base == 0 ? 0 : amount / base * 100;
}

QString wholeNumber(double number)
{
    // llround rounds halves away from zero, so 2.5 gives "3" and -2.5 gives "-3".
    return QString::number(static_cast<qint64>(std::llround(number)));
}

} // namespace

QString calcMethodName(int method)
{
    static const QStringList names{QStringLiteral("MarkUp on Buy - Tax on Buy"),
                                   QStringLiteral("MarkUp on (Buy + Tax) - Tax on Buy"),
                                   QStringLiteral("MarkUp on Buy - Tax on (Buy + MarkUp)")};
    // Methods count from 1, so method 1 is index 0, and methods 0 and 4 give "".
    return entry(names, method - 1);
}

ProductPrices product(double b, double t, double n, double r, int method)
{
    ProductPrices p;
    // A factor of 1.1 gives 10 (percent).
    p.realTaxRate = (t - 1) * 100;
    const PerSide<double> markUp{n, r};
    for (ShopSide side : kShopSides) {
        const double m = markUp[side];
        p.priceEx[side] = b + m;
        // Under an unknown method only priceEx is set; the optional fields stay unset.
        if (method < 1 || method > 3)
            continue;
        // Take b=100, t=1.1 and m=20. Method 1 gives tax 10 and priceInc 130. Method 2 gives tax
        // 10, a rate of 20/110*100 ≈ 18.18 and priceInc 130. Method 3 gives tax 12 and priceInc
        // 132.
        const double tax = method == 3 ? (t - 1) * (b + m) : (t - 1) * b;
        p.taxAmount[side] = tax;
        // A zero buy price would divide by zero, so its rate is set to 0.
        if (b == 0)
            p.actualMarkUpRate[side] = 0;
        else
            p.actualMarkUpRate[side] = method == 2 ? rate(m, b + tax) : m / b * 100;
        p.priceInc[side] = method == 3 ? (b + m) * t : t * b + m;
    }
    return p;
}

SheetPrices sheet(const SheetInput& in, int method)
{
    SheetPrices s;
    const double b = in.buyPrice;
    const double t = in.taxRate;
    for (ShopSide side : kShopSides) {
        double& tax = s.taxAmount[side];
        double& amount = s.markUpAmount[side];
        double& markUpRate = s.markUpRate[side];
        // The entered value (the amount, or else the rate) is taken as given, and the other one is
        // derived from it under the method.
        if (in.useAmount) {
            amount = in.markUpAmount[side];
            switch (method) {
            case 1:
                markUpRate = rate(amount, b);
                tax = t / 100 * b;
                break;
            case 2:
                tax = t / 100 * b;
                markUpRate = rate(amount, tax + b);
                break;
            case 3:
                markUpRate = rate(amount, b);
                tax = t / 100 * (amount + b);
                break;
            default: break;
            }
        } else {
            markUpRate = in.markUpRate[side];
            switch (method) {
            case 1:
                amount = markUpRate / 100 * b;
                tax = t / 100 * b;
                break;
            case 2:
                tax = t / 100 * b;
                // Take t=10, b=100 and a rate of 20: the tax is 10, the amount is 0.2*110=22,
                // exTax is 122 and taxInc is 132.
                amount = markUpRate / 100 * (tax + b);
                break;
            case 3:
                amount = markUpRate / 100 * b;
                tax = t / 100 * (amount + b);
                break;
            default: break;
            }
        }
        // These two totals are set under every method, including unknown ones.
        s.exTax[side] = b + amount;
        s.taxInc[side] = b + tax + amount;
    }
    return s;
}

QString shipClassName(int index)
{
    static const QStringList names{QStringLiteral("A"),     QStringLiteral("B"), QStringLiteral("C"),
                                   QStringLiteral("D"),     QStringLiteral("E"), QStringLiteral("F"),
                                   QStringLiteral("<none>")};
    return entry(names, index);
}

QString qtyTypeName(int index)
{
    static const QStringList names{QStringLiteral("Check Box"),        QStringLiteral("1 Digit Quantity"),
                                   QStringLiteral("2 Digit Quantity"), QStringLiteral("3 Digit Quantity"),
                                   QStringLiteral("4 Digit Quantity"), QStringLiteral("5 Digit Quantity"),
                                   QStringLiteral("6 Digit Quantity")};
    return entry(names, index);
}

QString shortDescName(int index)
{
    static const QStringList names{QStringLiteral("Convert to UpperCase"), QStringLiteral("Convert to LowerCase")};
    return entry(names, index);
}

QString formatRangeValue(double number, const QString& options, const WeightUnits& units, QChar decimalSeparator)
{
    // A first character of "T" in RNSHIPOPT marks the options as weight based.
    if (options.startsWith(QLatin1Char('T'))) {
        // With basePerMajor 1000, 500 gives "500g" and 1500 gives "1.500Kg", or "1,500Kg" with ','
        // as the separator. Unit names are trimmed before they are appended.
        if (number < units.basePerMajor)
            return wholeNumber(number) + units.base.trimmed();
        QString text = QString::number(number / units.basePerMajor, 'f', 3);
        text.replace(QLatin1Char('.'), decimalSeparator);
        return text + units.major.trimmed();
    }
    return wholeNumber(number);
}

} // namespace zt::PriceCalc
