// The frameset page of a shop side: the navigation header and content frames, and the whole cart script (the cart
// arrays, the checkout details, the cart functions, and the shipping, price and order summary functions).
#include "core/generator/render/BagScriptWriter.h"
#include "core/generator/render/CartScriptWriter.h"
#include "core/generator/render/EmitHelpers.h"
#include "core/generator/render/GenerationContext.h"
#include "core/generator/render/PageWriters.h"
#include "core/pricelist/PriceListStore.h"
#include "core/settings/SettingNames.h"
#include "core/settings/ShopSettings.h"
#include "core/tables/Table.h"

#include <initializer_list>

namespace zt {
namespace {

// The cart arrays in the order removefromcart moves them, with the value that clears a slot and the blank
// before "=" that each of its lines has.
struct CartArray {
    // Script name of the array; each of the ten names is also declared by writeCartArrays and
    // cleared by ecart and ordersent, so a new array has to be added in all of them.
    const char* name;
    // JavaScript literal written into a slot to clear it; it is the same value writeCartArrays
    // fills the array with.
    const char* empty;
    // Whether removefromcart writes a blank before "=" for this array; dopt1 and dopt2 are written
    // without it, as "dopt1[x]= ...".
    bool spaced;
};
// Same ten arrays as writeCartArrays, but with pc first; this order only decides the order of the
// lines inside removefromcart.
const CartArray kCartArrays[] = {{"pc", "\" \"", true},     {"d", "\" \"", true}, {"dopt1", "\" \"", false},
                                 {"dopt2", "\" \"", false}, {"i", "0.00", true},  {"e", "0.00", true},
                                 {"wgt", "1", true},        {"qwgt", "1", true},  {"sh", "0", true},
                                 {"sc", "0", true}};

// Writes one side's frameset page in a single pass; write() must be called once per object,
// because readDetails appends to detailNames and detailPositions.
class FramesetPage {
public:
    // retail and modern are fixed here from side, and taxOption is read once from the list, so
    // every script piece of this page sees the same tax option.
    FramesetPage(GenerationContext& ctx, ShopSide side)
        : ctx(ctx), s(ctx.settings()), side(side), retail(side == ShopSide::Retail), taxOption(listTaxOption(ctx)),
          modern(ModernPage::of(ctx.settings(), side))
    {
    }

