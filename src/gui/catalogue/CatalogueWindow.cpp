/*
 * Builds the catalogue window: a fixed-width help panel beside four tabs (defaults, categories,
 * products, option sets), where each grid tab shows one table of the price-list store through a
 * TableModel and edits its rows through a RowEditFlow. The constructor must add the tabs before it
 * binds models to tables and connects selection models, since the make*Page helpers create those
 * models and views. Moving in the category grid runs categoryChanged, which has the store follow
 * the current category and reloads the product grid from it. The add, edit, delete, import and
 * shipping actions first call refusedAsReadOnly, and showEditingState disables the buttons that
 * change the list while the store is read-only.
 */
#include "gui/catalogue/CatalogueWindow.h"

#include "core/base/ShopSide.h"
#include "core/base/UserMessages.h"
#include "core/catalogue/CatalogueStatements.h"
#include "core/pricelist/ListFields.h"
#include "core/pricelist/ListSchema.h"
#include "core/pricelist/PriceListStore.h"
#include "core/tables/Table.h"
#include "gui/catalogue/CategoryEditor.h"
#include "gui/catalogue/DefaultsPage.h"
#include "gui/catalogue/OptionSetEditor.h"
#include "gui/catalogue/ProductEditor.h"
#include "gui/catalogue/ReadOnlyBanner.h"
#include "gui/catalogue/RowEditFlow.h"
#include "gui/catalogue/ShippingTableDialog.h"
#include "gui/catalogue/TitleBanner.h"
#include "gui/catalogue/TransferDialogs.h"
#include "gui/widgets/HelpPane.h"
#include "gui/widgets/PageKeys.h"
#include "gui/widgets/TableModel.h"
#include "gui/widgets/WindowPlacement.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using zt::ListTable;

namespace {

// Help topics of the pages (and of the first page's four sub-pages).
constexpr int kSubPageTopics[4] = {6, 7, 8, 9}; // Default Rates .. International Settings
// Entry 0 is the defaults tab, whose topic comes from kSubPageTopics instead; showPageHelp reads
// this table only for tab indices 1 to 3.
constexpr int kPageTopics[4] = {0, 10, 11, 12}; // -, Categories, Products, Selectable Options

// Column alignments for the grid models: numbers go right, the special flags centre.
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignCenter;

// Every grid is read-only for the user, selects whole rows one at a time, and is changed only
// through the edit flows.
QTableView* makeGrid(const char* name, zt::TableModel* model, QWidget* parent)
{
    auto* grid = new QTableView(parent);
    grid->setTabKeyNavigation(false); // Tab goes on to the next control, the arrows move in the grid
    grid->setObjectName(QLatin1String(name));
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    // Fixed row heights keep a grid of any length quick to lay out and scroll.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A row is the font's line height plus 8 pixels, e.g. 24 pixels for a 16-pixel font.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return grid;
}

// Hides every column from `from` on (the table's other fields).
void hideColumnsFrom(QTableView* grid, int from)
{
    // The column count is read from the model, so columns from `from` to the last one hide and
    // those before stay shown.
    for (int c = from; c < grid->model()->columnCount(); ++c)
        grid->setColumnHidden(c, true);
}

// Lays the buttons out left to right with no margins; the trailing stretch keeps them at the left
// edge however wide the page is.
QWidget* pageToolbar(const QList<QWidget*>& buttons, QWidget* parent)
{
    auto* bar = new QWidget(parent);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* b : buttons)
        layout->addWidget(b);
    layout->addStretch();
    return bar;
}

} // namespace

