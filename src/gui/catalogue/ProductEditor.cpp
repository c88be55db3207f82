/*
 * Builds the product editor dialog and moves a product's data between the current row of the
 * Products table and a one-row PriceSheet table that holds the price inputs and the Calc values
 * shown beside them. One RowBinder ties the text boxes and checkboxes to the product row.
 * loadSheet fills the sheet row, either from registry defaults when adding or from the product row
 * when editing, and also loads the category choices and the product's option lists. It then builds
 * a second RowBinder over the sheet and loads both binders. saveAndClose validates the form, and
 * writeProductRow copies the sheet values, the selector indices and the option slots back into the
 * product row.
 */
#include "gui/catalogue/ProductEditor.h"

#include "core/base/UserMessages.h"
#include "core/catalogue/CatalogueStatements.h"
#include "core/pricelist/ListFields.h"
#include "core/pricelist/ListSchema.h"
#include "core/pricelist/PriceCalc.h"
#include "core/pricelist/PriceListStore.h"
#include "core/tables/Table.h"
#include "gui/catalogue/RowBinder.h"
#include "gui/catalogue/ThumbnailPicker.h"
#include "gui/widgets/FormSnapshot.h"
#include "gui/widgets/TableModel.h"
#include "gui/widgets/WindowPlacement.h"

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
#include <utility>

using zt::RowBinder;

