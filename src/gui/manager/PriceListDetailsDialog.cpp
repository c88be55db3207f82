/*
 * Edits a price list's general details in the registry row (name, calculation method, tax option)
 * together with the list's tax-region table. The three registry fields are written only by
 * saveDetails, after validation and, for an existing list, a confirmation of the price changes a
 * method switch would cause. Cancel and every non-accepted close go through done(), which asks
 * before discarding when FormChangeWatch reports changes. Tax-region commands first bring the
 * table's cursor to the grid with followGrid, run TaxRegionDialog on an appended or edited row,
 * end the edit with finishRowEdit, and reload the grid. The region box is enabled only while the
 * regional tax option is checked.
 */
#include "gui/manager/PriceListDetailsDialog.h"

#include "core/base/UserMessages.h"
#include "core/pricelist/ListFields.h"
#include "core/pricelist/ListOperations.h"
#include "core/pricelist/ListSchema.h"
#include "core/pricelist/PriceCalc.h"
#include "core/pricelist/PriceListStore.h"
#include "core/tables/Table.h"
#include "gui/manager/TaxRegionDialog.h"
#include "gui/widgets/FormSnapshot.h"
#include "gui/widgets/HelpPane.h"
#include "gui/widgets/TableModel.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Help topic number handed to loadHelpTopic for the help pane.
constexpr int kTopic = 5;

// Text i belongs to button id i of the method group; the registry stores id + 1, so these are
// methods 1 to 3 in order.
const char* const kMethods[] = {
    "Both Tax and Markup Rates Calculated on the Buy Price",
    "Tax Calculated on Buy Price, Markup Calculated on (Buy Price+Tax)",
    "Tax Calculated on (Buy Price+Markup), Markup Calculated on Buy Price",
};
// Id 0 is product-based and id 1 regional; the id itself is what TaxOption stores.
const char* const kTaxOptions[] = {"Product Based Tax Rates", "Regional Based Tax Rates"};

// Adds count radio buttons to group with ids 0 to count-1 in item order, stacked in a titled box;
// count must not exceed the length of items.
QGroupBox* radioGroup(const QString& title, const char* const* items, int count, QButtonGroup* group, QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    for (int i = 0; i < count; ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(items[i]), box);
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    layout->addStretch();
    return box;
}

} // namespace

