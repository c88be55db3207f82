/*
 * Checks that RowEditFlow, when an add or a delete step fails, reports the step's error through
 * the recorded messages, refreshes the grid once and leaves the categories table unchanged. The
 * fixture builds a fresh flow on each call from the recorded messages, a getter for the categories
 * table, an unselected grid and a callback that counts refreshes. whenModal answers the editor
 * dialog that the flow opens.
 */
#include "CatalogueUiSupport.h"

#include "gui/catalogue/RowEditFlow.h"

#include <QDialog>
#include <QTableView>

namespace zt::test {
namespace {

// The flow on the sample list's categories, with a grid that has no row selected (the table's
// cursor stays where it is) and a count of the grid's refreshes.
class RowEditFlowTest : public OpenList {
protected:
    RowEditFlow flow()
    {
        return RowEditFlow(
            messages, [this] { return &categories(); }, &grid, [this] { ++refreshes; });
    }
    QStringList names()
    {
        QStringList all;
        for (qint64 r = 0; r < categories().rowCount(); ++r) {
            // Moves the table's cursor through every row, so the delete test calls it before
            // first() places the row under test.
            categories().moveTo(r);
            all << categories().text(u"CATEGORY");
        }
        return all;
    }

    QTableView grid;
    int refreshes = 0;
};

TEST_F(RowEditFlowTest, AStepThatFailsBeforeSavingReportsAndLeavesTheTableAsItWas)
{
    const QStringList before = names();
    RowEditFlow::AddSteps steps;
    steps.makeEditor = [](Table&) { return std::make_unique<QDialog>(); };
    // This step runs after the editor is accepted; when it fails, the value typed in the dialog
    // must not be kept.
    steps.beforeSave = [](Table&, QString* error) {
        *error = QStringLiteral("No identifier left");
        return false;
    };
    whenModal([this](QWidget* editor) {
        categories().setValue(u"CATEGORY", QStringLiteral("Typed but never saved"));
        static_cast<QDialog*>(editor)->accept();
    });

    EXPECT_FALSE(flow().add(steps));
    EXPECT_EQ(messages.log, QStringList{QStringLiteral("error: No identifier left")});
    // Browse shows that the pending insert was cancelled, not left open.
    EXPECT_EQ(categories().state(), Table::State::Browse);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(names(), before);
}

TEST_F(RowEditFlowTest, ADeletionThatFailsIsReportedAfterTheQuestionAndTheRowStays)
{
    const QStringList before = names();
    categories().first();
    RowEditFlow::DeleteSteps steps;
    steps.nothingMessage = QStringLiteral("Nothing to Delete!");
    steps.question = [](Table& t) { return QStringLiteral("Really Delete %1?").arg(t.text(u"CATEGORY")); };
    steps.deleteRow = [](Table&, QString* error) {
        *error = QStringLiteral("The row is in use");
        return false;
    };

    EXPECT_FALSE(flow().remove(steps));
    // The question comes first and names the current row's category; the failure is reported only
    // after it.
    EXPECT_EQ(messages.log, (QStringList{QStringLiteral("question [Delete]: Really Delete %1?").arg(before.first()),
                                         QStringLiteral("error: The row is in use")}));
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(names(), before);
}

} // namespace
} // namespace zt::test