    bool write()
    {
        // If the page cannot be opened, nothing is written and the failure is passed up.
        if (!ctx.openPage(side, ctx.paths().framesetPage(side)))
            return false;
        // The cart size setting is an index to steps of five slots: index 0 gives 5 slots, index 1
        // gives 10, index 3 gives 20; maxitems and every cart array get this length.
        const int maxCart = 5 * (s.index(setting::CartSize, side) + 1);
        // The leave button text ends up inside single quotes inside a double-quoted script string:
        // a text of Leave gives var bval="'Leave'";.
        const QString bval = QStringLiteral("var bval=\"'") +
                             scriptLiteral(s.text(setting::LeaveButton, side), QLatin1Char('"')) +
                             QStringLiteral("'\";");
        // taxalt carries taxOption into the browser; t starts at 1, the taxed state that addpdets
        // later sets from the shopper's answer.
        if (!lines({modern.open(ctx, QString()),
                    QStringLiteral("<META NAME=\"GENERATOR\" CONTENT=\"") + GeneratorName + QStringLiteral("\">"),
                    QStringLiteral("<SCRIPT LANGUAGE=\"JavaScript\">"),
                    QStringLiteral("var tot,t=1,w,w1,w2,totship,tottax,totex,basecost,baseqty,cartitem=0,taxalt=") +
                        QString::number(taxOption) + QLatin1Char(';'),
                    QStringLiteral("var maxitems=") + QString::number(maxCart) + QLatin1Char(';')}))
            return false;
        // Both sides write the tax rate array and bval, but in a different order: the retail side
        // writes the array first, the reseller side bval first.
        if (retail ? !writeTaxRateArray(ctx) || !ctx.line(bval) : !ctx.line(bval) || !writeTaxRateArray(ctx))
            return false;
        // shiprate is only declared when tax on shipping is switched on.
        if (s.flag(setting::TaxOnShipping) &&
            !ctx.line(QStringLiteral("shiprate=") + shippingTaxFraction(ctx) + QLatin1Char(';')))
            return false;
        // Each step stops the chain on failure. readDetails has to come before writeLabels and the
        // pdets functions, which use detailNames. The bag script is only written for a modern
        // page, and it receives the same names and positions.
        if (!readDetails() || !writeLabels() || !writeDeliveryCharges() || !writeCartArrays(maxCart) ||
            !writeShippingScript(ctx, side) || !writePriceScript(ctx, side) || !writeAddPDets() || !writeGetPDets() ||
            !writeAddToCart() || !writeECart() || !writeOrderSent() || !writeRemoveFromCart() || !writeViewCart() ||
            !writeOrderSummaryScript(ctx, side) ||
            (modern.any() && !writeBagScript(ctx, side, modern, CheckoutDetails{detailNames, detailPositions})))
            return false;
        // ztloaded is only hooked to the frameset when some modern switch is on, the same case in
        // which the bag script is written.
        const QString loaded = modern.any() ? QStringLiteral(" ONLOAD=\"ztloaded()\"") : QString();
        // Frame titles are only written with the access switch; stripSpecials keeps the title from
        // closing the double-quoted TITLE attribute.
        auto frameTitle = [&](const QString& title) {
            return modern.access ? QStringLiteral(" TITLE=\"") + stripSpecials(title) + QStringLiteral("\"")
                                 : QString();
        };
        // The header frame is titled with the navigation instruction, or with the page title when
        // the instruction is empty.
        const QString instruction = s.text(setting::NavInstruction, side);
        // The frame height setting is a percentage: 15 gives ROWS="15%,*", so the content frame
        // gets the rest. Price_Page is the frame name every cart function writes into. The file is
        // only closed once all lines are written.
        return lines(
                   {QStringLiteral("</SCRIPT>"),
                    QStringLiteral("<TITLE>") + s.text(setting::NavPageTitle, side) + QStringLiteral("</TITLE></HEAD>"),
                    QStringLiteral("<FRAMESET ROWS=\"") + s.text(setting::NavFrameHeight, side) +
                        QStringLiteral("%,*\"") + loaded + QStringLiteral(">"),
                    QStringLiteral("<FRAME SRC=\"") + ctx.paths().navigationPage(side) +
                        QStringLiteral("\" NAME=\"Header\"") +
                        frameTitle(instruction.isEmpty() ? s.text(setting::NavPageTitle, side) : instruction) +
                        QStringLiteral(">"),
                    QStringLiteral("<FRAME SRC=\"") + ctx.paths().specialsPage(side) +
                        QStringLiteral("\" NORESIZE NAME=\"Price_Page\"") +
                        frameTitle(s.text(setting::NavPageTitle, side)) + QStringLiteral(">"),
                    QStringLiteral("</FRAMESET></HTML>")}) &&
               ctx.closeFile();
    }

private:
    // The brace list form lets callers pass literal lists of lines directly.
    bool lines(std::initializer_list<QString> texts) { return lines(QStringList(texts)); }
    // Writes the lines in order and stops at the first one that fails; the lines after it are not
    // written.
    bool lines(const QStringList& texts)
    {
        for (const QString& t : texts) {
            if (!ctx.line(t))
                return false;
        }
        return true;
    }
    // A setting's text inside a script string delimited by quote.
    QString literal(QStringView key, QChar quote) const { return scriptLiteral(s.text(key, side), quote); }
    // A checkout label: padded in front to 30 characters and followed by ": ", in a single-quoted string.
    static QString label(const QString& caption)
    {
        // The caption is padded before it is escaped: "Name" becomes 26 blanks and "Name", and the
        // ": '" closes the single-quoted string after the colon and blank.
        return QLatin1Char('\'') + scriptLiteral(padLeft(caption, 30), QLatin1Char('\'')) + QStringLiteral(": '");
    }
    // A missing table is reported through ctx.fail, and null is returned so the caller can stop.
    Table* sideTable(ListTable table)
    {
        Table* t = ctx.listTable(table);
        if (!t)
            ctx.fail(QStringLiteral("The checkout tables of the list are not open"));
        return t;
    }

