#include "gui/catalogue/CatalogueWindow.h"

#include "core/base/UserMessages.h"
#include "gui/widgets/HelpPane.h"
#include "gui/widgets/TableModel.h"
#include "core/catalogue/CatalogueStatements.h"
#include "gui/catalogue/DefaultsPage.h"
#include "gui/catalogue/OptionSetEditor.h"
#include "gui/catalogue/CategoryEditor.h"
#include "gui/catalogue/ProductEditor.h"
#include "gui/catalogue/ShippingTableDialog.h"
#include "gui/catalogue/TitleBanner.h"
#include "gui/catalogue/TransferDialogs.h"
#include "core/base/ShopSide.h"
#include "core/pricelist/PriceListStore.h"
#include "core/pricelist/ListSchema.h"
#include "core/tables/Table.h"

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

using zt::ListSchema::CatPics;
using zt::ListSchema::PriceLst;
using zt::ListSchema::SelOpts;

namespace {

// Help topics of the pages (and of the first page's four sub-pages).
constexpr int kSubPageTopics[4] = {6, 7, 8, 9}; // Default Rates .. International Settings
constexpr int kPageTopics[4] = {0, 10, 11, 12}; // -, Categories, Products, Selectable Options

constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignCenter;

QTableView* makeGrid(const char* name, zt::TableModel* model, QWidget* parent)
{
    auto* grid = new QTableView(parent);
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
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return grid;
}

// Hides every column from `from` on (the table's other fields).
void hideColumnsFrom(QTableView* grid, int from)
{
    for (int c = from; c < grid->model()->columnCount(); ++c)
        grid->setColumnHidden(c, true);
}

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
    setObjectName(QStringLiteral("frmWebMain"));
    setWindowTitle(QStringLiteral("Zantrove 2001 - Version 2.0"));
    QStyle* st = style();

    // ---- toolbar: shipping setup of both sides, exit
    QToolButton* spdNShip = toolButton("spdNShip", QStringLiteral("&Retail"),
                                       QStringLiteral("Setup Retail Ship & Handling Cost Details"), this);
    QToolButton* spdRShip = toolButton("spdRShip", QStringLiteral("Re&Seller"),
                                       QStringLiteral("Setup ReSeller Ship & Handling Cost Details"), this);
    QToolButton* spdExit =
        toolButton("spdExit", QStringLiteral("E&xit"), QStringLiteral("Return to Main Screen"), this);
    spdExit->setIcon(st->standardIcon(QStyle::SP_DialogCloseButton));
    connect(spdNShip, &QToolButton::clicked, this, &CatalogueWindow::spdNShipClick);
    connect(spdRShip, &QToolButton::clicked, this, &CatalogueWindow::spdRShipClick);
    connect(spdExit, &QToolButton::clicked, this, &CatalogueWindow::spdExitClick);
    auto* shipLabel = new QLabel(QStringLiteral("Ship & Handling:"), this);
    auto* toolbar = new QHBoxLayout;
    toolbar->addWidget(shipLabel);
    toolbar->addWidget(spdNShip);
    toolbar->addWidget(spdRShip);
    toolbar->addStretch();
    toolbar->addWidget(spdExit);

    // ---- help panel
    m_helpTitle = new zt::TitleBanner(QString(), this);
    m_help = new zt::HelpPane(this);
    m_help->setObjectName(QStringLiteral("reHelp"));
    auto* helpColumn = new QVBoxLayout;
    helpColumn->addWidget(m_helpTitle);
    helpColumn->addWidget(m_help, 1);
    auto* helpPanel = new QWidget(this);
    helpPanel->setObjectName(QStringLiteral("pnlHelp"));
    helpPanel->setLayout(helpColumn);
    helpColumn->setContentsMargins(0, 0, 0, 0);
    helpPanel->setFixedWidth(270);

    // ---- the pages
    m_pgMain = new QTabWidget(this);
    m_pgMain->setObjectName(QStringLiteral("pgMain"));

