#include "gui/manager/PriceListDetailsDialog.h"

#include "core/base/UserMessages.h"
#include "gui/widgets/HelpPane.h"
#include "gui/widgets/TableModel.h"
#include "gui/manager/TaxRegionDialog.h"
#include "core/pricelist/PriceListStore.h"
#include "core/pricelist/ListSchema.h"
#include "core/tables/Table.h"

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

constexpr int kTopic = 5;

const char* const kMethods[] = {
    "Both Tax and Markup Rates Calculated on the Buy Price",
    "Tax Calculated on Buy Price, Markup Calculated on (Buy Price+Tax)",
    "Tax Calculated on (Buy Price+Markup), Markup Calculated on Buy Price",
};
const char* const kTaxOptions[] = {"Product Based Tax Rates", "Regional Based Tax Rates"};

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
    setObjectName(QStringLiteral("frmGenDetails"));
    setWindowTitle(QStringLiteral("General Details for PriceList"));
    zt::Table& reg = *data.registry();

    // ---- upper group: the list's general details
    auto* grpGeneral = new QGroupBox(QStringLiteral("General Details for Price-List"), this);
    grpGeneral->setObjectName(QStringLiteral("grpGeneral"));
    m_txtPLName = new QLineEdit(grpGeneral);
    m_txtPLName->setObjectName(QStringLiteral("txtPLName"));
    const int nameField = reg.fieldIndex(u"PLNAME");
    if (nameField >= 0 && nameField < reg.fieldCount() && reg.fields().at(nameField).width > 0)
        m_txtPLName->setMaxLength(reg.fields().at(nameField).width);
    m_txtPLName->setText(reg.text(u"PLNAME"));
    auto* lblName = new QLabel(QStringLiteral("Price-List &Name:"), grpGeneral);
    lblName->setBuddy(m_txtPLName);

    m_chkEmpty = new QCheckBox(QStringLiteral("Start with an Empty &Price-List"), grpGeneral);
    m_chkEmpty->setObjectName(QStringLiteral("chkEmpty"));

    m_btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    m_btnOk->setObjectName(QStringLiteral("SpeedButton1"));
    m_btnOk->setToolTip(QStringLiteral("Accept Changes"));
    m_btnOk->setDefault(true);
    m_btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_btnCancel->setObjectName(QStringLiteral("SpeedButton2"));
    m_btnCancel->setToolTip(QStringLiteral("Cancel Changes"));
    connect(m_btnOk, &QPushButton::clicked, this, &PriceListDetailsDialog::speedButton1Click);
    connect(m_btnCancel, &QPushButton::clicked, this, &PriceListDetailsDialog::speedButton2Click);

    m_radCalcMethod = new QButtonGroup(this);
    m_radCalcMethod->setObjectName(QStringLiteral("radCalcMethod"));
    QGroupBox* grpMethod = radioGroup(QStringLiteral("Calculation &Method"), kMethods, 3, m_radCalcMethod, grpGeneral);
    grpMethod->setObjectName(QStringLiteral("grpCalcMethod"));
    m_radTaxOpts = new QButtonGroup(this);
    m_radTaxOpts->setObjectName(QStringLiteral("radTaxOpts"));
    QGroupBox* grpTaxOpts = radioGroup(QStringLiteral("Tax &Rate Options"), kTaxOptions, 2, m_radTaxOpts, grpGeneral);
    grpTaxOpts->setObjectName(QStringLiteral("grpTaxOpts"));
    connect(m_radTaxOpts, &QButtonGroup::idClicked, this, &PriceListDetailsDialog::radTaxOptsClick);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(lblName);
    nameRow->addWidget(m_txtPLName, 1);
    auto* generalLayout = new QGridLayout(grpGeneral);
    generalLayout->addLayout(nameRow, 0, 0, 1, 2);
    generalLayout->addWidget(m_chkEmpty, 1, 0, 1, 2);
    generalLayout->addWidget(grpMethod, 2, 0);
    generalLayout->addWidget(grpTaxOpts, 2, 1);
    generalLayout->setColumnStretch(0, 3);
    generalLayout->setColumnStretch(1, 2);

    // ---- lower left: the tax regions
    m_grpTaxRegions = new QGroupBox(QStringLiteral("Tax Re&gions"), this);
    m_grpTaxRegions->setObjectName(QStringLiteral("grpTaxRegions"));
    m_regionModel = new zt::TableModel(
        {
            {QStringLiteral("Region"), QStringLiteral("Region")},
            {QStringLiteral("Rate"), QStringLiteral("Rate"), Qt::AlignRight | Qt::AlignVCenter},
            {QStringLiteral("Use"), QStringLiteral("Use"), Qt::AlignCenter},
        },
        this);
    m_grdTaxRegions = new QTableView(m_grpTaxRegions);
    m_grdTaxRegions->setObjectName(QStringLiteral("grdTaxRegions"));
    m_grdTaxRegions->setModel(m_regionModel);
    m_grdTaxRegions->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grdTaxRegions->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grdTaxRegions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grdTaxRegions->verticalHeader()->hide();
    m_grdTaxRegions->verticalHeader()->setDefaultSectionSize(m_grdTaxRegions->fontMetrics().height() + 8);
    m_grdTaxRegions->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grdTaxRegions->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_grdTaxRegions->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_grdTaxRegions->horizontalHeader()->setHighlightSections(false);
    m_grdTaxRegions->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grdTaxRegions, &QTableView::doubleClicked, this, &PriceListDetailsDialog::spdEditTaxRegionClick);

    m_spdAdd = new QPushButton(QStringLiteral("&Add"), m_grpTaxRegions);
    m_spdAdd->setObjectName(QStringLiteral("spdAddTaxRegion"));
    m_spdAdd->setToolTip(QStringLiteral("Define New Tax Region"));
    m_spdEdit = new QPushButton(QStringLiteral("&Edit"), m_grpTaxRegions);
    m_spdEdit->setObjectName(QStringLiteral("spdEditTaxRegion"));
    m_spdEdit->setToolTip(QStringLiteral("Edit Selected Tax Region"));
    m_spdDelete = new QPushButton(QStringLiteral("&Delete"), m_grpTaxRegions);
    m_spdDelete->setObjectName(QStringLiteral("spdDeleteTaxRegion"));
    m_spdDelete->setToolTip(QStringLiteral("Delete Selected Tax Region"));
    for (QPushButton* b : {m_spdAdd, m_spdEdit, m_spdDelete})
        b->setAutoDefault(false);
    connect(m_spdAdd, &QPushButton::clicked, this, &PriceListDetailsDialog::spdAddTaxRegionClick);
    connect(m_spdEdit, &QPushButton::clicked, this, &PriceListDetailsDialog::spdEditTaxRegionClick);
    connect(m_spdDelete, &QPushButton::clicked, this, &PriceListDetailsDialog::spdDeleteTaxRegionClick);

    m_popTaxRegions = new QMenu(this);
    m_popTaxRegions->setObjectName(QStringLiteral("popTaxRegions"));
    m_new1 = m_popTaxRegions->addAction(QStringLiteral("&New"), this, &PriceListDetailsDialog::spdAddTaxRegionClick);
    m_edit1 = m_popTaxRegions->addAction(QStringLiteral("&Edit"), this, &PriceListDetailsDialog::spdEditTaxRegionClick);
    m_delete1 = m_popTaxRegions->addAction(QStringLiteral("&Delete"), this, &PriceListDetailsDialog::spdDeleteTaxRegionClick);
    m_use1 = m_popTaxRegions->addAction(QStringLiteral("&Use"), this, &PriceListDetailsDialog::use1Click);
    m_use1->setCheckable(true);
    connect(m_popTaxRegions, &QMenu::aboutToShow, this, &PriceListDetailsDialog::popTaxRegionsPopup);
    connect(m_grdTaxRegions, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        zt::followGrid(m_grdTaxRegions, m_data.table(zt::ListSchema::TaxRegions));
        m_popTaxRegions->popup(m_grdTaxRegions->viewport()->mapToGlobal(at));
    });

    auto* regionButtons = new QVBoxLayout;
    regionButtons->addWidget(m_spdAdd);
    regionButtons->addWidget(m_spdEdit);
    regionButtons->addWidget(m_spdDelete);
    regionButtons->addStretch();
    auto* regionLayout = new QHBoxLayout(m_grpTaxRegions);
    regionLayout->addWidget(m_grdTaxRegions, 1);
    regionLayout->addLayout(regionButtons);

    // ---- lower right: help
    m_help = new zt::HelpPane(this);
    m_help->setObjectName(QStringLiteral("memHelp"));
    zt::loadHelpTopic(data.paths(), kTopic, m_help);

    auto* okCancel = new QVBoxLayout;
    okCancel->addWidget(m_btnOk);
    okCancel->addWidget(m_btnCancel);
    okCancel->addStretch();
    auto* upper = new QHBoxLayout;
    upper->addWidget(grpGeneral, 1);
    upper->addLayout(okCancel);
    auto* lower = new QHBoxLayout;
    lower->addWidget(m_grpTaxRegions, 3);
    lower->addWidget(m_help, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(upper);
    layout->addLayout(lower, 1);
    resize(780, 500);

    setTabOrder(m_txtPLName, m_chkEmpty);
    setTabOrder(m_chkEmpty, m_radCalcMethod->button(0));
    setTabOrder(m_radCalcMethod->button(0), m_radTaxOpts->button(0));
    setTabOrder(m_radTaxOpts->button(0), m_grdTaxRegions);
    setTabOrder(m_grdTaxRegions, m_spdAdd);
    setTabOrder(m_spdAdd, m_spdEdit);
    setTabOrder(m_spdEdit, m_spdDelete);
    setTabOrder(m_spdDelete, m_btnOk);
    setTabOrder(m_btnOk, m_btnCancel);

    // FormCreate: the row's method and option (a row without a method selects none).
    const qint64 method = reg.integer(u"CALCMETH");
    if (!reg.isNull(u"CALCMETH") && method >= 1 && method <= 3)
        m_radCalcMethod->button(static_cast<int>(method) - 1)->setChecked(true);
    const bool regional = !reg.isNull(u"TAXOPTION") && reg.integer(u"TAXOPTION") == 1;
    m_radTaxOpts->button(regional ? 1 : 0)->setChecked(true);
    radTaxOptsClick();

    m_regionModel->setTable(m_data.table(zt::ListSchema::TaxRegions));
    if (m_regionModel->rowCount() > 0)
        m_grdTaxRegions->selectRow(0);
    connect(m_grdTaxRegions->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && m_regionModel->table())
                    m_regionModel->table()->moveTo(current.row());
            });
    m_txtPLName->setFocus();
}

