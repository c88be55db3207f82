// The price-list manager on a real program folder: refusals on an empty registry, New,
// Modify, opening a list (with the upgrade of an older list and the unsupported version),
// backup, help and Exit.
#include "support/UiTestSupport.h"

#include "core/pricelist/ListLock.h"
#include "core/pricelist/ListSchema.h"
#include "core/tables/Table.h"
#include "gui/manager/PriceListManagerWindow.h"
#include "gui/widgets/ProgressDialog.h"
#include "gui/widgets/ShellOpen.h"
#include "gui/widgets/TableModel.h"
#include "support/ListHolder.h"
#include "support/OldListBuilder.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QSysInfo>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

using namespace zt;
using zt::test::child;
using zt::test::ProgramFolder;
using zt::test::RecordedMessages;
using zt::test::whenModal;

namespace {

// Each test gets a fresh program folder, a message recorder and a manager window built on the
// folder's data; tests click its buttons and answer the dialogs it opens through whenModal.
class PriceListManagerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.ok()) << folder.error().toStdString();
        // Built only once the folder is known to be ready, so a failed folder never reaches the
        // window.
        window = std::make_unique<PriceListManagerWindow>(folder.data(), messages);
    }

    // The registry table, one row per price list.
    Table& reg() { return *folder.data().registry(); }

    // Clicks New and accepts the general details dialog with this name (method 1).
    void newList(const QString& name, bool startEmpty = false)
    {
        // Queued before the click so it runs inside the details dialog's exec(); button 0 is calc
        // method 1, stored as CALCMETH 1.
        whenModal([name, startEmpty](QWidget* dialog) {
            child<QLineEdit>(dialog, "nameEdit")->setText(name);
            child<QCheckBox>(dialog, "startEmptyBox")->setChecked(startEmpty);
            dialog->findChild<QButtonGroup*>(QStringLiteral("calcMethodGroup"))->button(0)->click();
            child<QPushButton>(dialog, "okButton")->click();
        });
        window->button(QStringLiteral("newButton"))->click();
    }

    // The grid's rows as "Name|PriceList Path|Calc Method".
    QStringList gridRows() const
    {
        // Reads only the first three model columns, which are the visible Name, path and method
        // columns.
        QStringList rows;
        const QAbstractItemModel* model = window->priceListGrid()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows << QStringLiteral("%1|%2|%3")
                        .arg(model->index(row, 0).data().toString(), model->index(row, 1).data().toString(),
                             model->index(row, 2).data().toString());
        return rows;
    }

    ProgramFolder folder;
    RecordedMessages messages;
    // Declared last, so it is destroyed first, before the recorder and the folder it was built on.
    std::unique_ptr<PriceListManagerWindow> window;
};

// Every toolbar button's caption, tooltip and visibility after show(), with Delete present but
// hidden; the grid shows three columns, hides three registry fields and selects whole rows.
TEST_F(PriceListManagerWindowTest, ToolbarCaptionsHintsAndGrid)
{
    struct Case {
        const char* name;
        const char* caption;
        const char* hint;
        bool shown;
    } cases[] = {
        {"productDetailsButton", "&Product Details", "Maintain Product Details for Selected List", true},
        {"shopGenerationButton", "&Shop Generation Details", "Setup Details for Generated Shop Files", true},
        {"backUpButton", "&Back Up Price-List", "Create Shop Files", true},
        {"restoreButton", "&Restore...", "Put a Backup of the Selected Price-List Back", true},
        {"helpButton", "&Help", "View Help System", true},
        {"exitButton", "E&xit", "Exit Zantrove", true},
        {"newButton", "&New", "Setup New Price-List", true},
        {"modifyButton", "&Modify", "Modify General Details of Selected Price-List", true},
        {"deleteButton", "&Delete", "Delete Selected Price-List", false},
        {"aboutButton", "&About", "About Zantrove", true},
    };
    // isVisible() is true only for a shown window, so the window is shown before the visibility
    // checks.
    window->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QToolButton* b = window->button(QString::fromLatin1(c.name));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), QString::fromLatin1(c.caption));
        EXPECT_EQ(b->toolTip(), QString::fromLatin1(c.hint));
        EXPECT_EQ(b->isVisible(), c.shown);
    }
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Brannoway - Zantrove 2001 v2.0"));
    const QTableView* grid = window->priceListGrid();
    const QAbstractItemModel* model = grid->model();
    QStringList shown, hidden;
    for (int column = 0; column < model->columnCount(); ++column)
        (grid->isColumnHidden(column) ? hidden : shown) << model->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(shown, (QStringList{"Name", "PriceList Path", "Calc Method"}));
    EXPECT_EQ(hidden, (QStringList{"NEXTCATID", "NEXTOPTID", "UGVERSION"}));
    EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
}