namespace {

// The product row has four option slots, OPTID1..OPTID4, each with a matching new-line flag
// NL1..NL4. This count caps loading, adding and writing option lists, but the error text in
// addOptionSet spells out the 4 separately.
constexpr int kMaxOptionLists = 4;

QLineEdit* lineEdit(const char* name, QWidget* parent)
{
    // The object name is set from a Latin-1 C string, so every box built here can be found by that
    // name.
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// A number box: right-aligned, wide enough for a price.
QLineEdit* numberBox(const char* name, QWidget* parent)
{
    QLineEdit* box = lineEdit(name, parent);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The box is wide enough for ten integer digits and two decimals in the current font, plus 16
    // pixels for the frame and margins.
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000000000.00")) + 16);
    return box;
}

QLabel* label(const QString& text, QWidget* buddy, QWidget* parent)
{
    // A buddy lets the label's & mnemonic move focus to that widget. Passing null gives a plain
    // label.
    auto* l = new QLabel(text, parent);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

QLabel* percentSign(QWidget* parent)
{
    // Built fresh on each call, because a widget can sit in only one layout cell.
    return new QLabel(QStringLiteral("%"), parent);
}

QComboBox* comboBox(const char* name, const QStringList& items, QWidget* parent)
{
    // Items are added in list order, so an item's index is the number written back to the row.
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    return box;
}

QStringList shipClasses()
{
    // Seven shipping classes, indices 0 to 6. writeProductRow stores the combo's current index in
    // NSHIP/RSHIP, so this order is the stored encoding.
    QStringList items;
    for (int i = 0; i < 7; ++i)
        items << zt::PriceCalc::shipClassName(i);
    return items;
}

QStringList qtyTypes()
{
    // Seven quantity types. The chosen index is written to DISPTYPE.
    QStringList items;
    for (int i = 0; i < 7; ++i)
        items << zt::PriceCalc::qtyTypeName(i);
    return items;
}

// A selector's item index from a stored number; -1 (no item) outside the list.
int itemIndex(double stored, int count)
{
    // Rounds half away from zero. For example, with count 7, a stored 2.6 gives 3, 7.0 gives -1,
    // -0.4 gives 0 and -0.6 gives -1. A -1 leaves the combo with no current item, and
    // writeProductRow then stores -1 unless the user picks one.
    const auto index = static_cast<qint64>(std::llround(stored));
    return index >= 0 && index < count ? static_cast<int>(index) : -1;
}

} // namespace

// Builds every widget, binds the product fields, fixes the tab order and attaches the option set
// table to the grid. The sheet binder is not created here; loadSheet does that.
ProductEditor::ProductEditor(zt::PriceListStore& data, zt::UserMessages& messages, QWidget* parent)
    : QDialog(parent), m_data(data), m_messages(messages)
{
    setObjectName(QStringLiteral("productEditor"));
    // Its changed() result decides in done whether closing without accepting asks for
    // confirmation.
    m_changes = new zt::FormChangeWatch(this);
    setWindowTitle(QStringLiteral("Maintain Product Details"));
    // Binds to the Products table through products(), which dereferences the table pointer without
    // a check, so that table must exist when the editor is built.
    m_productBinder = new RowBinder(products(), this);

    // ---- header: the category and the two buttons
    m_categoryLabel = new QLabel(this);
    m_categoryLabel->setObjectName(QStringLiteral("categoryLabel"));
    QFont headerFont = m_categoryLabel->font();
    headerFont.setBold(true);
    headerFont.setPointSizeF(headerFont.pointSizeF() * 1.25);
    m_categoryLabel->setFont(headerFont);
    m_categoryChoice = new QComboBox(this);
    m_categoryChoice->setObjectName(QStringLiteral("cboCategory"));
    m_categoryChoice->setToolTip(QStringLiteral("The category the product is listed in: choose another to move it"));
    m_categoryChoice->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The & makes Alt+G a mnemonic, and the buddy sends it to the category combo.
    m_categoryLabel->setText(QStringLiteral("Cate&gory:"));
    m_categoryLabel->setBuddy(m_categoryChoice);
    m_cancelButton = new QPushButton(QStringLiteral("&Cancel Changes"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // Buttons in a QDialog are auto-default, so pressing Enter in a text box would press one.
    // Turning this off for every button keeps Enter from accepting or cancelling the dialog.
    m_cancelButton->setAutoDefault(false);
    m_acceptButton = new QPushButton(QStringLiteral("&Accept Changes"), this);
    m_acceptButton->setObjectName(QStringLiteral("acceptButton"));
    m_acceptButton->setAutoDefault(false);
    connect(m_cancelButton, &QPushButton::clicked, this, &ProductEditor::cancel);
    connect(m_acceptButton, &QPushButton::clicked, this, &ProductEditor::saveAndClose);
    auto* header = new QHBoxLayout;
    header->addWidget(m_categoryLabel);
    header->addWidget(m_categoryChoice);
    header->addStretch(1);
    header->addWidget(m_cancelButton);
    header->addWidget(m_acceptButton);

    // ---- the product's texts
    auto* productGroup = new QGroupBox(QStringLiteral("Product"), this);
    productGroup->setObjectName(QStringLiteral("productBox"));
    m_codeBox = lineEdit("txtCode", productGroup);
    m_nameBox = lineEdit("txtProduct", productGroup);
    m_urlBox = lineEdit("txtURL", productGroup);
    m_thumbnailBox = lineEdit("txtThumbNail", productGroup);
    m_chooseThumbnailButton = new QPushButton(QStringLiteral("..."), productGroup);
    m_chooseThumbnailButton->setObjectName(QStringLiteral("chooseThumbnailButton"));
    m_chooseThumbnailButton->setToolTip(QStringLiteral("Select File"));
    m_chooseThumbnailButton->setAutoDefault(false);
    // The picked file name goes through the product binder, not straight into the box, so the
    // binder's checks apply to it.
    connect(m_chooseThumbnailButton, &QPushButton::clicked, this, &ProductEditor::chooseThumbnail);
    m_displayBothBox = new QCheckBox(QStringLiteral("Display &Both"), productGroup);
    m_displayBothBox->setObjectName(QStringLiteral("displayBothBox"));
    auto* productGrid = new QGridLayout(productGroup);
    productGrid->addWidget(label(QStringLiteral("C&ode:"), m_codeBox, productGroup), 0, 0);
    productGrid->addWidget(m_codeBox, 0, 1, 1, 2);
    productGrid->addWidget(label(QStringLiteral("&Short Desc:"), m_nameBox, productGroup), 1, 0);
    productGrid->addWidget(m_nameBox, 1, 1, 1, 2);
    productGrid->addWidget(label(QStringLiteral("&URL Address:"), m_urlBox, productGroup), 2, 0);
    productGrid->addWidget(m_urlBox, 2, 1, 1, 2);
    productGrid->addWidget(label(QStringLiteral("&Thumbnail:"), m_thumbnailBox, productGroup), 3, 0);
    productGrid->addWidget(m_thumbnailBox, 3, 1);
    productGrid->addWidget(m_chooseThumbnailButton, 3, 2);
    productGrid->addWidget(m_displayBothBox, 4, 1, 1, 2);
    productGrid->setColumnStretch(1, 1);

    // Each call ties a box to a product field and passes a caption as the third argument. Values
    // reach the boxes only when m_productBinder->load() runs at the end of loadSheet.
    m_productBinder->bindText(m_codeBox, QStringLiteral("CODE"), QStringLiteral("Code"));
    m_productBinder->bindText(m_nameBox, QStringLiteral("PRODUCT"), QStringLiteral("Short Desc"));
    m_productBinder->bindText(m_urlBox, QStringLiteral("URLADDRESS"), QStringLiteral("URL Address"));
    m_productBinder->bindText(m_thumbnailBox, QStringLiteral("THUMBNAIL"), QStringLiteral("Thumbnail"));
    m_productBinder->bindCheck(m_displayBothBox, QStringLiteral("USEBOTH"));

    auto* descriptionGroup = new QGroupBox(QStringLiteral(" Product Description - Detailed:"), this);
    descriptionGroup->setObjectName(QStringLiteral("descriptionBox"));
    m_descriptionBox = new QPlainTextEdit(descriptionGroup);
    m_descriptionBox->setObjectName(QStringLiteral("descriptionEdit"));
    // With Tab moving focus, the description box cannot hold tab characters, and the keyboard
    // order in tabOrder below keeps working.
    m_descriptionBox->setTabChangesFocus(true);
    m_productBinder->bindMemo(m_descriptionBox, QStringLiteral("PDESC"), QStringLiteral("Product Description"));
    auto* descLayout = new QVBoxLayout(descriptionGroup);
    descLayout->addWidget(m_descriptionBox);

    // ---- selectable options: the list's sets, and the product's lists with their new-line marks
    auto* optionSetsGroup = new QGroupBox(QStringLiteral("Selectable Options "), this);
    optionSetsGroup->setObjectName(QStringLiteral("optionSetsBox"));
    // A single visible column shows DISPTITLE under the heading "Displayed Title". The table
    // behind it is attached at the end of the constructor.
    m_optionModel = new zt::TableModel({{QStringLiteral("DISPTITLE"), QStringLiteral("Displayed Title")}}, this);
    m_optionSetView = new QTableView(optionSetsGroup);
    m_optionSetView->setTabKeyNavigation(false); // Tab goes on to the next control, the arrows move in the grid
    m_optionSetView->setObjectName(QStringLiteral("optionSetsGrid"));
    m_optionSetView->setModel(m_optionModel);
    m_optionSetView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_optionSetView->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid is read-only. It only picks the set that > or a double-click adds.
    m_optionSetView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_optionSetView->verticalHeader()->hide();
    m_optionSetView->horizontalHeader()->setStretchLastSection(true);
    m_optionSetView->verticalHeader()->setDefaultSectionSize(m_optionSetView->fontMetrics().height() + 6);
    m_addOptionSetButton = new QPushButton(QStringLiteral("&>"), optionSetsGroup);
    m_addOptionSetButton->setObjectName(QStringLiteral("addOptionSetButton"));
    m_addOptionSetButton->setToolTip(QStringLiteral("Add the Selected Option List to the Product"));
    m_addOptionSetButton->setAutoDefault(false);
    m_removeOptionSetButton = new QPushButton(QStringLiteral("&<"), optionSetsGroup);
    m_removeOptionSetButton->setObjectName(QStringLiteral("removeOptionSetButton"));
    m_removeOptionSetButton->setToolTip(QStringLiteral("Remove the Selected Option List from the Product"));
    m_removeOptionSetButton->setAutoDefault(false);
    connect(m_addOptionSetButton, &QPushButton::clicked, this, &ProductEditor::addOptionSet);
    connect(m_removeOptionSetButton, &QPushButton::clicked, this, &ProductEditor::removeOptionSet);
    // A double-click first makes the clicked row current, and addOptionSet reads that current
    // index.
    connect(m_optionSetView, &QTableView::doubleClicked, this, &ProductEditor::addOptionSet);
    m_chosenOptionSets = new QListWidget(optionSetsGroup);
    m_chosenOptionSets->setObjectName(QStringLiteral("chosenOptionSets"));
    m_chosenOptionSets->setToolTip(QStringLiteral("Ticked: the option list starts on a new line"));
    // A hidden list kept parallel to m_chosenOptionSets: row i holds the id of the set shown in
    // row i. addOptionEntry and removeOptionSet change both lists together, and writeProductRow
    // reads them by the same index.
    m_chosenOptionSetIds = new QListWidget(optionSetsGroup);
    m_chosenOptionSetIds->setObjectName(QStringLiteral("chosenOptionSetIds"));
    m_chosenOptionSetIds->hide();
    auto* optionButtons = new QVBoxLayout;
    optionButtons->addStretch();
    optionButtons->addWidget(m_addOptionSetButton);
    optionButtons->addWidget(m_removeOptionSetButton);
    optionButtons->addStretch();
    auto* productLists = new QVBoxLayout;
    productLists->addWidget(new QLabel(QStringLiteral("Product's lists (ticked: new line)"), optionSetsGroup));
    productLists->addWidget(m_chosenOptionSets, 1);
    auto* optionsLayout = new QHBoxLayout(optionSetsGroup);
    optionsLayout->addWidget(m_optionSetView, 1);
    optionsLayout->addLayout(optionButtons);
    optionsLayout->addLayout(productLists, 1);

    // ---- the price sheet
    auto* priceGroup = new QGroupBox(QStringLiteral("Price"), this);
    priceGroup->setObjectName(QStringLiteral("priceBox"));
    m_buyPriceBox = numberBox("txtBuyPrice", priceGroup);
    m_taxRateBox = numberBox("txtTRate", priceGroup);
    m_taxRateLabel = label(QStringLiteral("Tax &Rate (%):"), m_taxRateBox, priceGroup);
    m_taxRateLabel->setObjectName(QStringLiteral("taxRateLabel"));
    m_taxPercentLabel = percentSign(priceGroup);
    m_weightBox = numberBox("txtWeight", priceGroup);
    m_quantityWeightBox = numberBox("txtQtyWeight", priceGroup);
    auto* priceGrid = new QGridLayout;
    priceGrid->addWidget(label(QStringLiteral("Buy &Price:"), m_buyPriceBox, priceGroup), 0, 0);
    priceGrid->addWidget(m_buyPriceBox, 0, 1);
    priceGrid->addWidget(m_taxRateLabel, 1, 0);
    priceGrid->addWidget(m_taxRateBox, 1, 1);
    priceGrid->addWidget(m_taxPercentLabel, 1, 2);
    priceGrid->addWidget(label(QStringLiteral("&Weight:"), m_weightBox, priceGroup), 0, 3);
    priceGrid->addWidget(m_weightBox, 0, 4);
    priceGrid->addWidget(label(QStringLiteral("&Qty / Weight:"), m_quantityWeightBox, priceGroup), 1, 3);
    priceGrid->addWidget(m_quantityWeightBox, 1, 4);
    priceGrid->setColumnMinimumWidth(2, 16);
    priceGrid->setColumnStretch(5, 1);

    // Mark-ups: entered as rates or as amounts.
    m_useRateButton = new QPushButton(QStringLiteral("Rat&e"), priceGroup);
    m_useRateButton->setObjectName(QStringLiteral("useRateButton"));
    m_useRateButton->setToolTip(QStringLiteral("Enter MarkUp Using Rates"));
    m_useAmountButton = new QPushButton(QStringLiteral("A&mount"), priceGroup);
    m_useAmountButton->setObjectName(QStringLiteral("useAmountButton"));
    m_useAmountButton->setToolTip(QStringLiteral("Enter MarkUp Using Amounts"));
    // The group is exclusive, so exactly one of Rate and Amount is checked, with Rate checked at
    // start. switchMarkUpMode reads m_useAmountButton to decide which panel to show.
    m_markUpMode = new QButtonGroup(this);
    m_markUpMode->setExclusive(true);
    for (QPushButton* b : {m_useRateButton, m_useAmountButton}) {
        b->setCheckable(true);
        b->setAutoDefault(false);
        m_markUpMode->addButton(b);
    }
    m_useRateButton->setChecked(true);
    connect(m_markUpMode, &QButtonGroup::buttonClicked, this, &ProductEditor::switchMarkUpMode);

    // Only one of the rates panel and the amounts panel is visible at a time. The amounts panel is
    // hidden at start to match Rate being checked.
    m_ratesPanel = new QWidget(priceGroup);
    m_ratesPanel->setObjectName(QStringLiteral("ratesPanel"));
    m_retailMarkUpRateBox = numberBox("txtNRate", m_ratesPanel);
    m_resellerMarkUpRateBox = numberBox("txtRRate", m_ratesPanel);
    auto* ratesGrid = new QGridLayout(m_ratesPanel);
    ratesGrid->setContentsMargins(0, 0, 0, 0);
    ratesGrid->addWidget(new QLabel(QStringLiteral("Retail"), m_ratesPanel), 0, 1, Qt::AlignRight);
    ratesGrid->addWidget(new QLabel(QStringLiteral("ReSeller"), m_ratesPanel), 0, 3, Qt::AlignRight);
    ratesGrid->addWidget(label(QStringLiteral(" Mark Up Rate:"), m_retailMarkUpRateBox, m_ratesPanel), 1, 0);
    ratesGrid->addWidget(m_retailMarkUpRateBox, 1, 1);
    ratesGrid->addWidget(percentSign(m_ratesPanel), 1, 2);
    ratesGrid->addWidget(m_resellerMarkUpRateBox, 1, 3);
    ratesGrid->addWidget(percentSign(m_ratesPanel), 1, 4);
    ratesGrid->setColumnStretch(5, 1);

    m_amountsPanel = new QWidget(priceGroup);
    m_amountsPanel->setObjectName(QStringLiteral("amountsPanel"));
    m_retailMarkUpAmountBox = numberBox("txtNAmount", m_amountsPanel);
    m_resellerMarkUpAmountBox = numberBox("txtRAmount", m_amountsPanel);
    auto* amountsGrid = new QGridLayout(m_amountsPanel);
    amountsGrid->setContentsMargins(0, 0, 0, 0);
    amountsGrid->addWidget(new QLabel(QStringLiteral("Retail"), m_amountsPanel), 0, 1, Qt::AlignRight);
    amountsGrid->addWidget(new QLabel(QStringLiteral("ReSeller"), m_amountsPanel), 0, 3, Qt::AlignRight);
    amountsGrid->addWidget(label(QStringLiteral("Mark Up Amount:"), m_retailMarkUpAmountBox, m_amountsPanel), 1, 0);
    amountsGrid->addWidget(m_retailMarkUpAmountBox, 1, 1);
    // A spacer as wide as a percent sign stands in for the % column, so the amount boxes line up
    // under the rate boxes.
    amountsGrid->addItem(new QSpacerItem(percentSign(m_amountsPanel)->sizeHint().width(), 1), 1, 2);
    amountsGrid->addWidget(m_resellerMarkUpAmountBox, 1, 3);
    amountsGrid->setColumnStretch(5, 1);
    m_amountsPanel->hide();

    m_showCalculatedButton = new QPushButton(QStringLiteral("Calculated &Values"), priceGroup);
    m_showCalculatedButton->setObjectName(QStringLiteral("showCalculationButton"));
    m_showCalculatedButton->setCheckable(true);
    m_showCalculatedButton->setProperty("zt_notInput", true); // shows or hides a panel, changes nothing
    m_showCalculatedButton->setAutoDefault(false);
    m_showCalculatedButton->setToolTip(QStringLiteral("Show Calculated Values"));
    connect(m_showCalculatedButton, &QPushButton::clicked, this, &ProductEditor::toggleCalculatedValues);

    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(new QLabel(QStringLiteral("Mark Up as:"), priceGroup));
    modeRow->addWidget(m_useRateButton);
    modeRow->addWidget(m_useAmountButton);
    modeRow->addStretch();
    modeRow->addWidget(m_showCalculatedButton);

    auto* priceLayout = new QVBoxLayout(priceGroup);
    priceLayout->addLayout(priceGrid);
    priceLayout->addLayout(modeRow);
    priceLayout->addWidget(m_ratesPanel);
    priceLayout->addWidget(m_amountsPanel);

    // The calculated values: retail and reseller side by side.
    m_calculatedPanel = new QGroupBox(QStringLiteral("Calculated Values"), this);
    m_calculatedPanel->setObjectName(QStringLiteral("calculatedValuesPanel"));
    auto* calcGrid = new QGridLayout(m_calculatedPanel);
    calcGrid->addWidget(new QLabel(QStringLiteral("Retail"), m_calculatedPanel), 0, 1, Qt::AlignRight);
    calcGrid->addWidget(new QLabel(QStringLiteral("ReSeller"), m_calculatedPanel), 0, 2, Qt::AlignRight);
    // Each row gives a caption and the names of the retail and reseller sheet fields it displays.
    // showCalculated formats the names ending in Rate as percentages.
    const struct {
        const char* caption;
        const char* retail;
        const char* reseller;
    } calcRows[] = {
        {"Mark Up:", "CalcNMUpAmount", "CalcRMUpAmount"},    {"Mark Up %:", "CalcNMUpRate", "CalcRMUpRate"},
        {"Tax Amount:", "CalcNTaxAmount", "CalcRTaxAmount"}, {"Ex-Tax:", "CalcNExTax", "CalcRExTax"},
        {"Tax-Inc:", "CalcNTaxInc", "CalcRTaxInc"},
    };
    // Starts at 1 because row 0 holds the Retail and ReSeller headings.
    int calcRow = 1;
    for (const auto& r : calcRows) {
        calcGrid->addWidget(new QLabel(QLatin1String(r.caption), m_calculatedPanel), calcRow, 0);
        // makeCalcBox also registers the box in m_calcBoxes, which is the list showCalculated
        // walks.
        calcGrid->addWidget(makeCalcBox(r.retail, m_calculatedPanel), calcRow, 1);
        calcGrid->addWidget(makeCalcBox(r.reseller, m_calculatedPanel), calcRow, 2);
        ++calcRow;
    }
    calcGrid->setColumnStretch(3, 1);
    m_calculatedPanel->hide();

    // ---- retail and reseller specifics, quantity type
    auto* retailGroup = new QGroupBox(QStringLiteral("Retail Specific"), this);
    retailGroup->setObjectName(QStringLiteral("retailBox"));
    m_retailSpecialBox = new QCheckBox(QStringLiteral("Curre&nt Special"), retailGroup);
    m_retailSpecialBox->setObjectName(QStringLiteral("retailSpecialBox"));
    m_retailShippingChoice = comboBox("cboNShip", shipClasses(), retailGroup);
    auto* retailGrid = new QGridLayout(retailGroup);
    retailGrid->addWidget(m_retailSpecialBox, 0, 0, 1, 2);
    retailGrid->addWidget(label(QStringLiteral("S/H Table:"), m_retailShippingChoice, retailGroup), 1, 0);
    retailGrid->addWidget(m_retailShippingChoice, 1, 1);
    retailGrid->setColumnStretch(2, 1);

    auto* resellerGroup = new QGroupBox(QStringLiteral("Re-Seller Specific"), this);
    resellerGroup->setObjectName(QStringLiteral("resellerBox"));
    m_resellerSpecialBox = new QCheckBox(QStringLiteral("Current Spec&ial"), resellerGroup);
    m_resellerSpecialBox->setObjectName(QStringLiteral("resellerSpecialBox"));
    m_resellerShippingChoice = comboBox("cboRShip", shipClasses(), resellerGroup);
    auto* resellerGrid = new QGridLayout(resellerGroup);
    resellerGrid->addWidget(m_resellerSpecialBox, 0, 0, 1, 2);
    resellerGrid->addWidget(label(QStringLiteral("S/H Table:"), m_resellerShippingChoice, resellerGroup), 1, 0);
    resellerGrid->addWidget(m_resellerShippingChoice, 1, 1);
    resellerGrid->setColumnStretch(2, 1);
    // The specials are plain product flags and go straight into NSPEC/RSPEC. The shipping combos
    // are not bound and are written by writeProductRow instead.
    m_productBinder->bindCheck(m_retailSpecialBox, QStringLiteral("NSPEC"));
    m_productBinder->bindCheck(m_resellerSpecialBox, QStringLiteral("RSPEC"));

    m_quantityTypeChoice = comboBox("cboQtyType", qtyTypes(), this);
    auto* qtyRow = new QHBoxLayout;
    qtyRow->addWidget(label(QStringLiteral("Quantity T&ype:"), m_quantityTypeChoice, this));
    qtyRow->addWidget(m_quantityTypeChoice);
    qtyRow->addStretch();

    auto* specifics = new QHBoxLayout;
    specifics->addWidget(retailGroup);
    specifics->addWidget(resellerGroup);

    m_problemLabel = new QLabel(this);
    m_problemLabel->setObjectName(QStringLiteral("problemLabel"));
    // loadSheet also connects both binders' problemsChanged signals to code that writes the first
    // problem into this label.
    m_productBinder->showProblemsIn(m_problemLabel);

    auto* left = new QVBoxLayout;
    left->addWidget(productGroup);
    left->addWidget(descriptionGroup, 1);
    left->addWidget(optionSetsGroup, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(priceGroup);
    right->addWidget(m_calculatedPanel);
    right->addLayout(specifics);
    right->addLayout(qtyRow);
    right->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(body, 1);
    layout->addWidget(m_problemLabel);
    // The size is set before rememberPlacement is called with the productEditor key.
    resize(980, 660);
    zt::rememberPlacement(this, QStringLiteral("productEditor"));

    // Tab goes down the left column, then down the prices on the right, and ends on the two buttons.
    const QList<QWidget*> tabOrder = {
        m_categoryChoice,
        m_codeBox,
        m_nameBox,
        m_urlBox,
        m_thumbnailBox,
        m_chooseThumbnailButton,
        m_displayBothBox,
        m_descriptionBox,
        m_optionSetView,
        m_addOptionSetButton,
        m_removeOptionSetButton,
        m_chosenOptionSets,
        m_buyPriceBox,
        m_taxRateBox,
        m_weightBox,
        m_quantityWeightBox,
        m_useRateButton,
        m_useAmountButton,
        m_showCalculatedButton,
        m_retailMarkUpRateBox,
        m_resellerMarkUpRateBox,
        m_retailMarkUpAmountBox,
        m_resellerMarkUpAmountBox,
        m_retailSpecialBox,
        m_retailShippingChoice,
        m_resellerSpecialBox,
        m_resellerShippingChoice,
        m_quantityTypeChoice,
        m_acceptButton,
        m_cancelButton,
    };
    // Chains each pair in turn, for example category→code, then code→name, and so on. Accept comes
    // before Cancel in this order even though Cancel sits to its left on screen.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder.at(i - 1), tabOrder.at(i));

    // A current row is selected at once, so > works without the user clicking the grid first. An
    // empty table leaves nothing selected, and updateOptionButtons then disables both buttons.
    m_optionModel->setTable(data.table(zt::ListTable::OptionSets));
    if (m_optionModel->rowCount() > 0)
        m_optionSetView->selectRow(0);
}

ProductEditor::~ProductEditor() = default;

// Dereferences without a check. Callers must be sure the Products table exists.
zt::Table& ProductEditor::products() const
{
    return *m_data.table(zt::ListTable::Products);
}

// Also unchecked. showCalculated tests for the table before calling this, but loadSheet and
// writeProductRow do not.
zt::Table& ProductEditor::sheet() const
{
    return *m_data.table(zt::ListTable::PriceSheet);
}

// Starts with an empty name and then names the box "txt" plus the field. The field name is kept as
// a property, which calcBox and showCalculated read. The box is read-only, takes no focus and gets
// the window colour as its base, so it reads as a display and not as an input.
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

// A linear search matching the field property case-insensitively, so "calcnexTax" finds the
// CalcNExTax box. Returns null when no box has that field.
QLineEdit* ProductEditor::calcBox(const QString& field) const
{
    for (QLineEdit* box : m_calcBoxes) {
        if (box->property("field").toString().compare(field, Qt::CaseInsensitive) == 0)
            return box;
    }
    return nullptr;
}

// Refreshes every calculated box from the sheet's current row. It returns quietly when there is no
// PriceSheet table.
void ProductEditor::showCalculated()
{
    if (!m_data.table(zt::ListTable::PriceSheet))
        return;
    const zt::Table& s = sheet();
    for (QLineEdit* box : m_calcBoxes) {
        const QString field = box->property("field").toString();
        const double value = s.number(field);
        // Fields ending in Rate, such as CalcNMUpRate, are shown as percentages with " %"
        // appended. All the others, such as CalcNExTax, are shown as money.
        const bool rate = field.endsWith(QLatin1String("Rate"));
        box->setText(rate ? RowBinder::numberText(value, RowBinder::Kind::Percent) + QStringLiteral(" %")
                          : RowBinder::numberText(value, RowBinder::Kind::Money));
    }
}

// Prepares the sheet row and every widget for the current mode, then rebinds the sheet. On failure
// it writes the table's message into *error when given, cancels the sheet's pending edit and
// returns false, so the widgets may be partly filled.
bool ProductEditor::loadSheet(QString* error)
{
    zt::Table& s = sheet();
    zt::Table& p = products();
    const zt::Table& reg = *m_data.registry();
    // Reports a table's error and discards its pending changes. It is given the sheet table at
    // both call sites.
    auto failed = [&](zt::Table& t) {
        if (error)
            *error = t.errorString();
        t.cancel();
        return false;
    };
    // The sheet keeps a single working row. An empty sheet gets a new row appended, and otherwise
    // the first row is put into edit state.
    if (s.isEmpty() ? !s.append() : !(s.first() && s.edit()))
        return failed(s);

    bool ok = true;
    // Short-circuits: after the first failed setValue, later puts are skipped and ok stays false.
    // That is checked only before post.
    auto put = [&](const char* field, const QVariant& value) {
        ok = ok && s.setValue(QString::fromLatin1(field), value);
    };
    // Rounds to a whole number, so a registry default weight of 1.4 becomes 1 and 2.5 becomes 3.
    // The Weight and QtyWeight boxes are bound with Kind::Whole.
    auto whole = [](double v) { return QVariant(static_cast<qint64>(std::llround(v))); };
    m_chosenOptionSets->clear();
    m_chosenOptionSetIds->clear();
    const zt::Table* cats = m_data.table(zt::ListTable::Categories);
    // When adding, the category comes from the Categories table's current row, or 0 when that
    // table is missing. When editing, the product keeps its own CATID.
    const qint64 category = m_mode == Mode::Add ? (cats ? cats->integer(zt::field::CategoryId) : qint64(0))
                                                : p.integer(zt::field::CategoryId);
    if (!loadCategories(category, error)) {
        // loadCategories has already filled *error, so only the sheet edit needs discarding here.
        s.cancel();
        return false;
    }
    if (m_mode == Mode::Add) {
        put("BuyPrice", 0.0);
        // When the registry's TaxOption is 1, the sheet rate is 0 and the tax rate box with its
        // labels is hidden. Any other value uses the registry's default rate and leaves them
        // shown.
        const bool regional = reg.integer(zt::field::TaxOption) == 1;
        put("TaxRate", regional ? 0.0 : reg.number(zt::field::DefaultTaxRate));
        m_taxRateBox->setVisible(!regional);
        m_taxRateLabel->setVisible(!regional);
        m_taxPercentLabel->setVisible(!regional);
        put("Weight", whole(reg.number(zt::field::DefaultWeight)));
        put("QtyWeight", whole(reg.number(zt::field::DefaultQuantityWeight)));
        put("NMUpRate", reg.number(zt::field::DefaultRetailMarkup));
        put("RMUpRate", reg.number(zt::field::DefaultResellerMarkup));
        put("NMUpAmount", 0.0);
        put("RMUpAmount", 0.0);
        m_retailShippingChoice->setCurrentIndex(
            itemIndex(reg.number(zt::field::DefaultRetailShipping), m_retailShippingChoice->count()));
        m_resellerShippingChoice->setCurrentIndex(
            itemIndex(reg.number(zt::field::DefaultResellerShipping), m_resellerShippingChoice->count()));
        m_quantityTypeChoice->setCurrentIndex(
            itemIndex(reg.number(zt::field::DefaultQuantityType), m_quantityTypeChoice->count()));
        m_codeBox->setEnabled(true);
        // An empty QPalette restores the default look, undoing the button-face colour an earlier
        // edit load gave the disabled code box.
        m_codeBox->setPalette(QPalette());
    } else {
        put("BuyPrice", p.number(zt::field::BuyPrice));
        // The product's tax rate is read from RealTaxRate, but writeProductRow writes TAXRATE as a
        // multiplier built from the sheet's percentage.
        put("TaxRate", p.number(u"RealTaxRate"));
        put("Weight", whole(p.number(zt::field::Weight)));
        put("QtyWeight", whole(p.number(zt::field::QuantityWeight)));
        put("NMUpRate", p.number(u"ActualNMarkUpRate"));
        put("RMUpRate", p.number(u"ActualRMarkUpRate"));
        // When editing, both the rates (from the Actual fields) and the amounts are loaded, so
        // either mode shows the product's values.
        put("NMUpAmount", p.number(zt::field::RetailMarkup));
        put("RMUpAmount", p.number(zt::field::ResellerMarkup));
        m_retailShippingChoice->setCurrentIndex(
            itemIndex(p.number(zt::field::RetailShipping), m_retailShippingChoice->count()));
        m_resellerShippingChoice->setCurrentIndex(
            itemIndex(p.number(zt::field::ResellerShipping), m_resellerShippingChoice->count()));
        m_quantityTypeChoice->setCurrentIndex(
            itemIndex(p.number(zt::field::QuantityType), m_quantityTypeChoice->count()));
        // A product's code cannot be changed: the box is off and painted like a button face.
        m_codeBox->setEnabled(false);
        QPalette pal = m_codeBox->palette();
        pal.setColor(QPalette::Disabled, QPalette::Base, pal.color(QPalette::Button));
        m_codeBox->setPalette(pal);
        // Shown again unconditionally, because a previous Add load of this dialog may have hidden
        // them.
        m_taxRateBox->setVisible(true);
        m_taxRateLabel->setVisible(true);
        m_taxPercentLabel->setVisible(true);
        // The option lists in slot order; a set that no longer exists is left out.
        for (int slot = 1; slot <= kMaxOptionLists; ++slot) {
            const qint64 id = p.integer(QStringLiteral("OPTID%1").arg(slot));
            // -1 marks an empty slot, the same value writeProductRow puts in unused slots. Gaps
            // close up: with OPTID1 = -1 and OPTID2 = 7, set 7 becomes the first entry and is
            // written back to slot 1.
            if (id == -1)
                continue;
            QString lookupError;
            const auto title = zt::CatalogueStatements::optionSetTitle(m_data, id, &lookupError);
            // An empty result with an error text is a failed lookup and aborts the whole load. An
            // empty result without one means the set is gone, and that slot is skipped.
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
    // Taken from the mode buttons, which are not reset between loads, so a reused dialog keeps the
    // last chosen mode.
    put("UseAmount", m_useAmountButton->isChecked());
    // Posting commits the prepared row before any binder reads it. A failure here, or any earlier
    // failed put, is reported through failed.
    if (!ok || !s.post())
        return failed(s);

    // Deleting the previous load's binder also drops its bindings and signal connections, so each
    // load binds the sheet row exactly once.
    delete m_sheetBinder;
    m_sheetBinder = new RowBinder(s, this);
    m_sheetBinder->bindText(m_buyPriceBox, QStringLiteral("BuyPrice"), QStringLiteral("Buy Price"),
                            RowBinder::Kind::Money);
    m_sheetBinder->bindText(m_taxRateBox, QStringLiteral("TaxRate"), QStringLiteral("Tax Rate"),
                            RowBinder::Kind::Percent);
    m_sheetBinder->bindText(m_weightBox, QStringLiteral("Weight"), QStringLiteral("Weight"), RowBinder::Kind::Whole);
    m_sheetBinder->bindText(m_quantityWeightBox, QStringLiteral("QtyWeight"), QStringLiteral("Qty / Weight"),
                            RowBinder::Kind::Whole);
    m_sheetBinder->bindText(m_retailMarkUpRateBox, QStringLiteral("NMUpRate"), QStringLiteral("Retail Mark Up Rate"),
                            RowBinder::Kind::Percent);
    m_sheetBinder->bindText(m_resellerMarkUpRateBox, QStringLiteral("RMUpRate"),
                            QStringLiteral("ReSeller Mark Up Rate"), RowBinder::Kind::Percent);
    m_sheetBinder->bindText(m_retailMarkUpAmountBox, QStringLiteral("NMUpAmount"),
                            QStringLiteral("Retail Mark Up Amount"), RowBinder::Kind::Money);
    m_sheetBinder->bindText(m_resellerMarkUpAmountBox, QStringLiteral("RMUpAmount"),
                            QStringLiteral("ReSeller Mark Up Amount"), RowBinder::Kind::Money);
    // The sheet takes any number; the product row it is written into takes what its fields' widths hold.
    const std::pair<QLineEdit*, QStringView> limits[] = {
        {m_buyPriceBox, zt::field::BuyPrice},
        {m_weightBox, zt::field::Weight},
        {m_quantityWeightBox, zt::field::QuantityWeight},
        {m_retailMarkUpAmountBox, zt::field::RetailMarkup},
        {m_resellerMarkUpAmountBox, zt::field::ResellerMarkup},
    };
    for (const auto& [box, field] : limits) {
        // A field the product row does not have gets no limit and is skipped.
        const int index = p.fieldIndex(field);
        if (index >= 0 && index < p.fieldCount())
            m_sheetBinder->limitBy(box, p.fields().at(index));
    }
    // Limits are set before load, so the values are loaded into boxes that already carry their
    // width rules.
    m_sheetBinder->load();
    // Any edit to a sheet field refreshes the calculated boxes.
    connect(m_sheetBinder, &RowBinder::fieldChanged, this, &ProductEditor::showCalculated);
    // Both binders' problems show in the one line under the editor.
    auto showProblem = [this] {
        QString why;
        if (!m_productBinder->firstProblem(&why))
            m_sheetBinder->firstProblem(&why);
        m_problemLabel->setText(why);
    };
    connect(m_sheetBinder, &RowBinder::problemsChanged, this, showProblem);
    connect(m_productBinder, &RowBinder::problemsChanged, this, showProblem);

    // The product binder loads last, after the category list and option lists it shares the form
    // with are in place.
    m_productBinder->load();
    showCalculated();
    updateOptionButtons();
    return true;
}

// Fills the category combo with each category's name, keeping its id as item data, and selects
// current. It returns false with *error set by the catalogue query when the categories cannot be
// read.
bool ProductEditor::loadCategories(qint64 current, QString* error)
{
    const auto all = zt::CatalogueStatements::categories(m_data, error);
    if (!all)
        return false;
    m_categoryChoice->clear();
    for (const auto& c : *all)
        m_categoryChoice->addItem(c.name, QVariant(c.id));
    int index = m_categoryChoice->findData(QVariant(current));
    // For example, a current id of 12 that is not in the list adds "(category 12)" carrying 12, so
    // writeProductRow writes CATID 12 back unless another category is chosen.
    if (index < 0) {
        // A product whose category is gone keeps its CATID until another is chosen.
        m_categoryChoice->addItem(QStringLiteral("(category %1)").arg(current), QVariant(current));
        index = m_categoryChoice->count() - 1;
    }
    m_categoryChoice->setCurrentIndex(index);
    return true;
}

// Each time the dialog opens, the calculated panel is collapsed, the values and option buttons are
// refreshed and focus goes to the first editable box. That is the code box when adding, or the
// name box when editing, since the code box is disabled then.
void ProductEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_showCalculatedButton->setChecked(false);
    toggleCalculatedValues();
    showCalculated();
    updateOptionButtons();
    (m_codeBox->isEnabled() ? m_codeBox : m_nameBox)->setFocus();
}

// Switches between entering mark-ups as rates and as amounts. UseAmount is written only while the
// sheet row is being edited or inserted, and a refused write is shown as an error while the panels
// still switch.
void ProductEditor::switchMarkUpMode()
{
    const bool amounts = m_useAmountButton->isChecked();
    zt::Table* s = m_data.table(zt::ListTable::PriceSheet);
    if (s && s->state() != zt::Table::State::Browse && !s->setValue(u"UseAmount", amounts))
        m_messages.error(s->errorString());
    m_amountsPanel->setVisible(amounts);
    m_ratesPanel->setVisible(!amounts);
    // The panel shown now holds the values of its form: the stored ones, or those typed before.
    if (m_sheetBinder) {
        for (const char* field : {"NMUpRate", "RMUpRate", "NMUpAmount", "RMUpAmount"})
            m_sheetBinder->reload(QLatin1String(field));
    }
    showCalculated();
}

void ProductEditor::toggleCalculatedValues()
{
    const bool down = m_showCalculatedButton->isChecked();
    m_calculatedPanel->setVisible(down);
    m_showCalculatedButton->setToolTip(down ? QStringLiteral("Hide Calculated Values")
                                            : QStringLiteral("Show Calculated Values"));
}

// Both buttons are off when there are no option sets at all. Otherwise > is on below four chosen
// lists and < is on with at least one. For example, with 4 chosen, only < is on.
void ProductEditor::updateOptionButtons()
{
    zt::Table* sets = m_data.table(zt::ListTable::OptionSets);
    const int k = m_chosenOptionSets->count();
    if (!sets || sets->isEmpty()) {
        m_addOptionSetButton->setEnabled(false);
        m_removeOptionSetButton->setEnabled(false);
        return;
    }
    m_addOptionSetButton->setEnabled(k < kMaxOptionLists);
    m_removeOptionSetButton->setEnabled(k > 0);
}

// The check box on the entry is the list's new-line flag. The id goes into the hidden list at the
// same row, which keeps the two lists aligned.
void ProductEditor::addOptionEntry(qint64 id, const QString& title, bool newLine)
{
    auto* item = new QListWidgetItem(title, m_chosenOptionSets);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(newLine ? Qt::Checked : Qt::Unchecked);
    m_chosenOptionSetIds->addItem(QString::number(id));
}

// Appends the grid's current set, unticked. Nothing is added while the option set table is
// missing, empty or not in browse state, or when it has no current row after moving to the grid's
// row.
void ProductEditor::addOptionSet()
{
    // Reached with four lists already chosen, since count > 3 here.
    if (m_chosenOptionSets->count() > kMaxOptionLists - 1) {
        m_messages.error(QStringLiteral("A Product can Only have 4 Selectable Option Lists"));
        return;
    }
    zt::Table* sets = m_data.table(zt::ListTable::OptionSets);
    const QModelIndex current = m_optionSetView->currentIndex();
    if (!sets || sets->isEmpty() || sets->state() != zt::Table::State::Browse)
        return;
    // Moves the table's cursor to the grid's row so that the id and title below are read from that
    // set.
    if (current.isValid())
        sets->moveTo(current.row());
    if (sets->row() < 0)
        return;
    addOptionEntry(sets->integer(zt::field::OptionSetId), sets->text(zt::field::OptionSetTitle), false);
    updateOptionButtons();
}

// Removes the selected entry from both parallel lists at the same row. With no selected current
// entry it reports "Nothing to Remove".
void ProductEditor::removeOptionSet()
{
    const int row = m_chosenOptionSets->currentRow();
    QListWidgetItem* item = m_chosenOptionSets->currentItem();
    if (m_chosenOptionSets->count() == 0 || row < 0 || !item || !item->isSelected()) {
        m_messages.error(QStringLiteral("Nothing to Remove"));
        return;
    }
    delete m_chosenOptionSets->takeItem(row);
    delete m_chosenOptionSetIds->takeItem(row);
    updateOptionButtons();
}

void ProductEditor::chooseThumbnail()
{
    const QString name = zt::pickThumbnail(m_data.paths(), m_data.currentListDir(), this);
    // An empty name means no file was picked, and the box is left unchanged.
    if (name.isEmpty())
        return;
    QString why;
    if (!m_productBinder->setText(m_thumbnailBox, name, &why))
        m_messages.error(why);
}

// Copies the form into the current Products row without posting it. The first failed setValue
// stops the remaining writes and puts the table's error into *error.
bool ProductEditor::writeProductRow(QString* error)
{
    zt::Table& p = products();
    const zt::Table& s = sheet();
    bool ok = true;
    auto put = [&](const QString& field, const QVariant& value) { ok = ok && p.setValue(field, value); };
    put(QStringLiteral("CATID"), m_categoryChoice->currentData().toLongLong());
    put(QStringLiteral("BUYPRICE"), s.number(u"BuyPrice"));
    // The sheet holds a percentage but the row stores a multiplier, so a 12.5 % rate is written as
    // 12.5 / 100 + 1 = 1.125.
    put(QStringLiteral("TAXRATE"), s.number(u"TaxRate") / 100 + 1);
    put(QStringLiteral("WEIGHT"), s.integer(u"Weight"));
    put(QStringLiteral("QTYWEIGHT"), s.integer(u"QtyWeight"));
    // In amount mode the typed amounts are stored. In rate mode the sheet's calculated amounts are
    // stored, so the product row always holds amounts.
    if (s.logical(u"UseAmount")) {
        put(QStringLiteral("NORMALMU"), s.number(u"NMUpAmount"));
        put(QStringLiteral("RESELLERMU"), s.number(u"RMUpAmount"));
    } else {
        put(QStringLiteral("NORMALMU"), s.number(u"CalcNMUpAmount"));
        put(QStringLiteral("RESELLERMU"), s.number(u"CalcRMUpAmount"));
    }
    // The combo indices are stored as they are, including -1 when no item is current.
    put(QStringLiteral("NSHIP"), m_retailShippingChoice->currentIndex());
    put(QStringLiteral("RSHIP"), m_resellerShippingChoice->currentIndex());
    put(QStringLiteral("DISPTYPE"), m_quantityTypeChoice->currentIndex());
    // Clears every slot first, so removed lists do not linger. The first count entries, up to
    // four, then fill slots 1 onward in list order. NL flags for slots beyond the list keep their
    // old values.
    for (int slot = 1; slot <= kMaxOptionLists; ++slot)
        put(QStringLiteral("OPTID%1").arg(slot), -1);
    for (int i = 0; i < m_chosenOptionSets->count() && i < kMaxOptionLists; ++i) {
        put(QStringLiteral("OPTID%1").arg(i + 1), m_chosenOptionSetIds->item(i)->text().toLongLong());
        put(QStringLiteral("NL%1").arg(i + 1), m_chosenOptionSets->item(i)->checkState() == Qt::Checked);
    }
    if (!ok && error)
        *error = p.errorString();
    return ok;
}

// Checks in this order: binder problems, with focus sent to the offending widget; an empty trimmed
// code; a duplicate code, in Add mode only; the user's confirmation; and the row write. Any
// failure keeps the dialog open.
void ProductEditor::saveAndClose()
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
    const QString code = m_codeBox->text().trimmed();
    if (code.isEmpty()) {
        m_messages.error(QStringLiteral("Product Must have a Code"));
        m_codeBox->setFocus();
        return;
    }
    if (m_mode == Mode::Add) {
        QString error;
        // An empty result means the lookup itself failed, and its error text is shown. A true
        // result means the code is taken.
        const auto exists = zt::CatalogueStatements::productCodeExists(m_data, code, &error);
        if (!exists) {
            m_messages.error(error);
            return;
        }
        if (*exists) {
            m_messages.error(QStringLiteral("Product Code Already Exists - Can't Add Product"));
            m_codeBox->setFocus();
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
    // Calls the base class directly. The override would not prompt for an Accepted result anyway.
    QDialog::done(QDialog::Accepted);
}

void ProductEditor::cancel()
{
    // Goes through done, so unsaved changes ask for confirmation first.
    reject();
}

// Every result other than Accepted, such as Cancel or Escape, asks for confirmation when the
// change watch reports edits. Declining keeps the dialog open with its edits.
void ProductEditor::done(int result)
{
    if (result != QDialog::Accepted && m_changes->changed() &&
        !m_messages.confirm(QStringLiteral("Really Cancel Changes?"), QStringLiteral("Discard Changes")))
        return;
    QDialog::done(result);
}