    m_defaults = new zt::DefaultsPage(data, messages, m_pgMain);
    m_defaults->setObjectName(QStringLiteral("tabDefApValues"));
    m_pgMain->addTab(m_defaults, QStringLiteral("Default && Apply Values"));
    connect(m_defaults, &zt::DefaultsPage::subPageChanged, this, [this] { showPageHelp(); });
    connect(m_defaults, &zt::DefaultsPage::helpTopicRequested, this,
            [this](const QString& fileName) { showHelpFile(fileName, m_helpTitle->text()); });

    // Categories
    auto* tabCat = new QWidget(m_pgMain);
    tabCat->setObjectName(QStringLiteral("tabCatDetails"));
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
    m_grdCategory = makeGrid("grdCategory", m_categoryModel, tabCat);
    hideColumnsFrom(m_grdCategory, 2);
    m_grdCategory->setColumnWidth(0, 300);
    m_grdCategory->horizontalHeader()->setStretchLastSection(true);
    QToolButton* spdAddCat =
        toolButton("spdAddCat", QStringLiteral("&Add"), QStringLiteral("Add New Category"), tabCat);
    QToolButton* spdEditCat =
        toolButton("spdEditCat", QStringLiteral("&Edit"), QStringLiteral("Edit Category"), tabCat);
    QToolButton* spdDelCat =
        toolButton("spdDelCat", QStringLiteral("&Delete"), QStringLiteral("Delete Category"), tabCat);
    connect(spdAddCat, &QToolButton::clicked, this, &CatalogueWindow::spdAddCatClick);
    connect(spdEditCat, &QToolButton::clicked, this, &CatalogueWindow::spdEditCatClick);
    connect(spdDelCat, &QToolButton::clicked, this, &CatalogueWindow::spdDelCatClick);
    connect(m_grdCategory, &QTableView::activated, this, &CatalogueWindow::spdEditCatClick);
    auto* catLayout = new QVBoxLayout(tabCat);
    catLayout->addWidget(pageToolbar({spdAddCat, spdEditCat, spdDelCat}, tabCat));
    catLayout->addWidget(m_grdCategory, 1);
    m_pgMain->addTab(tabCat, QStringLiteral("Categories"));

