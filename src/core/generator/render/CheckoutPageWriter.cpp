// The checkout page of a shop side: the customer's e-mail address and personal details, the payment and delivery
// methods, the tax question or the tax region, and the buttons that call the cart script's order summary.
#include "core/generator/render/EmitHelpers.h"
#include "core/generator/render/GenerationContext.h"
#include "core/generator/render/ModernPage.h"
#include "core/generator/render/PageWriters.h"
#include "core/generator/render/ProductGrid.h"
#include "core/pricelist/ListFields.h"
#include "core/pricelist/PriceListStore.h"
#include "core/settings/SettingNames.h"
#include "core/settings/ShopSettings.h"
#include "core/tables/Table.h"

#include <algorithm>
#include <vector>

namespace zt {
namespace {

// A delivery charge (above zero, as chargeText gives it) in the regional currency format, always with two decimals.
QString deliveryCharge(const LocaleValues& locale, const QString& digits)
{
    // digits is chargeText output, which always holds a point. Example: "1234.50" with group ",",
    // decimal "." and "$" placed before without a blank gives "$1,234.50".
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    const QString whole = digits.left(point);
    QString amount;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A separator goes before position i when the digits left to its right, counting i itself,
        // are a multiple of three. In "1234" that is only before i = 1. A null group separator
        // means no grouping.
        if (i > 0 && (whole.size() - i) % 3 == 0 && !locale.groupSeparator.isNull())
            amount += locale.groupSeparator;
        amount += whole[i];
    }
    amount += locale.decimalSeparator + digits.mid(point + 1);
    const QString blank = locale.symbolSeparated ? QStringLiteral(" ") : QString();
    return locale.symbolAfterAmount ? amount + blank + locale.currencySymbol : locale.currencySymbol + blank + amount;
}

// Builds one checkout page for one side. write emits the page from top to bottom through the
// private writers, and the first line that fails stops the whole page. labelCol is set in write
// before any label() call uses it.
class CheckoutPage {
public:
    CheckoutPage(GenerationContext& ctx, ShopSide side)
        : ctx(ctx), s(ctx.settings()), side(side), modern(ModernPage::of(ctx.settings(), side))
    {
    }

