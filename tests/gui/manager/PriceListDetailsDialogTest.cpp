// The general details dialog and the tax region editor: validations, questions and the
// tax-region rules, on the registry row and the tax-region template of a real program folder.
#include "support/UiTestSupport.h"

#include "core/pricelist/ListSchema.h"
#include "core/tables/Table.h"
#include "gui/manager/PriceListDetailsDialog.h"
#include "gui/manager/TaxRegionDialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>

using namespace zt;
using zt::test::child;
using zt::test::ProgramFolder;
using zt::test::RecordedMessages;
using zt::test::whenModal;

namespace {

// Each test gets a program folder, a work directory for the tax-region template and a message
// recorder, and starts with a fresh registry row in insert state, which the details dialog fills
// in.
class PriceListDetailsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // folder.ok() reports whether the program folder could be prepared; error() says why not.
        ASSERT_TRUE(folder.ok()) << folder.error().toStdString();
        QString error;
        // The work directory must exist before its path is handed to the template below.
        ASSERT_TRUE(work.isValid());
        // Opens the tax-region template with the work directory's path, so regions() refers to it;
        // on failure the reason is left in error.
        ASSERT_TRUE(folder.data().openTaxRegionTemplate(work.path(), &error)) << error.toStdString();
        // The row stays in insert state through each test; the dialogs write into it and the
        // checks below expect it unposted.
        ASSERT_TRUE(reg().append()); // as New does before the dialog opens
    }

    // Both dereference tables from the folder's data, so they are used only after SetUp has opened
    // them.
    Table& reg() { return *folder.data().registry(); }
    Table& regions() { return *folder.data().table(ListTable::TaxRegions); }

    // The regions as "Region rate use cantDelete" lines, in table order.
    QStringList regionRows()
    {
        // Walks from first() until atEnd(), leaving the cursor at the end; "Home (Standard Rate)
        // 17.5 true true" reads as rate 17.5, in use, cannot be deleted.
        QStringList rows;
        for (regions().first(); !regions().atEnd(); regions().next())
            rows << QStringLiteral("%1 %2 %3 %4")
                        .arg(regions().text(u"Region"))
                        .arg(regions().number(u"Rate"))
                        .arg(regions().logical(u"Use") ? "true" : "false",
                             regions().logical(u"CantDelete") ? "true" : "false");
        return rows;
    }

    // Selects the region with this name in the dialog's grid.
    static void selectRegion(PriceListDetailsDialog& dialog, const QString& name)
    {
        // Matches the display text of column 0 and selects the first row that equals the name,
        // then stops.
        QAbstractItemModel* model = dialog.taxRegionGrid()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data().toString() == name) {
                dialog.taxRegionGrid()->selectRow(row);
                return;
            }
        }
        // A missing name is a non-fatal failure, so the caller's later checks still run on the
        // previous selection.
        ADD_FAILURE() << "no region " << name.toStdString();
    }

    // The temporary directory lives as long as the fixture and is removed with it.
    QTemporaryDir work;
    ProgramFolder folder;
    RecordedMessages messages;
};

