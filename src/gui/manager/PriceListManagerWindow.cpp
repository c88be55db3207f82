/*
 * Shows the store's registry table of price lists in a grid and sends each toolbar action either
 * to m_ops or to a modal dialog. The registry's cursor follows the grid's current row through the
 * selection connection, which only acts while the table is in Browse state. Each action that works
 * on a chosen list calls syncSelection first, and ends with refreshGrid. refreshGrid reloads the
 * model, selects the registry's row again and, when there are no lists, replaces the grid with a
 * first-list prompt. Closing always goes through the Exit question: endProgram sets m_ended so
 * that closeEvent lets the close through.
 */
#include "gui/manager/PriceListManagerWindow.h"

#include "core/base/UserMessages.h"
#include "core/pricelist/ListFields.h"
#include "core/pricelist/Paths.h"
#include "core/pricelist/PriceListStore.h"
#include "core/tables/Table.h"
#include "gui/catalogue/CatalogueWindow.h"
#include "gui/manager/OptionSetUpgradeDialog.h"
#include "gui/manager/PriceListDetailsDialog.h"
#include "gui/manager/RestoreBackupDialog.h"
#include "gui/shop/ShopGenerationWindow.h"
#include "gui/widgets/AboutDialog.h"
#include "gui/widgets/AppIcon.h"
#include "gui/widgets/ProgressDialog.h"
#include "gui/widgets/ShellOpen.h"
#include "gui/widgets/TableModel.h"
#include "gui/widgets/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// kMaroon is passed to the first three grid columns' model entries; kNavy colours the text of the
// label above the grid.
const QColor kMaroon(128, 0, 0);
const QColor kNavy(0, 0, 128);

// Uses the desktop theme's named icon when the theme has one, and the style's standard pixmap
// otherwise.
QIcon themeIcon(const char* name, QStyle::StandardPixmap fallback, const QStyle* style)
{
    return QIcon::fromTheme(QString::fromLatin1(name), style->standardIcon(fallback));
}

} // namespace

