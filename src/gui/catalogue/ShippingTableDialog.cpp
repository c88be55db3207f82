/*
 * Shows one shop side's shipping ranges in a grid, with add, edit and delete run through
 * RowEditFlow and ShippingRangeEditor. Beside them are three options kept in the price list's
 * registry row. The range table and the registry are fetched from PriceListStore on each use, so a
 * closed list reads as null. The constructor reads the options first; if that fails it stops early
 * with the reason in m_openingError, and exec() reports the reason instead of showing the dialog.
 * Each option control saves its value when the user clicks it, and a failed save puts the stored
 * values back into the controls.
 */
#include "gui/catalogue/ShippingTableDialog.h"

#include "core/base/UserMessages.h"
#include "core/catalogue/ShippingSetup.h"
#include "core/pricelist/ListFields.h"
#include "core/pricelist/ListSchema.h"
#include "core/pricelist/PriceListStore.h"
#include "core/tables/Table.h"
#include "gui/catalogue/RowEditFlow.h"
#include "gui/catalogue/ShippingRangeEditor.h"
#include "gui/widgets/HelpPane.h"
#include "gui/widgets/TableModel.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kHelpTopic = 13; // "hlpShipHandSetupMain.rtf"

using Option = zt::ShippingSetup::Option;

// Each radio's group id is its position in items, which is the value saved for the option. The
// group box name drops the first three characters of name, so "radQty" gives "grpQty" with radios
// "radQty0" and "radQty1".
QGroupBox* radioGroup(const QString& title, const QString& name, const QStringList& items, QButtonGroup* group,
                      QWidget* parent)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(QStringLiteral("grp") + name.mid(3));
    group->setObjectName(name);
    auto* layout = new QVBoxLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items.at(i), box);
        radio->setObjectName(name + QString::number(i));
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    return box;
}

} // namespace

