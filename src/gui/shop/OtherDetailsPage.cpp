/*
 * Builds the Other Details page from one ShopForm for section COther, a column display order list
 * with move buttons, and a group of per-side switches for today's browsers, all bound through
 * ctx.controls, beside a help panel. Leaving the S&H tax rate box runs checkShTaxRate through the
 * event filter, which may rewrite the text, show a message and keep the focus there.
 * applyTaxOption is called from outside and turns the tax boxes on or off. The move buttons
 * rewrite two list rows in place, so the list model's dataChanged marks the settings edited.
 */
#include "gui/shop/OtherDetailsPage.h"

#include "core/base/UserMessages.h"
#include "core/pricelist/PriceListStore.h"
#include "core/settings/SettingNames.h"
#include "gui/shop/SettingControls.h"
#include "gui/shop/ShopFieldRules.h"
#include "gui/shop/ShopForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zt {
namespace {

constexpr int kHelpOtherTopic = 2; // "otherinfo.rtf"

} // namespace

OtherDetailsPage::OtherDetailsPage(ShopPageContext& ctx) : m_messages(ctx.messages)
{
    ShopForm form(ctx, QStringLiteral("Other"), QStringLiteral("COther"));
    m_showEx = form.check(QStringLiteral("Show Tax Ex Prices"), setting::ShowExTaxPrices);
    form.check(QStringLiteral("Create Reseller Price List"), setting::CreateResellerShop);
    form.check(QStringLiteral("Show Sales Tax Separately"), setting::ShowTaxSeparately);
    form.check(QStringLiteral("Add Sales Tax to S&&H Costs"), setting::TaxOnShipping);
    m_shRate = form.text(QStringLiteral("S&&H Tax Rate:"), setting::ShippingTaxRate);
    // eventFilter watches this box and runs checkShTaxRate when leavesBox reports that the user is
    // leaving it.
    m_shRate->installEventFilter(this);
    // The width fits about eight digits in the box's font plus 16 pixels for frame and margins;
    // the extension box below gets ten digits' worth by the same measure.
    m_shRate->setMaximumWidth(m_shRate->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 16);
    form.text(QStringLiteral("Page File Extension:"), setting::PageFileExtension)
        ->setMaximumWidth(m_shRate->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 16);
    form.check(QStringLiteral("ReSeller Pages Use the Retail Thumbnails"), setting::ResellerUsesRetailThumbnails);
    form.check(QStringLiteral("ReSeller Pages Use the Retail Category Pictures"),
               setting::ResellerUsesRetailCategoryPictures);

    auto* order = new QGroupBox(QStringLiteral("Column Display Order"), form.page);
    m_displayOrder = new QListWidget(order);
    m_displayOrder->setObjectName(QStringLiteral("lstOtherDispOrder"));
    // Binding fills the list with one item per display-order setting, so it must come before the
    // height, which is measured from row 0: five rows plus 8 pixels.
    ctx.controls.bindDisplayOrder(m_displayOrder);
    m_displayOrder->setFixedHeight(m_displayOrder->sizeHintForRow(0) * 5 + 8);
    m_displayOrder->setMaximumWidth(200);
    auto* up = new QPushButton(QStringLiteral("Move &Up"), order);
    up->setObjectName(QStringLiteral("moveUpButton"));
    auto* down = new QPushButton(QStringLiteral("Move &Down"), order);
    down->setObjectName(QStringLiteral("moveDownButton"));
    // Without autoDefault the buttons do not become the default button when focused, so Enter does
    // not move an entry.
    for (QPushButton* b : {up, down})
        b->setAutoDefault(false);
    connect(up, &QPushButton::clicked, this, &OtherDetailsPage::moveDisplayEntryUp);
    connect(down, &QPushButton::clicked, this, &OtherDetailsPage::moveDisplayEntryDown);
    auto* orderButtons = new QVBoxLayout;
    orderButtons->addWidget(up);
    orderButtons->addWidget(down);
    orderButtons->addStretch();
    auto* orderLayout = new QHBoxLayout(order);
    orderLayout->addWidget(m_displayOrder);
    orderLayout->addLayout(orderButtons);
    orderLayout->addStretch();
    form.grid->addWidget(order, form.row++, 1, 1, 2);

    // The shop for today's browsers, one column of switches per side.
    auto* modern = new QGroupBox(QStringLiteral("Today's Browsers"), form.page);
    modern->setObjectName(QStringLiteral("grpOtherModern"));
    auto* modernLayout = new QHBoxLayout(modern);
    // Each side gets its own ShopForm built with that side, so the same rows are made once for
    // retail and once for reseller.
    for (ShopSide side : {ShopSide::Retail, ShopSide::Reseller}) {
        ShopForm sideForm(ctx, QStringLiteral("Modern"), QStringLiteral("Modern"), side);
        sideForm.heading(sideCaption(side));
        sideForm.check(QStringLiteral("Keep the Bag in the Browser"), setting::KeepBag);
        sideForm.check(QStringLiteral("Pages for Phones"), setting::PhonePages);
        sideForm.check(QStringLiteral("Accessible Pages"), setting::AccessiblePages);
        sideForm.check(QStringLiteral("Bag Totals and Checked Details"), setting::ShopperComfort);
        sideForm.text(QStringLiteral("Old Bag Emptied:"), setting::BagDroppedNotice);
        sideForm.text(QStringLiteral("Empty Bag Question:"), setting::EmptyBagQuestion);
        sideForm.text(QStringLiteral("Missing Detail:"), setting::MissingDetailMessage);
        sideForm.text(QStringLiteral("Bad E-Mail Address:"), setting::BadEmailMessage);
        sideForm.text(QStringLiteral("Wrong Trade Password:"), setting::WrongPassword); // the reseller's is used
        sideForm.finish();
        // The side's page is moved under the group box, where it is owned and laid out as one
        // column per side.
        sideForm.page->setParent(modern);
        modernLayout->addWidget(sideForm.page);
    }
    modernLayout->addStretch();
    form.grid->addWidget(modern, form.row++, 1, 1, 2);
    form.finish();

    auto* layout = new QHBoxLayout(this);
    // The form and the help share the width 3 to 2.
    layout->addWidget(scrolled(form.page), 3); // the switches of today's browsers make it taller than a small screen
    layout->addWidget(helpPanel(ctx.data.paths(), kHelpOtherTopic, QStringLiteral("memOtherHelp")), 2);
}