CatalogueWindow::CatalogueWindow(zt::PriceListStore& data, zt::UserMessages& messages, QWidget* parent)
    : QDialog(parent, Qt::Window), m_data(data), m_messages(messages)
{
    setObjectName(QStringLiteral("catalogueWindow"));
    QString listName;
    // A list name is read only when the registry table is open and on a row; otherwise the title
    // has no prefix.
    if (zt::Table* registry = data.registry(); registry && registry->row() >= 0)
        listName = registry->text(zt::field::ListName).trimmed();
    // A list named "Shop" gives the prefix "Shop - "; an empty or blank name gives none.
    setWindowTitle((listName.isEmpty() ? QString() : listName + QStringLiteral(" - ")) +
                   QStringLiteral("Zantrove 2001 - Version 2.0"));
    QStyle* st = style();

    // ---- toolbar: shipping setup of both sides, exit
    QToolButton* retailShippingButton = toolButton("spdNShip", QStringLiteral("&Retail"),
                                                   QStringLiteral("Setup Retail Ship & Handling Cost Details"), this);
    QToolButton* resellerShippingButton = toolButton(
        "spdRShip", QStringLiteral("Re&Seller"), QStringLiteral("Setup ReSeller Ship & Handling Cost Details"), this);
    QToolButton* exitButton =
        toolButton("spdExit", QStringLiteral("E&xit"), QStringLiteral("Return to Main Screen"), this);
    exitButton->setIcon(st->standardIcon(QStyle::SP_DialogCloseButton));
    connect(retailShippingButton, &QToolButton::clicked, this, &CatalogueWindow::setUpRetailShipping);
    connect(resellerShippingButton, &QToolButton::clicked, this, &CatalogueWindow::setUpResellerShipping);
    connect(exitButton, &QToolButton::clicked, this, &CatalogueWindow::closeWindow);
    auto* shipLabel = new QLabel(QStringLiteral("Ship & Handling:"), this);
    auto* toolbar = new QHBoxLayout;
    toolbar->addWidget(shipLabel);
    toolbar->addWidget(retailShippingButton);
    toolbar->addWidget(resellerShippingButton);
    toolbar->addStretch();
    toolbar->addWidget(exitButton);

    // ---- help panel
    m_helpTitle = new zt::TitleBanner(QString(), this);
    m_help = new zt::HelpPane(this);
    m_help->setObjectName(QStringLiteral("helpText"));
    auto* helpColumn = new QVBoxLayout;
    helpColumn->addWidget(m_helpTitle);
    helpColumn->addWidget(m_help, 1);
    auto* helpPanel = new QWidget(this);
    helpPanel->setObjectName(QStringLiteral("helpPanel"));
    helpPanel->setLayout(helpColumn);
    helpColumn->setContentsMargins(0, 0, 0, 0);
    // The help panel keeps 270 pixels, so the pages, added with stretch 1 below, take all extra
    // width.
    helpPanel->setFixedWidth(270);

    // ---- the pages
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));

    m_defaults = new zt::DefaultsPage(data, messages, m_pages);
    m_defaults->setObjectName(QStringLiteral("defaultsTab"));
    m_pages->addTab(m_defaults, QStringLiteral("Default && Apply Values"));
    // A sub-page change updates the help, as each sub-page of the defaults tab has its own topic.
    connect(m_defaults, &zt::DefaultsPage::subPageChanged, this, [this] { showPageHelp(); });
    // A topic asked for by the defaults page keeps the banner's current title and only swaps the
    // help file.
    connect(m_defaults, &zt::DefaultsPage::helpTopicRequested, this,
            [this](const QString& fileName) { showHelpFile(fileName, m_helpTitle->text()); });

    // The defaults tab is added first and these follow, because showPageHelp maps tab indices 1 to
    // 3 onto kPageTopics in this order.
    m_pages->addTab(makeCategoriesPage(), QStringLiteral("Categories"));
    m_pages->addTab(makeProductsPage(), QStringLiteral("Products"));
    m_pages->addTab(makeOptionSetsPage(), QStringLiteral("Selectable Options"));

    auto* body = new QHBoxLayout;
    body->addWidget(helpPanel);
    body->addWidget(m_pages, 1);
    // The banner sits above the toolbar; its reload request runs reload, which retries claiming
    // the list for editing.
    m_readOnlyBanner = new zt::ReadOnlyBanner(this);
    connect(m_readOnlyBanner, &zt::ReadOnlyBanner::reloadRequested, this, &CatalogueWindow::reload);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_readOnlyBanner);
    layout->addLayout(toolbar);
    layout->addLayout(body, 1);
    resize(1180, 720);
    zt::rememberPlacement(this, QStringLiteral("catalogue"));

    // ---- grids on the tables; products follow the current category
    m_categoryModel->setTable(categories());
    // The models exist only once the make*Page calls above have run, so the tables are bound here
    // and not earlier.
    m_productModel->setTable(products());
    m_optionSetModel->setTable(optionSets());
    // The selection models are those made by setModel inside makeGrid, so these connections need
    // the views built first.
    connect(m_categoryView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { categoryChanged(); });
    // Moving in the product grid only moves the product table's row; nothing else reloads.
    connect(m_productView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { zt::followGrid(m_productView, products()); });
    connect(m_optionSetView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { optionSetChanged(); });
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { showPageHelp(); });
    zt::switchPagesWithCtrlTab(m_pages);
    // Each flow gets its table through a lambda, so it asks the store for the current table
    // pointer each time, and a reload callback for after a change; the category callback also
    // reloads products, through categoryChanged.
    m_categoryFlow = std::make_unique<zt::RowEditFlow>(
        messages, [this] { return categories(); }, m_categoryView, [this] { reloadCategories(); });
    m_productFlow = std::make_unique<zt::RowEditFlow>(
        messages, [this] { return products(); }, m_productView, [this] { reloadGrid(m_productView, m_productModel); });
    m_optionSetFlow = std::make_unique<zt::RowEditFlow>(
        messages, [this] { return optionSets(); }, m_optionSetView, [this] { reloadOptionSets(); });
    // Fills the category and option set grids and, through categoryChanged, the product grid,
    // label and option lines.
    reloadAll();
}