PriceListDetailsDialog::PriceListDetailsDialog(zt::PriceListStore& data, zt::UserMessages& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_data(data), m_messages(messages)
{
    setObjectName(QStringLiteral("priceListDetailsDialog"));
    // done() consults this watch to decide whether cancelling has to ask before discarding.
    m_changes = new zt::FormChangeWatch(this);
    setWindowTitle(QStringLiteral("General Details for PriceList"));
    zt::Table& reg = *data.registry();

    // ---- upper group: the list's general details
    auto* generalBox = new QGroupBox(QStringLiteral("General Details for Price-List"), this);
    generalBox->setObjectName(QStringLiteral("generalBox"));
    m_nameEdit = new QLineEdit(generalBox);
    m_nameEdit->setObjectName(QStringLiteral("nameEdit"));
    const int nameField = reg.fieldIndex(zt::field::ListName);
    // The length limit comes from the registry field's width only when the field exists and its
    // width is positive; otherwise the box has no limit.
    if (nameField >= 0 && nameField < reg.fieldCount() && reg.fields().at(nameField).width > 0)
        m_nameEdit->setMaxLength(reg.fields().at(nameField).width);
    m_nameEdit->setText(reg.text(zt::field::ListName));
    auto* nameLabel = new QLabel(QStringLiteral("Price-List &Name:"), generalBox);
    nameLabel->setBuddy(m_nameEdit);

    m_startEmptyBox = new QCheckBox(QStringLiteral("Start with an Empty &Price-List"), generalBox);
    m_startEmptyBox->setObjectName(QStringLiteral("startEmptyBox"));

    m_okButton = new QPushButton(QStringLiteral("&Ok"), this);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setToolTip(QStringLiteral("Accept Changes"));
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setToolTip(QStringLiteral("Cancel Changes"));
    connect(m_okButton, &QPushButton::clicked, this, &PriceListDetailsDialog::saveDetails);
    connect(m_cancelButton, &QPushButton::clicked, this, &PriceListDetailsDialog::cancelDetails);

    m_calcMethodGroup = new QButtonGroup(this);
    m_calcMethodGroup->setObjectName(QStringLiteral("calcMethodGroup"));
    QGroupBox* methodBox =
        radioGroup(QStringLiteral("Calculation &Method"), kMethods, 3, m_calcMethodGroup, generalBox);
    methodBox->setObjectName(QStringLiteral("calcMethodBox"));
    m_taxOptionGroup = new QButtonGroup(this);
    m_taxOptionGroup->setObjectName(QStringLiteral("taxOptionGroup"));
    QGroupBox* taxOptionBox =
        radioGroup(QStringLiteral("Tax &Rate Options"), kTaxOptions, 2, m_taxOptionGroup, generalBox);
    taxOptionBox->setObjectName(QStringLiteral("taxOptionBox"));
    // idClicked fires only on user clicks, so the option checked in code at opening is followed by
    // a direct updateTaxRegionBox call further down.
    connect(m_taxOptionGroup, &QButtonGroup::idClicked, this, &PriceListDetailsDialog::updateTaxRegionBox);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(m_nameEdit, 1);
    auto* generalLayout = new QGridLayout(generalBox);
    generalLayout->addLayout(nameRow, 0, 0, 1, 2);
    generalLayout->addWidget(m_startEmptyBox, 1, 0, 1, 2);
    generalLayout->addWidget(methodBox, 2, 0);
    generalLayout->addWidget(taxOptionBox, 2, 1);
    generalLayout->setColumnStretch(0, 3);
    generalLayout->setColumnStretch(1, 2);

    // ---- lower left: the tax regions
    m_taxRegionBox = new QGroupBox(QStringLiteral("Tax Re&gions"), this);
    m_taxRegionBox->setObjectName(QStringLiteral("taxRegionBox"));
    m_regionModel = new zt::TableModel(
        {
            {QStringLiteral("Region"), QStringLiteral("Region")},
            {QStringLiteral("Rate"), QStringLiteral("Rate"), Qt::AlignRight | Qt::AlignVCenter},
            {QStringLiteral("Use"), QStringLiteral("Use"), Qt::AlignCenter},
        },
        this);
    m_taxRegionGrid = new QTableView(m_taxRegionBox);
    m_taxRegionGrid->setTabKeyNavigation(false); // Tab goes on to the next control, the arrows move in the grid
    m_taxRegionGrid->setObjectName(QStringLiteral("taxRegionGrid"));
    m_taxRegionGrid->setModel(m_regionModel);
    m_taxRegionGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_taxRegionGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_taxRegionGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_taxRegionGrid->verticalHeader()->hide();
    m_taxRegionGrid->verticalHeader()->setDefaultSectionSize(m_taxRegionGrid->fontMetrics().height() + 8);
    m_taxRegionGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_taxRegionGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_taxRegionGrid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_taxRegionGrid->horizontalHeader()->setHighlightSections(false);
    m_taxRegionGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_taxRegionGrid, &QTableView::doubleClicked, this, &PriceListDetailsDialog::editTaxRegion);

    m_addRegionButton = new QPushButton(QStringLiteral("&Add"), m_taxRegionBox);
    m_addRegionButton->setObjectName(QStringLiteral("addRegionButton"));
    m_addRegionButton->setToolTip(QStringLiteral("Define New Tax Region"));
    m_editRegionButton = new QPushButton(QStringLiteral("&Edit"), m_taxRegionBox);
    m_editRegionButton->setObjectName(QStringLiteral("editRegionButton"));
    m_editRegionButton->setToolTip(QStringLiteral("Edit Selected Tax Region"));
    m_deleteRegionButton = new QPushButton(QStringLiteral("&Delete"), m_taxRegionBox);
    m_deleteRegionButton->setObjectName(QStringLiteral("deleteRegionButton"));
    m_deleteRegionButton->setToolTip(QStringLiteral("Delete Selected Tax Region"));
    // Not auto-default, so Enter in the dialog reaches the default Ok button instead of whichever
    // region button has focus.
    for (QPushButton* b : {m_addRegionButton, m_editRegionButton, m_deleteRegionButton})
        b->setAutoDefault(false);
    connect(m_addRegionButton, &QPushButton::clicked, this, &PriceListDetailsDialog::addTaxRegion);
    connect(m_editRegionButton, &QPushButton::clicked, this, &PriceListDetailsDialog::editTaxRegion);
    connect(m_deleteRegionButton, &QPushButton::clicked, this, &PriceListDetailsDialog::deleteTaxRegion);

    m_regionMenu = new QMenu(this);
    m_regionMenu->setObjectName(QStringLiteral("regionMenu"));
    m_newRegionAction = m_regionMenu->addAction(QStringLiteral("&New"), this, &PriceListDetailsDialog::addTaxRegion);
    m_editRegionAction = m_regionMenu->addAction(QStringLiteral("&Edit"), this, &PriceListDetailsDialog::editTaxRegion);
    m_deleteRegionAction =
        m_regionMenu->addAction(QStringLiteral("&Delete"), this, &PriceListDetailsDialog::deleteTaxRegion);
    m_useRegionAction = m_regionMenu->addAction(QStringLiteral("&Use"), this, &PriceListDetailsDialog::toggleRegionUse);
    m_useRegionAction->setCheckable(true);
    connect(m_regionMenu, &QMenu::aboutToShow, this, &PriceListDetailsDialog::prepareRegionMenu);
    // A right click first brings the region table's cursor to the grid, so the menu's check marks
    // and actions apply to the selected region.
    connect(m_taxRegionGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        zt::followGrid(m_taxRegionGrid, m_data.table(zt::ListTable::TaxRegions));
        m_regionMenu->popup(m_taxRegionGrid->viewport()->mapToGlobal(at));
    });

    auto* regionButtons = new QVBoxLayout;
    regionButtons->addWidget(m_addRegionButton);
    regionButtons->addWidget(m_editRegionButton);
    regionButtons->addWidget(m_deleteRegionButton);
    regionButtons->addStretch();
    auto* regionLayout = new QHBoxLayout(m_taxRegionBox);
    regionLayout->addWidget(m_taxRegionGrid, 1);
    regionLayout->addLayout(regionButtons);

    // ---- lower right: help
    m_help = new zt::HelpPane(this);
    m_help->setObjectName(QStringLiteral("helpPane"));
    zt::loadHelpTopic(data.paths(), kTopic, m_help);

    auto* okCancel = new QVBoxLayout;
    okCancel->addWidget(m_okButton);
    okCancel->addWidget(m_cancelButton);
    okCancel->addStretch();
    auto* upper = new QHBoxLayout;
    upper->addWidget(generalBox, 1);
    upper->addLayout(okCancel);
    auto* lower = new QHBoxLayout;
    lower->addWidget(m_taxRegionBox, 3);
    lower->addWidget(m_help, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(upper);
    layout->addLayout(lower, 1);
    resize(780, 500);

    // The Tab chain runs through the general details, then the region grid and its buttons, and
    // ends at Ok and Cancel.
    setTabOrder(m_nameEdit, m_startEmptyBox);
    setTabOrder(m_startEmptyBox, m_calcMethodGroup->button(0));
    setTabOrder(m_calcMethodGroup->button(0), m_taxOptionGroup->button(0));
    setTabOrder(m_taxOptionGroup->button(0), m_taxRegionGrid);
    setTabOrder(m_taxRegionGrid, m_addRegionButton);
    setTabOrder(m_addRegionButton, m_editRegionButton);
    setTabOrder(m_editRegionButton, m_deleteRegionButton);
    setTabOrder(m_deleteRegionButton, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);

    // On opening: the row's method and option (a row without a method selects none).
    const qint64 method = reg.integer(zt::field::CalcMethod);
    // The integer is used only when the field is not null and lies in 1..3: a stored 2 checks
    // button id 1. Any other value leaves no method checked, which saveDetails then refuses.
    if (!reg.isNull(zt::field::CalcMethod) && method >= 1 && method <= 3)
        m_calcMethodGroup->button(static_cast<int>(method) - 1)->setChecked(true);
    // A null or any value other than 1 falls back to product-based (id 0), so one tax option is
    // always checked.
    const bool regional = !reg.isNull(zt::field::TaxOption) && reg.integer(zt::field::TaxOption) == 1;
    m_taxOptionGroup->button(regional ? 1 : 0)->setChecked(true);
    // Needed here because setChecked does not emit idClicked.
    updateTaxRegionBox();

    // The first row is selected only when the table has rows; the connection made next keeps the
    // table's cursor on the grid's current row from then on.
    m_regionModel->setTable(m_data.table(zt::ListTable::TaxRegions));
    if (m_regionModel->rowCount() > 0)
        m_taxRegionGrid->selectRow(0);
    connect(m_taxRegionGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && m_regionModel->table())
                    m_regionModel->table()->moveTo(current.row());
            });
    m_nameEdit->setFocus();
}

