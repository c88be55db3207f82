// Pictures of the page and the windows on the sample list, for docs/screenshots. Runs only
// when ZT_SCREENSHOT_DIR names the folder to write them to (under a real display such as
// Xvfb: xvfb-run -a env QT_QPA_PLATFORM=xcb ZT_SCREENSHOT_DIR=docs/screenshots ...).
#include "support/SampleList.h"
#include "support/UiTestSupport.h"

#include "gui/catalogue/ApplyValuesDialog.h"
#include "gui/catalogue/DefaultRatesDialog.h"
#include "gui/catalogue/DefaultsPage.h"
#include "gui/catalogue/ShippingRangeEditor.h"
#include "gui/catalogue/ShippingTableDialog.h"
#include "gui/catalogue/WeightUnitsDialog.h"

#include <QComboBox>
#include <QDir>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace zt;
using zt::test::RecordedMessages;
using zt::test::SampleList;

namespace {

// Shows the widget, waits until the window system has exposed it and lets queued events run for
// 200 ms so that layout and painting finish, then grabs it into <name>.png in the screenshot
// folder and hides it again.
void save(QWidget& widget, const QString& name)
{
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QTest::qWait(200);
    const QString dir = qEnvironmentVariable("ZT_SCREENSHOT_DIR");
    EXPECT_TRUE(widget.grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    widget.hide();
}

TEST(Screenshots, PageAndWindowsOnTheSampleList)
{
    // Without the variable the test is skipped rather than failed, so ordinary test runs still
    // pass.
    if (qEnvironmentVariableIsEmpty("ZT_SCREENSHOT_DIR"))
        GTEST_SKIP() << "ZT_SCREENSHOT_DIR is not set";
    // mkpath creates the folder and any missing parents, and does nothing if it already exists.
    QDir().mkpath(qEnvironmentVariable("ZT_SCREENSHOT_DIR"));
    SampleList list;
    ASSERT_TRUE(list.setUp(1, 0)) << qPrintable(list.error());
    // Registry values set so that the pictured fields show a thumbnail name and a web address.
    ASSERT_TRUE(list.setRegistry({{"APTHUMB", "knitwear.jpg"}, {"APURLADDR", "http://www.example.com/knitwear.html"}}));
    RecordedMessages messages;

    DefaultsPage page(list.data(), messages);
    page.resize(760, 360);
    const char* names[] = {"DefaultsPage-DefaultRates", "DefaultsPage-ApplyValues", "DefaultsPage-OtherTools",
                           "DefaultsPage-InternationalSettings"};
    page.applyFieldChoice()->setCurrentIndex(1);
    page.applyScopeChoice()->setCurrentIndex(1);
    page.shortDescriptionChoice()->setCurrentIndex(0);
    page.conversionScopeChoice()->setCurrentIndex(2);
    for (int i = 0; i < 4; ++i) {
        page.subPages()->setCurrentIndex(i);
        save(page, QString::fromLatin1(names[i]));
    }
    // Another field choice changes the Apply Values sub-page, which is captured separately as the
    // "-List" picture.
    page.applyFieldChoice()->setCurrentIndex(4);
    page.subPages()->setCurrentIndex(1);
    save(page, QStringLiteral("DefaultsPage-ApplyValues-List"));

    DefaultRatesDialog defRates(list.registry(), messages);
    save(defRates, QStringLiteral("default-rates"));
    ApplyValuesDialog applyValues(list.registry(), messages, list.data().paths().programDir(),
                                  list.data().currentListDir());
    save(applyValues, QStringLiteral("apply-values"));
    WeightUnitsDialog weights(list.registry(), messages);
    save(weights, QStringLiteral("weight-units"));

    // Set before the two shipping windows are built, so both open with these side options.
    ASSERT_TRUE(list.setRegistry({{"RNSHIPOPT", "T10F01"}}));
    ShippingTableDialog retail(list.data(), messages, ShopSide::Retail);
    save(retail, QStringLiteral("shipping-table-retail"));
    ShippingTableDialog reseller(list.data(), messages, ShopSide::Reseller);
    save(reseller, QStringLiteral("shipping-table-reseller"));

    Table& ranges = list.table(ListTable::RetailShipping);
    // The first range has an upper bound; the last is the open-ended row, whose Range To box is
    // hidden for its picture.
    ASSERT_TRUE(ranges.first());
    ShippingRangeEditor range(ranges, messages);
    save(range, QStringLiteral("shipping-range-editor"));
    ASSERT_TRUE(ranges.last());
    ShippingRangeEditor openRange(ranges, messages);
    openRange.setRangeToVisible(false);
    save(openRange, QStringLiteral("shipping-range-editor-open-ended"));
}

} // namespace