// The destructor is defined here, where RowEditFlow's header is included, as the unique_ptr
// members need a complete type to be destroyed.
CatalogueWindow::~CatalogueWindow() = default;

QWidget* CatalogueWindow::makeCategoriesPage()
{
    auto* categoriesTab = new QWidget(m_pages);
    categoriesTab->setObjectName(QStringLiteral("categoryTab"));
    m_categoryModel = new zt::TableModel(
        {
            {QStringLiteral("CATEGORY"), QStringLiteral("Category Name")},
            {QStringLiteral("PICFILE"), QStringLiteral("Category Image")},
            {QStringLiteral("CATID"), QStringLiteral("CATID"), kRight},
            {QStringLiteral("NHTML1"), QStringLiteral("NHTML1")},
            {QStringLiteral("NHTML2"), QStringLiteral("NHTML2")},
            {QStringLiteral("RHTML1"), QStringLiteral("RHTML1")},
            {QStringLiteral("RHTML2"), QStringLiteral("RHTML2")},
            {QStringLiteral("NABOUT"), QStringLiteral("NABOUT")},
            {QStringLiteral("RABOUT"), QStringLiteral("RABOUT")},
        },
        this);
    m_categoryView = makeGrid("grdCategory", m_categoryModel, categoriesTab);
    // Only columns 0 and 1, name and image, stay shown; the image column stretches to the edge.
    hideColumnsFrom(m_categoryView, 2);
    m_categoryView->setColumnWidth(0, 300);
    m_categoryView->horizontalHeader()->setStretchLastSection(true);
    QToolButton* addCategoryButton =
        toolButton("spdAddCat", QStringLiteral("&Add"), QStringLiteral("Add New Category"), categoriesTab);
    QToolButton* editCategoryButton =
        toolButton("spdEditCat", QStringLiteral("&Edit"), QStringLiteral("Edit Category"), categoriesTab);
    QToolButton* deleteCategoryButton =
        toolButton("spdDelCat", QStringLiteral("&Delete"), QStringLiteral("Delete Category"), categoriesTab);
    connect(addCategoryButton, &QToolButton::clicked, this, &CatalogueWindow::addCategory);
    connect(editCategoryButton, &QToolButton::clicked, this, &CatalogueWindow::editCategory);
    connect(deleteCategoryButton, &QToolButton::clicked, this, &CatalogueWindow::deleteCategory);
    // Activating a row (double-click or Enter) edits it, as the Edit button does.
    connect(m_categoryView, &QTableView::activated, this, &CatalogueWindow::editCategory);
    auto* catLayout = new QVBoxLayout(categoriesTab);
    catLayout->addWidget(pageToolbar({addCategoryButton, editCategoryButton, deleteCategoryButton}, categoriesTab));
    catLayout->addWidget(m_categoryView, 1);

    addCategoryButton->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    editCategoryButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    deleteCategoryButton->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    return categoriesTab;
}

