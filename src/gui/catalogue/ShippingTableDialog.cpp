#include "gui/catalogue/ShippingTableDialog.h"

#include "core/base/UserMessages.h"
#include "gui/widgets/HelpPane.h"
#include "gui/widgets/TableModel.h"
#include "core/catalogue/ShippingSetup.h"
#include "gui/catalogue/ShippingRangeEditor.h"
#include "core/pricelist/PriceListStore.h"
#include "core/pricelist/ListSchema.h"
#include "core/tables/Table.h"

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

namespace {

constexpr int kHelpTopic = 13; // "hlpShipHandSetupMain.rtf"

using Option = zt::ShippingSetup::Option;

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
    setObjectName(QStringLiteral("frmShipHandSetup"));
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
    m_dbShip = new QTableView(this);
    m_dbShip->setObjectName(QStringLiteral("dbShip"));
    m_dbShip->setModel(m_model);
    m_dbShip->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_dbShip->setSelectionMode(QAbstractItemView::SingleSelection);
    m_dbShip->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_dbShip->verticalHeader()->hide();
    m_dbShip->verticalHeader()->setDefaultSectionSize(m_dbShip->fontMetrics().height() + 8);
    m_dbShip->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < columns.size(); ++c)
        m_dbShip->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    m_dbShip->horizontalHeader()->setHighlightSections(false);
    m_dbShip->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_dbShip, &QTableView::doubleClicked, this, &ShippingTableDialog::spdEditRangeClick);

    // ---- buttons and the grid's pop-up menu
    auto button = [this](const QString& caption, const char* name, void (ShippingTableDialog::*slot)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    m_spdInsertRange =
        button(QStringLiteral("&Add a New Range"), "spdInsertRange", &ShippingTableDialog::spdInsertRangeClick);
    m_spdEditRange =
        button(QStringLiteral("&Edit Selected Range"), "spdEditRange", &ShippingTableDialog::spdEditRangeClick);
    m_spdDelRange =
        button(QStringLiteral("&Delete Selected Range"), "spdDelRange", &ShippingTableDialog::spdDelRangeClick);
    m_spdExit = button(QStringLiteral("E&xit Screen"), "spdExit", &ShippingTableDialog::spdExitClick);

    m_popShip = new QMenu(this);
    m_popShip->setObjectName(QStringLiteral("popShip"));
    m_insertRange =
        m_popShip->addAction(QStringLiteral("&Insert Range"), this, &ShippingTableDialog::spdInsertRangeClick);
    m_modifyRange = m_popShip->addAction(QStringLiteral("&Modify Range"), this, &ShippingTableDialog::spdEditRangeClick);
    m_deleteRange = m_popShip->addAction(QStringLiteral("&Delete Range"), this, &ShippingTableDialog::spdDelRangeClick);
    connect(m_dbShip, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = m_dbShip->indexAt(at);
        if (index.isValid())
            m_dbShip->selectRow(index.row());
        zt::followGrid(m_dbShip, ranges());
        m_popShip->popup(m_dbShip->viewport()->mapToGlobal(at));
    });

    // ---- the options
    m_chkWeightBased = new QCheckBox(QStringLiteral("Make Costs &Weight Based"), this);
    m_chkWeightBased->setObjectName(QStringLiteral("chkWeightBased"));
    m_radQty = new QButtonGroup(this);
    QGroupBox* qtyBox = radioGroup(QStringLiteral("Base Quantities On:"), QStringLiteral("radQty"),
                                   {QStringLiteral("All Items in a &Group"), QStringLiteral("Items of the &Same Type")},
                                   m_radQty, this);
    m_radCosts = new QButtonGroup(this);
    QGroupBox* costsBox = radioGroup(
        QStringLiteral("Costs are:"), QStringLiteral("radCosts"),
        {QStringLiteral("&Fixed for Items within Range"), QStringLiteral("For Each &Item")}, m_radCosts, this);
    connect(m_chkWeightBased, &QCheckBox::clicked, this, &ShippingTableDialog::chkWeightBasedClick);
    connect(m_radQty, &QButtonGroup::idClicked, this, &ShippingTableDialog::radQtyClick);
    connect(m_radCosts, &QButtonGroup::idClicked, this, &ShippingTableDialog::radCostsClick);

    // ---- help
    m_help = new zt::HelpPane(this);
    m_help->setObjectName(QStringLiteral("memHelp"));
    zt::loadHelpTopic(data.paths(), kHelpTopic, m_help);

    auto* rangeButtons = new QHBoxLayout;
    rangeButtons->addWidget(m_spdInsertRange);
    rangeButtons->addWidget(m_spdEditRange);
    rangeButtons->addWidget(m_spdDelRange);
    rangeButtons->addStretch();
    auto* options = new QHBoxLayout;
    options->addWidget(qtyBox);
    options->addWidget(costsBox);
    auto* left = new QVBoxLayout;
    left->addWidget(m_dbShip, 1);
    left->addLayout(rangeButtons);
    left->addWidget(m_chkWeightBased);
    left->addLayout(options);
    auto* right = new QVBoxLayout;
    right->addWidget(m_help, 1);
    right->addWidget(m_spdExit);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 3);
    layout->addLayout(right, 2);
    resize(820, 460);

    setTabOrder(m_dbShip, m_spdInsertRange);
    setTabOrder(m_spdInsertRange, m_spdEditRange);
    setTabOrder(m_spdEditRange, m_spdDelRange);
    setTabOrder(m_spdDelRange, m_chkWeightBased);
    setTabOrder(m_chkWeightBased, m_radQty->button(0));
    setTabOrder(m_radQty->button(0), m_radCosts->button(0));
    setTabOrder(m_radCosts->button(0), m_spdExit);

    if (!showOptions())
        return;
    m_model->setTable(ranges());
    if (zt::Table* t = ranges()) {
        t->first();
        reloadRanges();
    }
    connect(m_dbShip->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                zt::Table* t = ranges();
                if (current.isValid() && t && t->state() == zt::Table::State::Browse)
                    t->moveTo(current.row());
            });
    m_dbShip->setFocus();
}

