#include "core/pricelist/PriceCalc.h"

#include <QStringList>

#include <cmath>

namespace zt::PriceCalc {
namespace {

QString entry(const QStringList& list, int index)
{
    return index >= 0 && index < list.size() ? list[index] : QString();
}

// A rate whose divisor is 0 is 0.
double rate(double amount, double base)
{
    return base == 0 ? 0 : amount / base * 100;
}

QString wholeNumber(double number)
{
    return QString::number(static_cast<qint64>(std::llround(number)));
}

} // namespace

QString calcMethodName(int method)
{
    static const QStringList names{QStringLiteral("MarkUp on Buy - Tax on Buy"),
                                   QStringLiteral("MarkUp on (Buy + Tax) - Tax on Buy"),
                                   QStringLiteral("MarkUp on Buy - Tax on (Buy+Tax)")};
    return entry(names, method - 1);
}

ProductPrices product(double b, double t, double n, double r, int method)
{
    ProductPrices p;
    p.realTaxRate = (t - 1) * 100;
    p.nPriceEx = b + n;
    p.rPriceEx = b + r;
    switch (method) {
    case 1:
    case 2:
        p.nTaxAmount = (t - 1) * b;
        p.rTaxAmount = (t - 1) * b;
        break;
    case 3:
        p.nTaxAmount = (t - 1) * (b + n);
        p.rTaxAmount = (t - 1) * (b + r);
        break;
    default: return p;
    }
    if (b == 0) {
        p.actualNMarkUpRate = 0;
        p.actualRMarkUpRate = 0;
    } else if (method == 2) {
        p.actualNMarkUpRate = rate(n, b + *p.nTaxAmount);
        p.actualRMarkUpRate = rate(r, b + *p.rTaxAmount);
    } else {
        p.actualNMarkUpRate = n / b * 100;
        p.actualRMarkUpRate = r / b * 100;
    }
    if (method == 3) {
        p.nPriceInc = (b + n) * t;
        p.rPriceInc = (b + r) * t;
    } else {
        p.nPriceInc = t * b + n;
        p.rPriceInc = t * b + r;
    }
    return p;
}

SheetPrices sheet(const SheetInput& in, int method)
{
    SheetPrices s;
    const double b = in.buyPrice;
    const double t = in.taxRate;
    if (in.useAmount) {
        s.calcNMUpAmount = in.nMUpAmount;
        s.calcRMUpAmount = in.rMUpAmount;
        switch (method) {
        case 1:
            s.calcNMUpRate = rate(s.calcNMUpAmount, b);
            s.calcRMUpRate = rate(s.calcRMUpAmount, b);
            s.calcNTaxAmount = t / 100 * b;
            s.calcRTaxAmount = t / 100 * b;
            break;
        case 2:
            s.calcNTaxAmount = t / 100 * b;
            s.calcRTaxAmount = t / 100 * b;
            s.calcNMUpRate = rate(s.calcNMUpAmount, s.calcNTaxAmount + b);
            s.calcRMUpRate = rate(s.calcRMUpAmount, s.calcNTaxAmount + b);
            break;
        case 3:
            s.calcNMUpRate = rate(s.calcNMUpAmount, b);
            s.calcRMUpRate = rate(s.calcRMUpAmount, b);
            s.calcNTaxAmount = t / 100 * (s.calcNMUpAmount + b);
            s.calcRTaxAmount = t / 100 * (s.calcRMUpAmount + b);
            break;
        default: break;
        }
    } else {
        s.calcNMUpRate = in.nMUpRate;
        s.calcRMUpRate = in.rMUpRate;
        switch (method) {
        case 1:
            s.calcNMUpAmount = s.calcNMUpRate / 100 * b;
            s.calcRMUpAmount = s.calcRMUpRate / 100 * b;
            s.calcNTaxAmount = t / 100 * b;
            s.calcRTaxAmount = t / 100 * b;
            break;
        case 2:
            s.calcNTaxAmount = t / 100 * b;
            s.calcRTaxAmount = t / 100 * b;
            s.calcNMUpAmount = s.calcNMUpRate / 100 * (s.calcNTaxAmount + b);
            s.calcRMUpAmount = s.calcRMUpRate / 100 * (s.calcRTaxAmount + b);
            break;
        case 3:
            s.calcNMUpAmount = s.calcNMUpRate / 100 * b;
            s.calcRMUpAmount = s.calcRMUpRate / 100 * b;
            s.calcNTaxAmount = t / 100 * (s.calcNMUpAmount + b);
            s.calcRTaxAmount = t / 100 * (s.calcRMUpAmount + b);
            break;
        default: break;
        }
    }
    s.calcNExTax = b + s.calcNMUpAmount;
    s.calcRExTax = b + s.calcRMUpAmount;
    s.calcNTaxInc = b + s.calcNTaxAmount + s.calcNMUpAmount;
    s.calcRTaxInc = b + s.calcRTaxAmount + s.calcRMUpAmount;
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
    if (options.startsWith(QLatin1Char('T'))) {
        if (number < units.basePerMajor)
            return wholeNumber(number) + units.base.trimmed();
        QString text = QString::number(number / units.basePerMajor, 'f', 3);
        text.replace(QLatin1Char('.'), decimalSeparator);
        return text + units.major.trimmed();
    }
    return wholeNumber(number);
}

} // namespace zt::PriceCalc
