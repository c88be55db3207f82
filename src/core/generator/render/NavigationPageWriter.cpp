// The navigation header of a shop: the page in the frameset's "Header" frame with the category list and the
// checkout, empty-cart, leave and view buttons, in one of six layouts.
#include "core/generator/render/EmitHelpers.h"
#include "core/generator/render/GenerationContext.h"
#include "core/generator/render/ModernPage.h"
#include "core/generator/render/PageWriters.h"
#include "core/pricelist/ListFields.h"
#include "core/pricelist/PriceListStore.h"
#include "core/settings/SettingNames.h"
#include "core/settings/ShopSettings.h"
#include "core/tables/Table.h"

#include <algorithm>

namespace zt {
namespace {

// Writes the blocks of the header form, each through ctx.line. Every method returns false at the
// first line or table read that fails, so the && chains in writeNavigationPage stop there. The
// layout decides only the order in which the blocks are called. open, middle and close supply
// either table cells or line breaks.
struct NavBlocks {
    GenerationContext& ctx;
    const ShopSettings& s;
    ShopSide side;
    bool table; // even layouts: a two-cell table; odd ones: line breaks
    // Taken from the accessibility switch; only list() reads it, to label the SELECT.
    bool access;

    bool open()
    {
        // Table layouts open a bordered one-column table whose first cell has the instruction
        // background. middle() starts a second cell in the checkout button colour.
        return ctx.line(table ? QStringLiteral("<table border=1 CELLSPACING=0><tr><td align=center bgcolor=\"") +
                                    s.htmlColour(setting::NavInstructionBackground, side) + QStringLiteral("\">")
                              : QString());
    }
    bool middle()
    {
        return ctx.line(table ? QStringLiteral("</td></tr><tr><td align=center bgcolor=\"") +
                                    s.htmlColour(setting::CheckoutButtonBackground, side) + QStringLiteral("\">")
                              : QStringLiteral("<BR>"));
    }
    bool close() { return ctx.line(table ? QStringLiteral("</td></tr></table>") : QStringLiteral("<BR>")); }
    bool instruction()
    {
        return ctx.line(QStringLiteral("<FONT COLOR=\"") + s.htmlColour(setting::NavInstructionColour, side) +
                        QStringLiteral("\">") + s.text(setting::NavInstruction, side) + QStringLiteral("</FONT>"));
    }
    bool list()
    {
        // Accessible pages name the list by the instruction beside it.
        const QString instruction = s.text(setting::NavInstruction, side);
        // The label passes through stripSpecials before it goes into the attribute. When the
        // instruction is empty, the Go button's caption names the list instead.
        const QString select =
            access ? QStringLiteral("<SELECT NAME=\"sel1\" ARIA-LABEL=\"") +
                         stripSpecials(instruction.isEmpty() ? s.text(setting::GotoButton, side) : instruction) +
                         QStringLiteral("\">")
                   : QStringLiteral("<SELECT NAME=\"sel1\">");
        // The preselected first OPTION shows the grid title, so the i-th category has index i.
        // changepage builds the price page from that index: choosing the second category loads
        // letter + "2" + extension.
        if (!ctx.line(select) || !ctx.line(QStringLiteral("<OPTION SELECTED>") + s.text(setting::GridTitle, side)))
            return false;
        // The list's own category table must be open before a separate read-only copy of it is
        // opened here.
        if (!ctx.data().table(ListTable::Categories))
            return ctx.fail(QStringLiteral("The category table of the list is not open"));
        // A category table of its own: the list's cursor stays where the windows have it.
        QString error;
        const std::unique_ptr<Table> categories = ctx.openReadOnly(ListTable::Categories, &error);
        if (!categories)
            return ctx.fail(error);
        // Rows are read until first() or next() returns false. A read error also ends the loop, so
        // errorString() is checked after it to avoid writing a short list as if it were complete.
        for (bool row = categories->first(); row; row = categories->next()) {
            if (!ctx.line(QStringLiteral("<OPTION>") + categories->text(field::CategoryName)))
                return false;
        }
        if (!categories->errorString().isEmpty())
            return ctx.fail(categories->errorString());
        return ctx.line(u"</SELECT>");
    }
    bool button(QStringView action, QStringView captionKey)
    {
        // The action goes into onClick between double quotes, so the actions passed here contain
        // none. The caption is the setting named by captionKey for this side.
        return ctx.line(QStringLiteral(" <input type=\"button\" onClick=\"") + action.toString() +
                        QStringLiteral("\" value=\"") + s.text(captionKey, side) + QStringLiteral("\">"));
    }
    bool go() { return button(u"changepage()", setting::GotoButton); }
    bool buttons()
    {
        // The order of the four buttons is the same in every layout: checkout, empty cart (handled
        // by the parent frameset's ecart), leave, view.
        return button(u"gotoorder()", setting::CheckoutButton) &&
               button(u"self.parent.ecart()", setting::EmptyCartButton) &&
               button(u"leaveshop()", setting::LeaveShopButton) && button(u"vieworder()", setting::ViewCartButton);
    }
};

} // namespace

bool writeNavigationPage(GenerationContext& ctx, ShopSide side)
{
    const ShopSettings& s = ctx.settings();
    // The side's letter starts every price page name that changepage builds.
    const QString letter = ShopPaths::sideLetter(side);
    const ModernPage modern = ModernPage::of(s, side);
    // Nothing is written unless the page file opened.
    if (!ctx.openPage(side, ctx.paths().navigationPage(side)))
        return false;
    ctx.usePictureSetting(setting::NavBackgroundImage, side);
    // The head, the script and the form's start form one && chain, so the first failed line ends
    // the function with false. gotoorder loads the checkout page into the Price_Page frame,
    // leaveshop replaces the whole frameset with the return page, and vieworder calls the parent's
    // viewcart.
    const bool ok =
        ctx.line(modern.open(ctx, s.text(setting::NavPageTitle, side))) &&
        ctx.line(QStringLiteral("<META NAME=\"GENERATOR\" CONTENT=\"") + GeneratorName + QStringLiteral("\">")) &&
        ctx.line(u"<SCRIPT LANGUAGE=\"JavaScript\">") && ctx.line(u"function changepage() {") &&
        ctx.line(QStringLiteral("parent.Price_Page.location.href = \"") + letter +
                 QStringLiteral("\"+document.CompForm.sel1.selectedIndex+\"") + ctx.ext() + QStringLiteral("\";")) &&
        ctx.line(u"}") && ctx.line(u"function gotoorder() {") &&
        ctx.line(QStringLiteral("parent.Price_Page.location.href = \"") + ctx.paths().checkoutPage(side) +
                 QStringLiteral("\";")) &&
        ctx.line(u"}") && ctx.line(u"function leaveshop() {") &&
        ctx.line(QStringLiteral("parent.location.href = \"") + s.text(setting::ReturnPage, side) +
                 QStringLiteral("\";")) &&
        ctx.line(u"}") && ctx.line(u"function vieworder() {") && ctx.line(u"parent.viewcart();") && ctx.line(u"}") &&
        ctx.line(u"</SCRIPT>") && ctx.line(u"</HEAD>") &&
        ctx.line(bodyTag(s.text(setting::NavBackgroundImage, side), s.colour(setting::NavBackgroundColour, side),
                         s.colour(setting::NavTextColour, side), s.colour(setting::NavLinkColour, side),
                         s.colour(setting::NavVisitedLinkColour, side),
                         s.colour(setting::NavActiveLinkColour, side))) &&
        ctx.line(u"<FORM NAME=\"CompForm\"><center>");
    if (!ok)
        return false;

    // The clamp lets an out-of-range style still pick a layout. Layout 4 gives a table and
    // layout/2 = 2, the default order. Layout 3 gives line breaks with the order of case 1.
    const int layout = std::clamp(s.index(setting::NavFrameStyle), 0, 5);
    NavBlocks b{ctx, s, side, layout % 2 == 0, modern.access};
    bool blocks = false;
    switch (layout / 2) {
    // The instruction, list and Go button share the first block, and the four buttons fill the
    // second.
    case 0: blocks = b.open() && b.instruction() && b.list() && b.go() && b.middle() && b.buttons() && b.close(); break;
    // The instruction stands alone in the first block, and the list, Go and the buttons follow in
    // the second.
    case 1: blocks = b.open() && b.instruction() && b.middle() && b.list() && b.go() && b.buttons() && b.close(); break;
    default:
        // The list and all buttons come first, and the instruction goes last.
        blocks = b.open() && b.list() && b.go() && b.buttons() && b.middle() && b.instruction() && b.close();
        break;
    }
    // The closing tags are written and the file closed only when every block succeeded.
    return blocks && ctx.line(u"</center></FORM></BODY></HTML>") && ctx.closeFile();
}

} // namespace zt
