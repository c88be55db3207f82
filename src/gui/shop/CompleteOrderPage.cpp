/*
 * Builds the Complete Order page as two tabs, retail then reseller, each holding the order-page
 * side for section COrd in its non-confirmation layout.
 */
#include "gui/shop/CompleteOrderPage.h"

#include "gui/shop/OrderPageSide.h"
#include "gui/shop/ShopForm.h"

namespace zt {

CompleteOrderPage::CompleteOrderPage(ShopPageContext& ctx)
{
    setObjectName(QStringLiteral("completeOrderPage"));
    for (ShopSide side : {ShopSide::Retail, ShopSide::Reseller})
        addTab(orderPageSide(ctx, QStringLiteral("COrd"), side, false), sideCaption(side));
}

} // namespace zt