void OtherDetailsPage::applyTaxOption(std::optional<int> taxOption)
{
    // taxOptionFields decides everything; when it asks for clearShowEx the box is unticked before
    // its enabled state is set.
    const TaxOptionFields fields = taxOptionFields(taxOption);
    if (fields.clearShowEx)
        m_showEx->setChecked(false);
    m_showEx->setEnabled(fields.showExEnabled);
    m_shRate->setEnabled(fields.shRateEnabled);
}

void OtherDetailsPage::checkShTaxRate()
{
    // checkShRate reads the text with the default locale and returns the message to show (empty
    // for none), the text to put back, and whether the focus must stay in the box.
    const ShRateCheck check = checkShRate(m_shRate->text(), QLocale());
    if (!check.message.isEmpty())
        m_messages.message(check.message);
    // The text is written back every time, so whatever checkShRate returns replaces what the user
    // typed.
    m_shRate->setText(check.text);
    if (check.keepFocus)
        m_shRate->setFocus();
}

void OtherDetailsPage::moveDisplayEntry(int by)
{
    // The whole column of texts is copied so movedDisplayEntry can work on plain strings; when it
    // returns nothing the move is not possible and the list is left as it is.
    const int row = m_displayOrder->currentRow();
    QStringList order;
    for (int i = 0; i < m_displayOrder->count(); ++i)
        order << m_displayOrder->item(i)->text();
    const std::optional<QStringList> moved = movedDisplayEntry(order, row, by);
    if (!moved)
        return;
    // Only the rows at row and row + by are rewritten in place, from the moved list; setText emits
    // the model's dataChanged, which bindDisplayOrder turned into an edited notice.
    m_displayOrder->item(row)->setText(moved->at(row));
    m_displayOrder->item(row + by)->setText(moved->at(row + by));
    m_displayOrder->setCurrentRow(row);
}

bool OtherDetailsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_shRate && leavesBox(event))
        checkShTaxRate();
    // The event is passed on and never consumed, so the box still gets its focus change.
    return QWidget::eventFilter(watched, event);
}

} // namespace zt