// The products of the current category.
QWidget* CatalogueWindow::makeProductsPage()
{
    auto* productsTab = new QWidget(m_pages);
    productsTab->setObjectName(QStringLiteral("productsTab"));
    // Colour of the nine derived columns, RealTaxRate to RPriceInc at indices 5 to 13.
    const QColor calcColour(0x1f, 0x4f, 0x8f);
    m_productModel = new zt::TableModel(
        {
            {QStringLiteral("CODE"), QStringLiteral("Product Code")},
            {QStringLiteral("PRODUCT"), QStringLiteral("Product Name")},
            {QStringLiteral("BUYPRICE"), QStringLiteral("Buy Price"), kRight, {}, {}, 2},
            {QStringLiteral("NSPEC"), QStringLiteral("Retail Spec"), kCentre},
            {QStringLiteral("RSPEC"), QStringLiteral("ReSeller Spec"), kCentre},
            {QStringLiteral("RealTaxRate"), QStringLiteral("Tax Rate (%)"), kRight, calcColour, {}, 2},
            {QStringLiteral("ActualNMarkUpRate"), QStringLiteral("Retail mark-up (%)"), kRight, calcColour, {}, 2},
            {QStringLiteral("ActualRMarkUpRate"), QStringLiteral("Reseller mark-up (%)"), kRight, calcColour, {}, 2},
            {QStringLiteral("NTaxAmount"), QStringLiteral("Retail tax"), kRight, calcColour, {}, 2},
            {QStringLiteral("RTaxAmount"), QStringLiteral("Reseller tax"), kRight, calcColour, {}, 2},
            {QStringLiteral("NPriceEx"), QStringLiteral("Retail price ex. tax"), kRight, calcColour, {}, 2},
            {QStringLiteral("RPriceEx"), QStringLiteral("Reseller price ex. tax"), kRight, calcColour, {}, 2},
            {QStringLiteral("NPriceInc"), QStringLiteral("Retail price inc. tax"), kRight, calcColour, {}, 2},
            {QStringLiteral("RPriceInc"), QStringLiteral("Reseller price inc. tax"), kRight, calcColour, {}, 2},
            // hidden: the product's other fields
            {QStringLiteral("CATID"), QStringLiteral("CATID"), kRight},
            {QStringLiteral("TAXRATE"), QStringLiteral("TAXRATE"), kRight},
            {QStringLiteral("NORMALMU"), QStringLiteral("NORMALMU"), kRight},
            {QStringLiteral("RESELLERMU"), QStringLiteral("RESELLERMU"), kRight},
            {QStringLiteral("URLADDRESS"), QStringLiteral("URLADDRESS")},
            {QStringLiteral("NSHIP"), QStringLiteral("NSHIP"), kRight},
            {QStringLiteral("RSHIP"), QStringLiteral("RSHIP"), kRight},
            {QStringLiteral("THUMBNAIL"), QStringLiteral("THUMBNAIL")},
            {QStringLiteral("USEBOTH"), QStringLiteral("USEBOTH")},
            {QStringLiteral("WEIGHT"), QStringLiteral("WEIGHT"), kRight},
            {QStringLiteral("QTYWEIGHT"), QStringLiteral("QTYWEIGHT"), kRight},
            {QStringLiteral("OPTID1"), QStringLiteral("OPTID1"), kRight},
            {QStringLiteral("OPTID2"), QStringLiteral("OPTID2"), kRight},
            {QStringLiteral("OPTID3"), QStringLiteral("OPTID3"), kRight},
            {QStringLiteral("OPTID4"), QStringLiteral("OPTID4"), kRight},
            {QStringLiteral("NL1"), QStringLiteral("NL1")},
            {QStringLiteral("NL2"), QStringLiteral("NL2")},
            {QStringLiteral("NL3"), QStringLiteral("NL3")},
            {QStringLiteral("NL4"), QStringLiteral("NL4")},
            {QStringLiteral("DISPTYPE"), QStringLiteral("DISPTYPE"), kRight},
            {QStringLiteral("PDESC"), QStringLiteral("PDESC")},
        },
        this);
    m_productView = makeGrid("grdProducts", m_productModel, productsTab);
    // Index 14, CATID, is the first hidden column; columns 0 to 13 stay shown.
    hideColumnsFrom(m_productView, 14);
    m_productView->setColumnWidth(0, 110);
    m_productView->setColumnWidth(1, 240);
    // Columns 2 to 13 get 120 pixels, except the two special flags at 3 and 4, which get 90.
    for (int c = 2; c < 14; ++c)
        m_productView->setColumnWidth(c, c == 3 || c == 4 ? 90 : 120);
    QToolButton* addProductButton =
        toolButton("spdNewProd", QStringLiteral("&Add"), QStringLiteral("Add New Product"), productsTab);
    QToolButton* editProductButton =
        toolButton("spdEditProd", QStringLiteral("&Edit"), QStringLiteral("Edit Product"), productsTab);
    QToolButton* deleteProductButton =
        toolButton("spdDelProd", QStringLiteral("&Delete"), QStringLiteral("Delete Product"), productsTab);
    QToolButton* deleteAllProductsButton = toolButton("spdDelAllProds", QStringLiteral("A&ll"),
                                                      QStringLiteral("Delete All Products in Category"), productsTab);
    QToolButton* importButton = toolButton("spdImportProds", QStringLiteral("&Import..."),
                                           QStringLiteral("Import Products from a Spreadsheet File"), productsTab);
    QToolButton* exportButton = toolButton("spdExportProds", QStringLiteral("Ex&port..."),
                                           QStringLiteral("Export Products to a Spreadsheet File"), productsTab);
    connect(addProductButton, &QToolButton::clicked, this, &CatalogueWindow::addProduct);
    connect(editProductButton, &QToolButton::clicked, this, &CatalogueWindow::editProduct);
    connect(deleteProductButton, &QToolButton::clicked, this, &CatalogueWindow::deleteProduct);
    connect(deleteAllProductsButton, &QToolButton::clicked, this, &CatalogueWindow::deleteAllProducts);
    connect(importButton, &QToolButton::clicked, this, &CatalogueWindow::importProducts);
    connect(exportButton, &QToolButton::clicked, this, &CatalogueWindow::exportProducts);
    connect(m_productView, &QTableView::activated, this, &CatalogueWindow::editProduct);
    m_categoryLabel = new QLabel(productsTab);
    m_categoryLabel->setObjectName(QStringLiteral("currentCategoryLabel"));
    QFont bold = m_categoryLabel->font();
    bold.setBold(true);
    // The category label is 1.2 times the normal size, e.g. 10 points becomes 12.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_categoryLabel->setFont(bold);
    auto* prodLayout = new QVBoxLayout(productsTab);
    // A blank 16-pixel widget parts the delete buttons from import and export in the toolbar.
    auto* separator = new QWidget(productsTab);
    separator->setFixedWidth(16);
    prodLayout->addWidget(pageToolbar({addProductButton, editProductButton, deleteProductButton,
                                       deleteAllProductsButton, separator, importButton, exportButton},
                                      productsTab));
    prodLayout->addWidget(m_categoryLabel);
    prodLayout->addWidget(m_productView, 1);

    addProductButton->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    editProductButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    for (QToolButton* b : {deleteProductButton, deleteAllProductsButton})
        b->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    importButton->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    exportButton->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    return productsTab;
}

