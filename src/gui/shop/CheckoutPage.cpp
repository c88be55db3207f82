/*
 * For each side, builds a sub-tab widget with Personal Details, Payment Methods and Delivery
 * Methods, each a form of title fields above a CheckoutTableGrid over that side's list table, plus
 * a scrolled Other Details tab of copy items. The sub-tab widgets are kept per side for
 * sidePages(), and the grids are kept by table name. Tab changes in the outer widget and in each
 * inner widget all call ctx.copyModes' judgeCheckoutPasteButton, and the copy-mode buttons sit
 * below the tabs.
 */
#include "gui/shop/CheckoutPage.h"

#include "core/pricelist/ListSchema.h"
#include "core/pricelist/PriceListStore.h"
#include "core/settings/SettingNames.h"
#include "gui/shop/CheckoutTableGrid.h"
#include "gui/shop/ShopColours.h"
#include "gui/shop/ShopCopyModes.h"
#include "gui/shop/ShopForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zt {

CheckoutPage::CheckoutPage(ShopPageContext& ctx) : m_sides(new QTabWidget(this))
{
    m_sides->setObjectName(QStringLiteral("checkoutPage"));
    using Column = CheckoutTableModel::Column;
    // Each Column is built from two strings, which are equal for every column here.
    const QList<Column> detailColumns = {{QStringLiteral("Use"), QStringLiteral("Use")},
                                         {QStringLiteral("Name"), QStringLiteral("Name")},
                                         {QStringLiteral("Max"), QStringLiteral("Max")},
                                         {QStringLiteral("Size"), QStringLiteral("Size")}};
    const QList<Column> paymentColumns = {{QStringLiteral("Use"), QStringLiteral("Use")},
                                          {QStringLiteral("Name"), QStringLiteral("Name")}};
    const QList<Column> deliveryColumns = {{QStringLiteral("Use"), QStringLiteral("Use")},
                                           {QStringLiteral("Name"), QStringLiteral("Name")},
                                           {QStringLiteral("Charge"), QStringLiteral("Charge")}};
    for (ShopSide side : {ShopSide::Retail, ShopSide::Reseller}) {
        const QChar letter = sideLetter(side);
        const int set = side == ShopSide::Retail ? ShopColours::CheckRetail : ShopColours::CheckReseller;
        // Registers a title edit with the side's checkout colour set.
        const auto dependent = [&ctx, set](QWidget* box) { ctx.colours.addDependent(set, box); };
        auto* sub = new QTabWidget;
        sub->setObjectName(QStringLiteral("checkoutPage%1").arg(letter));
        m_sidePages[size_t(sideIndex(side))] = sub;

        // Called right away within each loop pass, so the captured references are still valid. It
        // creates the grid, gives it the store's table, records it in m_grids under the table
        // name, and puts it in the form's next row across columns 1 to 3. It then gives that row
        // the stretch so the grid takes the spare height.
        auto gridPage = [&](const QString& table, const QList<Column>& columns, ListTable listTable, ShopForm& form) {
            auto* grid = new CheckoutTableGrid(table, columns, ctx.messages, form.page);
            grid->setTable(ctx.data.table(listTable));
            m_grids.insert(table, grid);
            form.grid->addWidget(grid, form.row++, 1, 1, 3);
            form.grid->setRowStretch(form.row - 1, 1);
        };

        ShopForm details(ctx, QStringLiteral("COut"), QStringLiteral("COut"), side);
        dependent(details.text(QStringLiteral("Title:"), setting::DetailsTitle));
        dependent(details.text(QStringLiteral("E-Mail Title:"), setting::DetailsEmailTitle));
        details.colour(QStringLiteral("Title Colors:"), setting::DetailsLabelColour,
                       side == ShopSide::Retail ? 36 : 37);
        // The grid's table name is the side letter followed by the section's suffix, for example
        // the letter plus "PDet".
        gridPage(QString(letter) + QStringLiteral("PDet"), detailColumns, ListSchema::personalDetails(side), details);
        sub->addTab(details.page, QStringLiteral("Personal Details"));

        ShopForm payment(ctx, QStringLiteral("COut"), QStringLiteral("COut"), side);
        dependent(payment.text(QStringLiteral("Title:"), setting::PaymentMethodsTitle));
        gridPage(QString(letter) + QStringLiteral("PMeth"), paymentColumns, ListSchema::paymentMethods(side), payment);
        sub->addTab(payment.page, QStringLiteral("Payment Methods"));

        ShopForm delivery(ctx, QStringLiteral("COut"), QStringLiteral("COut"), side);
        dependent(delivery.text(QStringLiteral("Title:"), setting::DeliveryMethodsTitle));
        gridPage(QString(letter) + QStringLiteral("DMeth"), deliveryColumns, ListSchema::deliveryMethods(side),
                 delivery);
        sub->addTab(delivery.page, QStringLiteral("Delivery Methods"));

        ShopForm more(ctx, QStringLiteral("COut"), QStringLiteral("COut"), side);
        // The Other Details form is filled with copy items for this side's colour set, then handed
        // to ctx.copyModes as this side's panel before it is shown scrolled.
        more.copyItems(true, set);
        more.finish();
        ctx.copyModes.setPanel(true, side, more.page);
        sub->addTab(scrolled(more.page), QStringLiteral("Other Details"));
        // Each inner tab widget gets its own connection, so switching between the inner tabs also
        // updates the paste button.
        connect(sub, &QTabWidget::currentChanged, &ctx.copyModes, &ShopCopyModes::judgeCheckoutPasteButton);

        m_sides->addTab(sub, sideCaption(side));
    }
    // Switching between the retail and reseller tabs calls the same check as the inner tabs do.
    connect(m_sides, &QTabWidget::currentChanged, &ctx.copyModes, &ShopCopyModes::judgeCheckoutPasteButton);

    // The copy-mode buttons are parented to this page and placed below the side tabs, which take
    // the stretch.
    QHBoxLayout* buttons = ctx.copyModes.modeButtons(true, QStringLiteral("COut"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_sides, 1);
    layout->addLayout(buttons);
}

QTabWidget* CheckoutPage::sidePages(ShopSide side) const
{
    // Returns the inner tab widget that the constructor stored for this side, using the same
    // sideIndex slot.
    return m_sidePages[size_t(sideIndex(side))];
}

} // namespace zt