// With Qt::CustomizeWindowHint, only the listed hints are shown, so the title bar gets no close
// button; a close from elsewhere still reaches closeEvent.
PriceListManagerWindow::PriceListManagerWindow(zt::PriceListStore& data, zt::UserMessages& messages, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowMaximizeButtonHint),
      m_data(data), m_messages(messages), m_ops(data, messages)
{
    setObjectName(QStringLiteral("priceListManagerWindow"));
    setWindowTitle(QStringLiteral("Brannoway - Zantrove 2001 v2.0"));
    setWindowIcon(zt::appIcon());
    setContextMenuPolicy(Qt::NoContextMenu);
    const QStyle* st = style();

    // ---- top toolbar
    auto* top = new QToolBar(QStringLiteral("Price-List"), this);
    top->setObjectName(QStringLiteral("topToolBar"));
    top->setMovable(false);
    top->setFloatable(false);
    top->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    top->setIconSize(QSize(24, 24));
    // The object names given here are the keys that button() and refreshGrid use to find these
    // buttons again.
    addButton(top, QStringLiteral("productDetailsButton"), QStringLiteral("&Product Details"),
              QStringLiteral("Maintain Product Details for Selected List"),
              themeIcon("x-office-spreadsheet", QStyle::SP_FileDialogDetailedView, st),
              &PriceListManagerWindow::openProductDetails);
    addButton(top, QStringLiteral("shopGenerationButton"), QStringLiteral("&Shop Generation Details"),
              QStringLiteral("Setup Details for Generated Shop Files"),
              themeIcon("applications-internet", QStyle::SP_ComputerIcon, st),
              &PriceListManagerWindow::openShopGeneration);
    addButton(top, QStringLiteral("backUpButton"), QStringLiteral("&Back Up Price-List"),
              QStringLiteral("Create Shop Files"), themeIcon("document-save", QStyle::SP_DialogSaveButton, st),
              &PriceListManagerWindow::backUpList);
    addButton(top, QStringLiteral("restoreButton"), QStringLiteral("&Restore..."),
              QStringLiteral("Put a Backup of the Selected Price-List Back"),
              themeIcon("document-revert", QStyle::SP_BrowserReload, st), &PriceListManagerWindow::restoreList);
    // This expanding spacer pushes Help and Exit to the far end of the top toolbar.
    auto* spacer = new QWidget(top);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    top->addWidget(spacer);
    addButton(top, QStringLiteral("helpButton"), QStringLiteral("&Help"), QStringLiteral("View Help System"),
              themeIcon("help-contents", QStyle::SP_DialogHelpButton, st), &PriceListManagerWindow::showHelp);
    addButton(top, QStringLiteral("exitButton"), QStringLiteral("E&xit"), QStringLiteral("Exit Zantrove"),
              themeIcon("application-exit", QStyle::SP_DialogCloseButton, st), &PriceListManagerWindow::exitProgram);
    addToolBar(Qt::TopToolBarArea, top);

    // ---- right toolbar
    auto* right = new QToolBar(QStringLiteral("Lists"), this);
    right->setObjectName(QStringLiteral("rightToolBar"));
    right->setMovable(false);
    right->setFloatable(false);
    right->setOrientation(Qt::Vertical);
    right->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    right->setIconSize(QSize(24, 24));
    addButton(right, QStringLiteral("newButton"), QStringLiteral("&New"), QStringLiteral("Setup New Price-List"),
              themeIcon("document-new", QStyle::SP_FileIcon, st), &PriceListManagerWindow::newList);
    addButton(right, QStringLiteral("modifyButton"), QStringLiteral("&Modify"),
              QStringLiteral("Modify General Details of Selected Price-List"),
              themeIcon("document-properties", QStyle::SP_FileDialogContentsView, st),
              &PriceListManagerWindow::modifyList);
    QToolButton* del = addButton(
        right, QStringLiteral("deleteButton"), QStringLiteral("&Delete"), QStringLiteral("Delete Selected Price-List"),
        themeIcon("edit-delete", QStyle::SP_TrashIcon, st), &PriceListManagerWindow::deleteList);
    // Price lists are never deleted: the button is there but not shown.
    for (QAction* action : right->actions()) {
        // QToolBar controls an added widget's visibility through the action that addWidget
        // creates, so that action is looked up and hidden instead of the button itself.
        if (right->widgetForAction(action) == del)
            action->setVisible(false);
    }
    // This vertical spacer pushes About to the bottom of the right toolbar.
    auto* rightSpacer = new QWidget(right);
    rightSpacer->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    right->addWidget(rightSpacer);
    addButton(right, QStringLiteral("aboutButton"), QStringLiteral("&About"), QStringLiteral("About Zantrove"),
              themeIcon("help-about", QStyle::SP_MessageBoxInformation, st), &PriceListManagerWindow::showAbout);
    addToolBar(Qt::RightToolBarArea, right);

    // ---- centre: the label over the grid
    auto* centre = new QWidget(this);
    m_label = new QLabel(QStringLiteral("Select The Price-List you want to work with:"), centre);
    m_label->setObjectName(QStringLiteral("selectLabel"));
    QPalette navy = m_label->palette();
    navy.setColor(QPalette::WindowText, kNavy);
    m_label->setPalette(navy);
    QFont bold = m_label->font();
    bold.setBold(true);
    m_label->setFont(bold);

    // The model has six columns in this order. Entries that give only a field and a caption take
    // the model's defaults. The last three are loaded with each row but hidden by the loop below.
    m_model = new zt::TableModel(
        {
            {QStringLiteral("PLNAME"), QStringLiteral("Name"), Qt::AlignLeft | Qt::AlignVCenter, Qt::white, kMaroon},
            {QStringLiteral("DBPATH"), QStringLiteral("PriceList Path"), Qt::AlignLeft | Qt::AlignVCenter, Qt::white,
             kMaroon},
            {QStringLiteral("CalcCalcMethod"), QStringLiteral("Calc Method"), Qt::AlignLeft | Qt::AlignVCenter,
             Qt::white, kMaroon},
            {QStringLiteral("NEXTCATID"), QStringLiteral("NEXTCATID")},
            {QStringLiteral("NEXTOPTID"), QStringLiteral("NEXTOPTID")},
            {QStringLiteral("UGVERSION"), QStringLiteral("UGVERSION")},
        },
        this);
    m_grid = new QTableView(centre);
    m_grid->setTabKeyNavigation(false); // Tab goes on to the next control, the arrows move in the grid
    m_grid->setObjectName(QStringLiteral("priceListGrid"));
    m_grid->setModel(m_model);
    m_label->setBuddy(m_grid);
    // Hides columns 3 to 5, the NEXTCATID, NEXTOPTID and UGVERSION entries. This loop must stay in
    // step with the column order above.
    for (int column = 3; column < 6; ++column)
        m_grid->setColumnHidden(column, true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(false);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->hide();
    // Each row is the font height plus 8 pixels tall; for example, a 16 px font gives 24 px rows.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    m_grid->horizontalHeader()->setHighlightSections(false);
    // Name takes the spare width, while the path and method columns size to their contents.
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // Double-click or Enter on a list: Product Details.
    connect(m_grid, &QTableView::activated, this, &PriceListManagerWindow::openProductDetails);

    // The prompt and the grid share the layout with the same stretch, and refreshGrid keeps
    // exactly one of them visible.
    m_firstListPrompt = buildFirstListPrompt(centre);
    auto* layout = new QVBoxLayout(centre);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_label);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_firstListPrompt, 1);
    setCentralWidget(centre);

    // openPriceList hands m_askMethod to m_ops. It also calls m_listWindow from the callback it
    // passes, where the kind picks the catalogue window or the shop window.
    m_progress = new ProgressDialog(this);
    m_listWindow = [this](ListWindowKind kind) {
        if (kind == ProductDetails)
            zt::runCatalogueWindow(m_data, m_messages, this);
        else
            zt::runShopWindow(m_data, m_messages, this);
    };
    m_askMethod = [this] { return zt::askOptionUpgradeMethod(m_messages, this); };

    // The connection below needs the selection model that exists once setModel has run. A row
    // change moves the registry cursor only in Browse state, so a row being appended or edited is
    // never moved away from.
    m_model->setTable(m_data.registry());
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                zt::Table* reg = m_data.registry();
                if (current.isValid() && reg && reg->state() == zt::Table::State::Browse)
                    reg->moveTo(current.row());
            });
    // Sets the first prompt/grid visibility and selects the registry's current row.
    refreshGrid();

    const QSize hint = sizeHint();
    setMinimumSize(minimumSizeHint());
    // Opens at least 660 by 340, or larger if the size hint asks for more.
    resize(qMax(660, hint.width()), qMax(340, hint.height()));
    zt::rememberPlacement(this, QStringLiteral("manager"));
    m_grid->setFocus();
}