PriceListDetailsDialog::~PriceListDetailsDialog() = default;

bool PriceListDetailsDialog::startEmpty() const
{
    return m_startEmptyBox->isChecked();
}

void PriceListDetailsDialog::setStartEmptyEnabled(bool enabled)
{
    m_startEmptyBox->setEnabled(enabled);
}

zt::Table& PriceListDetailsDialog::regions() const
{
    // Dereferences without a check; callers use it only after hasRegions() or a null check on the
    // same table.
    return *m_data.table(zt::ListTable::TaxRegions);
}

bool PriceListDetailsDialog::hasRegions() const
{
    zt::Table* t = m_data.table(zt::ListTable::TaxRegions);
    return t && !t->isEmpty();
}

bool PriceListDetailsDialog::isDefaultRegion() const
{
    // True when the cursor row has CantDelete set; such a region cannot be deleted, and its Use
    // flag cannot be changed here.
    return hasRegions() && regions().row() >= 0 && regions().logical(u"CantDelete");
}

void PriceListDetailsDialog::reloadRegions()
{
    // After the reload the grid selects the table's cursor row, so the selection follows the row
    // just added, edited or left after a delete; a cursor outside the rows leaves the selection
    // alone.
    m_regionModel->reload();
    zt::Table* t = m_regionModel->table();
    const qint64 row = t ? t->row() : -1;
    if (row >= 0 && row < m_regionModel->rowCount())
        m_taxRegionGrid->selectRow(static_cast<int>(row));
}