// The selectable option sets beside the option lines of the current one.
QWidget* CatalogueWindow::makeOptionSetsPage()
{
    auto* optionSetsTab = new QWidget(m_pages);
    optionSetsTab->setObjectName(QStringLiteral("optionSetsTab"));
    m_optionSetModel = new zt::TableModel(
        {
            {QStringLiteral("DISPTITLE"), QStringLiteral("Display Title")},
            {QStringLiteral("OPTID"), QStringLiteral("OPTID"), kRight},
            {QStringLiteral("OPTIONS"), QStringLiteral("OPTIONS")},
        },
        this);
    m_optionSetView = makeGrid("optionSetsGrid", m_optionSetModel, optionSetsTab);
    // Only the display title shows in the grid; the set's option lines show in the text pane
    // beside it.
    hideColumnsFrom(m_optionSetView, 1);
    m_optionSetView->horizontalHeader()->setStretchLastSection(true);
    // The pane is read-only and unwrapped; optionSetChanged fills it from the current set.
    m_optionLines = new QPlainTextEdit(optionSetsTab);
    m_optionLines->setObjectName(QStringLiteral("optionSetOptionsView"));
    m_optionLines->setReadOnly(true);
    m_optionLines->setLineWrapMode(QPlainTextEdit::NoWrap);
    QToolButton* addOptionSetButton = toolButton("spdNewSelOpt", QStringLiteral("&Add"),
                                                 QStringLiteral("Define New Selectable Options List"), optionSetsTab);
    QToolButton* editOptionSetButton = toolButton(
        "spdEdSelOpt", QStringLiteral("&Edit"), QStringLiteral("Edit Current Selectable Options List"), optionSetsTab);
    QToolButton* deleteOptionSetButton = toolButton("spdDelSelOpt", QStringLiteral("&Delete"),
                                                    QStringLiteral("Delete Selectable Options List"), optionSetsTab);
    connect(addOptionSetButton, &QToolButton::clicked, this, &CatalogueWindow::addOptionSet);
    connect(editOptionSetButton, &QToolButton::clicked, this, &CatalogueWindow::editOptionSet);
    connect(deleteOptionSetButton, &QToolButton::clicked, this, &CatalogueWindow::deleteOptionSet);
    connect(m_optionSetView, &QTableView::activated, this, &CatalogueWindow::editOptionSet);
    auto* selBody = new QHBoxLayout;
    selBody->addWidget(m_optionSetView, 1);
    selBody->addWidget(m_optionLines, 1);
    auto* selLayout = new QVBoxLayout(optionSetsTab);
    selLayout->addWidget(pageToolbar({addOptionSetButton, editOptionSetButton, deleteOptionSetButton}, optionSetsTab));
    selLayout->addLayout(selBody, 1);

    addOptionSetButton->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    editOptionSetButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    deleteOptionSetButton->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    return optionSetsTab;
}

QTabWidget* CatalogueWindow::defaultsSubPages() const
{
    return m_defaults->subPages();
}

QLabel* CatalogueWindow::helpTitle() const
{
    return m_helpTitle;
}

// Buttons show text beside any icon and are at least 72 pixels wide; the "spd" object names are
// what showEditingState matches on.
QToolButton* CatalogueWindow::toolButton(const char* name, const QString& caption, const QString& hint, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(false);
    button->setMinimumWidth(72);
    return button;
}

zt::Table* CatalogueWindow::categories() const
{
    // Each call asks the store again; callers check the result for null.
    return m_data.table(ListTable::Categories);
}

zt::Table* CatalogueWindow::products() const
{
    return m_data.table(ListTable::Products);
}

zt::Table* CatalogueWindow::optionSets() const
{
    return m_data.table(ListTable::OptionSets);
}

void CatalogueWindow::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, e.g. restoring from minimised, and do
    // not refresh the state or the help.
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    showEditingState();
    showPageHelp();
}

bool CatalogueWindow::refusedAsReadOnly()
{
    // Returns true only after telling the user why the list is read-only; callers then stop.
    if (!m_data.isReadOnly())
        return false;
    m_messages.information(m_data.readOnlyReason());
    return true;
}