// With no price list the window shows a first-list prompt instead of the grid and disables the
// list buttons; each list operation, called directly, still refuses with its own message; the
// prompt's button then creates the first list.
TEST_F(PriceListManagerWindowTest, AnEmptyRegistryRefusesEveryListOperation)
{
    ASSERT_TRUE(reg().isEmpty());
    struct Case {
        const char* button;
        const char* message;
    } cases[] = {
        {"productDetailsButton", "error: Must First Define a New PriceList"},
        {"shopGenerationButton", "error: Need to Define a New Price-List First!"},
        {"backUpButton", "error: Nothing to BackUp!"},
        {"restoreButton", "error: Nothing to Restore!"},
        {"modifyButton", "error: Nothing to Modify!"},
        {"deleteButton", "error: Nothing to Delete!"},
    };
    // The first start shows the prompt in place of the grid, and what needs a list is off.
    window->show();
    EXPECT_TRUE(child<QWidget>(window.get(), "firstListPrompt")->isVisible());
    EXPECT_EQ(child<QLabel>(window.get(), "firstListHeading")->text(), QStringLiteral("Create your first price list"));
    EXPECT_FALSE(window->priceListGrid()->isVisible());
    // Each operation still refuses when reached some other way.
    const QMap<QString, void (PriceListManagerWindow::*)()> operations = {
        {QStringLiteral("productDetailsButton"), &PriceListManagerWindow::openProductDetails},
        {QStringLiteral("shopGenerationButton"), &PriceListManagerWindow::openShopGeneration},
        {QStringLiteral("backUpButton"), &PriceListManagerWindow::backUpList},
        {QStringLiteral("restoreButton"), &PriceListManagerWindow::restoreList},
        {QStringLiteral("modifyButton"), &PriceListManagerWindow::modifyList},
        {QStringLiteral("deleteButton"), &PriceListManagerWindow::deleteList},
    };
    for (const Case& c : cases) {
        messages.log.clear();
        QToolButton* button = window->button(QString::fromLatin1(c.button));
        // Delete is left out of the enabled check; it is the button that is hidden.
        if (button->objectName() != QStringLiteral("deleteButton")) {
            EXPECT_FALSE(button->isEnabled()) << c.button;
        }
        (window.get()->*operations.value(button->objectName()))();
        // Each refusal logs exactly one error and asks nothing.
        EXPECT_EQ(messages.log, QStringList{QString::fromLatin1(c.message)}) << c.button;
    }
    EXPECT_TRUE(window->button(QStringLiteral("newButton"))->isEnabled());
    EXPECT_TRUE(reg().isEmpty());
    // Nothing was created on disk: the first list's folder does not exist yet.
    EXPECT_FALSE(QFileInfo::exists(folder.native(QStringLiteral("Price Lists\\Default"))));

    // The prompt's button makes the first list, and the grid takes the prompt's place.
    whenModal([](QWidget* dialog) {
        child<QLineEdit>(dialog, "nameEdit")->setText(QStringLiteral("First"));
        dialog->findChild<QButtonGroup*>(QStringLiteral("calcMethodGroup"))->button(0)->click();
        child<QPushButton>(dialog, "okButton")->click();
    });
    // Only this click opens the details dialog here; accepting it adds the registry row and swaps
    // the prompt for the grid.
    child<QPushButton>(window.get(), "createFirstListButton")->click();
    EXPECT_FALSE(child<QWidget>(window.get(), "firstListPrompt")->isVisible());
    EXPECT_TRUE(window->priceListGrid()->isVisible());
    EXPECT_TRUE(window->button(QStringLiteral("productDetailsButton"))->isEnabled());
    EXPECT_EQ(reg().rowCount(), 1);
    window->hide();
}