    // Products of the current category
    auto* tabProd = new QWidget(m_pgMain);
    tabProd->setObjectName(QStringLiteral("tabProducts"));
    const QColor calcColour(0x1f, 0x4f, 0x8f);
    m_productModel = new zt::TableModel(
        {
            {QStringLiteral("CODE"), QStringLiteral("Product Code")},
            {QStringLiteral("PRODUCT"), QStringLiteral("Product Name")},
            {QStringLiteral("BUYPRICE"), QStringLiteral("Buy Price"), kRight, {}, {}, 2},
            {QStringLiteral("NSPEC"), QStringLiteral("Retail Spec"), kCentre},
            {QStringLiteral("RSPEC"), QStringLiteral("ReSeller Spec"), kCentre},
            {QStringLiteral("RealTaxRate"), QStringLiteral("Tax Rate (%)"), kRight, calcColour, {}, 2},
            {QStringLiteral("ActualNMarkUpRate"), QStringLiteral("ActualNMarkUpRate"), kRight, calcColour, {}, 2},
            {QStringLiteral("ActualRMarkUpRate"), QStringLiteral("ActualRMarkUpRate"), kRight, calcColour, {}, 2},
            {QStringLiteral("NTaxAmount"), QStringLiteral("NTaxAmount"), kRight, calcColour, {}, 2},
            {QStringLiteral("RTaxAmount"), QStringLiteral("RTaxAmount"), kRight, calcColour, {}, 2},
            {QStringLiteral("NPriceEx"), QStringLiteral("NPriceEx"), kRight, calcColour, {}, 2},
            {QStringLiteral("RPriceEx"), QStringLiteral("RPriceEx"), kRight, calcColour, {}, 2},
            {QStringLiteral("NPriceInc"), QStringLiteral("NPriceInc"), kRight, calcColour, {}, 2},
            {QStringLiteral("RPriceInc"), QStringLiteral("RPriceInc"), kRight, calcColour, {}, 2},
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
    m_grdProducts = makeGrid("grdProducts", m_productModel, tabProd);
    hideColumnsFrom(m_grdProducts, 14);
    m_grdProducts->setColumnWidth(0, 110);
    m_grdProducts->setColumnWidth(1, 240);
    for (int c = 2; c < 14; ++c)
        m_grdProducts->setColumnWidth(c, c == 3 || c == 4 ? 90 : 120);
    QToolButton* spdNewProd =
        toolButton("spdNewProd", QStringLiteral("&Add"), QStringLiteral("Add New Product"), tabProd);
    QToolButton* spdEditProd =
        toolButton("spdEditProd", QStringLiteral("&Edit"), QStringLiteral("Edit Product"), tabProd);
    QToolButton* spdDelProd =
        toolButton("spdDelProd", QStringLiteral("&Delete"), QStringLiteral("Delete Product"), tabProd);
    QToolButton* spdDelAllProds = toolButton("spdDelAllProds", QStringLiteral("A&ll"),
                                             QStringLiteral("Delete All Products in Category"), tabProd);
    QToolButton* spdImport = toolButton("spdImportProds", QStringLiteral("&Import..."),
                                        QStringLiteral("Import Products from a Spreadsheet File"), tabProd);
    QToolButton* spdExport = toolButton("spdExportProds", QStringLiteral("E&xport..."),
                                        QStringLiteral("Export Products to a Spreadsheet File"), tabProd);
    connect(spdNewProd, &QToolButton::clicked, this, &CatalogueWindow::spdNewProdClick);
    connect(spdEditProd, &QToolButton::clicked, this, &CatalogueWindow::spdEditProdClick);
    connect(spdDelProd, &QToolButton::clicked, this, &CatalogueWindow::spdDelProdClick);
    connect(spdDelAllProds, &QToolButton::clicked, this, &CatalogueWindow::spdDelAllProdsClick);
    connect(spdImport, &QToolButton::clicked, this, &CatalogueWindow::spdImportClick);
    connect(spdExport, &QToolButton::clicked, this, &CatalogueWindow::spdExportClick);
    connect(m_grdProducts, &QTableView::activated, this, &CatalogueWindow::spdEditProdClick);
    m_lblCategory = new QLabel(tabProd);
    m_lblCategory->setObjectName(QStringLiteral("lblCurrentCategory"));
    QFont bold = m_lblCategory->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_lblCategory->setFont(bold);
    auto* prodLayout = new QVBoxLayout(tabProd);
    auto* separator = new QWidget(tabProd);
    separator->setFixedWidth(16);
    prodLayout->addWidget(
        pageToolbar({spdNewProd, spdEditProd, spdDelProd, spdDelAllProds, separator, spdImport, spdExport}, tabProd));
    prodLayout->addWidget(m_lblCategory);
    prodLayout->addWidget(m_grdProducts, 1);
    m_pgMain->addTab(tabProd, QStringLiteral("Products"));

    // Selectable option sets
    auto* tabSel = new QWidget(m_pgMain);
    tabSel->setObjectName(QStringLiteral("tabSelOpts"));
    m_selOptModel = new zt::TableModel(
        {
            {QStringLiteral("DISPTITLE"), QStringLiteral("Display Title")},
            {QStringLiteral("OPTID"), QStringLiteral("OPTID"), kRight},
            {QStringLiteral("OPTIONS"), QStringLiteral("OPTIONS")},
        },
        this);
    m_grdSelOpts = makeGrid("grdSelOpts", m_selOptModel, tabSel);
    hideColumnsFrom(m_grdSelOpts, 1);
    m_grdSelOpts->horizontalHeader()->setStretchLastSection(true);
    m_dbmemSelOptsOptions = new QPlainTextEdit(tabSel);
    m_dbmemSelOptsOptions->setObjectName(QStringLiteral("dbmemSelOptsOptions"));
    m_dbmemSelOptsOptions->setReadOnly(true);
    m_dbmemSelOptsOptions->setLineWrapMode(QPlainTextEdit::NoWrap);
    QToolButton* spdNewSelOpt = toolButton("spdNewSelOpt", QStringLiteral("&Add"),
                                           QStringLiteral("Define New Selectable Options List"), tabSel);
    QToolButton* spdEdSelOpt = toolButton("spdEdSelOpt", QStringLiteral("&Edit"),
                                          QStringLiteral("Edit Current Selectable Options List"), tabSel);
    QToolButton* spdDelSelOpt =
        toolButton("spdDelSelOpt", QStringLiteral("&Delete"), QStringLiteral("Delete Selectable Options List"), tabSel);
    connect(spdNewSelOpt, &QToolButton::clicked, this, &CatalogueWindow::spdNewSelOptClick);
    connect(spdEdSelOpt, &QToolButton::clicked, this, &CatalogueWindow::spdEdSelOptClick);
    connect(spdDelSelOpt, &QToolButton::clicked, this, &CatalogueWindow::spdDelSelOptClick);
    connect(m_grdSelOpts, &QTableView::activated, this, &CatalogueWindow::spdEdSelOptClick);
    auto* selBody = new QHBoxLayout;
    selBody->addWidget(m_grdSelOpts, 1);
    selBody->addWidget(m_dbmemSelOptsOptions, 1);
    auto* selLayout = new QVBoxLayout(tabSel);
    selLayout->addWidget(pageToolbar({spdNewSelOpt, spdEdSelOpt, spdDelSelOpt}, tabSel));
    selLayout->addLayout(selBody, 1);
    m_pgMain->addTab(tabSel, QStringLiteral("Selectable Options"));

    // Glyphs of the page toolbars.
    for (QToolButton* b : {spdAddCat, spdNewProd, spdNewSelOpt})
        b->setIcon(st->standardIcon(QStyle::SP_FileIcon));
    for (QToolButton* b : {spdEditCat, spdEditProd, spdEdSelOpt})
        b->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    for (QToolButton* b : {spdDelCat, spdDelProd, spdDelAllProds, spdDelSelOpt})
        b->setIcon(st->standardIcon(QStyle::SP_TrashIcon));
    spdImport->setIcon(st->standardIcon(QStyle::SP_DialogOpenButton));
    spdExport->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));

