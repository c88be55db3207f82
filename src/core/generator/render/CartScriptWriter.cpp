// The tax rate array, the shipping script and the price script of a shop side's frameset page.
#include "core/generator/render/CartScriptWriter.h"
#include "core/pricelist/ListFields.h"

#include "core/generator/render/EmitHelpers.h"
#include "core/generator/render/GenerationContext.h"
#include "core/pricelist/PriceListStore.h"
#include "core/settings/SettingNames.h"
#include "core/settings/ShopSettings.h"
#include "core/tables/Table.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zt {
namespace {

// Returns true when the table reports no error. Otherwise it hands the error text to ctx.fail and
// returns that call's result. Each loop over a table's rows is followed by this check, so a read
// error that ends the loop is reported rather than taken for the last row.
bool tableDone(GenerationContext& ctx, const Table& t)
{
    return t.errorString().isEmpty() || ctx.fail(t.errorString());
}

// The side's shipping charges of one row, classes A to F.
const char* const kClasses[] = {"A", "B", "C", "D", "E", "F"};

// Writes htmltext and then the three price functions, in that order, into the side's script. The
// three functions share one body and differ only in the line they return.
class PriceScript {
public:
    PriceScript(GenerationContext& ctx, ShopSide side) : ctx(ctx), s(ctx.settings()), side(side) {}

    // Each step runs only if the one before it succeeded, so the first line that cannot be written
    // stops the rest.
    bool write()
    {
        return writeHtmlText() && writeFunction(Kind::Plain) && writeFunction(Kind::Summary) &&
               writeFunction(Kind::CartView);
    }

private:
    // The enum's order indexes the names array in writeFunction, so the two must stay in step.
    enum class Kind { Plain, Summary, CartView }; // calcprice, calcpricehtml, calcpricehtml2

    // Text a shopper typed or picked goes into the pages this script writes as HTML text, or inside a double-quoted
    // attribute value: every character that HTML would read as markup becomes an entity, and a line break a
    // character reference, so that the text arrives as it was typed.
    bool writeHtmlText()
    {
        // The value is turned into text first, so numbers can be passed in as well.
        return ctx.line(u"function htmltext(x) {") && ctx.line(u"var s=\"\";") && ctx.line(u"s = \"\" + x;") &&
               ctx.line(u"s = s.replace(/&/g,\"&amp;\").replace(/</g,\"&lt;\").replace(/>/g,\"&gt;\");") &&
               ctx.line(u"s = s.replace(/\"/g,\"&quot;\").replace(/'/g,\"&#39;\");") &&
               ctx.line(u"return s.replace(/\\r/g,\"&#13;\").replace(/\\n/g,\"&#10;\");") && ctx.line(u"}");
    }

    // Emits name(q,x), which works out the price of quantity q of cart slot x. w is the net amount
    // e[x]*q. w1 is the tax part when t is 1, or 0 otherwise. w and w1 are not declared with var,
    // so they stay page globals that the totals loop in cartTotalLoop reads after the call.
    bool writeFunction(Kind kind)
    {
        static const QString names[] = {QStringLiteral("calcprice"), QStringLiteral("calcpricehtml"),
                                        QStringLiteral("calcpricehtml2")};
        const QString name = names[static_cast<int>(kind)];
        const bool cartView = kind == Kind::CartView;
        // Only the cart view declares s2, which holds x as text for the remove button and the
        // quantity field.
        if (!ctx.line(QStringLiteral("function ") + name + QStringLiteral("(q,x) {")) ||
            !ctx.line(cartView ? u"var s,s2;" : u"var s;") || !ctx.line(u"w = 0;") || !ctx.line(u"w1 = 0;") ||
            !ctx.line(u"s = \"\";") || !ctx.line(u"w=e[x] * q;") || !ctx.line(u"if (t==1) {") ||
            !ctx.line(u"  if (taxalt==1) {"))
            return false;
        // With taxalt set, the rate is the wtax factor at the checkout form's whichtax index. For
        // e[x]=10, q=2 and a factor of 1.2: w=20 and w1=24-20=4. In the cart view, e[x]*q-w comes
        // to 0.
        const QString regional = cartView
                                     ? QStringLiteral("    w1=(e[x] * q)-w;")
                                     : QStringLiteral("    w1=(e[x] * q * wtax[window.frames['Price_Page'].document.") +
                                           checkoutFormName(side) + QStringLiteral(".whichtax.selectedIndex])-w;");
        // Without taxalt, the tax part is the gross price i[x] times q, less the net amount.
        if (!ctx.line(regional) || !ctx.line(u"  } else w1=(i[x] * q)-w;") || !ctx.line(u"}") ||
            !ctx.line(u"else  w1=0;") || (cartView && !ctx.line(u"s2 = \"\"+x;")))
            return false;
        return ctx.line(returnLine(kind)) && ctx.line(u"}");
    }