// Each visible button's shortcut is Alt plus the letter after the ampersand in its caption, so
// "E&xit" gives Alt+X; the hidden Delete is not listed.
TEST_F(PriceListManagerWindowTest, EveryButtonHasItsAltShortcut)
{
    const struct {
        const char* button;
        QKeySequence keys;
    } cases[] = {
        {"productDetailsButton", QKeySequence(Qt::ALT | Qt::Key_P)},
        {"shopGenerationButton", QKeySequence(Qt::ALT | Qt::Key_S)},
        {"backUpButton", QKeySequence(Qt::ALT | Qt::Key_B)},
        {"restoreButton", QKeySequence(Qt::ALT | Qt::Key_R)},
        {"helpButton", QKeySequence(Qt::ALT | Qt::Key_H)},
        {"exitButton", QKeySequence(Qt::ALT | Qt::Key_X)},
        {"newButton", QKeySequence(Qt::ALT | Qt::Key_N)},
        {"modifyButton", QKeySequence(Qt::ALT | Qt::Key_M)},
        {"aboutButton", QKeySequence(Qt::ALT | Qt::Key_A)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(window->button(QString::fromLatin1(c.button))->shortcut(), c.keys) << c.button;
}

TEST_F(PriceListManagerWindowTest, NewNumbersTheFoldersAndCancelLeavesNothing)
{
    // The first list gets "Price Lists\Default\" and the next "List 1", each selected once added
    // and given its data file and upload folders; a cancelled New adds no row and creates no "List
    // 2".
    newList(QStringLiteral("First"));
    // The second list is started empty; its grid row still names method 1.
    newList(QStringLiteral("Second"), true);
    EXPECT_EQ(gridRows(), (QStringList{"First|Price Lists\\Default\\|MarkUp on Buy - Tax on Buy",
                                       "Second|Price Lists\\List 1\\|MarkUp on Buy - Tax on Buy"}));
    EXPECT_EQ(window->priceListGrid()->currentIndex().row(), 1); // the new list is selected
    EXPECT_TRUE(QFileInfo::exists(folder.native(QStringLiteral("Price Lists\\List 1\\PriceLst.Dbf"))));
    EXPECT_TRUE(QFileInfo(folder.native(QStringLiteral("Price Lists\\List 1\\upload files\\tradeacc"))).isDir());

    // Cancelled: no row, no folder.
    whenModal([](QWidget* dialog) {
        child<QLineEdit>(dialog, "nameEdit")->setText(QStringLiteral("Never"));
        child<QPushButton>(dialog, "cancelButton")->click(); // "Really Cancel Changes?" Yes
    });
    // The lambda edits the name and cancels, and the discard question, with no queued answer,
    // takes the recorder's default, which lets the dialog close.
    window->button(QStringLiteral("newButton"))->click();
    EXPECT_EQ(messages.log, QStringList{QStringLiteral("question [Discard Changes]: Really Cancel Changes?")});
    EXPECT_EQ(reg().rowCount(), 2);
    EXPECT_EQ(gridRows().size(), 2);
    EXPECT_FALSE(QFileInfo::exists(folder.native(QStringLiteral("Price Lists\\List 2"))));
    // The cancelled New leaves calculated fields not paused.
    EXPECT_FALSE(folder.data().calcFieldsPaused());
}

// Modify opens the details dialog on the selected row with its current name and Start Empty
// disabled; Ok writes and posts that row in place, while Cancel keeps its values.
TEST_F(PriceListManagerWindowTest, ModifyEditsTheSelectedRowInPlace)
{
    newList(QStringLiteral("First"));
    newList(QStringLiteral("Second"));
    window->priceListGrid()->selectRow(0);
    whenModal([](QWidget* dialog) {
        EXPECT_FALSE(child<QCheckBox>(dialog, "startEmptyBox")->isEnabled());
        EXPECT_EQ(child<QLineEdit>(dialog, "nameEdit")->text(), QStringLiteral("First"));
        child<QLineEdit>(dialog, "nameEdit")->setText(QStringLiteral("Renamed"));
        // Button 2 is method 3, shown in the grid as "MarkUp on Buy - Tax on (Buy + MarkUp)".
        dialog->findChild<QButtonGroup*>(QStringLiteral("calcMethodGroup"))->button(2)->click();
        child<QPushButton>(dialog, "okButton")->click();
    });
    window->button(QStringLiteral("modifyButton"))->click();
    EXPECT_EQ(gridRows(), (QStringList{"Renamed|Price Lists\\Default\\|MarkUp on Buy - Tax on (Buy + MarkUp)",
                                       "Second|Price Lists\\List 1\\|MarkUp on Buy - Tax on Buy"}));
    EXPECT_EQ(reg().state(), Table::State::Browse);
    EXPECT_EQ(folder.data().currentListDir(), QStringLiteral("Price Lists\\List 1\\")); // Modify leaves it

    // Cancelled: the row keeps its values.
    whenModal([](QWidget* dialog) {
        child<QLineEdit>(dialog, "nameEdit")->setText(QStringLiteral("Dropped"));
        child<QPushButton>(dialog, "cancelButton")->click();
    });
    window->button(QStringLiteral("modifyButton"))->click();
    EXPECT_EQ(gridRows().first(),
              QStringLiteral("Renamed|Price Lists\\Default\\|MarkUp on Buy - Tax on (Buy + MarkUp)"));
}

TEST_F(PriceListManagerWindowTest, ModifyOfAListInTheOldLayoutAsksForProductDetailsFirst)
{
    newList(QStringLiteral("Old"));
    // Removing the list's TaxRegions.db puts it in the older layout, which Modify refuses until
    // Product Details has upgraded it.
    ASSERT_TRUE(QFile::remove(folder.native(QStringLiteral("Price Lists\\Default\\TaxRegions.db"))));
    messages.log.clear();
    window->button(QStringLiteral("modifyButton"))->click(); // no dialog may open
    EXPECT_EQ(messages.log,
              QStringList{QStringLiteral("error: Must Select \"Product Details\" 1st to Upgrade Price-List to v2.0")});
    // The row keeps its name and stays in browse state, so the refusal touched nothing.
    EXPECT_EQ(reg().text(u"PLNAME"), QStringLiteral("Old"));
    EXPECT_EQ(reg().state(), Table::State::Browse);
}

TEST_F(PriceListManagerWindowTest, OpeningAListShowsItsWindowWithTheTablesOpen)
{
    newList(QStringLiteral("Shop"));
    QList<int> shown;
    bool tablesOpen = false;
    // The callback runs in place of the list window and gets its kind; while it runs, the Products
    // and Categories tables must be open.
    window->setListWindow([&](PriceListManagerWindow::ListWindowKind kind) {
        shown.append(kind);
        tablesOpen = folder.data().table(ListTable::Products) && folder.data().table(ListTable::Categories);
    });
    window->button(QStringLiteral("productDetailsButton"))->click();
    window->button(QStringLiteral("shopGenerationButton"))->click();
    EXPECT_EQ(shown, (QList<int>{PriceListManagerWindow::ProductDetails, PriceListManagerWindow::ShopGeneration}));
    EXPECT_TRUE(tablesOpen);
    // Once the callback returns, the list's tables are closed again.
    EXPECT_EQ(folder.data().table(ListTable::Products), nullptr); // closed again
    EXPECT_TRUE(messages.log.isEmpty()) << messages.log.join(u'\n').toStdString();
    // Opening a list does not end the program.
    EXPECT_FALSE(window->hasEnded());
}

TEST_F(PriceListManagerWindowTest, ProductDetailsOnActivatingARowOpensTheCatalogueWindow)
{
    // No list-window callback is set here, so activating the row opens the real catalogue window
    // as a modal.
    newList(QStringLiteral("Shop"));
    QTableView* grid = window->priceListGrid();
    QString title;
    zt::test::whenModal([&](QWidget* modal) {
        title = modal->windowTitle();
        // The exit button is looked up by object name; if it is missing the lambda leaves the
        // window as it is.
        if (auto* exitButton = modal->findChild<QAbstractButton*>(QStringLiteral("spdExit")))
            exitButton->click();
    });
    // Emitting activated does what a double-click or Enter on row 0 does.
    emit grid->activated(grid->model()->index(0, 0)); // a double-click or Enter on the row
    EXPECT_EQ(title, QStringLiteral("Shop - Zantrove 2001 - Version 2.0"));
    EXPECT_TRUE(messages.log.isEmpty()) << messages.last().toStdString();
    // Opening the list leaves Default.If2 in its folder.
    EXPECT_TRUE(QFileInfo::exists(folder.native(QStringLiteral("Price Lists\\Default\\Default.If2"))));
}

// A list at UGVERSION "1d" is refused with one error; the program ends and hides the window, and
// neither the registry value nor the bytes of the list's PriceLst.Dbf change.
TEST_F(PriceListManagerWindowTest, AnUnsupportedVersionEndsTheProgramWithoutChangingTheList)
{
    newList(QStringLiteral("Ancient"));
    // Chained with && so that the first failing step stops the rest and fails the assertion.
    ASSERT_TRUE(reg().edit() && reg().setValue(u"UGVERSION", QStringLiteral("1d")) && reg().post());
    // A byte snapshot of the list's data file, compared after the refusal.
    const QByteArray before = zt::test::readFile(folder.native(QStringLiteral("Price Lists\\Default\\PriceLst.Dbf")));
    window->show();
    messages.log.clear();
    window->button(QStringLiteral("productDetailsButton"))->click();
    EXPECT_EQ(messages.log,
              QStringList{QStringLiteral("error: Sorry but Zantrove No Longer Supports Versions 1.1d and Below")});
    EXPECT_TRUE(window->hasEnded());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(reg().text(u"UGVERSION"), QStringLiteral("1d"));
    EXPECT_EQ(zt::test::readFile(folder.native(QStringLiteral("Price Lists\\Default\\PriceLst.Dbf"))), before);
}

// A registry row at "1e" over a list written in the older layout is upgraded on opening: the
// option-set dialog asks for a method, then the row becomes version "2", TaxRegions.db appears and
// the list window opens once.
TEST_F(PriceListManagerWindowTest, AnOlderListIsUpgradedWithTheChosenMethod)
{
    ASSERT_TRUE(reg().append() && reg().setValue(u"PLNAME", QStringLiteral("Old")) &&
                reg().setValue(u"DBPATH", QStringLiteral("Price Lists\\Default\\")) &&
                reg().setValue(u"UGVERSION", QStringLiteral("1e")) && reg().setValue(u"CALCMETH", 1) &&
                reg().setValue(u"RNSHIPOPT", QStringLiteral("F00F00")) && reg().post());
    QString error;
    // The product's POPT1 holds two option values, "Small" and "Large", separated by CR LF.
    ASSERT_TRUE(zt::test::OldListBuilder(folder.native(QStringLiteral("Price Lists\\Default")))
                    .addCategory({{"CATEGORY", "Tools"}})
                    .addProduct({{"CODE", "H1"},
                                 {"CATEGORY", "Tools"},
                                 {"PRODUCT", "Hammer"},
                                 {"PNAME1", "Size"},
                                 {"POPT1", "Small\r\nLarge"}})
                    .write(&error))
        << error.toStdString();
    // The registry row was added behind the window's back, so the grid is reloaded before use.
    window->refreshGrid();

    // Runs inside the option-set dialog: Select without a method is refused and the dialog stays;
    // with method 2, the first confirmation answered No keeps it, the second answered Yes closes
    // it.
    whenModal([this](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Selectable Options"));
        auto* select = child<QPushButton>(dialog, "selectButton");
        select->click(); // no method yet
        EXPECT_EQ(messages.last(), QStringLiteral("error: You Must First Select a Method"));
        EXPECT_TRUE(dialog->isVisible());
        child<QRadioButton>(dialog, "method2Button")->click();
        // Queued answers are used in order: No for the first confirmation, then Yes.
        messages.answers = {false, true};
        select->click(); // No: stays
        EXPECT_TRUE(dialog->isVisible());
        select->click(); // Yes
    });
    int windowsShown = 0;
    window->setListWindow([&](PriceListManagerWindow::ListWindowKind) { ++windowsShown; });
    window->button(QStringLiteral("productDetailsButton"))->click();
    // The refusal, then the confirmation question twice, once per Select click.
    EXPECT_EQ(messages.log, (QStringList{QStringLiteral("error: You Must First Select a Method"),
                                         QStringLiteral("question: Are you Sure you want to use Mehtod 2"),
                                         QStringLiteral("question: Are you Sure you want to use Mehtod 2")}));
    EXPECT_EQ(windowsShown, 1);
    EXPECT_EQ(reg().text(u"UGVERSION"), QStringLiteral("2"));
    EXPECT_TRUE(QFileInfo::exists(folder.native(QStringLiteral("Price Lists\\Default\\TaxRegions.db"))));
    // The progress window shown during the upgrade is hidden again afterwards.
    EXPECT_FALSE(window->progress()->isVisible());
}

// Restore reports when there are no backups; a declined backup writes no archive; an accepted one
// logs where it was saved. Restore lists the backups newest first and, before putting the chosen
// one back, backs up the current state, so two archives become three; a cancelled Restore changes
// nothing.
TEST_F(PriceListManagerWindowTest, BackUpAndRestoreThroughTheWindow)
{
    newList(QStringLiteral("Shop"));
    const QString list = folder.native(QStringLiteral("Price Lists\\Default\\"));
    const QString backups = folder.native(QStringLiteral("Backup Files\\Price Lists\\Default"));
    messages.log.clear();
    window->button(QStringLiteral("restoreButton"))->click();
    EXPECT_EQ(messages.log, QStringList{QStringLiteral("info: There Are No Backups of This Price-List Yet")});

    messages.log.clear();
    // One No is queued for the first backup question; the second question falls to the recorder's
    // default, and the one archive found afterwards shows it ran.
    messages.answers = {false};
    window->button(QStringLiteral("backUpButton"))->click();
    EXPECT_EQ(QDir(backups).entryList(QDir::Files).size(), 0);
    // Different file contents before each backup, so the restored text shows which backup came
    // back.
    zt::test::writeFile(list + QStringLiteral("html inserts/about.html"), "first");
    window->button(QStringLiteral("backUpButton"))->click();
    const QStringList archives = QDir(backups).entryList({QStringLiteral("*.zip")}, QDir::Files);
    ASSERT_EQ(archives.size(), 1);
    EXPECT_EQ(
        messages.log,
        (QStringList{QStringLiteral("question: BackUp Current PriceList - The Last 10 Backups of the List Are Kept"),
                     QStringLiteral("question: BackUp Current PriceList - The Last 10 Backups of the List Are Kept"),
                     QStringLiteral("message: BackUp of Price-List Completed\n\nSaved as %1")
                         .arg(QDir(backups).filePath(archives[0]))}));
    zt::test::writeFile(list + QStringLiteral("html inserts/about.html"), "second");
    window->button(QStringLiteral("backUpButton"))->click();
    zt::test::writeFile(list + QStringLiteral("html inserts/about.html"), "third");

    // Restore...: the two backups, newest first with their dates and sizes; the older one is chosen.
    QStringList rows;
    // Column 2 holds the archive name, column 0 a date and column 1 a size in bytes or KiB; item 1
    // is the older of the two, since the list is newest first.
    whenModal([&](QWidget* dialog) {
        auto* backupList = child<QTreeWidget>(dialog, "backupList");
        ASSERT_NE(backupList, nullptr);
        for (int i = 0; i < backupList->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = backupList->topLevelItem(i);
            rows << item->text(2);
            EXPECT_FALSE(item->text(0).isEmpty());
            EXPECT_TRUE(item->text(1).endsWith(QLatin1String("bytes")) || item->text(1).endsWith(QLatin1String("KiB")))
                << item->text(1).toStdString();
        }
        backupList->setCurrentItem(backupList->topLevelItem(1));
        // Only when ZT_SCREENSHOT_DIR is set: waits 200 ms for painting and saves a picture of the
        // dialog there.
        if (const QString dir = qEnvironmentVariable("ZT_SCREENSHOT_DIR"); !dir.isEmpty()) {
            QTest::qWait(200);
            EXPECT_TRUE(dialog->grab().save(QDir(dir).filePath(QStringLiteral("restore-backup.png"))));
        }
        child<QPushButton>(dialog, "okButton")->click();
    });
    messages.log.clear();
    window->button(QStringLiteral("restoreButton"))->click();
    ASSERT_EQ(rows.size(), 2);
    // The older backup, second in the list, is the first archive made, which confirms newest-first
    // order.
    EXPECT_EQ(rows[1], archives[0]);
    // The chosen backup was made when the file read "first", and that text is back.
    EXPECT_EQ(zt::test::readFile(list + QStringLiteral("html inserts/about.html")), "first");
    ASSERT_EQ(messages.log.size(), 2) << messages.log.join(u'\n').toStdString();
    EXPECT_TRUE(messages.log[0].startsWith(QStringLiteral("question [Restore]: Restore the Backup of ")));
    // The state before the restore ("third") is the newest backup now.
    ASSERT_EQ(QDir(backups).entryList({QStringLiteral("*.zip")}, QDir::Files).size(), 3);
    // The text after " saved as " in the second message is the path of the backup made of the
    // pre-restore state; it must be a new file in the backup folder, not one of the two listed.
    const QFileInfo before(messages.log[1].section(QStringLiteral(" saved as "), 1));
    EXPECT_TRUE(before.isFile()) << messages.log[1].toStdString();
    EXPECT_EQ(before.absolutePath(), QDir(backups).absolutePath());
    EXPECT_FALSE(rows.contains(before.fileName()));

    // Cancelled, nothing changes.
    whenModal([](QWidget* dialog) { child<QPushButton>(dialog, "cancelButton")->click(); });
    // The queued lambda cancels the restore dialog, so no archive is added and the file keeps
    // "first".
    window->button(QStringLiteral("restoreButton"))->click();
    EXPECT_EQ(QDir(backups).entryList({QStringLiteral("*.zip")}, QDir::Files).size(), 3);
    EXPECT_EQ(zt::test::readFile(list + QStringLiteral("html inserts/about.html")), "first");
}

// Opening a list claims editing for this process and releases the claim when the list window
// returns; while a child process holds the claim, the list opens read-only with a reason naming
// that process, and read-only ends with the window.
TEST_F(PriceListManagerWindowTest, AListThatAnotherCopyHasOpenOpensReadOnlyAndTheClaimEndsWithTheWindow)
{
    newList(QStringLiteral("Shop"));
    const QString list = folder.native(QStringLiteral("Price Lists\\Default"));
    // A holder is named as "process <pid> on <host>", here this test process.
    const QString me = QStringLiteral("process %1 on %2").arg(::getpid()).arg(QSysInfo::machineHostName());
    QStringList seen;
    window->setListWindow([&](PriceListManagerWindow::ListWindowKind) {
        seen << (folder.data().isReadOnly() ? folder.data().readOnlyReason() : QStringLiteral("writable"));
        seen << ListLock::editingHolder(list);
    });
    window->button(QStringLiteral("productDetailsButton"))->click();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("writable"), me}));
    // An empty holder after the window returns shows the claim was released.
    EXPECT_EQ(ListLock::editingHolder(list), QString());

    // The child process claims editing of the list and returns its pid, which must be positive.
    const pid_t other = zt::test::claimEditingInChild(list);
    ASSERT_GT(other, 0);
    seen.clear();
    window->button(QStringLiteral("productDetailsButton"))->click();
    const QString them = QStringLiteral("process %1 on %2").arg(other).arg(QSysInfo::machineHostName());
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[0].contains(them)) << seen[0].toStdString();
    EXPECT_EQ(seen[1], them);
    // Read-only ends once the window callback has returned.
    EXPECT_FALSE(folder.data().isReadOnly());
    // Ends the child so its claim does not outlive the test.
    zt::test::killChild(other);
    EXPECT_TRUE(messages.log.isEmpty()) << messages.log.join(u'\n').toStdString();
}