    auto* body = new QHBoxLayout;
    body->addWidget(helpPanel);
    body->addWidget(m_pgMain, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addLayout(body, 1);
    resize(1180, 720);

    // ---- grids on the tables; products follow the current category
    m_categoryModel->setTable(categories());
    m_productModel->setTable(products());
    m_selOptModel->setTable(optionSets());
    connect(m_grdCategory->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { categoryChanged(); });
    connect(m_grdProducts->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { zt::followGrid(m_grdProducts, products()); });
    connect(m_grdSelOpts->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { optionSetChanged(); });
    connect(m_pgMain, &QTabWidget::currentChanged, this, [this] { showPageHelp(); });
    reloadGrid(m_grdCategory, m_categoryModel);
    categoryChanged();
    reloadGrid(m_grdSelOpts, m_selOptModel);
    optionSetChanged();
}

CatalogueWindow::~CatalogueWindow() = default;

QTabWidget* CatalogueWindow::pageControl3() const
{
    return m_defaults->subPages();
}

QLabel* CatalogueWindow::helpTitle() const
{
    return m_helpTitle;
}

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
    return m_data.table(CatPics);
}

zt::Table* CatalogueWindow::products() const
{
    return m_data.table(PriceLst);
}

zt::Table* CatalogueWindow::optionSets() const
{
    return m_data.table(SelOpts);
}

void CatalogueWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    showPageHelp();
}

void CatalogueWindow::showHelpFile(const QString& fileName, const QString& title)
{
    int topic = 0;
    for (int t = 1; t <= zt::HelpTopics::kCount; ++t) {
        if (zt::HelpTopics::fileName(t).compare(fileName, Qt::CaseInsensitive) == 0)
            topic = t;
    }
    m_helpTitle->setText(title);
    m_helpFile = zt::HelpTopics::fileName(topic);
    zt::loadHelpTopic(m_data.paths(), topic, m_help);
}