    // The detail rows: the names of those in use, and the position (from 1, among all rows) of each of them.
    bool readDetails()
    {
        // The rows come from the side's personal details table; a missing table ends the page with
        // false.
        Table* details = sideTable(ListSchema::personalDetails(side));
        if (!details)
            return false;
        // m counts every row, used or not, so a position matches the row's pdet field on the
        // checkout form: if only rows 2 and 3 are in use, the positions are 2 and 3.
        int m = 0;
        for (bool row = details->first(); row; row = details->next()) {
            ++m;
            if (details->logical(u"Use")) {
                detailNames.append(details->text(u"Name").trimmed());
                detailPositions.append(m);
            }
        }
        // A read error that shows up after the loop turns the result into what ctx.fail gives for
        // the table's message.
        return details->errorString().isEmpty() || ctx.fail(details->errorString());
    }
    // Number of detail rows in use; it sets the index layout of pd1 and pd2.
    int used() const { return static_cast<int>(detailNames.size()); }

    bool writeLabels()
    {
        // pd1 and pd2 share one layout. Index 0 is the email, 1 to used() are the details,
        // used()+1 is payment, used()+2 is delivery and used()+3 is the tax answer, which is
        // used()+4 entries in all.
        if (!ctx.line(QStringLiteral("var pd1 = new Array(") + label(s.text(setting::DetailsEmailTitle, side)) +
                      QLatin1Char(',')))
            return false;
        for (const QString& name : detailNames) {
            if (!ctx.line(label(name) + QLatin1Char(',')))
                return false;
        }
        // pd2 starts with one blank for the email and one per detail; the three blanks on the last
        // line are for payment, delivery and tax.
        QString blanks = QStringLiteral("var pd2 = new Array(' ',");
        for (int j = 0; j < used(); ++j)
            blanks += QStringLiteral("' ',");
        return lines({label(s.text(setting::PaymentMethodsTitle, side)) + QLatin1Char(','),
                      label(s.text(setting::DeliveryMethodsTitle, side)) + QLatin1Char(','),
                      label(s.text(setting::TaxQuestion, side)) + QStringLiteral(");"),
                      blanks + QStringLiteral("' ',' ',' ');")});
    }

    bool writeDeliveryCharges()
    {
        QStringList charges;
        // readDeliveryCharges fills the list; its entries are joined as they come into dmadd.
        return readDeliveryCharges(ctx, side, &charges) &&
               ctx.line(QStringLiteral("var dmadd = new Array(") + charges.join(QLatin1Char(',')) +
                        QStringLiteral(");"));
    }

    bool writeCartArrays(int maxCart)
    {
        // Repeats one literal maxCart times: with 5 slots, array("sh","0") gives var sh = new
        // Array(0,0,0,0,0);.
        auto array = [&](const char* name, const char* entry) {
            QStringList entries;
            for (int k = 0; k < maxCart; ++k)
                entries.append(QLatin1String(entry));
            return QStringLiteral("var ") + QLatin1String(name) + QStringLiteral(" = new Array(") +
                   entries.join(QLatin1Char(',')) + QStringLiteral(");");
        };
        return lines({array("d", "' '"), array("dopt1", "' '"), array("dopt2", "' '"), array("pc", "' '"),
                      array("i", "0.00"), array("e", "0.00"), array("wgt", "1"), array("qwgt", "1"), array("sh", "0"),
                      array("sc", "0")});
    }