    // Plain with OrderScript at index 0 gets the fixed-width text line from plainLine. The other
    // cases get an HTML table row whose colours are read from the CRtn section for Plain and the
    // COrd section for the two summary kinds.
    QString returnLine(Kind kind) const
    {
        const bool taxSep = s.flag(setting::ShowTaxSeparately);
        if (kind == Kind::Plain && s.index(setting::OrderScript) == 0)
            return plainLine(taxSep);
        const QString section = kind == Kind::Plain ? QStringLiteral("CRtn/{S}") : QStringLiteral("COrd/{S}");
        auto c = [&](const char* key) { return s.htmlColour(QString(section + QLatin1String(key)), side); };
        // The net and tax cells are shown when ShowTaxSeparately is set. In the cart view, they
        // also need the list's tax option to differ from 1.
        const bool sixCells = kind == Kind::CartView ? taxSep && listTaxOption(ctx) != 1 : taxSep;
        QString remove;
        // The button calls removefromcart in the frameset with the slot number that s2 holds.
        if (kind == Kind::CartView)
            remove = QStringLiteral(" <input type='button' onClick='self.parent.removefromcart(\"+s2+\")' value='") +
                     scriptLiteral(s.text(setting::RemoveLink, side), QLatin1Char('"')) + QStringLiteral("'>");
        // The row is one script return statement. Cart values such as pc[x], d[x] and dopt1[x] are
        // joined into its double-quoted string by concatenation.
        QString row = QStringLiteral("return s=\"<TR><TD BGCOLOR=") + c("DCodeBG") + QStringLiteral("><FONT COLOR=") +
                      c("DCodeTxt") + QStringLiteral("><B>\"+pc[x]+\"</B></FONT></TD><TD ALIGN=CENTER BGCOLOR=") +
                      c("DQtyBG") + QStringLiteral("><FONT COLOR=") + c("DQtyTxt") + quantity(kind) + remove +
                      QStringLiteral("</TD><TD BGCOLOR=") + c("DProdBG") + QStringLiteral("><FONT COLOR=") +
                      c("DProdTxt") + QStringLiteral("><B>\"+d[x]+dopt1[x]+\"</B></FONT></TD>");
        if (sixCells) {
            row += QStringLiteral("<TD ALIGN=RIGHT BGCOLOR=") + c("DExBG") + QStringLiteral("><FONT COLOR=") +
                   c("DExTxt") + QStringLiteral("><B>") + money(u"w") + QStringLiteral("</B></FONT></TD>") +
                   QStringLiteral("<TD ALIGN=RIGHT BGCOLOR=") + c("DTaxBG") + QStringLiteral("><FONT COLOR=") +
                   c("DTaxTxt") + QStringLiteral("><B>") + money(u"w1") + QStringLiteral("</B></FONT></TD>");
        }
        // The total cell, net plus tax, ends every kind of row.
        row += QStringLiteral("<TD ALIGN=RIGHT BGCOLOR=") + c("DTotalBG") + QStringLiteral("><FONT COLOR=") +
               c("DTotalTxt") + QStringLiteral("><B>") + money(u"w+w1") + QStringLiteral("</B></FONT></TD></TR>\";");
        return row;
    }