void CatalogueWindow::showPageHelp()
{
    const int page = m_pgMain->currentIndex();
    int topic = 0;
    QString title;
    if (page == DefApValuesPage) {
        const QTabWidget* sub = pageControl3();
        const int index = sub ? sub->currentIndex() : -1;
        if (index >= 0 && index < 4) {
            topic = kSubPageTopics[index];
            title = sub->tabText(index);
        }
    } else if (page > 0 && page < 4) {
        topic = kPageTopics[page];
        title = m_pgMain->tabText(page);
    }
    showHelpFile(zt::HelpTopics::fileName(topic), title.replace(QStringLiteral("&&"), QStringLiteral("&")));
}

void CatalogueWindow::reloadGrid(QTableView* grid, zt::TableModel* model)
{
    model->reload();
    zt::Table* t = model->table();
    const qint64 row = t ? t->row() : -1;
    if (row >= 0 && row < model->rowCount()) {
        grid->setCurrentIndex(model->index(static_cast<int>(row), 0));
        grid->selectRow(static_cast<int>(row));
    }
}

void CatalogueWindow::categoryChanged()
{
    zt::Table* cats = categories();
    zt::followGrid(m_grdCategory, cats);
    m_data.followCurrentCategory();
    m_lblCategory->setText(cats && cats->row() >= 0 ? QStringLiteral("Category: ") + cats->text(u"CATEGORY")
                                                    : QStringLiteral("No category"));
    if (zt::Table* p = products(); p && p->state() == zt::Table::State::Browse)
        p->first();
    reloadGrid(m_grdProducts, m_productModel);
    m_grdProducts->scrollToTop();
}

void CatalogueWindow::optionSetChanged()
{
    zt::Table* sets = optionSets();
    zt::followGrid(m_grdSelOpts, sets);
    m_dbmemSelOptsOptions->setPlainText(sets && sets->row() >= 0 ? sets->text(u"OPTIONS") : QString());
}

void CatalogueWindow::reloadAll()
{
    reloadGrid(m_grdCategory, m_categoryModel);
    categoryChanged();
    reloadGrid(m_grdSelOpts, m_selOptModel);
    optionSetChanged();
}

bool CatalogueWindow::runRowEditor(zt::Table& table, QDialog& editor, const std::function<bool(QString*)>& beforeSave)
{
    if (editor.exec() != QDialog::Accepted) {
        table.cancel();
        return false;
    }
    QString error;
    if (beforeSave && !beforeSave(&error)) {
        table.cancel();
        m_messages.error(error);
        return false;
    }
    return zt::finishRowEdit(table, true, m_messages);
}

// ---------------------------------------------------------------- categories

void CatalogueWindow::spdAddCatClick()
{
    zt::Table* cats = categories();
    if (!cats)
        return;
    if (!cats->append()) {
        m_messages.error(cats->errorString());
        return;
    }
    CategoryEditor editor(m_data, m_messages, this);
    // The identifier is taken only for an accepted row.
    runRowEditor(*cats, editor, [this, cats](QString* error) {
        const qint64 id = zt::CatalogueStatements::takeNewIdentifier(m_data, QStringLiteral("NEXTCATID"), CatPics,
                                                                     QStringLiteral("CATID"), error);
        if (id < 0)
            return false;
        if (!cats->setValue(u"CATID", id)) {
            *error = cats->errorString();
            return false;
        }
        return true;
    });
    reloadGrid(m_grdCategory, m_categoryModel);
    categoryChanged();
}