void PriceListDetailsDialog::updateTaxRegionBox()
{
    m_taxRegionBox->setEnabled(m_taxOptionGroup->checkedId() == 1);
}

void PriceListDetailsDialog::saveDetails()
{
    // A name of only spaces counts as empty.
    if (m_nameEdit->text().trimmed().isEmpty()) {
        m_messages.error(QStringLiteral("Error - Price-List Must Have a Name!"));
        m_nameEdit->setFocus();
        return;
    }
    zt::Table& registry = *m_data.registry();
    QString error;
    // An empty result means the check itself failed and error says why; true means another list
    // already has the name. Both cases refuse the save and return focus to the name box.
    const auto taken = m_data.listNameTaken(m_nameEdit->text(), registry.text(zt::field::ListFolder), &error);
    if (!taken || *taken) {
        m_messages.error(taken ? zt::PriceListStore::listNameTakenText(m_nameEdit->text()) : error);
        m_nameEdit->setFocus();
        return;
    }
    const int method = m_calcMethodGroup->checkedId();
    // checkedId() is -1 when no button in the group is checked.
    if (method < 0) {
        m_messages.error(QStringLiteral("Error - Must Select a Calculation Method!"));
        return;
    }
    const int option = m_taxOptionGroup->checkedId();
    if (option < 0) {
        m_messages.error(QStringLiteral("Error - Must Select a Tax Rate Option!"));
        return;
    }
    // Regional taxes need at least one region row to draw rates from.
    if (option == 1 && !hasRegions()) {
        m_messages.error(QStringLiteral("Error - Must Setup at least 1 Tax Region!"));
        return;
    }
    zt::Table& reg = *m_data.registry();
    // Button ids are 0-based, so method + 1 is the 1..3 value compared and stored: the second
    // button gives 2.
    if (!confirmMethodChange(method + 1))
        return;
    // Stops at the first field that fails, shows the table's error and keeps the dialog open.
    if (!reg.setValue(zt::field::ListName, m_nameEdit->text()) || !reg.setValue(zt::field::CalcMethod, method + 1) ||
        !reg.setValue(zt::field::TaxOption, option)) {
        m_messages.error(reg.errorString());
        return;
    }
    // An accepted result skips the discard question in this class's done().
    QDialog::done(QDialog::Accepted);
}

