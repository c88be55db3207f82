// The import preview dialog, headless, on a laid-out program folder with the sample list open.
#include "gui/catalogue/ProductImportPreview.h"
#include "support/TransferFixture.h"
#include "support/UiTestApplication.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

using namespace zt;

namespace {

// Registers the headless UI test application as a gtest environment during static initialisation;
// the pointer is kept only so the call runs, hence the attribute.
[[maybe_unused]] ::testing::Environment* const environment = zt::test::addUiTestApplication();

class ProductImportPreviewTest : public zt::test::TransferTest {
protected:
    // Each test starts with one list laid out in the fixture's program folder.
    void SetUp() override { makeLists(1); }
};

TEST_F(ProductImportPreviewTest, ShowsCountsAndRefusedRowsAndOffersImportOnlyWhenNoneIsRefused)
{
    const QString bad = folder.file(QStringLiteral("bad.csv"));
    // The NEW-1 line is valid and counts as one to add; the NEW-2 line has "x" under Buy Price, so
    // it is the one refused row.
    zt::test::writeFile(bad, zt::test::csvFile({"Category,Code,Buy Price", "Knitwear,NEW-1,5", "Knitwear,NEW-2,x"}));
    const QString good = folder.file(QStringLiteral("good.csv"));
    // Both rows pass; the expectations below count KN-101 as an update and Hats as a category to
    // create.
    zt::test::writeFile(good, zt::test::csvFile({"Category,Code,Buy Price", "Knitwear,NEW-1,5", "Hats,KN-101,32"}));

    withList(QStringLiteral("Sample"), [&] {
        ProductImportPreview refused(*data, bad);
        // check() succeeds even with refused rows; they show up in the summary and the refusals
        // table, not in error().
        ASSERT_TRUE(refused.check()) << refused.error().toStdString();
        EXPECT_TRUE(refused.summary()->text().contains("To add: 1\n"));
        EXPECT_TRUE(refused.summary()->text().endsWith("Refused rows: 1"));
        ASSERT_EQ(refused.refusals()->rowCount(), 1);
        EXPECT_EQ(refused.refusals()->item(0, 0)->text(), "3");
        EXPECT_EQ(refused.refusals()->item(0, 1)->text(), "Buy Price");
        EXPECT_EQ(refused.refusals()->item(0, 2)->text(), "\"x\" is not a number");
        EXPECT_FALSE(refused.importButton()->isEnabled());

        // Another delimiter reads the file again: as one column it has no "Code" column.
        refused.delimiterChoice()->setCurrentIndex(2);
        EXPECT_TRUE(refused.summary()->text().startsWith("line 1: the header has no \"Code\" column"))
            << refused.summary()->text().toStdString();
        // The header failure replaces the earlier refusal rather than adding to it.
        EXPECT_EQ(refused.refusals()->rowCount(), 0);
        EXPECT_FALSE(refused.importButton()->isEnabled());

        ProductImportPreview accepted(*data, good);
        ASSERT_TRUE(accepted.check());
        EXPECT_TRUE(accepted.summary()->text().contains("To add: 1\nTo update: 1\n"));
        EXPECT_TRUE(accepted.summary()->text().contains("Categories to create: 1: Hats\n"));
        EXPECT_TRUE(accepted.importButton()->isEnabled());
        // NEW-1 was counted as "To add" by both previews and is still absent.
        EXPECT_FALSE(findProduct(QStringLiteral("NEW-1"))); // the preview writes nothing
    });
}

} // namespace