    // The quantity cell's text: the bag lets the shopper change it with the comfort switch.
    QString quantity(Kind kind) const
    {
        // The quantity is bold text unless this is the cart view with ShopperComfort on. In that
        // case it becomes a number field whose change calls setqty in the frameset with the slot
        // number and the typed value.
        if (kind != Kind::CartView || !s.flag(setting::ShopperComfort, side))
            return QStringLiteral("><B>\"+q+\"</B></FONT>");
        return QStringLiteral("><INPUT TYPE='number' MIN='1' SIZE='4' INPUTMODE='numeric' VALUE='\"+q+\"' "
                              "ARIA-LABEL='") +
               scriptLiteral(stripSpecials(s.text(setting::OrderQtyHeading, side)), QLatin1Char('"')) +
               QStringLiteral("' onChange='self.parent.setqty(\"+s2+\",this.value)'></FONT>");
    }

    // {Money(a)}: the amount with the currency symbol on its side, inside a double-quoted script string.
    QString money(QStringView amount) const
    {
        // For amount w and symbol $ placed before the amount, this gives $ "+dec2(w)+", which the
        // script shows as "$ 12.50".
        const QString call = QStringLiteral("\"+dec2(") + amount.toString() + QStringLiteral(")+\"");
        const QString& symbol = ctx.locale().currencySymbol;
        return ctx.locale().symbolAfterAmount ? call + QLatin1Char(' ') + symbol : symbol + QLatin1Char(' ') + call;
    }

    // Amounts go through f10, which pads them to ten characters so they line up in columns. The
    // tail adds quantity, code, description and dopt2. With the symbol after the amount and no
    // separate tax, the line starts with the padded total, then the symbol and a dash.
    QString plainLine(bool taxSep) const
    {
        const QString& sym = ctx.locale().currencySymbol;
        const QString tail = QStringLiteral("\"+q+\" \"+pc[x]+\" \"+d[x]+dopt2[x];");
        if (ctx.locale().symbolAfterAmount) {
            if (taxSep)
                return QStringLiteral("return s= f10(dec2(w))+\" ") + sym + QStringLiteral("  \"+f10(dec2(w1))+\" ") +
                       sym + QStringLiteral("  \"+f10(dec2(w1+w))+\" ") + sym + QStringLiteral("  - ") + tail;
            return QStringLiteral("return s= f10(dec2(w1+w))+\" ") + sym + QStringLiteral("  - ") + tail;
        }
        if (taxSep)
            return QStringLiteral("return s= \"") + sym + QStringLiteral(" \"+f10(dec2(w))+\"  ") + sym +
                   QStringLiteral(" \"+f10(dec2(w1))+\"  ") + sym + QStringLiteral(" \"+f10(dec2(w1+w))+\" - ") + tail;
        return QStringLiteral("return s= \"  ") + sym + QStringLiteral(" \"+f10(dec2(w1+w))+\" - ") + tail;
    }

    GenerationContext& ctx;
    const ShopSettings& s;
    ShopSide side;
};

} // namespace

// ---------------------------------------------------------------- shared values

int listTaxOption(GenerationContext& ctx)
{
    // Gives 0 when there is no registry table or its TaxOption field is null.
    Table* registry = ctx.data().registry();
    return registry && !registry->isNull(field::TaxOption) ? static_cast<int>(registry->integer(field::TaxOption)) : 0;
}