bool PriceListDetailsDialog::confirmMethodChange(int method)
{
    zt::Table& reg = *m_data.registry();
    // Only a list that exists has prices to change.
    if (reg.state() != zt::Table::State::Edit)
        return true;
    const int stored = static_cast<int>(reg.integer(zt::field::CalcMethod));
    // Nothing to confirm when the method stays the same or the stored one is outside 1..3.
    if (stored == method || stored < 1 || stored > 3)
        return true;
    QString error;
    const auto change = zt::ListOperations(m_data, m_messages).methodChange(stored, method, &error);
    // A failed price calculation blocks the save, because the user cannot be told what would
    // change.
    if (!change) {
        m_messages.error(error);
        return false;
    }
    // When no product's price would move, the switch goes ahead without asking.
    if (change->changed == 0)
        return true;
    // Prices in the question are shown with two decimals, e.g. 12.5 as 12.50.
    const auto money = [](double v) { return QString::number(v, 'f', 2); };
    return m_messages.question(
        QStringLiteral("Changing the calculation method to \"%1\" changes the price of %2 of the %3 products in "
                       "this list.\n\nFor example %4 (%5): %6 %7 now, %8 after the change.\n\nChange the "
                       "calculation method?")
            .arg(zt::PriceCalc::calcMethodName(method))
            .arg(change->changed)
            .arg(change->products)
            .arg(change->exampleCode, change->exampleName, change->examplePrice, money(change->before),
                 money(change->after)));
}

void PriceListDetailsDialog::cancelDetails()
{
    reject();
}

void PriceListDetailsDialog::done(int result)
{
    // Only a non-accepted result with changes asks; declining keeps the dialog open. Cancel and
    // Escape both arrive here through reject().
    if (result != QDialog::Accepted && m_changes->changed() &&
        !m_messages.confirm(QStringLiteral("Really Cancel Changes?"), QStringLiteral("Discard Changes")))
        return;
    QDialog::done(result);
}

void PriceListDetailsDialog::runRegionEditor(bool useEnabled)
{
    zt::Table& t = regions();
    // The table is already in insert or edit state; finishRowEdit is told whether the editor was
    // accepted, and the grid reloads afterwards in either case.
    TaxRegionDialog editor(m_data.paths(), t, m_messages, this);
    // The Use control is disabled only when editing the default region.
    editor.setUseEnabled(useEnabled);
    zt::finishRowEdit(t, editor.exec() == QDialog::Accepted, m_messages);
    reloadRegions();
}