    bool writeAddPDets()
    {
        // Index of the tax answer in pd2, just after payment (used()+1) and delivery (used()+2).
        const int k = used() + 3;
        const QString tax = QStringLiteral("pd2[") + QString::number(k) + QStringLiteral("]");
        if (!lines({QStringLiteral("function addpdets() {"),
                    QStringLiteral("var dr = window.frames['Price_Page'].document.") + checkoutFormName(side) +
                        QLatin1Char(';'),
                    QStringLiteral("pd2[0] = dr.pdet0.value;")}))
            return false;
        // Fills the detail slots from the form fields at their row positions: positions {2,3} give
        // pd2[1] = dr.pdet2.value and pd2[2] = dr.pdet3.value.
        for (int j = 1; j <= used(); ++j) {
            if (!ctx.line(QStringLiteral("pd2[") + QString::number(j) + QStringLiteral("] = dr.pdet") +
                          QString::number(detailPositions[j - 1]) + QStringLiteral(".value;")))
                return false;
        }
        // Without ex-tax prices there is no taxinc list, so the answer is fixed to the yes text
        // and the comparison always sets t to 1. With the list, t follows the shopper's choice;
        // savedetails runs only on a modern page.
        const QString taxYes = literal(setting::TaxAnswerYes, QLatin1Char('\''));
        return lines({QStringLiteral("pd2[") + QString::number(used() + 1) +
                          QStringLiteral("] = dr.paymethods.options[dr.paymethods.selectedIndex].text;"),
                      QStringLiteral("pd2[") + QString::number(used() + 2) +
                          QStringLiteral("] = dr.delivmethods.options[dr.delivmethods.selectedIndex].text;"),
                      s.flag(setting::ShowExTaxPrices)
                          ? tax + QStringLiteral(" = dr.taxinc.options[dr.taxinc.selectedIndex].text;")
                          : tax + QStringLiteral(" = \"") + literal(setting::TaxAnswerYes, QLatin1Char('"')) +
                                QStringLiteral("\";"),
                      QStringLiteral("if (") + tax + QStringLiteral(" == '") + taxYes +
                          QStringLiteral("') t=1; else t=0;")}) &&
               (!modern.any() || ctx.line(u"savedetails(dr);")) && ctx.line(u"}");
    }

    bool writeGetPDets()
    {
        // The shopper's details pass through htmltext: the page shows them as typed.
        return lines(
            {QStringLiteral("function getpdets() {"), QStringLiteral("var cc,s;"), QStringLiteral("s=\"\";"),
             QStringLiteral("for (cc=0;cc<=") + QString::number(used() + 3 - taxOption) + QStringLiteral(";cc++) {"),
             QStringLiteral("s = s + \"<TR><TD ALIGN=RIGHT><FONT COLOR=") +
                 s.htmlColour(setting::OrderDetailsCaptionColour, side) +
                 QStringLiteral("><B>\"+pd1[cc]+\"</B></FONT></TD><TD><FONT COLOR=") +
                 s.htmlColour(setting::OrderDetailsValueColour, side) +
                 QStringLiteral(">\"+htmltext(pd2[cc])+\"</FONT></TD></TR>\";"),
             QStringLiteral("}"), QStringLiteral("return s;"), QStringLiteral("}")});
    }

    bool writeAddToCart()
    {
        // Option texts are what the shopper picked; their HTML form passes through htmltext.
        return lines(
            {QStringLiteral("function addtocart(cc1,cc2,cc3,cc4,cc5,cc6,cc7,cc8,cc9,cc10,cc11,cc12) {"),
             QStringLiteral("var cc13,cr;"),
             QStringLiteral("cr = \"\\n\";"),
             QStringLiteral("  if (cartitem < maxitems) {"),
             QStringLiteral("   cc13 = Math.round(cc12);"),
             QStringLiteral("   if (cc13 >= 1) {"),
             QStringLiteral("     pc[cartitem] = cc1;"),
             QStringLiteral("     d[cartitem] = cc2;"),
             QStringLiteral(
                 "     if (cc3!=\"\") {dopt1[cartitem]=\"<BR>\"+htmltext(cc3); dopt2[cartitem]=\"  \"+cc3;}"),
             QStringLiteral(
                 "     if (cc4!=\"\") {dopt1[cartitem]+=\"<BR>\"+htmltext(cc4); dopt2[cartitem]+=\"  \"+cc4;}"),
             QStringLiteral(
                 "     if (cc5!=\"\") {dopt1[cartitem]+=\"<BR>\"+htmltext(cc5); dopt2[cartitem]+=\"  \"+cc5;}"),
             QStringLiteral(
                 "     if (cc6!=\"\") {dopt1[cartitem]+=\"<BR>\"+htmltext(cc6); dopt2[cartitem]+=\"  \"+cc6;}"),
             QStringLiteral("     i[cartitem] = cc7;"),
             QStringLiteral("     e[cartitem] = cc8;"),
             QStringLiteral("     wgt[cartitem] = cc9;"),
             QStringLiteral("     qwgt[cartitem] = cc10;"),
             QStringLiteral("     sh[cartitem] = cc11;"),
             QStringLiteral("     sc[cartitem] = cc12;"),
             QStringLiteral("     sc[cartitem]++;"),
             QStringLiteral("     sc[cartitem]--;"),
             modern.any() ? QStringLiteral("     cartitem++;\r\n     keepbag();") : QStringLiteral("     cartitem++;"),
             QString::fromLatin1(modern.phone ? "     note(sc[cartitem-1]+\" " : "     alert(sc[cartitem-1]+\" ") +
                 literal(setting::CartAddedMessage1, QLatin1Char('"')) + QStringLiteral(" \"+cc1+\" ") +
                 literal(setting::CartAddedMessage2, QLatin1Char('"')) + QStringLiteral(" \"+cc2+cr+\"") +
                 literal(setting::CartAddedMessage3, QLatin1Char('"')) + QStringLiteral("\");"),
             QStringLiteral("   } else {"),
             QStringLiteral("     alert(\"") + literal(setting::CartQuantityMessage, QLatin1Char('"')) +
                 QStringLiteral("\");"),
             QStringLiteral("   }"),
             QStringLiteral("  } else {"),
             QStringLiteral("    alert(\"") + literal(setting::CartFullMessage, QLatin1Char('"')) +
                 QStringLiteral("\");"),
             QStringLiteral("  }"),
             QStringLiteral("}")});
    }