void CatalogueWindow::showEditingState()
{
    m_readOnlyBanner->showReason(m_data.readOnlyReason());
    const bool writable = !m_data.isReadOnly();
    // Every button of the pages and the toolbar changes the list, but Exit, Export and the page's own help.
    for (QToolButton* b : findChildren<QToolButton*>()) {
        const QString name = b->objectName();
        // Only buttons named with "spd" change state; Exit and Export stay usable when the list is
        // read-only.
        if (name.startsWith(QLatin1String("spd")) && name != QLatin1String("spdExit") &&
            name != QLatin1String("spdExportProds"))
            b->setEnabled(writable);
    }
    // The whole defaults page follows the same writable state.
    m_defaults->setEnabled(writable);
}

void CatalogueWindow::reload()
{
    QString error;
    // The tables reload only when the editing claim succeeds; either failure is reported, yet the
    // pages below still refresh, so the window shows the store as it now is.
    if (!m_data.claimEditing(&error) || !m_data.reloadListTables(&error))
        m_messages.error(error);
    m_defaults->refresh();
    reloadAll();
    showEditingState();
}

void CatalogueWindow::showHelpFile(const QString& fileName, const QString& title)
{
    // Topic 0 is kept when no topic's file name matches; the search is case-insensitive and the
    // last match wins.
    int topic = 0;
    for (int t = 1; t <= zt::HelpTopics::kCount; ++t) {
        if (zt::HelpTopics::fileName(t).compare(fileName, Qt::CaseInsensitive) == 0)
            topic = t;
    }
    m_helpTitle->setText(title);
    // The stored name is that of the topic found, so an unknown name stores topic 0's file name.
    m_helpFile = zt::HelpTopics::fileName(topic);
    zt::loadHelpTopic(m_data.paths(), topic, m_help);
}

void CatalogueWindow::showPageHelp()
{
    const int page = m_pages->currentIndex();
    int topic = 0;
    QString title;
    if (page == ValuesPage) {
        const QTabWidget* sub = defaultsSubPages();
        // Without sub-pages the index is -1, which leaves topic 0 and an empty title.
        const int index = sub ? sub->currentIndex() : -1;
        // Only the four known sub-pages map to topics, e.g. sub-page 2 gives topic 8.
        if (index >= 0 && index < 4) {
            topic = kSubPageTopics[index];
            title = sub->tabText(index);
        }
    } else if (page > 0 && page < 4) {
        topic = kPageTopics[page];
        title = m_pages->tabText(page);
    }
    // Tab captions write && for a literal ampersand, e.g. "Default && Apply Values", so the banner
    // title is turned back to a single &.
    showHelpFile(zt::HelpTopics::fileName(topic), title.replace(QStringLiteral("&&"), QStringLiteral("&")));
}

void CatalogueWindow::reloadGrid(QTableView* grid, zt::TableModel* model)
{
    model->reload();
    zt::Table* t = model->table();
    // The grid selects the table's current row again after the reload; a row out of range, or no
    // table, leaves the selection as the reload left it.
    const qint64 row = t ? t->row() : -1;
    if (row >= 0 && row < model->rowCount()) {
        grid->setCurrentIndex(model->index(static_cast<int>(row), 0));
        grid->selectRow(static_cast<int>(row));
    }
}

void CatalogueWindow::categoryChanged()
{
    zt::Table* cats = categories();
    // The category table follows the grid before the store follows the current category, and both
    // come before the product grid reloads.
    zt::followGrid(m_categoryView, cats);
    m_data.followCurrentCategory();
    m_categoryLabel->setText(cats && cats->row() >= 0
                                 ? QStringLiteral("Category: ") + cats->text(zt::field::CategoryName)
                                 : QStringLiteral("No category"));
    // Only a product table in Browse state goes to its first row; a row being added or edited is
    // not moved.
    if (zt::Table* p = products(); p && p->state() == zt::Table::State::Browse)
        p->first();
    reloadGrid(m_productView, m_productModel);
    // A new category's products are shown from the top.
    m_productView->scrollToTop();
}

void CatalogueWindow::optionSetChanged()
{
    zt::Table* sets = optionSets();
    zt::followGrid(m_optionSetView, sets);
    // With no current set, the option lines are cleared.
    m_optionLines->setPlainText(sets && sets->row() >= 0 ? sets->text(zt::field::OptionLines) : QString());
}

void CatalogueWindow::reloadAll()
{
    reloadCategories();
    reloadOptionSets();
}

void CatalogueWindow::reloadCategories()
{
    reloadGrid(m_categoryView, m_categoryModel);
    categoryChanged();
}

void CatalogueWindow::reloadOptionSets()
{
    reloadGrid(m_optionSetView, m_optionSetModel);
    optionSetChanged();
}

