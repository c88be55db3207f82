// Generate from the shop generation window, the checkout list grids, and the window's size and looks.
#include "ShopWindowFixture.h"

#include "core/generator/publish/ShopPaths.h"
#include "core/pricelist/ListSchema.h"
#include "core/tables/Table.h"
#include "gui/shop/CheckoutTableGrid.h"
#include "gui/shop/ShopGeneration.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>

using namespace zt;
using zt::test::child;
using zt::test::ShopWindowTest;

TEST_F(ShopWindowTest, GenerateWritesTheShopWithTheWindowsSettingsAndOffersTheFrontPage)
{
    auto window = newWindow();
    // All fields are changed without saving, so the run has to use the window's current settings.
    child<QLineEdit>(window.get(), QStringLiteral("txtShopPTitle"))->setText(QStringLiteral("Unsaved Title"));
    child<QLineEdit>(window.get(), QStringLiteral("txtShopRDir"))->setText(QStringLiteral("a/b")); // not a folder name
    child<QLineEdit>(window.get(), QStringLiteral("txtOtherFileExt"))->setText(QStringLiteral("htm"));
    child<QComboBox>(window.get(), QStringLiteral("cboShopFile"))->setCurrentIndex(2);
    child<QCheckBox>(window.get(), QStringLiteral("chkOtherRCreate"))->setChecked(true);
    // The one queued answer, false, declines the closing question about the browser.
    messages.answers = {false}; // do not open the browser
    child<QPushButton>(window.get(), QStringLiteral("cmdGenerate"))->click();

    const QString upload = QDir(listFile(QStringLiteral("upload files"))).canonicalPath();
    ASSERT_GE(messages.log.size(), 3) << messages.log.join(u'\n').toStdString();
    // The value typed into txtShopRDir is reported first and replaced with tradeacc, the folder
    // rnav.htm is then written under.
    EXPECT_EQ(messages.log.at(0),
              QStringLiteral("message: Reseller Password Invalid - Pasword Has Been Reset to: tradeacc"));
    EXPECT_TRUE(
        messages.log.at(messages.log.size() - 2).startsWith(QStringLiteral("message: Finished Generating files in: ")));
    // Its second line: what became of the files (a new shop: all written).
    EXPECT_TRUE(
        messages.log.at(messages.log.size() - 2)
            .contains(QRegularExpression(QStringLiteral("/\\nFiles written: [1-9][0-9]*, left alone: 0, removed: 0$"))))
        << messages.log.at(messages.log.size() - 2).toStdString();
    EXPECT_EQ(messages.log.last(),
              QStringLiteral("question: Open the shop's front page (shop.htm) in the web browser?"));
    const QByteArray front = zt::test::readFile(QDir(upload).filePath(QStringLiteral("shop.htm")));
    EXPECT_TRUE(front.contains("Unsaved Title")); // the settings as they stand, saved or not
    EXPECT_TRUE(QFileInfo::exists(QDir(upload).filePath(QStringLiteral("tradeacc/rnav.htm"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(upload).filePath(QStringLiteral("n0.htm"))));
    // The run's reset shows in the window.
    EXPECT_EQ(child<QLineEdit>(window.get(), QStringLiteral("txtShopRDir"))->text(), QStringLiteral("tradeacc"));
    // No override cursor may remain once the run ends.
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_F(ShopWindowTest, TheProgressWindowCountsEveryFileOfTheRun)
{
    auto window = newWindow();
    // The extension is typed with a leading dot; n0.shtml below shows the dot is not doubled.
    child<QLineEdit>(window.get(), QStringLiteral("txtOtherFileExt"))->setText(QStringLiteral(".shtml"));
    child<QCheckBox>(window.get(), QStringLiteral("chkOtherRCreate"))->setChecked(true);
    // Every file under the upload folder, as paths relative to it with '/'.
    const QString upload = QDir(listFile(QStringLiteral("upload files"))).canonicalPath() + QLatin1Char('/');
    // Lists files recursively, hidden ones included, as sorted paths relative to the upload
    // folder.
    const auto filesUnder = [&upload] {
        QStringList files;
        QDirIterator it(upload, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(upload).relativeFilePath(it.next());
        files.sort();
        return files;
    };
    // Empties the folder first so only files the run writes are counted.
    for (const QString& file : filesUnder())
        ASSERT_TRUE(QFile::remove(upload + file)) << file.toStdString();
    messages.answers = {false}; // do not open the browser
    child<QPushButton>(window.get(), QStringLiteral("cmdGenerate"))->click();
    // Any error message stops the test here, before the file comparison.
    ASSERT_TRUE(messages.log.filter(QStringLiteral("error:")).isEmpty()) << messages.log.join(u'\n').toStdString();

    // The window's list is the run's: the pages the paths name, and the order script and server rules where they lie
    // with them.
    const ShopSettings s = window->settings();
    const int categories = int(data->table(ListTable::Categories)->rowCount());
    const ShopPaths paths(s);
    // expectedShopFiles and ShopPaths must agree on the page files. The script and rules files
    // that are not in the CGI folder are then added, and the sorted list must equal what is on
    // disk.
    QStringList expected = expectedShopFiles(s, categories);
    EXPECT_EQ(expected, paths.pageFiles(categories));
    EXPECT_TRUE(expected.contains(QStringLiteral("n0.shtml")));
    for (const ShopPaths::ScriptFile& file : paths.orderScriptFiles()) {
        if (!file.inCgiFolder)
            expected << file.name;
    }
    for (const ShopPaths::ScriptFile& file : paths.serverRulesFiles()) {
        if (!file.inCgiFolder)
            expected << file.name;
    }
    expected.sort();
    EXPECT_EQ(filesUnder(), expected);
}

TEST_F(ShopWindowTest, AFailedRunEndsWithItsErrorAndOffersNothing)
{
    // A file where the retail checkout page goes: the run cannot write it.
    QDir(listFile(QStringLiteral("upload files"))).mkpath(QStringLiteral("ncout.html"));
    auto window = newWindow();
    // generateShop runs without a click. The error must be the last entry, and no question, such
    // as the browser offer, may follow it.
    window->generateShop();
    ASSERT_FALSE(messages.log.isEmpty());
    EXPECT_TRUE(messages.log.last().startsWith(QStringLiteral("error: "))) << messages.log.join(u'\n').toStdString();
    EXPECT_TRUE(messages.log.filter(QStringLiteral("question:")).isEmpty());
}

TEST_F(ShopWindowTest, CheckoutGridsEditTheirTablesDirectly)
{
    auto window = newWindow();
    // The grid works on the reseller delivery methods table, and each edit reaches the table at
    // once.
    CheckoutTableGrid* grid = window->checkoutGrid(QStringLiteral("RDMeth"));
    ASSERT_NE(grid, nullptr);
    Table& table = *data->table(ListTable::ResellerDeliveryMethods);
    const qint64 rowsBefore = table.rowCount();
    ASSERT_EQ(grid->model()->rowCount(), int(rowsBefore));

    // Inserting adds the table row immediately and makes the new last row current.
    grid->insertRow();
    ASSERT_EQ(table.rowCount(), rowsBefore + 1);
    const int row = grid->grid()->currentIndex().row();
    EXPECT_EQ(row, int(rowsBefore));
    CheckoutTableModel* model = grid->model();
    // Columns 1, 2 and 0 map to Name, Charge and Use; Use takes a check state.
    EXPECT_TRUE(model->setData(model->index(row, 1), QStringLiteral("Courier")));
    EXPECT_TRUE(model->setData(model->index(row, 2), 7.5));
    EXPECT_TRUE(model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole));
    ASSERT_TRUE(table.moveTo(row));
    EXPECT_EQ(table.text(u"Name"), QStringLiteral("Courier"));
    EXPECT_DOUBLE_EQ(table.money(u"Charge"), 7.5);
    EXPECT_TRUE(table.logical(u"Use"));

    // A value the table cannot hold is refused with a message and the row keeps its value.
    EXPECT_FALSE(model->setData(model->index(row, 1), QString(300, QLatin1Char('x'))));
    ASSERT_EQ(messages.log.size(), 1);
    EXPECT_TRUE(messages.log.first().startsWith(QStringLiteral("error: ")));
    ASSERT_TRUE(table.moveTo(row));
    EXPECT_EQ(table.text(u"Name"), QStringLiteral("Courier"));
    EXPECT_EQ(table.state(), Table::State::Browse);

    // Delete asks first; No keeps the row.
    messages.log.clear();
    // These answers go to the two delete confirmations: false keeps the row, and true deletes it.
    messages.answers = {false, true};
    grid->deleteRow();
    EXPECT_EQ(table.rowCount(), rowsBefore + 1);
    grid->deleteRow();
    EXPECT_EQ(table.rowCount(), rowsBefore);
    EXPECT_EQ(messages.log, (QStringList{"question [Delete]: Delete record?", "question [Delete]: Delete record?"}));
}

TEST_F(ShopWindowTest, TheWindowFitsA1366By768Screen)
{
    auto window = newWindow();
    window->show();
    // Both the shown size and the minimum size hint must fit 1366 wide and 728 high, which is 768
    // less 40.
    EXPECT_LE(window->width(), 1366);
    EXPECT_LE(window->height(), 768 - 40);
    EXPECT_LE(window->minimumSizeHint().width(), 1366);
    EXPECT_LE(window->minimumSizeHint().height(), 768 - 40);
    window->hide();
}

// Not a check: with ZT_SCREENSHOT_DIR set (and a real display, for example under xvfb-run), saves a picture of
// every page and sub-page of the window there.
TEST_F(ShopWindowTest, ScreenshotsOfEveryPageWhenAsked)
{
    const QString target = qEnvironmentVariable("ZT_SCREENSHOT_DIR");
    if (target.isEmpty())
        GTEST_SKIP() << "set ZT_SCREENSHOT_DIR to write screenshots";
    ASSERT_TRUE(QDir().mkpath(target));
    auto window = newWindow();
    window->resize(1240, 700);
    window->show();
    int shot = 0;
    // Processes pending events so the page just selected is laid out before grab. The counter is
    // zero-padded to two digits, so the third picture of a tab slugged "checkout" is
    // shop-window-03-checkout.png.
    const auto save = [&](const QString& name) {
        QApplication::processEvents();
        const QString file =
            QStringLiteral("%1/shop-window-%2-%3.png").arg(target).arg(++shot, 2, 10, QLatin1Char('0')).arg(name);
        EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
    };
    // Lower case, with spaces turned into hyphens: "Other Details" becomes "other-details".
    const auto slug = [](QString text) { return text.toLower().replace(u' ', u'-'); };
    QTabWidget* pages = window->pages();
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        // A page is either a tab widget itself or holds one as a direct child.
        auto* sub = qobject_cast<QTabWidget*>(pages->widget(page));
        if (!sub)
            sub = pages->widget(page)->findChild<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly);
        // Pages 1, 2 and 4, and pages without sub-tabs, get one picture each.
        if (!sub || page == 1 || page == 2 || page == 4) {
            save(slug(pages->tabText(page)));
            continue;
        }
        for (int i = 0; i < sub->count(); ++i) {
            sub->setCurrentIndex(i);
            auto* inner = qobject_cast<QTabWidget*>(sub->widget(i));
            if (page == 3) // checkout: the retail side's four sub-pages
                inner = window->checkoutPages(ShopSide::Retail);
            // For checkout, each retail sub-page is pictured, and the loop stops after the first
            // side tab, so the remaining side tabs are not visited.
            if (inner && page == 3) {
                for (int j = 0; j < inner->count(); ++j) {
                    inner->setCurrentIndex(j);
                    save(slug(pages->tabText(page)) + u'-' + slug(inner->tabText(j)));
                }
                break;
            }
            save(slug(pages->tabText(page)) + u'-' + slug(sub->tabText(i)));
        }
    }
    window->hide();
}