    bool writeECart()
    {
        // With the comfort switch, emptying a cart that holds items needs a confirm, and Cancel
        // returns with the cart untouched. Every one of the maxitems slots gets its start value,
        // and keepbag follows only on a modern page.
        return lines(
            {QStringLiteral("function ecart() {"),
             modern.comfort ? QStringLiteral("var cc;\r\nif (cartitem > 0 && !confirm(\"") +
                                  literal(setting::EmptyBagQuestion, QLatin1Char('"')) + QStringLiteral("\")) return;")
                            : QStringLiteral("var cc;"),
             QStringLiteral("for (cc=0;cc<maxitems;cc++) {"), QStringLiteral("  pc[cc] = \" \";"),
             QStringLiteral("  d[cc] = \" \";"), QStringLiteral("  dopt1[cc]=\" \";"),
             QStringLiteral("  dopt2[cc]=\" \";"), QStringLiteral("  i[cc] = 0.00;"), QStringLiteral("  e[cc] = 0.00;"),
             QStringLiteral("  wgt[cc] = 1;"), QStringLiteral("  qwgt[cc] = 1;"), QStringLiteral("  sh[cc] = 0;"),
             QStringLiteral("  sc[cc] = 0;"), QStringLiteral("}"),
             modern.any() ? QStringLiteral("cartitem=0;\r\nkeepbag();") : QStringLiteral("cartitem=0;"),
             QString::fromLatin1(modern.phone ? "note(\"" : "alert(\"") +
                 literal(setting::CartEmptyMessage, QLatin1Char('"')) + QStringLiteral("\");"),
             QStringLiteral("}")});
    }

    // ordersent(): the confirmation page of the order scripts calls it once the order is stored or sent, so the bag
    // is emptied without a word. ordernumber(): the date and time of the browser and a random part.
    bool writeOrderSent()
    {
        // ordersent clears the slots as ecart does, without the question or the message.
        // ordernumber gives the year, month and day, a dash, the hours, minutes and seconds (each
        // two digits), a dash and six characters from A–Z and 0–9. Those six come from
        // crypto.getRandomValues bytes taken modulo 36 where the browser has it, and from
        // Math.random otherwise.
        return lines(
                   {QStringLiteral("function ordersent() {"),
                    QStringLiteral("var cc;"),
                    QStringLiteral("for (cc=0;cc<maxitems;cc++) {"),
                    QStringLiteral("  pc[cc] = \" \";"),
                    QStringLiteral("  d[cc] = \" \";"),
                    QStringLiteral("  dopt1[cc]=\" \";"),
                    QStringLiteral("  dopt2[cc]=\" \";"),
                    QStringLiteral("  i[cc] = 0.00;"),
                    QStringLiteral("  e[cc] = 0.00;"),
                    QStringLiteral("  wgt[cc] = 1;"),
                    QStringLiteral("  qwgt[cc] = 1;"),
                    QStringLiteral("  sh[cc] = 0;"),
                    QStringLiteral("  sc[cc] = 0;"),
                    QStringLiteral("}"),
                    modern.any() ? QStringLiteral("cartitem=0;\r\nkeepbag();") : QStringLiteral("cartitem=0;"),
                    QStringLiteral("}"),
                    QStringLiteral("function ordernumber() {"),
                    QStringLiteral("var t=new Date(),s,k,r=null;"),
                    QStringLiteral("function p2(n) { return (n<10?\"0\":\"\")+n; }"),
                    QStringLiteral("s = \"\"+t.getFullYear()+p2(t.getMonth()+1)+p2(t.getDate())+\"-\"+p2(t.getHours())+"
                                   "p2(t.getMinutes())+p2(t.getSeconds())+\"-\";"),
                    QStringLiteral("if (window.crypto && window.crypto.getRandomValues) { r = new Uint8Array(6); "
                                   "window.crypto.getRandomValues(r); }"),
                    QStringLiteral("for (k=0;k<6;k++) s += \"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\".charAt("
                                   "r ? r[k]%36 : Math.floor(Math.random()*36));"),
                    QStringLiteral("return s;"),
                    QStringLiteral("}")}) &&
               writeCartLines();
    }