PriceListDetailsDialog::~PriceListDetailsDialog() = default;

bool PriceListDetailsDialog::startEmpty() const
{
    return m_chkEmpty->isChecked();
}

void PriceListDetailsDialog::setStartEmptyEnabled(bool enabled)
{
    m_chkEmpty->setEnabled(enabled);
}

zt::Table& PriceListDetailsDialog::regions() const
{
    return *m_data.table(zt::ListSchema::TaxRegions);
}

bool PriceListDetailsDialog::hasRegions() const
{
    zt::Table* t = m_data.table(zt::ListSchema::TaxRegions);
    return t && !t->isEmpty();
}

bool PriceListDetailsDialog::isDefaultRegion() const
{
    return hasRegions() && regions().row() >= 0 && regions().logical(u"CantDelete");
}

void PriceListDetailsDialog::reloadRegions()
{
    m_regionModel->reload();
    zt::Table* t = m_regionModel->table();
    const qint64 row = t ? t->row() : -1;
    if (row >= 0 && row < m_regionModel->rowCount())
        m_grdTaxRegions->selectRow(static_cast<int>(row));
}

void PriceListDetailsDialog::radTaxOptsClick()
{
    m_grpTaxRegions->setEnabled(m_radTaxOpts->checkedId() == 1);
}

