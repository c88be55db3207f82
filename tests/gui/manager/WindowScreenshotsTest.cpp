// Pictures of the desktop program's main windows for docs/screenshots: the manager at first start and with a
// list, the general details, the catalogue's products, the product editor and the shop window with unsaved
// settings. Runs only when ZT_SCREENSHOT_DIR names the folder to write them to, under a real display such as Xvfb:
// xvfb-run -a env QT_QPA_PLATFORM=xcb ZT_SCREENSHOT_DIR=docs/screenshots build/tests/tests_gui_manager
//   --gtest_filter='WindowScreenshots.*'
#include "support/UiTestSupport.h"

#include "gui/catalogue/CatalogueWindow.h"
#include "gui/manager/PriceListManagerWindow.h"
#include "gui/shop/ShopGenerationWindow.h"
#include "gui/shop/ThreeWayQuestion.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace zt;
using zt::test::child;
using zt::test::ProgramFolder;
using zt::test::RecordedMessages;
using zt::test::whenModal;

namespace {

QString shotFile(const char* name)
{
    return QDir(qEnvironmentVariable("ZT_SCREENSHOT_DIR")).filePath(QLatin1String(name) + QStringLiteral(".png"));
}

void save(QWidget* widget, const char* name)
{
    if (!widget->isVisible())
        widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    QTest::qWait(200);
    EXPECT_TRUE(widget->grab().save(shotFile(name))) << name;
}

TEST(WindowScreenshots, MainWindowsOnTheSampleList)
{
    if (qEnvironmentVariableIsEmpty("ZT_SCREENSHOT_DIR"))
        GTEST_SKIP() << "ZT_SCREENSHOT_DIR is not set";
    QDir().mkpath(qEnvironmentVariable("ZT_SCREENSHOT_DIR"));
    ProgramFolder folder;
    ASSERT_TRUE(folder.ok()) << folder.error().toStdString();
    RecordedMessages messages;
    PriceListManagerWindow manager(folder.data(), messages);
    manager.resize(680, 360);
    save(&manager, "manager-first-start");

    // New, with the general details dialog pictured on the way.
    whenModal([](QWidget* dialog) {
        child<QLineEdit>(dialog, "nameEdit")->setText(QStringLiteral("Knitwear and Gifts"));
        dialog->findChild<QButtonGroup*>(QStringLiteral("calcMethodGroup"))->button(0)->click();
        save(dialog, "general-details");
        child<QPushButton>(dialog, "okButton")->click();
    });
    manager.button(QStringLiteral("newButton"))->click();
    save(&manager, "manager");

    // The catalogue's products and the product editor.
    manager.setListWindow([&](PriceListManagerWindow::ListWindowKind kind) {
        PriceListStore& data = folder.data();
        if (kind == PriceListManagerWindow::ProductDetails) {
            CatalogueWindow catalogue(data, messages, &manager);
            catalogue.pages()->setCurrentIndex(2);
            catalogue.productView()->selectRow(0);
            save(&catalogue, "catalogue-products");
            whenModal([](QWidget* editor) {
                save(editor, "product-editor");
                QTest::keyClick(editor, Qt::Key_Escape);
            });
            catalogue.editProduct();
            catalogue.hide();
        } else {
            QtThreeWayQuestion questions(&manager);
            ShopGenerationWindow shop(data, messages, questions, &manager);
            auto* title = child<QLineEdit>(&shop, "txtShopPTitle");
            title->setText(title->text() + QStringLiteral(" - Winter Sale"));
            save(&shop, "shop-window-unsaved");
            child<QPushButton>(&shop, "cmdSave")->click();
            save(&shop, "shop-window-01-shop-file-general-details");
            shop.hide();
        }
    });
    manager.openProductDetails();
    manager.openShopGeneration();
    manager.hide();
}

} // namespace