// Ok checks the name, then the method, then the regions, and reports only the first failure; a
// refused Ok keeps the dialog and its entries, an accepted one writes the row without posting it.
TEST_F(PriceListDetailsDialogTest, OkValidatesInOrderAndStopsAtTheFirstFailure)
{
    // Option 0 is product-based taxes and option 1 regional taxes, which is the only case where an
    // empty region table is refused.
    struct Case {
        const char* name;
        int method; // -1: none selected
        int option;
        bool emptyRegions;
        const char* message; // nullptr: accepted
    } cases[] = {
        {"   ", -1, 0, false, "error: Error - Price-List Must Have a Name!"},
        {"", 0, 0, false, "error: Error - Price-List Must Have a Name!"},
        {"Shop", -1, 0, false, "error: Error - Must Select a Calculation Method!"},
        {"Shop", 0, 1, false, nullptr},
        {"Shop", 1, 1, true, "error: Error - Must Setup at least 1 Tax Region!"},
        {"Shop", 2, 0, true, nullptr}, // product based: no regions needed
    };
    // The cases share one table: once a case empties the regions they stay empty, so the last case
    // shows product-based taxes accepted with no regions.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" method ") + std::to_string(c.method));
        if (c.emptyRegions) {
            // Each deleteRow removes the current row; the loop ends only once the table is empty.
            for (regions().first(); !regions().isEmpty();)
                ASSERT_TRUE(regions().deleteRow());
        }
        // Cleared per case so the log comparison sees only this case's message.
        messages.log.clear();
        PriceListDetailsDialog dialog(folder.data(), messages);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.nameEdit()->setText(QString::fromLatin1(c.name));
        // With -1 no method button is clicked, leaving the group unchecked as on a new row.
        if (c.method >= 0)
            dialog.calcMethodGroup()->button(c.method)->click();
        // The option is clicked even when it is already 0, as the user would, so the region box
        // follows it.
        dialog.taxOptionGroup()->button(c.option)->click();
        dialog.okButton()->click();
        if (c.message) {
            EXPECT_EQ(messages.log, QStringList{QString::fromLatin1(c.message)});
            EXPECT_EQ(finished.count(), 0);
            EXPECT_EQ(dialog.nameEdit()->text(), QString::fromLatin1(c.name)); // entries stay
        } else {
            EXPECT_TRUE(messages.log.isEmpty()) << messages.log.join(u'\n').toStdString();
            ASSERT_EQ(finished.count(), 1);
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(reg().text(u"PLNAME"), QStringLiteral("Shop"));
            // CALCMETH stores the button index plus one: button 0 is stored as 1 and button 2 as
            // 3.
            EXPECT_EQ(reg().integer(u"CALCMETH"), c.method + 1);
            EXPECT_EQ(reg().integer(u"TAXOPTION"), c.option);
            EXPECT_EQ(reg().state(), Table::State::Insert); // the caller posts
        }
    }
}

// A new row starts with no method checked and product-based taxes, which disables the region box;
// option 1 enables it and option 0 disables it again; Start Empty is available for a new row.
TEST_F(PriceListDetailsDialogTest, ANewRowHasNoMethodAndProductBasedTaxes)
{
    PriceListDetailsDialog dialog(folder.data(), messages);
    EXPECT_EQ(dialog.calcMethodGroup()->checkedId(), -1);
    EXPECT_EQ(dialog.taxOptionGroup()->checkedId(), 0);
    EXPECT_FALSE(dialog.taxRegionBox()->isEnabled());
    dialog.taxOptionGroup()->button(1)->click();
    EXPECT_TRUE(dialog.taxRegionBox()->isEnabled());
    dialog.taxOptionGroup()->button(0)->click();
    EXPECT_FALSE(dialog.taxRegionBox()->isEnabled());
    EXPECT_TRUE(dialog.startEmptyBox()->isEnabled());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("General Details for PriceList"));
    // Only the first 15 characters of the help text are compared, naming the topic.
    EXPECT_EQ(dialog.helpPane()->toPlainText().left(15), QStringLiteral("General Details"));
}

// Stored values map back to buttons: CALCMETH 3 checks button 2, TAXOPTION 1 checks option 1 and
// enables the region box, whose grid shows the template's four regions.
TEST_F(PriceListDetailsDialogTest, AnExistingRowShowsItsMethodAndOption)
{
    ASSERT_TRUE(reg().setValue(u"CALCMETH", 3));
    ASSERT_TRUE(reg().setValue(u"TAXOPTION", 1));
    PriceListDetailsDialog dialog(folder.data(), messages);
    EXPECT_EQ(dialog.calcMethodGroup()->checkedId(), 2);
    EXPECT_EQ(dialog.taxOptionGroup()->checkedId(), 1);
    EXPECT_TRUE(dialog.taxRegionBox()->isEnabled());
    EXPECT_EQ(dialog.taxRegionGrid()->model()->rowCount(), 4);
}

// Cancel and reject() ask the same discard question: No keeps the dialog open, Yes finishes it as
// Rejected, so the question is logged twice.
TEST_F(PriceListDetailsDialogTest, ClosingWithoutOkAsksFirst)
{
    PriceListDetailsDialog dialog(folder.data(), messages);
    QSignalSpy finished(&dialog, &QDialog::finished);
    messages.answers = {false};
    dialog.cancelButton()->click();
    EXPECT_EQ(finished.count(), 0);
    messages.answers = {true};
    dialog.reject(); // Escape or the window manager's close
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(messages.log, (QStringList{QStringLiteral("question [Discard Changes]: Really Cancel Changes?"),
                                         QStringLiteral("question [Discard Changes]: Really Cancel Changes?")}));
}