    // cartlines(): for the Perl order scripts, which check an order, a line a cart item: code, quantity, price ex tax,
    // price with tax and the options chosen, tab-separated. cartchoices(f): whether the order is taxed, and the tax
    // region and delivery method chosen on the checkout form f (-1 where it has no such list).
    bool writeCartLines()
    {
        // The two functions are only written for order script index 1, 2 or 4; any other index
        // writes nothing and goes on.
        const int script = s.index(setting::OrderScript);
        if (script != 1 && script != 2 && script != 4)
            return true;
        // Only slots whose rounded quantity is at least 1 become lines, so cleared slots (sc 0)
        // leave no line. e is written before i, so the ex-tax price comes first.
        return lines({QStringLiteral("function cartlines() {"), QStringLiteral("var cc,q,s=\"\";"),
                      QStringLiteral("for (cc=0;cc<maxitems;cc++) {"), QStringLiteral("  q = Math.round(sc[cc]);"),
                      QStringLiteral(
                          "  if (q >= 1) s += pc[cc]+\"\\t\"+q+\"\\t\"+e[cc]+\"\\t\"+i[cc]+\"\\t\"+dopt2[cc]+\"\\n\";"),
                      QStringLiteral("}"), QStringLiteral("return s;"), QStringLiteral("}"),
                      QStringLiteral("function cartchoices(f) {"),
                      QStringLiteral("return t+\" \"+(f.whichtax?f.whichtax.selectedIndex:-1)+\" \"+"
                                     "(f.delivmethods?f.delivmethods.selectedIndex:-1);"),
                      QStringLiteral("}")});
    }

    bool writeRemoveFromCart()
    {
        // Removing moves the last item into slot x and clears the last slot. This keeps the items
        // packed in 0 to cartitem-1, but the item that was last now sits at x.
        if (!lines({QStringLiteral("function removefromcart(x) {"), QStringLiteral("  if (cartitem > 0) {")}))
            return false;
        for (const CartArray& a : kCartArrays) {
            const QString name = QLatin1String(a.name);
            if (!ctx.line(QStringLiteral("    ") + name + QStringLiteral("[x]") +
                          (a.spaced ? QStringLiteral(" = ") : QStringLiteral("= ")) + name +
                          QStringLiteral("[cartitem-1];")))
                return false;
        }
        // Second pass: the last slot gets each array's clearing literal.
        for (const CartArray& a : kCartArrays) {
            if (!ctx.line(QStringLiteral("    ") + QLatin1String(a.name) + QStringLiteral("[cartitem-1]") +
                          (a.spaced ? QStringLiteral(" = ") : QStringLiteral("=")) + QLatin1String(a.empty) +
                          QLatin1Char(';')))
                return false;
        }
        // After the count drops, the cart is shown again in the content frame, after keepbag on a
        // modern page.
        return lines(
            {QStringLiteral("    if (cartitem > 0) {"), QStringLiteral("      cartitem--;"),
             QStringLiteral("    } else {"), QStringLiteral("      cartitem = 0;"), QStringLiteral("    }"),
             modern.any() ? QStringLiteral("    keepbag();\r\n    viewcart();") : QStringLiteral("    viewcart();"),
             QStringLiteral("  }"), QStringLiteral("}")});
    }