namespace {
// The character at a 1-based position of the list's RNShipOpt; "0" when the text is shorter.
QString shipOption(GenerationContext& ctx, int position)
{
    // For a RNShipOpt text of length 4, position 3 gives its third character and position 6 gives
    // "0".
    Table* registry = ctx.data().registry();
    const QString options = registry ? registry->text(field::ShippingOptions) : QString();
    return options.size() >= position ? QString(options[position - 1]) : QStringLiteral("0");
}
} // namespace

QString baseCost(GenerationContext& ctx, ShopSide side)
{
    // The retail side reads positions 2 and 3; the other side reads 5 and 6.
    return shipOption(ctx, side == ShopSide::Retail ? 3 : 6);
}

QString baseQty(GenerationContext& ctx, ShopSide side)
{
    return shipOption(ctx, side == ShopSide::Retail ? 2 : 5);
}

QString baseCostLine(GenerationContext& ctx, ShopSide side)
{
    // The character is written as it stands; calcship compares basecost with 1.
    return QStringLiteral("basecost=") + baseCost(ctx, side) + QLatin1Char(';');
}

QString baseQtyLine(GenerationContext& ctx, ShopSide side)
{
    return QStringLiteral("baseqty=") + baseQty(ctx, side) + QLatin1Char(';');
}

QString scriptLiteral(QStringView text, QChar quote)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == quote)
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// The price functions and checkdetails reach the checkout form by this name.
QString checkoutFormName(ShopSide side)
{
    return side == ShopSide::Retail ? QStringLiteral("RetailForm") : QStringLiteral("ReSellerForm");
}

// Goes over all maxitems slots and prices each one whose rounded quantity is at least 1. rowLines
// must leave w and w1 set. When baseqty is 1, shipping is charged per slot by calcship on the
// weight q1/qwgt*wgt: for q1=3, qwgt=2 and wgt=1.5 that is 2.25. Otherwise the weights are summed
// per class in sht and each of the six classes is charged once after the loop.
QStringList cartTotalLoop(const QStringList& rowLines)
{
    return QStringList{QStringLiteral("for (cc=0;cc<maxitems;cc++) {"), QStringLiteral("  q1 = Math.round(sc[cc]);"),
                       QStringLiteral("  if (q1 >= 1) {")} +
           rowLines +
           QStringList{QStringLiteral("    totex += w;"),
                       QStringLiteral("    tottax += w1;"),
                       QStringLiteral("    if (baseqty==1) {"),
                       QStringLiteral("      calcship(((q1/qwgt[cc])*wgt[cc]),sh[cc]);"),
                       QStringLiteral("      totship += w2;"),
                       QStringLiteral("    } else {"),
                       QStringLiteral("      sht[sh[cc]] += ((q1/qwgt[cc])*wgt[cc]);"),
                       QStringLiteral("    }"),
                       QStringLiteral("  }"),
                       QStringLiteral("}"),
                       QStringLiteral("if (baseqty==0) {"),
                       QStringLiteral("  for (cc=0;cc<=5;cc++) {"),
                       QStringLiteral("    calcship(sht[cc],cc);"),
                       QStringLiteral("    totship += w2;"),
                       QStringLiteral("  }"),
                       QStringLiteral("}")};
}

// ---------------------------------------------------------------- tax rate array