ShippingTableDialog::ShippingTableDialog(zt::PriceListStore& data, zt::UserMessages& messages, zt::ShopSide side,
                                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_data(data), m_messages(messages), m_side(side)
{
    setObjectName(QStringLiteral("shippingTableDialog"));
    setWindowTitle(QStringLiteral("Ship & Handling Costs Setup"));

    // ---- the range grid
    QList<zt::TableModel::Column> columns{{QStringLiteral("CalcRange"), QStringLiteral("Range")}};
    for (char letter = 'A'; letter <= 'F'; ++letter)
        columns.append({QString(QLatin1Char(letter)),
                        QString(QLatin1Char(letter)),
                        Qt::AlignRight | Qt::AlignVCenter,
                        {},
                        {},
                        2}); // money with two decimals
    m_model = new zt::TableModel(columns, this);
    m_rangeView = new QTableView(this);
    m_rangeView->setTabKeyNavigation(false); // Tab goes on to the next control, the arrows move in the grid
    m_rangeView->setObjectName(QStringLiteral("shippingGrid"));
    m_rangeView->setModel(m_model);
    m_rangeView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_rangeView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_rangeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rangeView->verticalHeader()->hide();
    m_rangeView->verticalHeader()->setDefaultSectionSize(m_rangeView->fontMetrics().height() + 8);
    // The range column takes the spare width, and the cost columns are sized to their contents.
    m_rangeView->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < columns.size(); ++c)
        m_rangeView->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    m_rangeView->horizontalHeader()->setHighlightSections(false);
    m_rangeView->setContextMenuPolicy(Qt::CustomContextMenu);
    // Double-clicking a row edits it, just as the Edit button does.
    connect(m_rangeView, &QTableView::doubleClicked, this, &ShippingTableDialog::editRange);

    // ---- buttons and the grid's pop-up menu
    auto button = [this](const QString& caption, const char* name, void (ShippingTableDialog::*slot)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        // No button is an auto default, so Enter in the dialog triggers none of them.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    m_addRangeButton = button(QStringLiteral("&Add a New Range"), "spdInsertRange", &ShippingTableDialog::addRange);
    m_editRangeButton = button(QStringLiteral("&Edit Selected Range"), "spdEditRange", &ShippingTableDialog::editRange);
    m_deleteRangeButton =
        button(QStringLiteral("&Delete Selected Range"), "spdDelRange", &ShippingTableDialog::deleteRange);
    m_exitButton = button(QStringLiteral("E&xit Screen"), "spdExit", &ShippingTableDialog::closeWindow);

    m_rangeMenu = new QMenu(this);
    m_rangeMenu->setObjectName(QStringLiteral("shippingMenu"));
    m_addRangeAction = m_rangeMenu->addAction(QStringLiteral("&Insert Range"), this, &ShippingTableDialog::addRange);
    m_editRangeAction = m_rangeMenu->addAction(QStringLiteral("&Modify Range"), this, &ShippingTableDialog::editRange);
    m_deleteRangeAction =
        m_rangeMenu->addAction(QStringLiteral("&Delete Range"), this, &ShippingTableDialog::deleteRange);
    connect(m_rangeView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // A right-click on a row selects it and moves the table's cursor there before the menu
        // opens, so the menu's actions work on that row. A click outside the rows keeps the
        // current selection.
        const QModelIndex index = m_rangeView->indexAt(at);
        if (index.isValid())
            m_rangeView->selectRow(index.row());
        zt::followGrid(m_rangeView, ranges());
        m_rangeMenu->popup(m_rangeView->viewport()->mapToGlobal(at));
    });

    // ---- the options
    m_weightBasedBox = new QCheckBox(QStringLiteral("Make Costs &Weight Based"), this);
    m_weightBasedBox->setObjectName(QStringLiteral("weightBasedBox"));
    m_quantityBasisGroup = new QButtonGroup(this);
    QGroupBox* qtyBox = radioGroup(QStringLiteral("Base Quantities On:"), QStringLiteral("radQty"),
                                   {QStringLiteral("All Items in a &Group"), QStringLiteral("Items of the &Same Type")},
                                   m_quantityBasisGroup, this);
    m_costModeGroup = new QButtonGroup(this);
    QGroupBox* costsBox = radioGroup(
        QStringLiteral("Costs are:"), QStringLiteral("radCosts"),
        {QStringLiteral("&Fixed for Items within Range"), QStringLiteral("For Each &Item")}, m_costModeGroup, this);
    // clicked and idClicked fire only on user clicks, not on setChecked, so showOptions can set
    // the controls without saving them back.
    connect(m_weightBasedBox, &QCheckBox::clicked, this, &ShippingTableDialog::saveWeightBased);
    connect(m_quantityBasisGroup, &QButtonGroup::idClicked, this, &ShippingTableDialog::saveQuantityBasis);
    connect(m_costModeGroup, &QButtonGroup::idClicked, this, &ShippingTableDialog::saveCostMode);

    // ---- help
    m_help = new zt::HelpPane(this);
    m_help->setObjectName(QStringLiteral("helpText"));
    zt::loadHelpTopic(data.paths(), kHelpTopic, m_help);

    auto* rangeButtons = new QHBoxLayout;
    rangeButtons->addWidget(m_addRangeButton);
    rangeButtons->addWidget(m_editRangeButton);
    rangeButtons->addWidget(m_deleteRangeButton);
    rangeButtons->addStretch();
    auto* options = new QHBoxLayout;
    options->addWidget(qtyBox);
    options->addWidget(costsBox);
    auto* left = new QVBoxLayout;
    left->addWidget(m_rangeView, 1);
    left->addLayout(rangeButtons);
    left->addWidget(m_weightBasedBox);
    left->addLayout(options);
    auto* right = new QVBoxLayout;
    right->addWidget(m_help, 1);
    right->addWidget(m_exitButton);
    auto* layout = new QHBoxLayout(this);
    // The grid side gets three parts of the width and the help side two.
    layout->addLayout(left, 3);
    layout->addLayout(right, 2);
    resize(820, 460);

    setTabOrder(m_rangeView, m_addRangeButton);
    setTabOrder(m_addRangeButton, m_editRangeButton);
    setTabOrder(m_editRangeButton, m_deleteRangeButton);
    setTabOrder(m_deleteRangeButton, m_weightBasedBox);
    // Only the first radio of each group is placed in the tab chain.
    setTabOrder(m_weightBasedBox, m_quantityBasisGroup->button(0));
    setTabOrder(m_quantityBasisGroup->button(0), m_costModeGroup->button(0));
    setTabOrder(m_costModeGroup->button(0), m_exitButton);

    // The flow is created before the early return below, so the action slots always have one.
    m_flow = std::make_unique<zt::RowEditFlow>(
        messages, [this] { return ranges(); }, m_rangeView, [this] { reloadRanges(); });

    // On failure the grid gets no table, and exec() shows m_openingError instead of opening the
    // dialog.
    if (!showOptions())
        return;
    m_model->setTable(ranges());
    if (zt::Table* t = ranges()) {
        // The cursor starts on the first range, which reloadRanges then selects in the grid.
        t->first();
        reloadRanges();
    }
    // The cursor follows the grid only in Browse state, so selection changes while a row is open
    // in insert or edit state leave that row alone.
    connect(m_rangeView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                zt::Table* t = ranges();
                if (current.isValid() && t && t->state() == zt::Table::State::Browse)
                    t->moveTo(current.row());
            });
    m_rangeView->setFocus();
}

ShippingTableDialog::~ShippingTableDialog() = default;