bool CatalogueWindow::takeIdentifier(zt::Table& table, const QString& counter, zt::ListTable tableId,
                                     const QString& field, QString* error)
{
    // A negative identifier means taking one failed, and error already holds why; a failed
    // setValue takes its message from the table.
    const qint64 id = zt::CatalogueStatements::takeNewIdentifier(m_data, counter, tableId, field, error);
    if (id < 0)
        return false;
    if (!table.setValue(field, id)) {
        *error = table.errorString();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- categories

void CatalogueWindow::addCategory()
{
    if (refusedAsReadOnly())
        return;
    zt::RowEditFlow::AddSteps steps;
    steps.makeEditor = [this](zt::Table&) { return std::make_unique<CategoryEditor>(m_data, m_messages, this); };
    // The identifier is taken only for an accepted row.
    steps.beforeSave = [this](zt::Table& cats, QString* error) {
        // The NEXTCATID counter gives the new row's CATID.
        return takeIdentifier(cats, QStringLiteral("NEXTCATID"), ListTable::Categories, QStringLiteral("CATID"), error);
    };
    m_categoryFlow->add(steps);
}

void CatalogueWindow::editCategory()
{
    if (refusedAsReadOnly())
        return;
    m_categoryFlow->edit(QStringLiteral("No Categories to Edit!"),
                         [this](zt::Table&) { return std::make_unique<CategoryEditor>(m_data, m_messages, this); });
}

void CatalogueWindow::deleteCategory()
{
    if (refusedAsReadOnly())
        return;
    zt::RowEditFlow::DeleteSteps steps;
    steps.nothingMessage = QStringLiteral("No Categories to Delete!");
    steps.allowed = [this](zt::Table&) {
        // The product table is made to follow the current category first, so the emptiness check
        // sees that category's products; any product blocks the deletion.
        m_data.followCurrentCategory();
        zt::Table* p = products();
        if (p && !p->isEmpty()) {
            m_messages.error(QStringLiteral("Can't Delete a Category that Contains Products"));
            return false;
        }
        return true;
    };
    steps.question = [](zt::Table& cats) {
        return QStringLiteral("Really Delete Category: %1?").arg(cats.text(zt::field::CategoryName));
    };
    m_categoryFlow->remove(steps);
}

// ---------------------------------------------------------------- products

void CatalogueWindow::runProductEditor(bool add)
{
    zt::Table* p = products();
    QString error;
    ProductEditor editor(m_data, m_messages, this);
    // The price sheet must open before the editor can load it; a missing product table or a sheet
    // that fails to open ends here with the message.
    if (!p || !m_data.openPriceSheet(&error)) {
        m_messages.error(error);
        return;
    }
    zt::Table& sheet = *m_data.table(zt::ListTable::PriceSheet);
    editor.setMode(add ? ProductEditor::Mode::Add : ProductEditor::Mode::Edit);
    bool ready = false;
    // For an add, the product row is appended before the sheet is loaded; for an edit, the sheet
    // is loaded before the product row goes into edit.
    if (add)
        ready = p->append() && editor.loadSheet(&error) && sheet.edit();
    else
        ready = editor.loadSheet(&error) && p->edit() && sheet.edit();
    if (!ready) {
        // The editor's own message comes first; otherwise the product table's error when an edit
        // left it in Browse, else the sheet's, and last the product table's.
        if (error.isEmpty())
            error = p->state() == zt::Table::State::Browse && !add ? p->errorString() : sheet.errorString();
        if (error.isEmpty())
            error = p->errorString();
        // Both tables are cancelled so neither is left in insert or edit state after a failed
        // start.
        p->cancel();
        sheet.cancel();
        m_messages.error(error);
        reloadGrid(m_productView, m_productModel);
        return;
    }
    if (editor.exec() == QDialog::Accepted) {
        // The sheet is scratch; the product row is what must be whole.
        if (!sheet.post()) {
            m_messages.error(sheet.errorString());
            sheet.cancel();
        }
        // The category is read before posting, to compare with the current category once the row
        // is saved.
        const qint64 category = p->integer(zt::field::CategoryId);
        if (!p->post()) {
            const QString message = p->errorString();
            p->cancel();
            m_messages.error(message);
        } else if (const zt::Table* cats = categories(); cats && category != cats->integer(zt::field::CategoryId)) {
            // Moved to another category: it leaves the products shown.
            m_data.followCurrentCategory();
        }
    } else {
        p->cancel();
        sheet.cancel();
    }
    reloadGrid(m_productView, m_productModel);
}

void CatalogueWindow::addProduct()
{
    if (refusedAsReadOnly())
        return;
    // A product belongs to the category that is current.
    if (!m_categoryFlow->currentRow(QStringLiteral("Must First Define at Least One Category!")))
        return;
    runProductEditor(true);
}

void CatalogueWindow::editProduct()
{
    if (refusedAsReadOnly())
        return;
    if (!m_productFlow->currentRow(QStringLiteral("No Products to Edit!")))
        return;
    runProductEditor(false);
}

void CatalogueWindow::deleteProduct()
{
    if (refusedAsReadOnly())
        return;
    zt::RowEditFlow::DeleteSteps steps;
    steps.nothingMessage = QStringLiteral("No Products to Delete!");
    steps.question = [](zt::Table& p) {
        return QStringLiteral("Really Delete Product - %1").arg(p.text(zt::field::ProductCode));
    };
    m_productFlow->remove(steps);
}

void CatalogueWindow::deleteAllProducts()
{
    if (refusedAsReadOnly())
        return;
    zt::Table* p = products();
    zt::Table* cats = categories();
    if (!p || p->isEmpty()) {
        m_messages.error(QStringLiteral("No Products to Delete!"));
        return;
    }
    zt::followGrid(m_categoryView, cats);
    // The question names the current category, which the category table was just made to follow
    // from the grid.
    if (!m_messages.confirm(
            QStringLiteral("Really Delete ALL Products in the Category - %1").arg(cats->text(zt::field::CategoryName)),
            QStringLiteral("Delete All")))
        return;
    // The wait cursor covers only the deletion and is restored before any error message appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool ok = zt::CatalogueStatements::deleteShownProducts(m_data, &error);
    QApplication::restoreOverrideCursor();
    if (!ok)
        m_messages.error(error);
    // The store follows the current category again so the product grid reloads from the table as
    // it now stands.
    m_data.followCurrentCategory();
    reloadGrid(m_productView, m_productModel);
}

void CatalogueWindow::importProducts()
{
    if (refusedAsReadOnly())
        return;
    zt::importProductsDialog(m_data, m_messages, this);
    // All grids reload after the import dialog, whatever it did.
    reloadAll();
}

void CatalogueWindow::exportProducts()
{
    // Export changes nothing, so it skips the read-only check; the category table follows the grid
    // first so the export works on the category shown.
    zt::followGrid(m_categoryView, categories());
    zt::exportProductsDialog(m_data, m_messages, this);
}

// ---------------------------------------------------------------- option sets

void CatalogueWindow::addOptionSet()
{
    if (refusedAsReadOnly())
        return;
    zt::RowEditFlow::AddSteps steps;
    steps.makeEditor = [this](zt::Table&) { return std::make_unique<OptionSetEditor>(m_data, m_messages, this); };
    steps.beforeSave = [this](zt::Table& sets, QString* error) {
        return takeIdentifier(sets, QStringLiteral("NEXTOPTID"), ListTable::OptionSets, QStringLiteral("OPTID"), error);
    };
    m_optionSetFlow->add(steps);
}

void CatalogueWindow::editOptionSet()
{
    if (refusedAsReadOnly())
        return;
    m_optionSetFlow->edit(QStringLiteral("Nothing to Edit!"),
                          [this](zt::Table&) { return std::make_unique<OptionSetEditor>(m_data, m_messages, this); });
}

void CatalogueWindow::deleteOptionSet()
{
    if (refusedAsReadOnly())
        return;
    // id is filled by the allowed step and read by deleteRow, so the set checked is the one
    // deleted; both capture it by reference, tying the steps to this call.
    qint64 id = 0;
    zt::RowEditFlow::DeleteSteps steps;
    steps.nothingMessage = QStringLiteral("Nothing to Delete!");
    // A set that a product uses stays.
    steps.allowed = [this, &id](zt::Table& sets) {
        id = sets.integer(zt::field::OptionSetId);
        QString error;
        // An empty result means the check failed and error holds why; a true value means a product
        // uses the set.
        const auto inUse = zt::CatalogueStatements::optionSetInUse(m_data, id, &error);
        if (!inUse) {
            m_messages.error(error);
            return false;
        }
        if (*inUse) {
            m_messages.error(QStringLiteral("Can't Delete a Selectable Options Set that is in use"));
            return false;
        }
        return true;
    };
    steps.question = [](zt::Table& sets) {
        return QStringLiteral("Really Delete Selectable Option Set - %1").arg(sets.text(zt::field::OptionSetTitle));
    };
    steps.deleteRow = [this, &id](zt::Table&, QString* error) {
        return zt::CatalogueStatements::deleteOptionSet(m_data, id, error);
    };
    m_optionSetFlow->remove(steps);
}

// ---------------------------------------------------------------- toolbar

void CatalogueWindow::runShipping(bool retail)
{
    // The shipping table dialog runs modally for the side chosen, retail or reseller.
    ShippingTableDialog window(m_data, m_messages, retail ? zt::ShopSide::Retail : zt::ShopSide::Reseller, this);
    window.exec();
}

void CatalogueWindow::setUpRetailShipping()
{
    if (refusedAsReadOnly())
        return;
    runShipping(true);
}

void CatalogueWindow::setUpResellerShipping()
{
    if (refusedAsReadOnly())
        return;
    runShipping(false);
}

void CatalogueWindow::closeWindow()
{
    // Exit closes the window by accepting it.
    accept();
}

namespace zt {

void runCatalogueWindow(PriceListStore& data, UserMessages& messages, QWidget* parent)
{
    // The window runs modally and is destroyed when this call returns.
    CatalogueWindow window(data, messages, parent);
    window.exec();
}

} // namespace zt