TEST_F(PriceListManagerWindowTest, HelpOpensTheStartPageOfTheHelpFilesOrSaysWhereItIs)
{
    const QString start = QFileInfo(folder.native(QStringLiteral("Help Files\\hlp0400.html"))).canonicalFilePath();
    // For both opener statuses Help opens hlp0400.html; status 0 logs nothing, while status 3 logs
    // one error naming the missing browser and ending with the page.
    for (const int status : {0, 3}) { // 3: the opener found no browser
        // The opener records each URL it is asked to open and returns the given status.
        zt::test::FakeOpener opener(status);
        messages.log.clear();
        window->button(QStringLiteral("helpButton"))->click();
        // The opener runs without blocking; events are processed until none is running, then
        // deferred deletions are delivered before the opened URLs are read.
        while (zt::openersRunning() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(opener.opened().size(), 1) << status;
        // Canonical paths are compared so that differences in how the path is written do not
        // matter.
        EXPECT_EQ(QFileInfo(QUrl(opener.opened().first()).toLocalFile()).canonicalFilePath(), start);
        if (status == 0) {
            EXPECT_TRUE(messages.log.isEmpty()) << messages.log.join(u'\n').toStdString();
        } else {
            ASSERT_EQ(messages.log.size(), 1);
            EXPECT_TRUE(messages.log.first().startsWith(QStringLiteral("error [")));
            EXPECT_TRUE(messages.log.first().contains(QStringLiteral("xdg-open found no web browser")));
            EXPECT_TRUE(messages.log.first().endsWith(QStringLiteral("hlp0400.html")));
        }
    }
}

// Exit asks first: No keeps the program running and the window shown; the window manager's close
// asks the same question; Yes ends the program and hides the window.
TEST_F(PriceListManagerWindowTest, ExitAsksAndNoKeepsTheProgramRunning)
{
    window->show();
    messages.answers = {false};
    window->button(QStringLiteral("exitButton"))->click();
    EXPECT_FALSE(window->hasEnded());
    EXPECT_TRUE(window->isVisible());
    // With the queue empty, this default answers the question the close asks.
    messages.defaultAnswer = false;
    window->close(); // the window manager's close asks the same
    EXPECT_TRUE(window->isVisible());
    messages.answers = {true};
    window->button(QStringLiteral("exitButton"))->click();
    EXPECT_TRUE(window->hasEnded());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(messages.log.first(), QStringLiteral("question: Really Exit Zantrove?"));
}

TEST_F(PriceListManagerWindowTest, NewEditsTheRegionsOfItsOwnListAndNeverTheTemplate)
{
    // The tax-region template in the program folder must come out byte-identical, with its folder
    // holding the same files.
    const QString templatePath = folder.native(QStringLiteral("Db-d\\TaxRegions.db"));
    const QByteArray templateBytes = zt::test::readFile(templatePath);
    ASSERT_FALSE(templateBytes.isEmpty());
    // The file names in the template's folder, to show that neither round created a file there.
    const QStringList templateFiles = QDir(QFileInfo(templatePath).path()).entryList(QDir::Files);

    // Regional taxes, a region added with Ok, then the whole dialog cancelled; then again with Ok.
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "accepted" : "cancelled");
        whenModal([accept](QWidget* dialog) {
            child<QLineEdit>(dialog, "nameEdit")->setText(QStringLiteral("Regional"));
            dialog->findChild<QButtonGroup*>(QStringLiteral("calcMethodGroup"))->button(1)->click();
            dialog->findChild<QButtonGroup*>(QStringLiteral("taxOptionGroup"))->button(1)->click();
            // Queued from inside the details dialog's exec(), so it runs in the region editor that
            // the Add click below opens.
            whenModal([](QWidget* editor) {
                child<QLineEdit>(editor, "regionEdit")->setText(QStringLiteral("Outer Isles"));
                child<QLineEdit>(editor, "rateEdit")->setText(QStringLiteral("3"));
                child<QPushButton>(editor, "okButton")->click();
            });
            child<QPushButton>(dialog, "addRegionButton")->click();
            child<QPushButton>(dialog, accept ? "okButton" : "cancelButton")->click(); // Cancel: asked, Yes
        });
        window->button(QStringLiteral("newButton"))->click();
        EXPECT_EQ(zt::test::readFile(templatePath), templateBytes);
        EXPECT_EQ(QDir(QFileInfo(templatePath).path()).entryList(QDir::Files), templateFiles);
    }
    // Only the cancelled round asked, and only once, about discarding changes.
    EXPECT_EQ(messages.log, QStringList{QStringLiteral("question [Discard Changes]: Really Cancel Changes?")});
    ASSERT_EQ(reg().rowCount(), 1);
    // Opens the new list's own regions file read-only, apart from the window.
    auto regions = Table::open(folder.native(QStringLiteral("Price Lists\\Default\\TaxRegions.db")), nullptr,
                               Table::Access::ReadOnly);
    ASSERT_TRUE(regions);
    QStringList names;
    for (regions->first(); !regions->atEnd(); regions->next())
        names << regions->text(u"Region");
    // Exactly one "Outer Isles": the accepted round's region went into this list once.
    EXPECT_EQ(names.count(QStringLiteral("Outer Isles")), 1) << names.join(u'|').toStdString();
}