    bool write()
    {
        const bool retail = side == ShopSide::Retail;
        // The buttons below call the verify function in the parent frame by name. So these names
        // must match the form and function the cart script writers put into the frameset page.
        const QString form = retail ? QStringLiteral("RetailForm") : QStringLiteral("ReSellerForm");
        const QString verify = retail ? QStringLiteral("verifyorderretail") : QStringLiteral("verifyorderreseller");
        const QString body = bodyTag(
            text(setting::CheckoutBackgroundImage), s.colour(setting::CheckoutBackgroundColour, side),
            s.colour(setting::CheckoutTextColour, side), s.colour(setting::CheckoutLinkColour, side),
            s.colour(setting::CheckoutVisitedLinkColour, side), s.colour(setting::CheckoutActiveLinkColour, side));
        labelCol = colour(setting::DetailsLabelColour);
        if (!ctx.openPage(side, ctx.paths().checkoutPage(side)))
            return false;
        ctx.usePictureSetting(setting::CheckoutBackgroundImage, side);
        // The page title falls back to DetailsTitle when OrderInfoHeading is empty.
        const QString title =
            text(setting::OrderInfoHeading).isEmpty() ? text(setting::DetailsTitle) : text(setting::OrderInfoHeading);
        if (!ctx.line(modern.open(ctx, title)) ||
            !ctx.line(QStringLiteral("<META NAME=\"GENERATOR\" CONTENT=\"") + GeneratorName + QStringLiteral("\">")) ||
            !ctx.line(u"</HEAD>") || !ctx.line(body) || !ctx.copyInsertFile(text(setting::CheckoutInsert1)) ||
            !ctx.line(QStringLiteral("<CENTER><H2><FONT COLOR=\"") + colour(setting::OrderInfoHeadingColour) +
                      QStringLiteral("\">") + text(setting::OrderInfoHeading) + QStringLiteral("</FONT></H2>")))
            return false;
        const QStringList info = s.lines(setting::OrderInfo, side);
        if (!info.isEmpty()) {
            if (!ctx.line(QStringLiteral("<FONT COLOR=\"") + colour(setting::OrderInfoColour) +
                          QStringLiteral("\" SIZE=+1><P>")))
                return false;
            for (const QString& line : info) {
                // Each OrderInfo line gets a trailing space so that consecutive lines do not run
                // together in the paragraph.
                if (!ctx.line(line + QLatin1Char(' ')))
                    return false;
            }
            if (!ctx.line(u"</P></FONT></CENTER>"))
                return false;
        }
        if (!ctx.copyInsertFile(text(setting::CheckoutInsert2)) ||
            !ctx.line(QStringLiteral("<CENTER><FORM NAME=\"") + form +
                      QStringLiteral("\"><TABLE BORDER=0 CELLSPACING=0>")) ||
            !ctx.line(QStringLiteral("<TR><TD COLSPAN=2 ALIGN=CENTER><FONT COLOR=\"") +
                      colour(setting::DetailsTitleColour) + QStringLiteral("\" SIZE=+1><B>") +
                      text(setting::DetailsTitle) + QStringLiteral("</B></FONT></TD></TR>")) ||
            !ctx.line(label(text(setting::DetailsEmailTitle), QStringLiteral("pdet0")) +
                      QStringLiteral("<TD><INPUT NAME=\"pdet0\"") + idOf(QStringLiteral("pdet0")) +
                      (modern.phone ? QStringLiteral(" INPUTMODE=\"email\"") : QString()) +
                      QStringLiteral(" MAXLENGTH=60 SIZE=30></TD></TR>")) ||
            !writeDetails() || !writePaymentMethods() || !writeDeliveryMethods() || !writeTaxLists() ||
            !ctx.line(u"</TABLE></CENTER><BR>") || !ctx.copyInsertFile(text(setting::CheckoutInsert3)))
            return false;
        // Builds the action table. Complete calls the side's verify function in the parent frame,
        // the reset button clears the form, and Cancel calls the Header frame's changepage.
        return ctx.line(u"<CENTER><TABLE BORDER=1 CELLSPACING=0>") &&
               ctx.line(QStringLiteral("<TR><TD ALIGN=CENTER COLSPAN=3 BGCOLOR=\"") +
                        colour(setting::ToOrderHeadingBackground) + QStringLiteral("\"><B><FONT COLOR=\"") +
                        colour(setting::ToOrderHeadingColour) + QStringLiteral("\">") + text(setting::ToOrderHeading) +
                        QStringLiteral("</FONT></B></TD></TR>")) &&
               ctx.line(QStringLiteral("<TR><TD ALIGN=CENTER BGCOLOR=\"") + colour(setting::CompleteButtonBackground) +
                        QStringLiteral("\"><INPUT TYPE=\"button\" onClick=\"self.parent.") + verify +
                        QStringLiteral("()\" VALUE=\"") + text(setting::CompleteButton) + QStringLiteral("\"></TD>")) &&
               ctx.line(u"<TD WIDTH=20></TD>") &&
               ctx.line(QStringLiteral("<TD ALIGN=CENTER BGCOLOR=\"") + colour(setting::ClearButtonBackground) +
                        QStringLiteral("\"><INPUT TYPE=reset VALUE=\"") + text(setting::ClearButton) +
                        QStringLiteral("\"></TD></TR>")) &&
               ctx.line(QStringLiteral("<TR><TD ALIGN=CENTER COLSPAN=3 BGCOLOR=\"") +
                        colour(setting::CheckoutCancelButtonBackground) +
                        QStringLiteral("\"><INPUT TYPE=\"button\" VALUE=\"") + text(setting::CheckoutCancelButton) +
                        QStringLiteral("\" onClick=\"self.parent.Header.changepage()\"></TD></TR>")) &&
               ctx.line(u"</TABLE></FORM></CENTER><BR>") &&
               (!modern.comfort ||
                ctx.line(
                    QStringLiteral("<SCRIPT>if (self.parent.restoredetails) self.parent.restoredetails(document.") +
                    form + QStringLiteral(");</SCRIPT>"))) &&
               ctx.copyInsertFile(text(setting::CheckoutInsert4)) &&
               ctx.line(QStringLiteral("<CENTER><BR><BR><BR><BR><H5><EM>This Page was Created Using <A HREF=\"") +
                        MakerHomePage + QStringLiteral("\">Zantrove 2001</A><BR></EM></H5></CENTER>")) &&
               ctx.line(u"</BODY></HTML>") && ctx.closeFile();
    }

private:
    QString text(QStringView key) const { return s.text(key, side); }
    QString colour(QStringView key) const { return s.htmlColour(key, side); }
    // The start of a details-table row: the label cell; accessible pages tie it to the field with the id.
    QString label(const QString& caption, const QString& id) const
    {
        // On accessible pages the caption is wrapped in a LABEL whose FOR matches the ID that idOf
        // puts on the field.
        const QString tied = modern.access ? QStringLiteral("<LABEL FOR=\"") + id + QStringLiteral("\">") + caption +
                                                 QStringLiteral("</LABEL>")
                                           : caption;
        return QStringLiteral("<TR><TD ALIGN=RIGHT><B><FONT COLOR=\"") + labelCol + QStringLiteral("\">") + tied +
               QStringLiteral("</FONT></B></TD>");
    }
    // The field's ID attribute on accessible pages (the name it has anyway).
    QString idOf(const QString& id) const
    {
        return modern.access ? QStringLiteral(" ID=\"") + id + QLatin1Char('"') : QString();
    }
    // Returns null when the list table is not open, after handing a message to ctx.fail, so
    // callers just return false.
    Table* sideTable(ListTable table)
    {
        Table* t = ctx.listTable(table);
        if (!t)
            ctx.fail(QStringLiteral("The checkout tables of the list are not open"));
        return t;
    }
    // True when the table walk ended without error; otherwise the table's error goes to ctx.fail
    // and that result is returned.
    bool tableDone(const Table& t) { return t.errorString().isEmpty() || ctx.fail(t.errorString()); }