    bool writeViewCart()
    {
        // viewcart starts every total at zero before the item loop adds to them; the base cost and
        // base quantity lines come from the shared cart script code.
        if (!lines({QStringLiteral("function viewcart() {"), QStringLiteral("var q1,cc,ss,rv,jw,jwd,cr;"),
                    QStringLiteral("tot=0;"), QStringLiteral("totex=0;"), QStringLiteral("tottax=0;"),
                    QStringLiteral("totship=0;"), baseCostLine(ctx, side), baseQtyLine(ctx, side)}))
            return false;
        // Zeroes sht[0] to sht[5], six entries.
        for (int k = 0; k <= 5; ++k) {
            if (!ctx.line(QStringLiteral("sht[") + QString::number(k) + QStringLiteral("] = 0;")))
                return false;
        }
        // cartTotalLoop gives the loop these two lines go into; each rv is one row's HTML
        // collected in ss. tot is only added up after the loop.
        if (!lines({QStringLiteral("cr = \"\\n\";"), QStringLiteral("ss = \"\";")}) ||
            !lines(
                cartTotalLoop({QStringLiteral("    rv = calcpricehtml2(q1,cc);"), QStringLiteral("    ss += rv;")})) ||
            !lines({QStringLiteral("tot = totex+tottax+totship;")}))
            return false;
        // c gives a colour of the order grid in double quotes, and t the grid text escaped for a
        // single-quoted string, both from keys "COrd/{S}" plus the suffix.
        auto c = [&](const char* key) {
            return QLatin1Char('"') + s.htmlColour(QString(QStringLiteral("COrd/{S}") + QLatin1String(key)), side) +
                   QLatin1Char('"');
        };
        auto t = [&](const char* key) {
            return literal(QString(QStringLiteral("COrd/{S}") + QLatin1String(key)), QLatin1Char('\''));
        };
        // The ex-tax and tax columns are added only with ShowTaxSeparately and a tax option other
        // than 1; span is the column count, used for the title COLSPAN and by subTotal.
        const bool sixColumns = s.flag(setting::ShowTaxSeparately) && taxOption != 1;
        const QString span = sixColumns ? QStringLiteral("6") : QStringLiteral("4");
        // The order background picture is passed to the context as used by this page, along with
        // the body tag built from it just below.
        ctx.usePictureSetting(setting::OrderBackgroundImage, side);
        const QString body =
            bodyTag(s.text(setting::OrderBackgroundImage, side), s.colour(setting::OrderBackgroundColour, side),
                    s.colour(setting::OrderTextColour, side), s.colour(setting::OrderLinkColour, side),
                    s.colour(setting::OrderVisitedLinkColour, side), s.colour(setting::OrderActiveLinkColour, side));
        // head is one piece of a single script string expression: it ends with '+ss+ so the item
        // rows collected by the loop follow the header row.
        QString head = QStringLiteral("  '<TR><TD BGCOLOR=") + c("HCodeBG") + QStringLiteral("><FONT COLOR=") +
                       c("HCodeTxt") + QStringLiteral("><B>") + t("HCode") +
                       QStringLiteral("</B></FONT></TD><TD ALIGN=CENTER BGCOLOR=") + c("HQtyBG") +
                       QStringLiteral("><FONT COLOR=") + c("HQtyTxt") + QStringLiteral("><B>") + t("HQty") +
                       QStringLiteral("</B></FONT></TD><TD BGCOLOR=") + c("HProdBG") + QStringLiteral("><FONT COLOR=") +
                       c("HProdTxt") + QStringLiteral("><B>") + t("HProd") + QStringLiteral("</B></FONT></TD>");
        if (sixColumns)
            head += QStringLiteral("<TD ALIGN=RIGHT BGCOLOR=") + c("HExBG") + QStringLiteral("><FONT COLOR=") +
                    c("HExTxt") + QStringLiteral("><B>") + t("HEx") +
                    QStringLiteral("</B></FONT></TD><TD ALIGN=RIGHT BGCOLOR=") + c("HTaxBG") +
                    QStringLiteral("><FONT COLOR=") + c("HTaxTxt") + QStringLiteral("><B>") + t("HTax") +
                    QStringLiteral("</B></FONT></TD>");
        head += QStringLiteral("<TD ALIGN=RIGHT BGCOLOR=") + c("HTotalBG") + QStringLiteral("><FONT COLOR=") +
                c("HTotalTxt") + QStringLiteral("><B>") + t("HTotal") + QStringLiteral("</B></FONT></TD></TR>'+ss+");
        // The whole cart page is written by one jwd.writeln whose pieces are joined by +; each
        // text from settings is escaped for the single quotes. jwd.close ends the document so the
        // frame shows it.
        return lines({QStringLiteral("  jw = window.frames['Price_Page'];"), QStringLiteral("  jwd = jw.document;"),
                      QStringLiteral("  jwd.writeln('") +
                          scriptLiteral(modern.open(ctx, s.text(setting::OrderGridTitle, side)), QLatin1Char('\'')) +
                          QStringLiteral("<META NAME=\"GENERATOR\" CONTENT=\"") + GeneratorName +
                          QStringLiteral("\"></HEAD>") + scriptLiteral(body, QLatin1Char('\'')) + QStringLiteral("'+"),
                      QStringLiteral("  '<FORM><CENTER><TABLE BORDER=1 CELLSPACING=0><TR><TD COLSPAN=") + span +
                          QStringLiteral(" ALIGN=CENTER BGCOLOR=") + c("TitleBG") + QStringLiteral("><FONT COLOR=") +
                          c("TitleTxt") + QStringLiteral(" SIZE=+1><B>") + t("Title") +
                          QStringLiteral("</B></FONT></TD></TR>'+"),
                      head + subTotal(span), QStringLiteral("'</TABLE>'+"),
                      QStringLiteral("'</FORM><BR><BR></BODY></HTML>');"), QStringLiteral("jwd.close();"),
                      QStringLiteral("}")});
    }