int ShippingTableDialog::exec()
{
    // A dialog whose constructor stopped early is never shown; its reason is reported here and
    // Rejected is returned.
    if (!m_openingError.isEmpty()) {
        m_messages.error(m_openingError);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

zt::Table* ShippingTableDialog::ranges() const
{
    // Looked up on each call, so it is null whenever the shipping table is not open.
    return m_data.table(zt::ListSchema::shipping(m_side));
}

bool ShippingTableDialog::showOptions()
{
    zt::ShippingSetup::SideOptions options;
    // Checks the registry first, then the stored option text, then the range table. The first
    // failure leaves its reason in m_openingError.
    const zt::Table* registry = m_data.registry();
    if (!registry) {
        m_openingError = QStringLiteral("The price list is not open.");
        return false;
    }
    if (!zt::ShippingSetup::readOptions(registry->text(zt::field::ShippingOptions), m_side, &options, &m_openingError))
        return false;
    if (!ranges()) {
        m_openingError = QStringLiteral("The price list's shipping table is not open.");
        return false;
    }
    m_weightBasedBox->setChecked(options.weightBased);
    // A digit beyond the items selects none.
    if (QAbstractButton* b = m_quantityBasisGroup->button(options.grouping))
        b->setChecked(true);
    if (QAbstractButton* b = m_costModeGroup->button(options.costMode))
        b->setChecked(true);
    return true;
}

void ShippingTableDialog::reloadRanges()
{
    m_model->reload();
    zt::Table* t = ranges();
    // Reselects the table's current row after the model is read again. A row of -1 or past the
    // model's rows selects nothing.
    const qint64 row = t ? t->row() : -1;
    if (row >= 0 && row < m_model->rowCount())
        m_rangeView->selectRow(static_cast<int>(row));
}

std::unique_ptr<QDialog> ShippingTableDialog::makeRangeEditor(zt::Table& table, bool rangeToVisible)
{
    // The editor has this dialog as its parent but is owned by the returned pointer, which
    // RowEditFlow holds while the editor runs.
    auto editor = std::make_unique<ShippingRangeEditor>(table, m_messages, this);
    editor->setRangeToVisible(rangeToVisible);
    return editor;
}

void ShippingTableDialog::addRange()
{
    zt::RowEditFlow::AddSteps steps;
    // ShippingSetup decides the limit from the current row count. The refusal is reported here, as
    // a Check must report its own.
    steps.allowed = [this](zt::Table& t) {
        if (!zt::ShippingSetup::canAddRange(t.rowCount())) {
            m_messages.error(QStringLiteral("Can Only have a Maximum of 6 Ranges!"));
            return false;
        }
        return true;
    };
    // A new range starts with OField set to 0. If setValue refuses, RowEditFlow reports the
    // table's error and cancels the new row.
    steps.fillNewRow = [](zt::Table& t) { return t.setValue(u"OField", 0); };
    // A new range always shows its Range To box.
    steps.makeEditor = [this](zt::Table& t) { return makeRangeEditor(t, true); };
    m_flow->add(steps);
}

void ShippingTableDialog::editRange()
{
    // After this branch, the edit call passes an empty message, so a null table returns quietly.
    if (zt::Table* t = ranges(); t && t->isEmpty()) {
        // Editing an empty table starts a new row, as the table layer always did.
        addRange();
        return;
    }
    // The open-ended last range keeps its "to" hidden.
    m_flow->edit(QString(), [this](zt::Table& t) { return makeRangeEditor(t, !zt::ShippingSetup::isOpenEnded(t)); });
}

void ShippingTableDialog::deleteRange()
{
    zt::RowEditFlow::DeleteSteps steps;
    steps.allowed = [this](zt::Table& t) {
        // The open-ended range is refused here, so the table always keeps it.
        if (zt::ShippingSetup::isOpenEnded(t)) {
            m_messages.error(QStringLiteral("Can't Delete this Range!"));
            return false;
        }
        return true;
    };
    // With no deleteRow step, the table's own delete runs. The empty nothingMessage makes an empty
    // table a silent no-op.
    steps.question = [](zt::Table&) { return QStringLiteral("Really Delete the Selected Range?"); };
    m_flow->remove(steps);
}

void ShippingTableDialog::closeWindow()
{
    // Options are saved as they are clicked and each range as its editor closes, so leaving has
    // nothing left to save.
    accept();
}

void ShippingTableDialog::saveOption(int option, int value)
{
    zt::Table* registry = m_data.registry();
    QString error;
    // option arrives as an int and is cast back to Option. A null registry fails here like a
    // refused save.
    if (!registry || !zt::ShippingSetup::saveOption(*registry, m_side, static_cast<Option>(option), value, &error)) {
        m_messages.error(error);
        // The controls show what is stored.
        showOptions();
        // showOptions may leave a reason in m_openingError, which only exec() reads before the
        // dialog opens, so it is cleared here.
        m_openingError.clear();
    }
}

void ShippingTableDialog::saveWeightBased()
{
    // A checked box is stored as 1 and an unchecked box as 0.
    saveOption(static_cast<int>(Option::WeightBased), m_weightBasedBox->isChecked() ? 1 : 0);
    // The range texts of the retail table follow the weight option.
    reloadRanges();
}

void ShippingTableDialog::saveQuantityBasis()
{
    // checkedId is the clicked radio's position, 0 or 1, as radioGroup set it.
    saveOption(static_cast<int>(Option::Grouping), m_quantityBasisGroup->checkedId());
}

void ShippingTableDialog::saveCostMode()
{
    saveOption(static_cast<int>(Option::CostMode), m_costModeGroup->checkedId());
}