    bool writeDetails()
    {
        Table* details = sideTable(ListSchema::personalDetails(side));
        if (!details)
            return false;
        // Fields are numbered by the row's place among all rows, used or not; the cart script reads the same numbers.
        int m = 0;
        for (bool row = details->first(); row; row = details->next()) {
            ++m;
            // Unused rows still advance m. Example: rows 1 and 3 used and row 2 unused give pdet1
            // and pdet3.
            if (!details->logical(u"Use"))
                continue;
            const QString name = QStringLiteral("pdet") + QString::number(m);
            if (!ctx.line(label(details->text(u"Name").trimmed(), name) + QStringLiteral("<TD><INPUT NAME=\"") + name +
                          QLatin1Char('"') + idOf(name) + QStringLiteral(" MAXLENGTH=") +
                          QString::number(details->integer(u"Max")) + QStringLiteral(" SIZE=") +
                          QString::number(details->integer(u"Size")) + QStringLiteral("></TD></TR>")))
                return false;
        }
        return tableDone(*details);
    }

    // Method names are what the shopper picks; the cart hands the chosen option's text on to the order, so the
    // names are written as HTML text that the browser gives back unchanged.
    bool writePaymentMethods()
    {
        Table* methods = sideTable(ListSchema::paymentMethods(side));
        if (!methods || !ctx.line(label(text(setting::PaymentMethodsTitle), QStringLiteral("paymethods")) +
                                  QStringLiteral("<TD><SELECT NAME=\"paymethods\"") +
                                  idOf(QStringLiteral("paymethods")) + QStringLiteral(">")))
            return false;
        for (bool row = methods->first(); row; row = methods->next()) {
            // Only rows marked Use become options, in table order, with no VALUE attribute, so the
            // option text is what the form returns.
            if (methods->logical(u"Use") && !ctx.line(QStringLiteral("<OPTION>") + shopperText(methods->text(u"Name"))))
                return false;
        }
        return tableDone(*methods) && ctx.line(u"</SELECT></TD></TR>");
    }