void CatalogueWindow::spdEditCatClick()
{
    zt::Table* cats = categories();
    if (!cats || cats->isEmpty()) {
        m_messages.error(QStringLiteral("No Categories to Edit!"));
        return;
    }
    zt::followGrid(m_grdCategory, cats);
    if (!cats->edit()) {
        m_messages.error(cats->errorString());
        return;
    }
    CategoryEditor editor(m_data, m_messages, this);
    runRowEditor(*cats, editor, nullptr);
    reloadGrid(m_grdCategory, m_categoryModel);
    categoryChanged();
}

void CatalogueWindow::spdDelCatClick()
{
    zt::Table* cats = categories();
    if (!cats || cats->isEmpty()) {
        m_messages.error(QStringLiteral("No Categories to Delete!"));
        return;
    }
    zt::followGrid(m_grdCategory, cats);
    m_data.followCurrentCategory();
    zt::Table* p = products();
    if (p && !p->isEmpty()) {
        m_messages.error(QStringLiteral("Can't Delete a Category that Contains Products"));
        return;
    }
    if (!m_messages.question(QStringLiteral("Really Delete Category: %1?").arg(cats->text(u"CATEGORY"))))
        return;
    if (!cats->deleteRow())
        m_messages.error(cats->errorString());
    reloadGrid(m_grdCategory, m_categoryModel);
    categoryChanged();
}

// ---------------------------------------------------------------- products

void CatalogueWindow::runProductEditor(bool add)
{
    zt::Table* p = products();
    QString error;
    ProductEditor editor(m_data, m_messages, this);
    if (!p || !m_data.openPriceSheet(&error)) {
        m_messages.error(error);
        return;
    }
    zt::Table& sheet = *m_data.table(zt::ListSchema::TmpPriceDetails);
    editor.setMode(add ? ProductEditor::Mode::Add : ProductEditor::Mode::Edit);
    bool ready = false;
    if (add)
        ready = p->append() && editor.loadSheet(&error) && sheet.edit();
    else
        ready = editor.loadSheet(&error) && p->edit() && sheet.edit();
    if (!ready) {
        if (error.isEmpty())
            error = p->state() == zt::Table::State::Browse && !add ? p->errorString() : sheet.errorString();
        if (error.isEmpty())
            error = p->errorString();
        p->cancel();
        sheet.cancel();
        m_messages.error(error);
        reloadGrid(m_grdProducts, m_productModel);
        return;
    }
    if (editor.exec() == QDialog::Accepted) {
        // The sheet is scratch; the product row is what must be whole.
        if (!sheet.post()) {
            m_messages.error(sheet.errorString());
            sheet.cancel();
        }
        if (!p->post()) {
            const QString message = p->errorString();
            p->cancel();
            m_messages.error(message);
        }
    } else {
        p->cancel();
        sheet.cancel();
    }
    reloadGrid(m_grdProducts, m_productModel);
}

void CatalogueWindow::spdNewProdClick()
{
    zt::Table* cats = categories();
    if (!cats || cats->isEmpty()) {
        m_messages.error(QStringLiteral("Must First Define at Least One Category!"));
        return;
    }
    zt::followGrid(m_grdCategory, cats);
    runProductEditor(true);
}

void CatalogueWindow::spdEditProdClick()
{
    zt::Table* p = products();
    if (!p || p->isEmpty()) {
        m_messages.error(QStringLiteral("No Products to Edit!"));
        return;
    }
    zt::followGrid(m_grdProducts, p);
    runProductEditor(false);
}

void CatalogueWindow::spdDelProdClick()
{
    zt::Table* p = products();
    if (!p || p->isEmpty()) {
        m_messages.error(QStringLiteral("No Products to Delete!"));
        return;
    }
    zt::followGrid(m_grdProducts, p);
    if (!m_messages.question(QStringLiteral("Really Delete Product - %1").arg(p->text(u"CODE"))))
        return;
    if (!p->deleteRow())
        m_messages.error(p->errorString());
    reloadGrid(m_grdProducts, m_productModel);
}