// The region flagged CantDelete refuses Delete, has Delete and Use disabled in the menu and
// ignores toggleRegionUse, yet its rate can still be edited.
TEST_F(PriceListDetailsDialogTest, TheDefaultRegionCannotBeDeletedOrSwitchedOff)
{
    PriceListDetailsDialog dialog(folder.data(), messages);
    // Option 1 enables the region box so that the grid and its actions respond.
    dialog.taxOptionGroup()->button(1)->click();
    selectRegion(dialog, QStringLiteral("Home (Standard Rate)"));
    // A snapshot of every row, so that neither the refused delete nor the toggle can change the
    // table unseen.
    const QStringList before = regionRows();

    dialog.deleteRegionButton()->click();
    EXPECT_EQ(messages.last(), QStringLiteral("error: Can't Delete the Default Tax Region!"));

    // prepareRegionMenu sets each action's enabled and checked state from the selected row; Use is
    // checked because this region is in use.
    dialog.prepareRegionMenu();
    EXPECT_TRUE(dialog.newRegionAction()->isEnabled());
    EXPECT_TRUE(dialog.editRegionAction()->isEnabled());
    EXPECT_FALSE(dialog.deleteRegionAction()->isEnabled());
    EXPECT_FALSE(dialog.useRegionAction()->isEnabled());
    EXPECT_TRUE(dialog.useRegionAction()->isChecked());
    dialog.toggleRegionUse();
    EXPECT_EQ(regionRows(), before);

    // Its other fields can be edited; "Use Region" cannot.
    whenModal([](QWidget* editor) {
        ASSERT_NE(child<QCheckBox>(editor, "useBox"), nullptr);
        EXPECT_FALSE(child<QCheckBox>(editor, "useBox")->isEnabled());
        child<QLineEdit>(editor, "rateEdit")->setText(QStringLiteral("17.5"));
        child<QPushButton>(editor, "okButton")->click();
    });
    // editTaxRegion opens the editor modally on the selected region; the queued lambda sets 17.5
    // and accepts, and the region, first in table order, then reads 17.5 with Use and CantDelete
    // still true.
    dialog.editTaxRegion();
    EXPECT_EQ(regionRows().first(), QStringLiteral("Home (Standard Rate) 17.5 true true"));
}

// An ordinary region has Delete and Use enabled; toggling Use is posted to the table at once, and
// a confirmed delete removes the row from both the table and the grid.
TEST_F(PriceListDetailsDialogTest, OtherRegionsAreSwitchedAndDeletedAtOnce)
{
    PriceListDetailsDialog dialog(folder.data(), messages);
    dialog.taxOptionGroup()->button(1)->click();
    selectRegion(dialog, QStringLiteral("Channel Islands"));
    dialog.prepareRegionMenu();
    EXPECT_TRUE(dialog.deleteRegionAction()->isEnabled());
    EXPECT_TRUE(dialog.useRegionAction()->isEnabled());
    EXPECT_FALSE(dialog.useRegionAction()->isChecked());

    // trigger() turns Use from off to on, and the checked state of the action follows.
    dialog.useRegionAction()->trigger();
    EXPECT_TRUE(dialog.useRegionAction()->isChecked());
    EXPECT_TRUE(regionRows().contains(QStringLiteral("Channel Islands 0 true false")));
    EXPECT_EQ(regions().state(), Table::State::Browse); // posted at once

    // The delete question answered No leaves all four regions; the second click, answered Yes,
    // removes Channel Islands.
    messages.answers = {false};
    dialog.deleteRegionButton()->click();
    EXPECT_EQ(messages.last(), QStringLiteral("question [Delete]: Really Delete Tax Region - Channel Islands"));
    EXPECT_EQ(regionRows().size(), 4);
    messages.answers = {true};
    dialog.deleteRegionButton()->click();
    EXPECT_EQ(regionRows().size(), 3);
    EXPECT_FALSE(regionRows().join(u'|').contains(QStringLiteral("Channel Islands")));
    EXPECT_EQ(dialog.taxRegionGrid()->model()->rowCount(), 3);
}

