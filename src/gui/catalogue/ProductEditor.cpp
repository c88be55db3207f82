#include "gui/catalogue/ProductEditor.h"

#include "core/base/UserMessages.h"
#include "gui/widgets/TableModel.h"
#include "core/catalogue/CatalogueStatements.h"
#include "gui/catalogue/RowBinder.h"
#include "gui/catalogue/ThumbnailPicker.h"
#include "core/pricelist/PriceListStore.h"
#include "core/pricelist/ListSchema.h"
#include "core/pricelist/PriceCalc.h"
#include "core/tables/Table.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

using zt::RowBinder;

namespace {

constexpr int kMaxOptionLists = 4;

QLineEdit* lineEdit(const char* name, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// A number box: right-aligned, wide enough for a price.
QLineEdit* numberBox(const char* name, QWidget* parent)
{
    QLineEdit* box = lineEdit(name, parent);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000000000.00")) + 16);
    return box;
}

QLabel* label(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

QLabel* percentSign(QWidget* parent)
{
    return new QLabel(QStringLiteral("%"), parent);
}

QComboBox* comboBox(const char* name, const QStringList& items, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    return box;
}

QStringList shipClasses()
{
    QStringList items;
    for (int i = 0; i < 7; ++i)
        items << zt::PriceCalc::shipClassName(i);
    return items;
}

QStringList qtyTypes()
{
    QStringList items;
    for (int i = 0; i < 7; ++i)
        items << zt::PriceCalc::qtyTypeName(i);
    return items;
}

// A selector's item index from a stored number; -1 (no item) outside the list.
int itemIndex(double stored, int count)
{
    const auto index = static_cast<qint64>(std::llround(stored));
    return index >= 0 && index < count ? static_cast<int>(index) : -1;
}

} // namespace

ProductEditor::ProductEditor(zt::PriceListStore& data, zt::UserMessages& messages, QWidget* parent)
    : QDialog(parent), m_data(data), m_messages(messages)
{
    setObjectName(QStringLiteral("frmProdDetails"));
    setWindowTitle(QStringLiteral("Maintain Product Details"));
    m_productBinder = new RowBinder(products(), this);

    // ---- header: the category and the two buttons
    m_lblCategory = new QLabel(this);
    m_lblCategory->setObjectName(QStringLiteral("lblCategory"));
    QFont headerFont = m_lblCategory->font();
    headerFont.setBold(true);
    headerFont.setPointSizeF(headerFont.pointSizeF() * 1.25);
    m_lblCategory->setFont(headerFont);
    if (zt::Table* cats = data.table(zt::ListSchema::CatPics))
        m_lblCategory->setText(QStringLiteral("Category: ") + cats->text(u"CATEGORY"));
    m_spdCancel = new QPushButton(QStringLiteral("&Cancel Changes"), this);
    m_spdCancel->setObjectName(QStringLiteral("spdCancel"));
    m_spdCancel->setAutoDefault(false);
    m_spdAccept = new QPushButton(QStringLiteral("&Accept Changes"), this);
    m_spdAccept->setObjectName(QStringLiteral("spdAccept"));
    m_spdAccept->setAutoDefault(false);
    connect(m_spdCancel, &QPushButton::clicked, this, &ProductEditor::spdCancelClick);
    connect(m_spdAccept, &QPushButton::clicked, this, &ProductEditor::spdAcceptClick);
    auto* header = new QHBoxLayout;
    header->addWidget(m_lblCategory, 1);
    header->addWidget(m_spdCancel);
    header->addWidget(m_spdAccept);

    // ---- the product's texts
    auto* grpProduct = new QGroupBox(QStringLiteral("Product"), this);
    grpProduct->setObjectName(QStringLiteral("grpProduct"));
    m_txtCode = lineEdit("txtCode", grpProduct);
    m_txtProduct = lineEdit("txtProduct", grpProduct);
    m_txtURL = lineEdit("txtURL", grpProduct);
    m_txtThumbNail = lineEdit("txtThumbNail", grpProduct);
    m_speedButton8 = new QPushButton(QStringLiteral("..."), grpProduct);
    m_speedButton8->setObjectName(QStringLiteral("SpeedButton8"));
    m_speedButton8->setToolTip(QStringLiteral("Select File"));
    m_speedButton8->setAutoDefault(false);
    connect(m_speedButton8, &QPushButton::clicked, this, &ProductEditor::speedButton8Click);
    m_chkBoth = new QCheckBox(QStringLiteral("Display &Both"), grpProduct);
    m_chkBoth->setObjectName(QStringLiteral("chkBoth"));
    auto* productGrid = new QGridLayout(grpProduct);
    productGrid->addWidget(label(QStringLiteral("C&ode:"), m_txtCode, grpProduct), 0, 0);
    productGrid->addWidget(m_txtCode, 0, 1, 1, 2);
    productGrid->addWidget(label(QStringLiteral("&Short Desc:"), m_txtProduct, grpProduct), 1, 0);
    productGrid->addWidget(m_txtProduct, 1, 1, 1, 2);
    productGrid->addWidget(label(QStringLiteral("&URL Address:"), m_txtURL, grpProduct), 2, 0);
    productGrid->addWidget(m_txtURL, 2, 1, 1, 2);
    productGrid->addWidget(label(QStringLiteral("&Thumbnail:"), m_txtThumbNail, grpProduct), 3, 0);
    productGrid->addWidget(m_txtThumbNail, 3, 1);
    productGrid->addWidget(m_speedButton8, 3, 2);
    productGrid->addWidget(m_chkBoth, 4, 1, 1, 2);
    productGrid->setColumnStretch(1, 1);

    m_productBinder->bindText(m_txtCode, QStringLiteral("CODE"), QStringLiteral("Code"));
    m_productBinder->bindText(m_txtProduct, QStringLiteral("PRODUCT"), QStringLiteral("Short Desc"));
    m_productBinder->bindText(m_txtURL, QStringLiteral("URLADDRESS"), QStringLiteral("URL Address"));
    m_productBinder->bindText(m_txtThumbNail, QStringLiteral("THUMBNAIL"), QStringLiteral("Thumbnail"));
    m_productBinder->bindCheck(m_chkBoth, QStringLiteral("USEBOTH"));

    auto* grpDesc = new QGroupBox(QStringLiteral(" Product Description - Detailed:"), this);
    grpDesc->setObjectName(QStringLiteral("grpDesc"));
    m_memDesc = new QPlainTextEdit(grpDesc);
    m_memDesc->setObjectName(QStringLiteral("memDesc"));
    m_memDesc->setTabChangesFocus(true);
    m_productBinder->bindMemo(m_memDesc, QStringLiteral("PDESC"), QStringLiteral("Product Description"));
    auto* descLayout = new QVBoxLayout(grpDesc);
    descLayout->addWidget(m_memDesc);

    // ---- selectable options: the list's sets, and the product's lists with their new-line marks
    auto* grpOptions = new QGroupBox(QStringLiteral("Selectable Options "), this);
    grpOptions->setObjectName(QStringLiteral("grpSelOpts"));
    m_optionModel = new zt::TableModel({{QStringLiteral("DISPTITLE"), QStringLiteral("Displayed Title")}}, this);
    m_grdSelOpts = new QTableView(grpOptions);
    m_grdSelOpts->setObjectName(QStringLiteral("grdSelOpts"));
    m_grdSelOpts->setModel(m_optionModel);
    m_grdSelOpts->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grdSelOpts->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grdSelOpts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grdSelOpts->verticalHeader()->hide();
    m_grdSelOpts->horizontalHeader()->setStretchLastSection(true);
    m_grdSelOpts->verticalHeader()->setDefaultSectionSize(m_grdSelOpts->fontMetrics().height() + 6);
    m_spAddOpt = new QPushButton(QStringLiteral("&>"), grpOptions);
    m_spAddOpt->setObjectName(QStringLiteral("spAddOpt"));
    m_spAddOpt->setToolTip(QStringLiteral("Add the Selected Option List to the Product"));
    m_spAddOpt->setAutoDefault(false);
    m_spRemOpt = new QPushButton(QStringLiteral("&<"), grpOptions);
    m_spRemOpt->setObjectName(QStringLiteral("spRemOpt"));
    m_spRemOpt->setToolTip(QStringLiteral("Remove the Selected Option List from the Product"));
    m_spRemOpt->setAutoDefault(false);
    connect(m_spAddOpt, &QPushButton::clicked, this, &ProductEditor::spAddOptClick);
    connect(m_spRemOpt, &QPushButton::clicked, this, &ProductEditor::spRemOptClick);
    connect(m_grdSelOpts, &QTableView::doubleClicked, this, &ProductEditor::spAddOptClick);
    m_lstSelOpts = new QListWidget(grpOptions);
    m_lstSelOpts->setObjectName(QStringLiteral("lstSelOpts"));
    m_lstSelOpts->setToolTip(QStringLiteral("Ticked: the option list starts on a new line"));
    m_lstSelOptID = new QListWidget(grpOptions);
    m_lstSelOptID->setObjectName(QStringLiteral("lstSelOptID"));
    m_lstSelOptID->hide();
    auto* optionButtons = new QVBoxLayout;
    optionButtons->addStretch();
    optionButtons->addWidget(m_spAddOpt);
    optionButtons->addWidget(m_spRemOpt);
    optionButtons->addStretch();
    auto* productLists = new QVBoxLayout;
    productLists->addWidget(new QLabel(QStringLiteral("Product's lists (ticked: new line)"), grpOptions));
    productLists->addWidget(m_lstSelOpts, 1);
    auto* optionsLayout = new QHBoxLayout(grpOptions);
    optionsLayout->addWidget(m_grdSelOpts, 1);
    optionsLayout->addLayout(optionButtons);
    optionsLayout->addLayout(productLists, 1);

    // ---- the price sheet
    auto* grpPrice = new QGroupBox(QStringLiteral("Price"), this);
    grpPrice->setObjectName(QStringLiteral("grpPrice"));
    m_txtBuyPrice = numberBox("txtBuyPrice", grpPrice);
    m_txtTRate = numberBox("txtTRate", grpPrice);
    m_lblTaxRate = label(QStringLiteral("Tax &Rate (%):"), m_txtTRate, grpPrice);
    m_lblTaxRate->setObjectName(QStringLiteral("lblTaxRate"));
    m_lblTaxPercent = percentSign(grpPrice);
    m_txtWeight = numberBox("txtWeight", grpPrice);
    m_txtQtyWeight = numberBox("txtQtyWeight", grpPrice);
    auto* priceGrid = new QGridLayout;
    priceGrid->addWidget(label(QStringLiteral("Buy &Price:"), m_txtBuyPrice, grpPrice), 0, 0);
    priceGrid->addWidget(m_txtBuyPrice, 0, 1);
    priceGrid->addWidget(m_lblTaxRate, 1, 0);
    priceGrid->addWidget(m_txtTRate, 1, 1);
    priceGrid->addWidget(m_lblTaxPercent, 1, 2);
    priceGrid->addWidget(label(QStringLiteral("&Weight:"), m_txtWeight, grpPrice), 0, 3);
    priceGrid->addWidget(m_txtWeight, 0, 4);
    priceGrid->addWidget(label(QStringLiteral("&Qty / Weight:"), m_txtQtyWeight, grpPrice), 1, 3);
    priceGrid->addWidget(m_txtQtyWeight, 1, 4);
    priceGrid->setColumnMinimumWidth(2, 16);
    priceGrid->setColumnStretch(5, 1);

    // Mark-ups: entered as rates or as amounts.
    m_spdUseRate = new QPushButton(QStringLiteral("Ra&te"), grpPrice);
    m_spdUseRate->setObjectName(QStringLiteral("spdUseRate"));
    m_spdUseRate->setToolTip(QStringLiteral("Enter MarkUp Using Rates"));
    m_spdUseAmount = new QPushButton(QStringLiteral("A&mount"), grpPrice);
    m_spdUseAmount->setObjectName(QStringLiteral("spdUseAmount"));
    m_spdUseAmount->setToolTip(QStringLiteral("Enter MarkUp Using Amounts"));
    m_markUpMode = new QButtonGroup(this);
    m_markUpMode->setExclusive(true);
    for (QPushButton* b : {m_spdUseRate, m_spdUseAmount}) {
        b->setCheckable(true);
        b->setAutoDefault(false);
        m_markUpMode->addButton(b);
    }
    m_spdUseRate->setChecked(true);
    connect(m_markUpMode, &QButtonGroup::buttonClicked, this, &ProductEditor::markUpModeClick);

    m_panRates = new QWidget(grpPrice);
    m_panRates->setObjectName(QStringLiteral("panRates"));
    m_txtNRate = numberBox("txtNRate", m_panRates);
    m_txtRRate = numberBox("txtRRate", m_panRates);
    auto* ratesGrid = new QGridLayout(m_panRates);
    ratesGrid->setContentsMargins(0, 0, 0, 0);
    ratesGrid->addWidget(new QLabel(QStringLiteral("Retail"), m_panRates), 0, 1, Qt::AlignRight);
    ratesGrid->addWidget(new QLabel(QStringLiteral("ReSeller"), m_panRates), 0, 3, Qt::AlignRight);
    ratesGrid->addWidget(label(QStringLiteral(" Mark Up Rate:"), m_txtNRate, m_panRates), 1, 0);
    ratesGrid->addWidget(m_txtNRate, 1, 1);
    ratesGrid->addWidget(percentSign(m_panRates), 1, 2);
    ratesGrid->addWidget(m_txtRRate, 1, 3);
    ratesGrid->addWidget(percentSign(m_panRates), 1, 4);
    ratesGrid->setColumnStretch(5, 1);

    m_panAmounts = new QWidget(grpPrice);
    m_panAmounts->setObjectName(QStringLiteral("panAmounts"));
    m_txtNAmount = numberBox("txtNAmount", m_panAmounts);
    m_txtRAmount = numberBox("txtRAmount", m_panAmounts);
    auto* amountsGrid = new QGridLayout(m_panAmounts);
    amountsGrid->setContentsMargins(0, 0, 0, 0);
    amountsGrid->addWidget(new QLabel(QStringLiteral("Retail"), m_panAmounts), 0, 1, Qt::AlignRight);
    amountsGrid->addWidget(new QLabel(QStringLiteral("ReSeller"), m_panAmounts), 0, 3, Qt::AlignRight);
    amountsGrid->addWidget(label(QStringLiteral("Mark Up Amount:"), m_txtNAmount, m_panAmounts), 1, 0);
    amountsGrid->addWidget(m_txtNAmount, 1, 1);
    amountsGrid->addItem(new QSpacerItem(percentSign(m_panAmounts)->sizeHint().width(), 1), 1, 2);
    amountsGrid->addWidget(m_txtRAmount, 1, 3);
    amountsGrid->setColumnStretch(5, 1);
    m_panAmounts->hide();

    m_spdShowHideCalc = new QPushButton(QStringLiteral("Calculated &Values"), grpPrice);
    m_spdShowHideCalc->setObjectName(QStringLiteral("spdShowHideCalc"));
    m_spdShowHideCalc->setCheckable(true);
    m_spdShowHideCalc->setAutoDefault(false);
    m_spdShowHideCalc->setToolTip(QStringLiteral("Show Calculated Values"));
    connect(m_spdShowHideCalc, &QPushButton::clicked, this, &ProductEditor::spdShowHideCalcClick);

    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(new QLabel(QStringLiteral("Mark Up as:"), grpPrice));
    modeRow->addWidget(m_spdUseRate);
    modeRow->addWidget(m_spdUseAmount);
    modeRow->addStretch();
    modeRow->addWidget(m_spdShowHideCalc);

    auto* priceLayout = new QVBoxLayout(grpPrice);
    priceLayout->addLayout(priceGrid);
    priceLayout->addLayout(modeRow);
    priceLayout->addWidget(m_panRates);
    priceLayout->addWidget(m_panAmounts);

    // The calculated values: retail and reseller side by side.
    m_pnlCalc = new QGroupBox(QStringLiteral("Calculated Values"), this);
    m_pnlCalc->setObjectName(QStringLiteral("pnlProductInfoCalcVals"));
    auto* calcGrid = new QGridLayout(m_pnlCalc);
    calcGrid->addWidget(new QLabel(QStringLiteral("Retail"), m_pnlCalc), 0, 1, Qt::AlignRight);
    calcGrid->addWidget(new QLabel(QStringLiteral("ReSeller"), m_pnlCalc), 0, 2, Qt::AlignRight);
    const struct {
        const char* caption;
        const char* retail;
        const char* reseller;
    } calcRows[] = {
        {"Mark Up:", "CalcNMUpAmount", "CalcRMUpAmount"},    {"Mark Up %:", "CalcNMUpRate", "CalcRMUpRate"},
        {"Tax Amount:", "CalcNTaxAmount", "CalcRTaxAmount"}, {"Ex-Tax:", "CalcNExTax", "CalcRExTax"},
        {"Tax-Inc:", "CalcNTaxInc", "CalcRTaxInc"},
    };
    int calcRow = 1;
    for (const auto& r : calcRows) {
        calcGrid->addWidget(new QLabel(QLatin1String(r.caption), m_pnlCalc), calcRow, 0);
        calcGrid->addWidget(makeCalcBox(r.retail, m_pnlCalc), calcRow, 1);
        calcGrid->addWidget(makeCalcBox(r.reseller, m_pnlCalc), calcRow, 2);
        ++calcRow;
    }
    calcGrid->setColumnStretch(3, 1);
    m_pnlCalc->hide();

    // ---- retail and reseller specifics, quantity type
    auto* grpRetail = new QGroupBox(QStringLiteral("Retail Specific"), this);
    grpRetail->setObjectName(QStringLiteral("grpRetail"));
    m_chkNSpec = new QCheckBox(QStringLiteral("Current &Special"), grpRetail);
    m_chkNSpec->setObjectName(QStringLiteral("chkNSpec"));
    m_cboNShip = comboBox("cboNShip", shipClasses(), grpRetail);
    auto* retailGrid = new QGridLayout(grpRetail);
    retailGrid->addWidget(m_chkNSpec, 0, 0, 1, 2);
    retailGrid->addWidget(label(QStringLiteral("S/H Table:"), m_cboNShip, grpRetail), 1, 0);
    retailGrid->addWidget(m_cboNShip, 1, 1);
    retailGrid->setColumnStretch(2, 1);

    auto* grpReseller = new QGroupBox(QStringLiteral("Re-Seller Specific"), this);
    grpReseller->setObjectName(QStringLiteral("grpReSeller"));
    m_chkRSpec = new QCheckBox(QStringLiteral("Current S&pecial"), grpReseller);
    m_chkRSpec->setObjectName(QStringLiteral("chkRSpec"));
    m_cboRShip = comboBox("cboRShip", shipClasses(), grpReseller);
    auto* resellerGrid = new QGridLayout(grpReseller);
    resellerGrid->addWidget(m_chkRSpec, 0, 0, 1, 2);
    resellerGrid->addWidget(label(QStringLiteral("S/H Table:"), m_cboRShip, grpReseller), 1, 0);
    resellerGrid->addWidget(m_cboRShip, 1, 1);
    resellerGrid->setColumnStretch(2, 1);
    m_productBinder->bindCheck(m_chkNSpec, QStringLiteral("NSPEC"));
    m_productBinder->bindCheck(m_chkRSpec, QStringLiteral("RSPEC"));

    m_cboQtyType = comboBox("cboQtyType", qtyTypes(), this);
    auto* qtyRow = new QHBoxLayout;
    qtyRow->addWidget(label(QStringLiteral("Quantity T&ype:"), m_cboQtyType, this));
    qtyRow->addWidget(m_cboQtyType);
    qtyRow->addStretch();

    auto* specifics = new QHBoxLayout;
    specifics->addWidget(grpRetail);
    specifics->addWidget(grpReseller);

    m_lblProblem = new QLabel(this);
    m_lblProblem->setObjectName(QStringLiteral("lblProblem"));
    m_productBinder->showProblemsIn(m_lblProblem);

    auto* left = new QVBoxLayout;
    left->addWidget(grpProduct);
    left->addWidget(grpDesc, 1);
    left->addWidget(grpOptions, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(grpPrice);
    right->addWidget(m_pnlCalc);
    right->addLayout(specifics);
    right->addLayout(qtyRow);
    right->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(body, 1);
    layout->addWidget(m_lblProblem);
    resize(980, 660);

    m_optionModel->setTable(data.table(zt::ListSchema::SelOpts));
    if (m_optionModel->rowCount() > 0)
        m_grdSelOpts->selectRow(0);
}

ProductEditor::~ProductEditor() = default;

zt::Table& ProductEditor::products() const
{
    return *m_data.table(zt::ListSchema::PriceLst);
}

zt::Table& ProductEditor::sheet() const
{
    return *m_data.table(zt::ListSchema::TmpPriceDetails);
}

QLineEdit* ProductEditor::makeCalcBox(const char* field, QWidget* parent)
{
    QLineEdit* box = numberBox("", parent);
    box->setObjectName(QStringLiteral("txt") + QLatin1String(field));
    box->setProperty("field", QLatin1String(field));
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    box->setPalette(p);
    m_calcBoxes.append(box);
    return box;
}

QLineEdit* ProductEditor::calcBox(const QString& field) const
{
    for (QLineEdit* box : m_calcBoxes) {
        if (box->property("field").toString().compare(field, Qt::CaseInsensitive) == 0)
            return box;
    }
    return nullptr;
}

void ProductEditor::showCalculated()
{
    if (!m_data.table(zt::ListSchema::TmpPriceDetails))
        return;
    const zt::Table& s = sheet();
    for (QLineEdit* box : m_calcBoxes) {
        const QString field = box->property("field").toString();
        const double value = s.number(field);
        const bool rate = field.endsWith(QLatin1String("Rate"));
        box->setText(rate ? RowBinder::numberText(value, RowBinder::Kind::Percent) + QStringLiteral(" %")
                          : RowBinder::numberText(value, RowBinder::Kind::Money));
    }
}

bool ProductEditor::loadSheet(QString* error)
{
    zt::Table& s = sheet();
    zt::Table& p = products();
    const zt::Table& reg = *m_data.registry();
    auto failed = [&](zt::Table& t) {
        if (error)
            *error = t.errorString();
        t.cancel();
        return false;
    };
    if (s.isEmpty() ? !s.append() : !(s.first() && s.edit()))
        return failed(s);

    bool ok = true;
    auto put = [&](const char* field, const QVariant& value) { ok = ok && s.setValue(QString::fromLatin1(field), value); };
    auto whole = [](double v) { return QVariant(static_cast<qint64>(std::llround(v))); };
    m_lstSelOpts->clear();
    m_lstSelOptID->clear();
    if (m_mode == Mode::Add) {
        put("BuyPrice", 0.0);
        const bool regional = reg.integer(u"TAXOPTION") == 1;
        put("TaxRate", regional ? 0.0 : reg.number(u"DEFTAX"));
        m_txtTRate->setVisible(!regional);
        m_lblTaxRate->setVisible(!regional);
        m_lblTaxPercent->setVisible(!regional);
        put("Weight", whole(reg.number(u"DEFWEIGHT")));
        put("QtyWeight", whole(reg.number(u"DEFQWEIGHT")));
        put("NMUpRate", reg.number(u"DEFNMUP"));
        put("RMUpRate", reg.number(u"DEFRMUP"));
        put("NMUpAmount", 0.0);
        put("RMUpAmount", 0.0);
        m_cboNShip->setCurrentIndex(itemIndex(reg.number(u"DEFNSHIP"), m_cboNShip->count()));
        m_cboRShip->setCurrentIndex(itemIndex(reg.number(u"DEFRSHIP"), m_cboRShip->count()));
        m_cboQtyType->setCurrentIndex(itemIndex(reg.number(u"DEFQTYPE"), m_cboQtyType->count()));
        m_txtCode->setEnabled(true);
        m_txtCode->setPalette(QPalette());
    } else {
        put("BuyPrice", p.number(u"BUYPRICE"));
        put("TaxRate", p.number(u"RealTaxRate"));
        put("Weight", whole(p.number(u"WEIGHT")));
        put("QtyWeight", whole(p.number(u"QTYWEIGHT")));
        put("NMUpRate", p.number(u"ActualNMarkUpRate"));
        put("RMUpRate", p.number(u"ActualRMarkUpRate"));
        put("NMUpAmount", p.number(u"NORMALMU"));
        put("RMUpAmount", p.number(u"RESELLERMU"));
        m_cboNShip->setCurrentIndex(itemIndex(p.number(u"NSHIP"), m_cboNShip->count()));
        m_cboRShip->setCurrentIndex(itemIndex(p.number(u"RSHIP"), m_cboRShip->count()));
        m_cboQtyType->setCurrentIndex(itemIndex(p.number(u"DISPTYPE"), m_cboQtyType->count()));
        // A product's code cannot be changed: the box is off and painted like a button face.
        m_txtCode->setEnabled(false);
        QPalette pal = m_txtCode->palette();
        pal.setColor(QPalette::Disabled, QPalette::Base, pal.color(QPalette::Button));
        m_txtCode->setPalette(pal);
        m_txtTRate->setVisible(true);
        m_lblTaxRate->setVisible(true);
        m_lblTaxPercent->setVisible(true);
        // The option lists in slot order; a set that no longer exists is left out.
        for (int slot = 1; slot <= kMaxOptionLists; ++slot) {
            const qint64 id = p.integer(QStringLiteral("OPTID%1").arg(slot));
            if (id == -1)
                continue;
            QString lookupError;
            const auto title = zt::CatalogueStatements::optionSetTitle(m_data, id, &lookupError);
            if (!title) {
                if (!lookupError.isEmpty()) {
                    if (error)
                        *error = lookupError;
                    s.cancel();
                    return false;
                }
                continue;
            }
            addOptionEntry(id, *title, p.logical(QStringLiteral("NL%1").arg(slot)));
        }
    }
    put("UseAmount", m_spdUseAmount->isChecked());
    if (!ok || !s.post())
        return failed(s);

    delete m_sheetBinder;
    m_sheetBinder = new RowBinder(s, this);
    m_sheetBinder->bindText(m_txtBuyPrice, QStringLiteral("BuyPrice"), QStringLiteral("Buy Price"),
                            RowBinder::Kind::Money);
    m_sheetBinder->bindText(m_txtTRate, QStringLiteral("TaxRate"), QStringLiteral("Tax Rate"),
                            RowBinder::Kind::Percent);
    m_sheetBinder->bindText(m_txtWeight, QStringLiteral("Weight"), QStringLiteral("Weight"), RowBinder::Kind::Whole);
    m_sheetBinder->bindText(m_txtQtyWeight, QStringLiteral("QtyWeight"), QStringLiteral("Qty / Weight"),
                            RowBinder::Kind::Whole);
    m_sheetBinder->bindText(m_txtNRate, QStringLiteral("NMUpRate"), QStringLiteral("Retail Mark Up Rate"),
                            RowBinder::Kind::Percent);
    m_sheetBinder->bindText(m_txtRRate, QStringLiteral("RMUpRate"), QStringLiteral("ReSeller Mark Up Rate"),
                            RowBinder::Kind::Percent);
    m_sheetBinder->bindText(m_txtNAmount, QStringLiteral("NMUpAmount"), QStringLiteral("Retail Mark Up Amount"),
                            RowBinder::Kind::Money);
    m_sheetBinder->bindText(m_txtRAmount, QStringLiteral("RMUpAmount"), QStringLiteral("ReSeller Mark Up Amount"),
                            RowBinder::Kind::Money);
    m_sheetBinder->load();
    connect(m_sheetBinder, &RowBinder::fieldChanged, this, &ProductEditor::showCalculated);
    // Both binders' problems show in the one line under the editor.
    auto showProblem = [this] {
        QString why;
        if (!m_productBinder->firstProblem(&why))
            m_sheetBinder->firstProblem(&why);
        m_lblProblem->setText(why);
    };
    connect(m_sheetBinder, &RowBinder::problemsChanged, this, showProblem);
    connect(m_productBinder, &RowBinder::problemsChanged, this, showProblem);

    m_productBinder->load();
    showCalculated();
    updateOptionButtons();
    return true;
}

void ProductEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_spdShowHideCalc->setChecked(false);
    spdShowHideCalcClick();
    showCalculated();
    updateOptionButtons();
    (m_txtCode->isEnabled() ? m_txtCode : m_txtProduct)->setFocus();
}

void ProductEditor::markUpModeClick()
{
    const bool amounts = m_spdUseAmount->isChecked();
    zt::Table* s = m_data.table(zt::ListSchema::TmpPriceDetails);
    if (s && s->state() != zt::Table::State::Browse && !s->setValue(u"UseAmount", amounts))
        m_messages.error(s->errorString());
    m_panAmounts->setVisible(amounts);
    m_panRates->setVisible(!amounts);
    // The panel shown now holds the values of its form: the stored ones, or those typed before.
    if (m_sheetBinder) {
        for (const char* field : {"NMUpRate", "RMUpRate", "NMUpAmount", "RMUpAmount"})
            m_sheetBinder->reload(QLatin1String(field));
    }
    showCalculated();
}

void ProductEditor::spdShowHideCalcClick()
{
    const bool down = m_spdShowHideCalc->isChecked();
    m_pnlCalc->setVisible(down);
    m_spdShowHideCalc->setToolTip(down ? QStringLiteral("Hide Calculated Values")
                                       : QStringLiteral("Show Calculated Values"));
}

void ProductEditor::updateOptionButtons()
{
    zt::Table* sets = m_data.table(zt::ListSchema::SelOpts);
    const int k = m_lstSelOpts->count();
    if (!sets || sets->isEmpty()) {
        m_spAddOpt->setEnabled(false);
        m_spRemOpt->setEnabled(false);
        return;
    }
    m_spAddOpt->setEnabled(k < kMaxOptionLists);
    m_spRemOpt->setEnabled(k > 0);
}

void ProductEditor::addOptionEntry(qint64 id, const QString& title, bool newLine)
{
    auto* item = new QListWidgetItem(title, m_lstSelOpts);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(newLine ? Qt::Checked : Qt::Unchecked);
    m_lstSelOptID->addItem(QString::number(id));
}

void ProductEditor::spAddOptClick()
{
    if (m_lstSelOpts->count() > kMaxOptionLists - 1) {
        m_messages.error(QStringLiteral("A Product can Only have 4 Selectable Option Lists"));
        return;
    }
    zt::Table* sets = m_data.table(zt::ListSchema::SelOpts);
    const QModelIndex current = m_grdSelOpts->currentIndex();
    if (!sets || sets->isEmpty() || sets->state() != zt::Table::State::Browse)
        return;
    if (current.isValid())
        sets->moveTo(current.row());
    if (sets->row() < 0)
        return;
    addOptionEntry(sets->integer(u"OPTID"), sets->text(u"DISPTITLE"), false);
    updateOptionButtons();
}

void ProductEditor::spRemOptClick()
{
    const int row = m_lstSelOpts->currentRow();
    QListWidgetItem* item = m_lstSelOpts->currentItem();
    if (m_lstSelOpts->count() == 0 || row < 0 || !item || !item->isSelected()) {
        m_messages.error(QStringLiteral("Nothing to Remove"));
        return;
    }
    delete m_lstSelOpts->takeItem(row);
    delete m_lstSelOptID->takeItem(row);
    updateOptionButtons();
}

void ProductEditor::speedButton8Click()
{
    const QString name = zt::pickThumbnail(m_data.paths(), m_data.currentListDir(), this);
    if (name.isEmpty())
        return;
    QString why;
    if (!m_productBinder->setText(m_txtThumbNail, name, &why))
        m_messages.error(why);
}

bool ProductEditor::writeProductRow(QString* error)
{
    zt::Table& p = products();
    const zt::Table& s = sheet();
    const zt::Table* cats = m_data.table(zt::ListSchema::CatPics);
    bool ok = true;
    auto put = [&](const QString& field, const QVariant& value) { ok = ok && p.setValue(field, value); };
    put(QStringLiteral("CATID"), cats ? cats->integer(u"CATID") : qint64(0));
    put(QStringLiteral("BUYPRICE"), s.number(u"BuyPrice"));
    put(QStringLiteral("TAXRATE"), s.number(u"TaxRate") / 100 + 1);
    put(QStringLiteral("WEIGHT"), s.integer(u"Weight"));
    put(QStringLiteral("QTYWEIGHT"), s.integer(u"QtyWeight"));
    if (s.logical(u"UseAmount")) {
        put(QStringLiteral("NORMALMU"), s.number(u"NMUpAmount"));
        put(QStringLiteral("RESELLERMU"), s.number(u"RMUpAmount"));
    } else {
        put(QStringLiteral("NORMALMU"), s.number(u"CalcNMUpAmount"));
        put(QStringLiteral("RESELLERMU"), s.number(u"CalcRMUpAmount"));
    }
    put(QStringLiteral("NSHIP"), m_cboNShip->currentIndex());
    put(QStringLiteral("RSHIP"), m_cboRShip->currentIndex());
    put(QStringLiteral("DISPTYPE"), m_cboQtyType->currentIndex());
    for (int slot = 1; slot <= kMaxOptionLists; ++slot)
        put(QStringLiteral("OPTID%1").arg(slot), -1);
    for (int i = 0; i < m_lstSelOpts->count() && i < kMaxOptionLists; ++i) {
        put(QStringLiteral("OPTID%1").arg(i + 1), m_lstSelOptID->item(i)->text().toLongLong());
        put(QStringLiteral("NL%1").arg(i + 1), m_lstSelOpts->item(i)->checkState() == Qt::Checked);
    }
    if (!ok && error)
        *error = p.errorString();
    return ok;
}

void ProductEditor::spdAcceptClick()
{
    QString why;
    QWidget* bad = m_productBinder->firstProblem(&why);
    if (!bad && m_sheetBinder)
        bad = m_sheetBinder->firstProblem(&why);
    if (bad) {
        m_messages.error(why);
        bad->setFocus();
        return;
    }
    const QString code = m_txtCode->text().trimmed();
    if (code.isEmpty()) {
        m_messages.error(QStringLiteral("Product Must have a Code"));
        m_txtCode->setFocus();
        return;
    }
    if (m_mode == Mode::Add) {
        QString error;
        const auto exists = zt::CatalogueStatements::productCodeExists(m_data, code, &error);
        if (!exists) {
            m_messages.error(error);
            return;
        }
        if (*exists) {
            m_messages.error(QStringLiteral("Product Code Already Exists - Can't Add Product"));
            m_txtCode->setFocus();
            return;
        }
    }
    if (!m_messages.question(QStringLiteral("Update Changes?")))
        return;
    QString error;
    if (!writeProductRow(&error)) {
        m_messages.error(error);
        return;
    }
    QDialog::done(QDialog::Accepted);
}

void ProductEditor::spdCancelClick()
{
    reject();
}

void ProductEditor::done(int result)
{
    if (result != QDialog::Accepted && !m_messages.question(QStringLiteral("Really Cancel Changes?")))
        return;
    QDialog::done(result);
}