void PriceListDetailsDialog::speedButton1Click()
{
    if (m_txtPLName->text().trimmed().isEmpty()) {
        m_messages.error(QStringLiteral("Error - Price-List Must Have a Name!"));
        m_txtPLName->setFocus();
        return;
    }
    const int method = m_radCalcMethod->checkedId();
    if (method < 0) {
        m_messages.error(QStringLiteral("Error - Must Select a Calculation Method!"));
        return;
    }
    const int option = m_radTaxOpts->checkedId();
    if (option < 0) {
        m_messages.error(QStringLiteral("Error - Must Select a Tax Rate Option!"));
        return;
    }
    if (option == 1 && !hasRegions()) {
        m_messages.error(QStringLiteral("Error - Must Setup at least 1 Tax Region!"));
        return;
    }
    zt::Table& reg = *m_data.registry();
    if (!reg.setValue(u"PLNAME", m_txtPLName->text()) || !reg.setValue(u"CALCMETH", method + 1) ||
        !reg.setValue(u"TAXOPTION", option)) {
        m_messages.error(reg.errorString());
        return;
    }
    QDialog::done(QDialog::Accepted);
}

void PriceListDetailsDialog::speedButton2Click()
{
    reject();
}

void PriceListDetailsDialog::done(int result)
{
    if (result != QDialog::Accepted && !m_messages.question(QStringLiteral("Really Cancel Changes?")))
        return;
    QDialog::done(result);
}