// With no regions, only New is enabled in the menu and Delete refuses; with regional taxes Ok
// fails until a region is added through the editor, after which it accepts.
TEST_F(PriceListDetailsDialogTest, WithoutRegionsTheMenuIsOffAndDeleteRefuses)
{
    // Emptied before the dialog is built, so its grid starts with no rows.
    for (regions().first(); !regions().isEmpty();)
        ASSERT_TRUE(regions().deleteRow());
    PriceListDetailsDialog dialog(folder.data(), messages);
    dialog.taxOptionGroup()->button(1)->click();
    dialog.prepareRegionMenu();
    EXPECT_TRUE(dialog.newRegionAction()->isEnabled());
    EXPECT_FALSE(dialog.editRegionAction()->isEnabled());
    EXPECT_FALSE(dialog.deleteRegionAction()->isEnabled());
    EXPECT_FALSE(dialog.useRegionAction()->isEnabled());
    EXPECT_FALSE(dialog.useRegionAction()->isChecked());
    // An empty table refuses at once, without a question.
    dialog.deleteRegionButton()->click();
    EXPECT_EQ(messages.last(), QStringLiteral("error: No Tax Region to Delete!"));

    // Adding one region lets OK pass.
    dialog.nameEdit()->setText(QStringLiteral("Regional"));
    dialog.calcMethodGroup()->button(0)->click();
    dialog.okButton()->click();
    // The name and method are valid, so the region check is the one that fails.
    EXPECT_EQ(messages.last(), QStringLiteral("error: Error - Must Setup at least 1 Tax Region!"));
    // Queued before Add opens the editor; a new region's Use box is enabled, unlike the default
    // region's.
    whenModal([](QWidget* editor) {
        EXPECT_TRUE(child<QCheckBox>(editor, "useBox")->isEnabled());
        child<QLineEdit>(editor, "regionEdit")->setText(QStringLiteral("Mainland"));
        child<QLineEdit>(editor, "rateEdit")->setText(QStringLiteral("7.5"));
        child<QCheckBox>(editor, "useBox")->setChecked(true);
        child<QPushButton>(editor, "okButton")->click();
    });
    dialog.addRegionButton()->click();
    // The added region is the only row: rate 7.5, in use, deletable.
    EXPECT_EQ(regionRows(), QStringList{QStringLiteral("Mainland 7.5 true false")});
    // The spy is created after the refused Ok, so a count of 1 comes from this click alone.
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.okButton()->click();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// The editor works on the current row of the table it is given: a blank region name is refused,
// Cancel answered No keeps it open, and a valid name and rate accept into the row buffer.
TEST_F(PriceListDetailsDialogTest, RegionEditorRefusesABlankNameAndAsksBeforeCancelling)
{
    // The editor needs a row to edit; none of the dialogs has appended one here, so the test does.
    ASSERT_TRUE(regions().append());
    TaxRegionDialog editor(folder.paths(), regions(), messages);
    QSignalSpy finished(&editor, &QDialog::finished);
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Tax Region Details"));
    EXPECT_NE(editor.helpPane()->toPlainText(), QStringLiteral("No Help Topic Available"));

    // A name of only spaces counts as blank.
    editor.regionEdit()->setText(QStringLiteral("   "));
    editor.okButton()->click();
    EXPECT_EQ(messages.last(), QStringLiteral("error: Error - Region Field cannot be Blank!"));
    EXPECT_EQ(finished.count(), 0);

    // No keeps the editor open; the name and rate are then corrected and accepted.
    messages.answers = {false};
    editor.cancelButton()->click();
    EXPECT_EQ(messages.last(), QStringLiteral("question [Discard Changes]: Really Cancel Changes?"));
    EXPECT_EQ(finished.count(), 0);

    editor.regionEdit()->setText(QStringLiteral("Islands"));
    editor.rateEdit()->setText(QStringLiteral("5"));
    editor.okButton()->click();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(regions().text(u"Region"), QStringLiteral("Islands")); // in the row buffer; the caller posts
    EXPECT_EQ(regions().number(u"Rate"), 5.0);
    // Cancels the unposted row so it does not stay in the table.
    regions().cancel();
}

// Adding a region and then cancelling its editor leaves every row as before and the table back in
// browse state, so the appended row is dropped.
TEST_F(PriceListDetailsDialogTest, CancelledRegionEditorLeavesTheTableAsItWas)
{
    PriceListDetailsDialog dialog(folder.data(), messages);
    dialog.taxOptionGroup()->button(1)->click();
    const QStringList before = regionRows();
    // The question asked by Cancel gets no queued answer here, so the recorder's default answer
    // lets the editor close.
    whenModal([](QWidget* editor) {
        child<QLineEdit>(editor, "regionEdit")->setText(QStringLiteral("Never kept"));
        child<QPushButton>(editor, "cancelButton")->click(); // answered Yes
    });
    // Add appends a row and opens the editor, inside whose exec() the queued lambda runs.
    dialog.addRegionButton()->click();
    EXPECT_EQ(regionRows(), before);
    EXPECT_EQ(regions().state(), Table::State::Browse);
}

} // namespace