PriceListManagerWindow::~PriceListManagerWindow() = default;

// Each button copies the toolbar's style and icon size and follows later changes through the two
// connections. Qt::TabFocus lets the keyboard reach it by Tab, while a click does not take focus.
// The button is returned so the caller can find its action again, as the Delete button does.
QToolButton* PriceListManagerWindow::addButton(QToolBar* bar, const QString& name, const QString& caption,
                                               const QString& hint, const QIcon& icon,
                                               void (PriceListManagerWindow::*slot)())
{
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setText(caption); // the ampersand gives the Alt shortcut
    button->setToolTip(hint);
    button->setStatusTip(hint);
    button->setIcon(icon);
    button->setToolButtonStyle(bar->toolButtonStyle());
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    connect(bar, &QToolBar::toolButtonStyleChanged, button, &QToolButton::setToolButtonStyle);
    connect(bar, &QToolBar::iconSizeChanged, button, &QToolButton::setIconSize);
    button->setIconSize(bar->iconSize());
    connect(button, &QToolButton::clicked, this, slot);
    bar->addWidget(button);
    return button;
}

// Searches all descendants by object name and returns null when none matches; refreshGrid checks
// for that.
QToolButton* PriceListManagerWindow::button(const QString& objectName) const
{
    return findChild<QToolButton*>(objectName);
}