// Changing the method asks first, giving how many products change price and one example with its
// price before and after; No keeps the method; a change that moves no price asks nothing, and the
// grid names each method.
TEST_F(PriceListManagerWindowTest, ChangingTheMethodSaysWhatHappensToThePricesAndTheGridNamesIt)
{
    newList(QStringLiteral("Knitwear")); // the sample products, method 1
    messages.log.clear();
    // Modify to the radio button `method` and OK; the dialog is cancelled if it is still open afterwards.
    auto modifyTo = [&](int method) {
        // Picks the method and clicks Ok; if the dialog is still showing, because a question was
        // answered No, it is cancelled so the Modify click can return.
        whenModal([method](QWidget* dialog) {
            dialog->findChild<QButtonGroup*>(QStringLiteral("calcMethodGroup"))->button(method)->click();
            child<QPushButton>(dialog, "okButton")->click();
            if (dialog->isVisible())
                child<QPushButton>(dialog, "cancelButton")->click();
        });
        window->button(QStringLiteral("modifyButton"))->click();
    };
    const QString toThird =
        QStringLiteral("question: Changing the calculation method to \"MarkUp on Buy - Tax on (Buy + MarkUp)\" "
                       "changes the price of 10 of the 13 products in this list.\n\nFor example KN-101 (Aran Crew "
                       "Neck Jumper): retail price inc. tax 65.40 now, 70.80 after the change.\n\nChange the "
                       "calculation method?");

    // No keeps the dialog open; it is then cancelled and the method stays.
    messages.answers = {false, true}; // the method question, then "Really Cancel Changes?"
    // The method question gets No, which leaves the dialog open; the lambda then cancels, and Yes
    // answers the discard question.
    modifyTo(2);
    EXPECT_EQ(messages.log,
              (QStringList{toThird, QStringLiteral("question [Discard Changes]: Really Cancel Changes?")}));
    // CALCMETH is still 1 after the refused change.
    EXPECT_EQ(reg().integer(u"CALCMETH"), 1);

    // Every method, each named in the grid as the dialog describes it; a change that moves no price asks nothing.
    const struct {
        int button;
        const char* gridName;
        bool asks; // from the method before
    } cases[] = {
        {2, "MarkUp on Buy - Tax on (Buy + MarkUp)", true},
        {1, "MarkUp on (Buy + Tax) - Tax on Buy", true},
        {0, "MarkUp on Buy - Tax on Buy", false}, // methods 1 and 2 give the same prices
        {1, "MarkUp on (Buy + Tax) - Tax on Buy", false},
        {1, "MarkUp on (Buy + Tax) - Tax on Buy", false}, // unchanged
    };
    // The cases run in order, each starting from the method the previous case set: 1 to 3 asks, 3
    // to 2 asks, 2 to 1 does not, 1 to 2 does not, and 2 to 2 does not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gridName);
        messages.log.clear();
        // One Yes is queued for each case; the log size shows whether a question used it.
        messages.answers = {true};
        modifyTo(c.button);
        EXPECT_EQ(messages.log.size(), c.asks ? 1 : 0) << messages.log.join(u'\n').toStdString();
        EXPECT_EQ(reg().integer(u"CALCMETH"), c.button + 1);
        EXPECT_EQ(gridRows(),
                  QStringList{QStringLiteral("Knitwear|Price Lists\\Default\\|") + QString::fromLatin1(c.gridName)});
    }
}