void PriceListDetailsDialog::runRegionEditor(bool useEnabled)
{
    zt::Table& t = regions();
    TaxRegionDialog editor(m_data.paths(), t, m_messages, this);
    editor.setUseEnabled(useEnabled);
    zt::finishRowEdit(t, editor.exec() == QDialog::Accepted, m_messages);
    reloadRegions();
}

void PriceListDetailsDialog::spdAddTaxRegionClick()
{
    zt::Table* t = m_data.table(zt::ListSchema::TaxRegions);
    if (!t)
        return;
    if (!t->append()) {
        m_messages.error(t->errorString());
        return;
    }
    runRegionEditor(true);
}

void PriceListDetailsDialog::spdEditTaxRegionClick()
{
    zt::Table* t = m_data.table(zt::ListSchema::TaxRegions);
    if (!t)
        return;
    if (t->isEmpty()) {
        // Editing an empty table starts a new row, as the table layer always did.
        spdAddTaxRegionClick();
        return;
    }
    zt::followGrid(m_grdTaxRegions, m_data.table(zt::ListSchema::TaxRegions));
    const bool isDefault = isDefaultRegion();
    if (!t->edit()) {
        m_messages.error(t->errorString());
        return;
    }
    runRegionEditor(!isDefault);
}

void PriceListDetailsDialog::spdDeleteTaxRegionClick()
{
    if (!hasRegions()) {
        m_messages.error(QStringLiteral("No Tax Region to Delete!"));
        return;
    }
    zt::followGrid(m_grdTaxRegions, m_data.table(zt::ListSchema::TaxRegions));
    if (isDefaultRegion()) {
        m_messages.error(QStringLiteral("Can't Delete the Default Tax Region!"));
        return;
    }
    zt::Table& t = regions();
    if (!m_messages.question(QStringLiteral("Really Delete Tax Region - ") + t.text(u"Region")))
        return;
    if (!t.deleteRow())
        m_messages.error(t.errorString());
    reloadRegions();
}

void PriceListDetailsDialog::use1Click()
{
    if (!hasRegions()) {
        m_use1->setChecked(false);
        return;
    }
    zt::followGrid(m_grdTaxRegions, m_data.table(zt::ListSchema::TaxRegions));
    zt::Table& t = regions();
    if (isDefaultRegion()) {
        m_use1->setChecked(t.logical(u"Use"));
        return;
    }
    const bool use = !t.logical(u"Use");
    if (!t.edit() || !t.setValue(u"Use", use) || !t.post()) {
        const QString message = t.errorString();
        t.cancel();
        m_messages.error(message);
    }
    m_use1->setChecked(t.logical(u"Use"));
    reloadRegions();
}

void PriceListDetailsDialog::popTaxRegionsPopup()
{
    zt::followGrid(m_grdTaxRegions, m_data.table(zt::ListSchema::TaxRegions));
    const bool rows = hasRegions();
    const bool isDefault = isDefaultRegion();
    m_new1->setEnabled(true);
    m_edit1->setEnabled(rows);
    m_delete1->setEnabled(rows && !isDefault);
    m_use1->setEnabled(rows && !isDefault);
    m_use1->setChecked(rows && regions().logical(u"Use"));
}
