/*
 * Builds one tab per shop side, retail first and then reseller. Each tab holds the products-grid
 * texts and display settings on the left and the inserts, specials text, background image and
 * colour panel on the right, inside a scroll area. Each side's ShopForms get the category section
 * and that side. Below the tabs, one ShopForm built without a side holds the specials picture and
 * the picture-display radio.
 */
#include "gui/shop/CategoryPage.h"

#include "core/settings/SettingNames.h"
#include "core/settings/ShopSettingKeys.h"
#include "gui/shop/ShopColours.h"
#include "gui/shop/ShopCopyModes.h"
#include "gui/shop/ShopForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zt {

CategoryPage::CategoryPage(ShopPageContext& ctx) : m_sides(new QTabWidget(this))
{
    const QString section = ShopSettingKeys::kCategorySection.toString();
    m_sides->setObjectName(QStringLiteral("categoryPage"));
    for (ShopSide side : {ShopSide::Retail, ShopSide::Reseller}) {
        // Each side uses its own category colour set, for both the colour panel and the specials
        // memo registered below.
        const int set = side == ShopSide::Retail ? ShopColours::CatRetail : ShopColours::CatReseller;
        auto* sidePage = new QWidget;
        ShopForm grid(ctx, section, section, side);
        grid.heading(QStringLiteral("Products Grid"));
        grid.text(QStringLiteral("Grid Title:"), setting::GridTitle);
        grid.text(QStringLiteral("Code Heading:"), setting::GridCodeHeading);
        grid.text(QStringLiteral("Qty Heading:"), setting::GridQtyHeading);
        grid.text(QStringLiteral("Product Heading:"), setting::GridProductHeading);
        grid.text(QStringLiteral("Ex-Tax Heading:"), setting::GridExTaxHeading);
        grid.text(QStringLiteral("Inc-Tax Heading:"), setting::GridIncTaxHeading);
        // These display rows use keys written with {S} and a caption for each, not setting
        // constants.
        grid.display(QStringLiteral("Code Details:"), QStringLiteral("{S}DCode"), QStringLiteral("Codes"));
        grid.display(QStringLiteral("Product Details:"), QStringLiteral("{S}DProd"), QStringLiteral("Descriptions"));
        grid.display(QStringLiteral("Ex-Tax Details:"), QStringLiteral("{S}DEx"), QStringLiteral("Ex Prices"));
        grid.display(QStringLiteral("Inc-Tax Details:"), QStringLiteral("{S}DInc"), QStringLiteral("Inc Prices"));
        grid.text(QStringLiteral("Add Button:"), setting::AddButton);
        // The grid copy buttons take the next row and span columns 1 and 2; the row counter is
        // advanced by hand because the widget is added to the grid directly.
        grid.grid->addWidget(ctx.copyModes.gridCopyButtons(0, side, section), grid.row++, 1, 1, 2);
        grid.finish();

        ShopForm more(ctx, section, section, side);
        more.text(QStringLiteral("Html Insert 1:"), setting::CategoryInsert1);
        more.text(QStringLiteral("Html Insert 2:"), setting::CategoryInsert2);
        // The specials memo is registered with ctx.colours as a dependent of the same set that
        // colourSetPanel shows; its object name carries the side's letter.
        ctx.colours.addDependent(set, more.memo(QStringLiteral("About Specials:"), setting::SpecialsAbout,
                                                QStringLiteral("memSpec%1About").arg(sideLetter(side)), 5));
        more.text(QStringLiteral("BG Image:"), setting::CategoryBackgroundImage);
        more.heading(QStringLiteral("Page Colors"));
        more.colourSetPanel(set);
        more.finish();

        auto* layout = new QHBoxLayout(sidePage);
        // The two halves share the width equally, and the pair is wrapped in a scroll area before
        // it becomes the side's tab.
        layout->addWidget(grid.page, 1);
        layout->addWidget(more.page, 1);
        m_sides->addTab(scrolled(sidePage), sideCaption(side));
    }
    // Below both sides: the specials picture and where category pictures go.
    ShopForm shared(ctx, section, section);
    shared.text(QStringLiteral("Specials Picture:"), setting::SpecialsPicture);
    shared.radio(QStringLiteral("Display Image:"), setting::CategoryPictureDisplay,
                 QStringLiteral("radOtherShowBothCatPics"), 5);
    auto* layout = new QVBoxLayout(this);
    // The side tabs take all spare height, and the shared form keeps its natural size.
    layout->addWidget(m_sides, 1);
    layout->addWidget(shared.page);
}

} // namespace zt
