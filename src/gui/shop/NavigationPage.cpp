/*
 * Builds the Navigation Frame page. Each side, retail then reseller, gets a ShopForm for section
 * Nav, which is finished, registered with the copy modes and added as a scrolled tab. The
 * copy-mode buttons are placed below the tabs.
 */
#include "gui/shop/NavigationPage.h"

#include "gui/shop/ShopColours.h"
#include "gui/shop/ShopCopyModes.h"
#include "gui/shop/ShopForm.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zt {

NavigationPage::NavigationPage(ShopPageContext& ctx) : m_sides(new QTabWidget(this))
{
    m_sides->setObjectName(QStringLiteral("navigationPage"));
    for (ShopSide side : {ShopSide::Retail, ShopSide::Reseller}) {
        ShopForm form(ctx, QStringLiteral("Nav"), QStringLiteral("Frame"), side);
        // The retail tab copies from the NavRetail colour set and the reseller tab from
        // NavReseller. The same false flag is passed to copyItems(), setPanel() and modeButtons().
        form.copyItems(false, side == ShopSide::Retail ? ShopColours::NavRetail : ShopColours::NavReseller);
        form.finish();
        ctx.copyModes.setPanel(false, side, form.page);
        m_sides->addTab(scrolled(form.page), sideCaption(side));
    }
    QHBoxLayout* buttons = ctx.copyModes.modeButtons(false, QStringLiteral("Nav"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_sides, 1);
    layout->addLayout(buttons);
}

} // namespace zt