// The window's Alt letters don't clash, nor do the details dialog's after the region box is shown
// and hidden; Escape on a dialog with no net change closes it without a question.
TEST_F(PriceListManagerWindowTest, AltKeysAreClaimedOnceAndEscapeOnAnUntouchedDialogAsksNothing)
{
    newList(QStringLiteral("Keys"));
    messages.log.clear();
    window->show();
    // An empty list means no two widgets share an Alt letter.
    EXPECT_EQ(zt::test::clashingMnemonics(window.get()), QStringList());
    bool closed = false;
    whenModal([&](QWidget* dialog) {
        dialog->findChild<QButtonGroup*>(QStringLiteral("taxOptionGroup"))->button(1)->click(); // shows the regions
        dialog->findChild<QButtonGroup*>(QStringLiteral("taxOptionGroup"))->button(0)->click(); // and back
        EXPECT_EQ(zt::test::clashingMnemonics(dialog), QStringList());
        // Escape is sent as a key click; closed records whether that alone closed the dialog, and
        // close() otherwise ends its exec() so the Modify click returns.
        QTest::keyClick(dialog, Qt::Key_Escape);
        closed = !dialog->isVisible();
        if (!closed)
            dialog->close();
    });
    window->button(QStringLiteral("modifyButton"))->click();
    EXPECT_TRUE(closed);
    // Escape asked no discard question.
    EXPECT_TRUE(messages.log.isEmpty()) << messages.log.join(u'\n').toStdString();
    window->hide();
}

} // namespace