// Builds the panel shown instead of the grid when the registry has no lists. Its default button
// runs newList, just as New does.
QWidget* PriceListManagerWindow::buildFirstListPrompt(QWidget* parent)
{
    auto* prompt = new QWidget(parent);
    prompt->setObjectName(QStringLiteral("firstListPrompt"));
    auto* heading = new QLabel(QStringLiteral("Create your first price list"), prompt);
    heading->setObjectName(QStringLiteral("firstListHeading"));
    QFont big = heading->font();
    big.setBold(true);
    // The heading is 1.4 times the normal size; for example, a 9 pt font becomes 12.6 pt.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    heading->setFont(big);
    auto* text = new QLabel(QStringLiteral("A price list holds your categories, products and prices, and the settings "
                                           "of the web shop made from it. Start from the sample products to see how "
                                           "it works, or from an empty list."),
                            prompt);
    text->setWordWrap(true);
    auto* create = new QPushButton(QStringLiteral("&Create a Price List..."), prompt);
    create->setObjectName(QStringLiteral("createFirstListButton"));
    create->setDefault(true);
    connect(create, &QPushButton::clicked, this, &PriceListManagerWindow::newList);
    auto* layout = new QVBoxLayout(prompt);
    // A stretch of 1 above and 2 below places the content a third of the way down instead of in
    // the centre.
    layout->addStretch(1);
    layout->addWidget(heading, 0, Qt::AlignHCenter);
    layout->addWidget(text);
    layout->addWidget(create, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    return prompt;
}

void PriceListManagerWindow::refreshGrid()
{
    // Without a list the grid gives way to the prompt, and what needs a list is off.
    const bool empty = registryEmpty();
    m_firstListPrompt->setVisible(empty);
    m_grid->setVisible(!empty);
    m_label->setVisible(!empty);
    // Only the actions that need an existing list are switched; New, Help, Exit and About stay
    // enabled.
    for (const char* name :
         {"productDetailsButton", "shopGenerationButton", "backUpButton", "restoreButton", "modifyButton"}) {
        if (QToolButton* b = button(QString::fromLatin1(name)))
            b->setEnabled(!empty);
    }
    // The model is reloaded before a row is selected so that rowCount matches the registry.
    m_model->reload();
    zt::Table* reg = m_data.registry();
    // The registry cursor picks the row. If it is out of range, for example -1, row 0 is selected;
    // with zero rows nothing is selected. For example, a cursor on row 2 of 3 selects row 2.
    const qint64 row = reg ? reg->row() : -1;
    if (row >= 0 && row < m_model->rowCount())
        m_grid->selectRow(static_cast<int>(row));
    else if (m_model->rowCount() > 0)
        m_grid->selectRow(0);
}

// True when the store has no registry or the registry has no rows. Callers test this before
// syncSelection, which uses the registry without a null check.
bool PriceListManagerWindow::registryEmpty()
{
    zt::Table* reg = m_data.registry();
    return !reg || reg->isEmpty();
}

// The grid's current row wins. With no current index, the cursor is moved to the first row only if
// it is before the first row.
void PriceListManagerWindow::syncSelection()
{
    zt::Table* reg = m_data.registry();
    const QModelIndex current = m_grid->currentIndex();
    if (current.isValid())
        reg->moveTo(current.row());
    else if (reg->row() < 0)
        reg->first();
}

// Each entry point checks for an empty registry with its own message before doing any work.
void PriceListManagerWindow::openProductDetails()
{
    if (registryEmpty()) {
        m_messages.error(QStringLiteral("Must First Define a New PriceList"));
        return;
    }
    openPriceList(ProductDetails);
}

void PriceListManagerWindow::openShopGeneration()
{
    if (registryEmpty()) {
        m_messages.error(QStringLiteral("Need to Define a New Price-List First!"));
        return;
    }
    openPriceList(ShopGeneration);
}

void PriceListManagerWindow::openPriceList(ListWindowKind kind)
{
    // The registry row must match the grid before m_ops opens the list, because the operations
    // work on the registry's current row.
    syncSelection();
    QString error;
    const auto result = m_ops.openPriceList(
        m_askMethod, m_progress, [this, kind] { m_listWindow(kind); }, &error, zt::ListOperations::Hold::Edit);
    // finish runs whatever the result was, so the progress dialog never stays up after a failure.
    m_progress->finish();
    // Unsupported shows the error and ends the program, while Failed only shows it; in both cases
    // error is filled by m_ops.
    if (result == zt::ListOperations::Result::Unsupported) {
        m_messages.error(error);
        endProgram();
        return;
    }
    if (result == zt::ListOperations::Result::Failed)
        m_messages.error(error);
    // The grid is refreshed after every result, since the list window or m_ops may have changed
    // the registry.
    refreshGrid();
}

void PriceListManagerWindow::backUpList()
{
    if (registryEmpty()) {
        m_messages.error(QStringLiteral("Nothing to BackUp!"));
        return;
    }
    syncSelection();
    m_ops.backUpPriceList();
    refreshGrid();
}

void PriceListManagerWindow::restoreList()
{
    if (registryEmpty()) {
        m_messages.error(QStringLiteral("Nothing to Restore!"));
        return;
    }
    syncSelection();
    // Lists the backups for the registry's current row, which syncSelection has just set.
    const QList<zt::BackupArchive> backups = m_ops.backups();
    if (backups.isEmpty()) {
        m_messages.information(QStringLiteral("There Are No Backups of This Price-List Yet"));
        return;
    }
    RestoreBackupDialog dialog(backups, m_data.registry()->text(zt::field::ListName), this);
    // Restores only when the dialog was accepted with a choice; a negative chosen() means nothing
    // was picked.
    if (dialog.exec() == QDialog::Accepted && dialog.chosen() >= 0)
        m_ops.restorePriceList(backups[dialog.chosen()]);
    refreshGrid();
}

void PriceListManagerWindow::showHelp()
{
    // Opens the help page found under the store's help directory.
    zt::openInBrowser(QStringLiteral("hlp0400.html"), m_data.paths().native(zt::RelPath::HelpDir), m_messages, this);
}

void PriceListManagerWindow::exitProgram()
{
    if (m_messages.question(QStringLiteral("Really Exit Zantrove?")))
        endProgram();
}

void PriceListManagerWindow::endProgram()
{
    // m_ended is set before close() so that closeEvent accepts this close instead of asking again.
    m_ended = true;
    close();
    // Ends the event loop of a running program (quit() does nothing outside exec()).
    QCoreApplication::quit();
}

void PriceListManagerWindow::closeEvent(QCloseEvent* event)
{
    // The window manager's close asks like Exit does.
    if (!m_ended) {
        // The close is refused here. If the user confirms, exitProgram calls endProgram, whose
        // close() then passes this check.
        event->ignore();
        exitProgram();
        return;
    }
    QMainWindow::closeEvent(event);
}

void PriceListManagerWindow::newList()
{
    QString error;
    // m_ops supplies the store to this callback. The dialog's result tells m_ops whether to keep
    // the new row. startEmpty is read even when the dialog is cancelled.
    const auto result = m_ops.newList(
        [this](zt::PriceListStore& data, bool* startEmpty) {
            PriceListDetailsDialog dialog(data, m_messages, this);
            const bool accepted = dialog.exec() == QDialog::Accepted;
            *startEmpty = dialog.startEmpty();
            return accepted;
        },
        &error);
    // Only Failed is reported; a cancelled dialog ends quietly.
    if (result == zt::ListOperations::Result::Failed)
        m_messages.error(error);
    refreshGrid();
}

void PriceListManagerWindow::modifyList()
{
    if (registryEmpty()) {
        m_messages.error(QStringLiteral("Nothing to Modify!"));
        return;
    }
    syncSelection();
    // A false result returns without a message here.
    if (!m_ops.canModify())
        return;
    QString error;
    // The dialog's tax-region grid needs this list's tax regions opened before it is built.
    if (!m_data.openListTaxRegions(&error)) {
        m_messages.error(error);
        return;
    }
    zt::Table& reg = *m_data.registry();
    // The dialog edits fields of the registry's current row, so that row must be in edit state
    // first; if it cannot be, the table's error is shown.
    if (!reg.edit()) {
        m_messages.error(reg.errorString());
        return;
    }
    {
        PriceListDetailsDialog dialog(m_data, m_messages, this);
        // Modify edits an existing list, so the start-empty choice is turned off.
        dialog.setStartEmptyEnabled(false);
        // The dialog result and the row in edit state go to finishRowEdit. The dialog is destroyed
        // at the closing brace, before refreshGrid reloads the grid.
        zt::finishRowEdit(reg, dialog.exec() == QDialog::Accepted, m_messages);
    }
    refreshGrid();
}

void PriceListManagerWindow::deleteList()
{
    // Only the empty check reports anything; with lists present, this slot does nothing.
    if (registryEmpty()) {
        m_messages.error(QStringLiteral("Nothing to Delete!"));
        return;
    }
    // Price lists are never deleted.
}

void PriceListManagerWindow::showAbout()
{
    // Runs the About dialog modally, with setSplash(false).
    AboutDialog about(this);
    about.setSplash(false);
    about.exec();
}