    bool writeDeliveryMethods()
    {
        Table* methods = sideTable(ListSchema::deliveryMethods(side));
        if (!methods || !ctx.line(label(text(setting::DeliveryMethodsTitle), QStringLiteral("delivmethods")) +
                                  QStringLiteral("<TD><SELECT NAME=\"delivmethods\"") +
                                  idOf(QStringLiteral("delivmethods")) + QStringLiteral(">")))
            return false;
        for (bool row = methods->first(); row; row = methods->next()) {
            if (!methods->logical(u"Use"))
                continue;
            QString option = QStringLiteral("<OPTION>") + shopperText(methods->text(u"Name"));
            // Shown exactly as the cart script adds it.
            const double charge = methods->money(u"Charge");
            const QString digits = chargeText(charge);
            // The charge is appended only when it is above zero and does not round to "0.00".
            // Example: 4.5 gives "4.50" and " +$4.50" in a "$" locale, while 0.004 gives no
            // suffix.
            if (charge > 0 && digits != QLatin1String("0.00"))
                option += QStringLiteral(" +") + shopperText(deliveryCharge(ctx.locale(), digits));
            if (!ctx.line(option))
                return false;
        }
        return tableDone(*methods) && ctx.line(u"</SELECT></TD></TR>");
    }

    // regional (TaxOption 1) decides which select is hidden inside an HTML comment. The
    // tax-included question appears only when ShowExTaxPrices is set, and is commented out with
    // regional rates. The tax region list is commented out without them.
    bool writeTaxLists()
    {
        Table* registry = ctx.data().registry();
        // No open registry counts as product-based rates.
        const bool regional = registry && registry->integer(field::TaxOption) == 1;
        auto title = [&](const QString& id) {
            return label(shopperText(text(setting::TaxQuestion)), id) + QStringLiteral("<TD>");
        };
        if (s.flag(setting::ShowExTaxPrices)) {
            if ((regional && !ctx.line(u"<!--")) || !ctx.line(title(QStringLiteral("taxinc"))) ||
                !ctx.line(QStringLiteral("<SELECT NAME=\"taxinc\"") + idOf(QStringLiteral("taxinc")) +
                          QStringLiteral(">")) ||
                !ctx.line(QStringLiteral("<OPTION SELECTED>") + shopperText(text(setting::TaxAnswerYes))) ||
                !ctx.line(QStringLiteral("<OPTION>") + shopperText(text(setting::TaxAnswerNo))) ||
                !ctx.line(u"</SELECT></TD></TR>") || (regional && !ctx.line(u"//-->")))
                return false;
        }
        return (regional || ctx.line(u"<!--")) && ctx.line(title(QStringLiteral("whichtax"))) &&
               ctx.line(QStringLiteral("<SELECT NAME=\"whichtax\"") + idOf(QStringLiteral("whichtax")) +
                        QStringLiteral(">")) &&
               writeTaxRegionOptions() && ctx.line(u"</SELECT></TD></TR>") && (regional || ctx.line(u"//-->"));
    }

    // The regions in use, those that cannot be deleted first, then by name; the first is preselected.
    bool writeTaxRegionOptions()
    {
        // The tax region table is opened read-only on its own from the list's files rather than
        // through the context's list tables.
        QString error;
        const auto regions =
            Table::open(ctx.data().listPath(ListSchema::fileName(ListSchema::ListNameSet, ListTable::TaxRegions)),
                        &error, Table::Access::ReadOnly);
        if (!regions)
            return ctx.fail(error);
        struct Region {
            bool fixed;
            QString name;
        };
        std::vector<Region> used;
        for (bool row = regions->first(); row; row = regions->next()) {
            if (regions->logical(u"Use"))
                used.push_back({regions->logical(u"CantDelete"), regions->text(u"Region")});
        }
        if (!tableDone(*regions))
            return false;
        // The stable sort puts CantDelete regions first, then sorts by name ignoring case. Regions
        // whose names compare equal keep table order.
        std::stable_sort(used.begin(), used.end(), [](const Region& a, const Region& b) {
            if (a.fixed != b.fixed)
                return a.fixed;
            return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
        });
        bool first = true;
        for (const Region& region : used) {
            if (!ctx.line((first ? QStringLiteral("<OPTION SELECTED>") : QStringLiteral("<OPTION>")) +
                          shopperText(region.name.trimmed())))
                return false;
            first = false;
        }
        return true;
    }

    GenerationContext& ctx;
    const ShopSettings& s;
    ShopSide side;
    ModernPage modern;
    QString labelCol;
};

} // namespace

// A fresh CheckoutPage per call, so labelCol never carries over between sides.
bool writeCheckoutPage(GenerationContext& ctx, ShopSide side)
{
    return CheckoutPage(ctx, side).write();
}

} // namespace zt