ShippingTableDialog::~ShippingTableDialog() = default;

int ShippingTableDialog::exec()
{
    if (!m_openingError.isEmpty()) {
        m_messages.error(m_openingError);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

zt::Table* ShippingTableDialog::ranges() const
{
    return m_data.table(m_side == zt::ShopSide::Retail ? zt::ListSchema::NShip : zt::ListSchema::RShip);
}

bool ShippingTableDialog::showOptions()
{
    zt::ShippingSetup::SideOptions options;
    const zt::Table* registry = m_data.registry();
    if (!registry) {
        m_openingError = QStringLiteral("The price list is not open.");
        return false;
    }
    if (!zt::ShippingSetup::readOptions(registry->text(u"RNSHIPOPT"), m_side, &options, &m_openingError))
        return false;
    if (!ranges()) {
        m_openingError = QStringLiteral("The price list's shipping table is not open.");
        return false;
    }
    m_chkWeightBased->setChecked(options.weightBased);
    // A digit beyond the items selects none.
    if (QAbstractButton* b = m_radQty->button(options.grouping))
        b->setChecked(true);
    if (QAbstractButton* b = m_radCosts->button(options.costMode))
        b->setChecked(true);
    return true;
}

void ShippingTableDialog::reloadRanges()
{
    m_model->reload();
    zt::Table* t = ranges();
    const qint64 row = t ? t->row() : -1;
    if (row >= 0 && row < m_model->rowCount())
        m_dbShip->selectRow(static_cast<int>(row));
}

void ShippingTableDialog::runRangeEditor(bool rangeToVisible)
{
    zt::Table& t = *ranges();
    ShippingRangeEditor editor(t, m_messages, this);
    editor.setRangeToVisible(rangeToVisible);
    zt::finishRowEdit(t, editor.exec() == QDialog::Accepted, m_messages);
    reloadRanges();
}

void ShippingTableDialog::spdInsertRangeClick()
{
    zt::Table* t = ranges();
    if (!t)
        return;
    if (!zt::ShippingSetup::canAddRange(t->rowCount())) {
        m_messages.error(QStringLiteral("Can Only have a Maximum of 6 Ranges!"));
        return;
    }
    if (!t->append() || !t->setValue(u"OField", 0)) {
        const QString message = t->errorString();
        t->cancel();
        m_messages.error(message);
        return;
    }
    runRangeEditor(true);
}

void ShippingTableDialog::spdEditRangeClick()
{
    zt::Table* t = ranges();
    if (!t)
        return;
    if (t->isEmpty()) {
        // Editing an empty table starts a new row, as the table layer always did.
        spdInsertRangeClick();
        return;
    }
    zt::followGrid(m_dbShip, ranges());
    const bool openEnded = zt::ShippingSetup::isOpenEnded(*t);
    if (!t->edit()) {
        m_messages.error(t->errorString());
        return;
    }
    runRangeEditor(!openEnded);
}

void ShippingTableDialog::spdDelRangeClick()
{
    zt::Table* t = ranges();
    if (!t || t->isEmpty())
        return;
    zt::followGrid(m_dbShip, ranges());
    if (zt::ShippingSetup::isOpenEnded(*t)) {
        m_messages.error(QStringLiteral("Can't Delete this Range!"));
        return;
    }
    if (!m_messages.question(QStringLiteral("Really Delete the Selected Range?")))
        return;
    if (!t->deleteRow())
        m_messages.error(t->errorString());
    reloadRanges();
}

void ShippingTableDialog::spdExitClick()
{
    accept();
}

void ShippingTableDialog::saveOption(int option, int value)
{
    zt::Table* registry = m_data.registry();
    QString error;
    if (!registry || !zt::ShippingSetup::saveOption(*registry, m_side, static_cast<Option>(option), value, &error)) {
        m_messages.error(error);
        // The controls show what is stored.
        showOptions();
        m_openingError.clear();
    }
}

void ShippingTableDialog::chkWeightBasedClick()
{
    saveOption(static_cast<int>(Option::WeightBased), m_chkWeightBased->isChecked() ? 1 : 0);
    // The range texts of the retail table follow the weight option.
    reloadRanges();
}

void ShippingTableDialog::radQtyClick()
{
    saveOption(static_cast<int>(Option::Grouping), m_radQty->checkedId());
}

void ShippingTableDialog::radCostsClick()
{
    saveOption(static_cast<int>(Option::CostMode), m_radCosts->checkedId());
}