void CatalogueWindow::spdDelAllProdsClick()
{
    zt::Table* p = products();
    zt::Table* cats = categories();
    if (!p || p->isEmpty()) {
        m_messages.error(QStringLiteral("No Products to Delete!"));
        return;
    }
    zt::followGrid(m_grdCategory, cats);
    if (!m_messages.question(
            QStringLiteral("Really Delete ALL Products in the Category - %1").arg(cats->text(u"CATEGORY"))))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool ok = zt::CatalogueStatements::deleteShownProducts(m_data, &error);
    QApplication::restoreOverrideCursor();
    if (!ok)
        m_messages.error(error);
    m_data.followCurrentCategory();
    reloadGrid(m_grdProducts, m_productModel);
}

void CatalogueWindow::spdImportClick()
{
    zt::importProductsDialog(m_data, m_messages, this);
    reloadAll();
}

void CatalogueWindow::spdExportClick()
{
    zt::followGrid(m_grdCategory, categories());
    zt::exportProductsDialog(m_data, m_messages, this);
}

// ---------------------------------------------------------------- option sets

void CatalogueWindow::spdNewSelOptClick()
{
    zt::Table* sets = optionSets();
    if (!sets)
        return;
    if (!sets->append()) {
        m_messages.error(sets->errorString());
        return;
    }
    OptionSetEditor editor(m_data, m_messages, this);
    runRowEditor(*sets, editor, [this, sets](QString* error) {
        const qint64 id = zt::CatalogueStatements::takeNewIdentifier(m_data, QStringLiteral("NEXTOPTID"), SelOpts,
                                                                     QStringLiteral("OPTID"), error);
        if (id < 0)
            return false;
        if (!sets->setValue(u"OPTID", id)) {
            *error = sets->errorString();
            return false;
        }
        return true;
    });
    reloadGrid(m_grdSelOpts, m_selOptModel);
    optionSetChanged();
}

void CatalogueWindow::spdEdSelOptClick()
{
    zt::Table* sets = optionSets();
    if (!sets || sets->isEmpty()) {
        m_messages.error(QStringLiteral("Nothing to Edit!"));
        return;
    }
    zt::followGrid(m_grdSelOpts, sets);
    if (!sets->edit()) {
        m_messages.error(sets->errorString());
        return;
    }
    OptionSetEditor editor(m_data, m_messages, this);
    runRowEditor(*sets, editor, nullptr);
    reloadGrid(m_grdSelOpts, m_selOptModel);
    optionSetChanged();
}

void CatalogueWindow::spdDelSelOptClick()
{
    zt::Table* sets = optionSets();
    if (!sets || sets->isEmpty()) {
        m_messages.error(QStringLiteral("Nothing to Delete!"));
        return;
    }
    zt::followGrid(m_grdSelOpts, sets);
    const qint64 id = sets->integer(u"OPTID");
    QString error;
    const auto inUse = zt::CatalogueStatements::optionSetInUse(m_data, id, &error);
    if (!inUse) {
        m_messages.error(error);
        return;
    }
    if (*inUse) {
        m_messages.error(QStringLiteral("Can't Delete a Selectable Options Set that is in use"));
        return;
    }
    if (!m_messages.question(QStringLiteral("Really Delete Selectable Option Set - %1").arg(sets->text(u"DISPTITLE"))))
        return;
    if (!zt::CatalogueStatements::deleteOptionSet(m_data, id, &error))
        m_messages.error(error);
    reloadGrid(m_grdSelOpts, m_selOptModel);
    optionSetChanged();
}

// ---------------------------------------------------------------- toolbar

void CatalogueWindow::runShipping(bool retail)
{
    ShippingTableDialog window(m_data, m_messages, retail ? zt::ShopSide::Retail : zt::ShopSide::Reseller, this);
    window.exec();
}

void CatalogueWindow::spdNShipClick()
{
    runShipping(true);
}

void CatalogueWindow::spdRShipClick()
{
    runShipping(false);
}

void CatalogueWindow::spdExitClick()
{
    accept();
}

namespace zt {

void runCatalogueWindow(PriceListStore& data, UserMessages& messages, QWidget* parent)
{
    CatalogueWindow window(data, messages, parent);
    window.exec();
}

} // namespace zt