    // The comfort switch's sub-total row of the cart view, ending the line that lists the rows: the lines' amounts
    // with their tax, before shipping.
    QString subTotal(const QString& span) const
    {
        // Off the comfort switch the sub-total row is empty, and the header line ends with '+ss+
        // right before '</TABLE>'.
        if (!modern.comfort)
            return QString();
        auto c = [&](const char* key) {
            return QLatin1Char('"') + s.htmlColour(QString(QStringLiteral("COrd/{S}") + QLatin1String(key)), side) +
                   QLatin1Char('"');
        };
        // The quotes in call leave the single-quoted string, so dec2 runs in the browser on the
        // amount with tax and without shipping.
        const QString call = QStringLiteral("'+dec2(totex+tottax)+'");
        const QString& sym = ctx.locale().currencySymbol;
        // The locale decides the side of the currency symbol, each joined by one blank.
        const QString amount =
            ctx.locale().symbolAfterAmount ? call + QLatin1Char(' ') + sym : sym + QLatin1Char(' ') + call;
        // The caption spans all but the last column ("6" gives 5, "4" gives 3), so the amount
        // lines up under the totals.
        return QStringLiteral("\r\n  '<TR><TD ALIGN=RIGHT COLSPAN=") + QString::number(span.toInt() - 1) +
               QStringLiteral(" BGCOLOR=") + c("CapSubBG") + QStringLiteral("><FONT COLOR=") + c("CapSubTxt") +
               QStringLiteral("><B>") + literal(setting::SubTotalCaption, QLatin1Char('\'')) +
               QStringLiteral("</B></FONT></TD><TD ALIGN=RIGHT BGCOLOR=") + c("DetSubBG") +
               QStringLiteral("><FONT COLOR=") + c("DetSubTxt") + QStringLiteral(">") + amount +
               QStringLiteral("</FONT></TD></TR>'+");
    }

    // s refers to the context's settings and stays valid for as long as ctx does.
    GenerationContext& ctx;
    const ShopSettings& s;
    ShopSide side;
    bool retail;
    // Taken from listTaxOption when the object is built; 1 hides the tax row in getpdets and the
    // split tax columns in viewcart.
    int taxOption;
    ModernPage modern;
    // Parallel lists filled by readDetails: a used row's name, and at the same index its 1-based
    // position among all rows.
    QStringList detailNames;
    QList<int> detailPositions;
};

} // namespace

// Builds a fresh writer for each call, so the detail lists never carry over between sides.
bool writeFramesetPage(GenerationContext& ctx, ShopSide side)
{
    return FramesetPage(ctx, side).write();
}

} // namespace zt