void PriceListDetailsDialog::addTaxRegion()
{
    zt::Table* t = m_data.table(zt::ListTable::TaxRegions);
    if (!t)
        return;
    // A failed append shows the table's error and opens no editor.
    if (!t->append()) {
        m_messages.error(t->errorString());
        return;
    }
    runRegionEditor(true);
}

void PriceListDetailsDialog::editTaxRegion()
{
    zt::Table* t = m_data.table(zt::ListTable::TaxRegions);
    if (!t)
        return;
    if (t->isEmpty()) {
        // Editing an empty table starts a new row, as the table layer always did.
        addTaxRegion();
        return;
    }
    zt::followGrid(m_taxRegionGrid, m_data.table(zt::ListTable::TaxRegions));
    // Read from the cursor row after followGrid and before edit(), so the editor knows whether
    // this is the default region.
    const bool isDefault = isDefaultRegion();
    if (!t->edit()) {
        m_messages.error(t->errorString());
        return;
    }
    runRegionEditor(!isDefault);
}

void PriceListDetailsDialog::deleteTaxRegion()
{
    if (!hasRegions()) {
        m_messages.error(QStringLiteral("No Tax Region to Delete!"));
        return;
    }
    zt::followGrid(m_taxRegionGrid, m_data.table(zt::ListTable::TaxRegions));
    // The default region can never be deleted.
    if (isDefaultRegion()) {
        m_messages.error(QStringLiteral("Can't Delete the Default Tax Region!"));
        return;
    }
    zt::Table& t = regions();
    if (!m_messages.confirm(QStringLiteral("Really Delete Tax Region - ") + t.text(u"Region"),
                            QStringLiteral("Delete")))
        return;
    if (!t.deleteRow())
        m_messages.error(t.errorString());
    // The grid reloads even after a failed delete, so it matches what the table now holds.
    reloadRegions();
}

void PriceListDetailsDialog::toggleRegionUse()
{
    if (!hasRegions()) {
        // With no rows there is nothing to toggle, so the check mark that the click turned on is
        // cleared.
        m_useRegionAction->setChecked(false);
        return;
    }
    zt::followGrid(m_taxRegionGrid, m_data.table(zt::ListTable::TaxRegions));
    zt::Table& t = regions();
    if (isDefaultRegion()) {
        // Clicking a checkable action flips its mark; for the default region the mark is put back
        // to the stored Use value.
        m_useRegionAction->setChecked(t.logical(u"Use"));
        return;
    }
    const bool use = !t.logical(u"Use");
    // Edit, set and post run in order and stop at the first failure; the row is then cancelled,
    // with the message taken before cancel() runs.
    if (!t.edit() || !t.setValue(u"Use", use) || !t.post()) {
        const QString message = t.errorString();
        t.cancel();
        m_messages.error(message);
    }
    // The mark shows the stored value, whether the toggle succeeded or not.
    m_useRegionAction->setChecked(t.logical(u"Use"));
    reloadRegions();
}

void PriceListDetailsDialog::prepareRegionMenu()
{
    // The menu's state comes from the cursor row: New is always available, Edit needs a row, and
    // Delete and Use also need it not to be the default region.
    zt::followGrid(m_taxRegionGrid, m_data.table(zt::ListTable::TaxRegions));
    const bool rows = hasRegions();
    const bool isDefault = isDefaultRegion();
    m_newRegionAction->setEnabled(true);
    m_editRegionAction->setEnabled(rows);
    m_deleteRegionAction->setEnabled(rows && !isDefault);
    m_useRegionAction->setEnabled(rows && !isDefault);
    m_useRegionAction->setChecked(rows && regions().logical(u"Use"));
}