bool readTaxFactors(GenerationContext& ctx, QStringList* factors)
{
    // The regions in use, those that cannot be deleted first, then by name: the order of the checkout page's list.
    QString error;
    // The tax region list is opened read-only. If it cannot be opened, the open's error text is
    // reported.
    const auto regions =
        Table::open(ctx.data().listPath(ListSchema::fileName(ListSchema::ListNameSet, ListTable::TaxRegions)), &error,
                    Table::Access::ReadOnly);
    if (!regions)
        return ctx.fail(error);
    struct Region {
        bool fixed;
        QString name;
        double rate;
    };
    std::vector<Region> used;
    // Only regions marked Use are taken.
    for (bool row = regions->first(); row; row = regions->next()) {
        if (regions->logical(u"Use"))
            used.push_back({regions->logical(u"CantDelete"), regions->text(u"Region"), regions->number(u"Rate")});
    }
    if (!tableDone(ctx, *regions))
        return false;
    // Regions that cannot be deleted come first, then the rest by name, ignoring case. The stable
    // sort keeps table order for names that compare equal.
    std::stable_sort(used.begin(), used.end(), [](const Region& a, const Region& b) {
        if (a.fixed != b.fixed)
            return a.fixed;
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    factors->clear();
    for (const Region& region : used) {
        // A rate of 17.5 gives 1.175 after rounding to four decimals, written with six as
        // 1.175000.
        const double factor = std::round((1.0 + region.rate / 100.0) * 10000.0) / 10000.0;
        factors->append(QString::number(factor, 'f', 6));
    }
    *factors << QStringLiteral("1.00") << QStringLiteral("1.00");
    return true;
}

bool writeTaxRateArray(GenerationContext& ctx)
{
    QStringList factors;
    // For example: var wtax = new Array(1.175000,1.00,1.00);
    return readTaxFactors(ctx, &factors) &&
           ctx.line(QStringLiteral("var wtax = new Array(") + factors.join(QLatin1Char(',')) + QStringLiteral(");"));
}

// ---------------------------------------------------------------- shipping script

bool readShippingRows(GenerationContext& ctx, ShopSide side, std::vector<ShippingRow>* rows)
{
    // The side's shipping range table must already be open in the context; nothing here opens it.
    Table* ranges = ctx.listTable(ListSchema::shipping(side));
    if (!ranges)
        return ctx.fail(QStringLiteral("The shipping tables of the list are not open"));
    rows->clear();
    for (bool row = ranges->first(); row; row = ranges->next()) {
        // Each row holds its RangeTo bound and the six class charges A to F, written as script
        // prices.
        ShippingRow r{ranges->integer(u"RangeTo"), {}};
        for (const char* c : kClasses)
            r.charges.append(ctx.scriptPrice(ranges->money(QString::fromLatin1(c))));
        rows->push_back(std::move(r));
    }
    return tableDone(ctx, *ranges);
}

bool readDeliveryCharges(GenerationContext& ctx, ShopSide side, QStringList* charges)
{
    Table* methods = ctx.listTable(ListSchema::deliveryMethods(side));
    if (!methods)
        return ctx.fail(QStringLiteral("The checkout tables of the list are not open"));
    charges->clear();
    for (bool row = methods->first(); row; row = methods->next()) {
        if (methods->logical(u"Use"))
            charges->append(chargeText(methods->money(u"Charge"))); // as the checkout page shows it
    }
    // A final charge of 0.00 follows the methods in use.
    charges->append(QStringLiteral("0.00"));
    return tableDone(ctx, *methods);
}

// For example, a rate written with a comma is first changed to use a point, then turned into a
// fraction.
QString shippingTaxFraction(GenerationContext& ctx)
{
    // The rate setting holds the machine's decimal separator; the fraction is worked out from it with a point.
    // An empty rate is 0.
    return rateToFraction(rateText(ctx.pointDecimal(ctx.settings().text(setting::ShippingTaxRate))));
}

bool writeShippingScript(GenerationContext& ctx, ShopSide side)
{
    // Writes shR1 to shRn, one per range row. Each array holds the six class charges plus 0.00 at
    // index 6.
    std::vector<ShippingRow> table;
    if (!readShippingRows(ctx, side, &table) || !ctx.line(u"var sht = new Array(0,0,0,0,0,0);"))
        return false;
    // Row k (counted from 1) is pushed at index k, so bounds[k] is row k's RangeTo.
    std::vector<qint64> bounds{0}; // bound k of row k; bound 0 is 0
    for (const ShippingRow& row : table) {
        if (!ctx.line(QStringLiteral("var shR") + QString::number(bounds.size()) + QStringLiteral(" = new Array(") +
                      row.charges.join(QLatin1Char(',')) + QStringLiteral(",0.00);")))
            return false;
        bounds.push_back(row.bound);
    }
    // With decimals, a point-free digit string such as 1250 becomes 12, the separator, and 50.
    // Without decimals, only the last two digits are cut off.
    const QString separator = QString(ctx.locale().decimalSeparator);
    const QString dec2Return = ctx.locale().currencyDecimals > 0
                                   ? QStringLiteral("return s = s.substring(0,s.length-2)+\"") +
                                         scriptLiteral(separator, QLatin1Char('"')) +
                                         QStringLiteral("\"+s.substring(s.length-2,s.length);")
                                   : QStringLiteral("return s = s.substring(0,s.length-2);");
    // dec2 keeps at least three digits (so 0.05 reads 0.05, not .5) and puts the sign in front of them.
    if (!ctx.line(u"function f10(x) {") || !ctx.line(u"var s=\"\";") || !ctx.line(u"  s = x;") ||
        !ctx.line(u"  while (s.length < 10) { s = \" \"+s; }") || !ctx.line(u"return s;") || !ctx.line(u"}") ||
        !ctx.line(u"function dec2(x) {") || !ctx.line(u"var n=0,s=\"\";") ||
        // Without decimals the amount is rounded to whole units before its last two digits are cut off.
        !ctx.line(ctx.locale().currencyDecimals > 0 ? u"n = x * 100;" : u"n = Math.round(x) * 100;") ||
        !ctx.line(u"n = Math.round(n);") || !ctx.line(u"s = \"\" + Math.abs(n);") ||
        !ctx.line(u"while (s.length < 3) { s = \"0\"+s; }") || !ctx.line(u"if (n < 0) { s = \"-\"+s; }") ||
        !ctx.line(dec2Return) || !ctx.line(u"}"))
        return false;
    // A fractional quantity is rounded up: 2.25 becomes Math.round(2.75), which is 3.
    if (!ctx.line(u"function calcship(qq,x) {") || !ctx.line(u"var q=0;") || !ctx.line(u"w2=0;") ||
        !ctx.line(u"q=qq;") || !ctx.line(u"if (q!=Math.round(q)) { q = Math.round(q+0.5); }"))
        return false;
    // The last row covers everything above the bound before it: it is the open-ended row, and in a table that
    // lacks one the last row takes its place, so that no test names an array that was not written. A table
    // without rows gets no test and charges nothing.
    const int rows = static_cast<int>(bounds.size()) - 1;
    bool first = true;
    // The tests run from the last row down, so the first bound that q exceeds wins. Row k+1 is
    // chosen when q is above row k's bound. For bounds 5, 10 and an open last row, the tests are
    // q>10 for shR3, then q>5 for shR2, then q>0 for shR1, so q=7 takes shR2. When basecost is 1,
    // the charge is multiplied by q. A q of 0 charges nothing. A bound of -1 gets no test, so the
    // row after it is never chosen.
    for (int k = rows - 1; k >= 0; --k) {
        if (bounds[static_cast<size_t>(k)] == -1)
            continue;
        const QString array = QStringLiteral("shR") + QString::number(k + 1);
        const QString test = QStringLiteral("if (q>") + QString::number(bounds[static_cast<size_t>(k)]) +
                             QStringLiteral(") { if (basecost==1) { w2=q*") + array +
                             QStringLiteral("[x]; } else { w2=") + array + QStringLiteral("[x]; }}");
        // Every test after the first is chained with else, so at most one charge applies.
        if (!ctx.line(first ? test : QStringLiteral("else ") + test))
            return false;
        first = false;
    }
    return ctx.line(u"}");
}

// ---------------------------------------------------------------- price script

bool writePriceScript(GenerationContext& ctx, ShopSide side)
{
    // The result is false as soon as any line cannot be written.
    return PriceScript(ctx, side).write();
}

} // namespace zt
