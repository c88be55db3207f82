// The shipping-and-handling window and its range editor on a list made from the sample
// templates (retail ranges 2, 5 and the open-ended row; reseller 10, 25 and the open row).
#include "support/SampleList.h"
#include "support/UiTestSupport.h"

#include "gui/catalogue/ShippingRangeEditor.h"
#include "gui/catalogue/ShippingTableDialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>

using namespace zt;
using zt::test::child;
using zt::test::RecordedMessages;
using zt::test::SampleList;
using zt::test::whenModal;

namespace {

// Each test gets a fresh list built from the sample templates, so no edit carries over between
// tests.
class ShippingTableDialogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(list.setUp()) << qPrintable(list.error()); }

    Table& ranges(ShopSide side)
    {
        return list.table(side == ShopSide::Retail ? ListTable::RetailShipping : ListTable::ResellerShipping);
    }

    // The grid's range texts, top to bottom.
    static QStringList rangeTexts(ShippingTableDialog& window)
    {
        // Reads column 0 of the dialog's own model, which is the text the user sees rather than
        // the stored RangeTo numbers.
        QStringList texts;
        QAbstractItemModel* model = window.rangeView()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, 0).data().toString();
        return texts;
    }

    // Fills the next range editor and presses "&Ok" (rangeTo empty: leave the box alone).
    static void fillEditor(const QString& rangeTo, const QString& costA)
    {
        // Queues a handler for the next modal window, so the caller must then press the button
        // that opens the editor.
        whenModal([rangeTo, costA](QWidget* dialog) {
            auto* editor = qobject_cast<ShippingRangeEditor*>(dialog);
            ASSERT_NE(editor, nullptr);
            // Only a null string leaves the box alone; an empty literal is not null, so it clears
            // the box.
            if (!rangeTo.isNull())
                editor->rangeToBox()->setText(rangeTo);
            editor->costBox(0)->setText(costA);
            editor->okButton()->click();
        });
    }

    SampleList list;
    RecordedMessages messages;
};

TEST_F(ShippingTableDialogTest, OpeningShowsTheSidesOptionsAndTheRangeTexts)
{
    // The expectations show that the first three characters hold the retail options and the last
    // three the reseller's.
    ASSERT_TRUE(list.setRegistry({{"RNSHIPOPT", "F10T01"}}));
    ShippingTableDialog retail(list.data(), messages, ShopSide::Retail);
    EXPECT_EQ(retail.windowTitle(), QStringLiteral("Ship & Handling Costs Setup"));
    EXPECT_FALSE(retail.weightBasedBox()->isChecked());
    EXPECT_EQ(retail.quantityBasisGroup()->checkedId(), 1);
    EXPECT_EQ(retail.costModeGroup()->checkedId(), 0);
    // Each range starts one above the end of the one before, and the last row is open-ended and
    // shows "+".
    EXPECT_EQ(rangeTexts(retail), (QStringList{"1 to 2", "3 to 5", "6+"}));
    EXPECT_NE(retail.helpPane()->toPlainText(), QStringLiteral("No Help Topic Available"));
    QAbstractItemModel* model = retail.rangeView()->model();
    // The Range column plus six cost columns, the last headed "F".
    ASSERT_EQ(model->columnCount(), 7);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Range"));
    EXPECT_EQ(model->headerData(6, Qt::Horizontal).toString(), QStringLiteral("F"));

    ShippingTableDialog reseller(list.data(), messages, ShopSide::Reseller);
    EXPECT_TRUE(reseller.weightBasedBox()->isChecked());
    EXPECT_EQ(reseller.quantityBasisGroup()->checkedId(), 0);
    EXPECT_EQ(reseller.costModeGroup()->checkedId(), 1);
    // Reseller ranges stay plain numbers whatever the reseller's weight option says.
    EXPECT_EQ(rangeTexts(reseller), (QStringList{"1 to 10", "11 to 25", "26+"}));
    // Opening writes nothing.
    EXPECT_EQ(list.registry().text(u"RNSHIPOPT"), QStringLiteral("F10T01"));
}

TEST_F(ShippingTableDialogTest, ALetterWhereADigitBelongsKeepsTheWindowClosed)
{
    // 'X' stands where the options need a digit, so the dialog reports it and exec() returns
    // Rejected without showing the window.
    ASSERT_TRUE(list.setRegistry({{"RNSHIPOPT", "F0XF00"}}));
    ShippingTableDialog retail(list.data(), messages, ShopSide::Retail);
    EXPECT_EQ(retail.exec(), QDialog::Rejected);
    EXPECT_EQ(messages.log, QStringList{QStringLiteral("error: 'X' is not a valid integer value")});
    EXPECT_FALSE(retail.isVisible());
}

TEST_F(ShippingTableDialogTest, OptionsAreSavedAtOnceAndOnlyForTheirSide)
{
    ShippingTableDialog reseller(list.data(), messages, ShopSide::Reseller);
    // Each click writes RNSHIPOPT at once, and only the reseller half changes.
    reseller.quantityBasisGroup()->button(1)->click();
    EXPECT_EQ(list.registry().text(u"RNSHIPOPT"), QStringLiteral("F00F10"));
    reseller.costModeGroup()->button(1)->click();
    reseller.weightBasedBox()->click();
    EXPECT_EQ(list.registry().text(u"RNSHIPOPT"), QStringLiteral("F00T11"));
    // The registry is back in Browse after each write, so no edit is left pending.
    EXPECT_EQ(list.registry().state(), Table::State::Browse);
    EXPECT_EQ(rangeTexts(reseller), (QStringList{"1 to 10", "11 to 25", "26+"}));

    // Retail weight-based costs turn the range texts into weights at once, and back.
    ShippingTableDialog retail(list.data(), messages, ShopSide::Retail);
    // BPERMWGHT is set after this window opens and before its box is clicked.
    ASSERT_TRUE(list.setRegistry({{"BPERMWGHT", 4.0}}));
    retail.weightBasedBox()->click();
    // Only the first character changes; the reseller half written above stays T11.
    EXPECT_EQ(list.registry().text(u"RNSHIPOPT"), QStringLiteral("T00T11"));
    EXPECT_EQ(rangeTexts(retail), (QStringList{"1g to 2g", "3g to 1.250Kg", "1.500Kg+"}));
    retail.weightBasedBox()->click();
    EXPECT_EQ(rangeTexts(retail), (QStringList{"1 to 2", "3 to 5", "6+"}));
    EXPECT_TRUE(messages.log.isEmpty()) << qPrintable(messages.log.join('\n'));
}

TEST_F(ShippingTableDialogTest, SixRangesAtMostAndDeletingOneMakesRoom)
{
    ShippingTableDialog retail(list.data(), messages, ShopSide::Retail);
    // Each new range goes above the open-ended row, which then starts after the new bound: 30
    // gives "21 to 30" and "31+".
    for (const char* to : {"10", "20", "30"}) {
        fillEditor(QString::fromLatin1(to), QStringLiteral("1.5"));
        retail.addRangeButton()->click();
    }
    EXPECT_EQ(rangeTexts(retail), (QStringList{"1 to 2", "3 to 5", "6 to 10", "11 to 20", "21 to 30", "31+"}));
    EXPECT_TRUE(messages.log.isEmpty()) << qPrintable(messages.log.join('\n'));

    // With six rows the button reports an error instead of opening an editor, so no whenModal
    // handler is queued here.
    retail.addRangeButton()->click(); // no editor opens
    EXPECT_EQ(messages.last(), QStringLiteral("error: Can Only have a Maximum of 6 Ranges!"));
    EXPECT_EQ(ranges(ShopSide::Retail).rowCount(), 6);

    // Row 3 is "11 to 20"; deleting it widens the next range to start at 11.
    retail.rangeView()->selectRow(3);
    // The first question is answered no, so nothing is deleted; on the second press the row goes.
    messages.answers = {false};
    retail.deleteRangeButton()->click();
    EXPECT_EQ(messages.last(), QStringLiteral("question [Delete]: Really Delete the Selected Range?"));
    EXPECT_EQ(ranges(ShopSide::Retail).rowCount(), 6);
    retail.deleteRangeButton()->click();
    EXPECT_EQ(rangeTexts(retail), (QStringList{"1 to 2", "3 to 5", "6 to 10", "11 to 30", "31+"}));

    fillEditor(QStringLiteral("40"), QStringLiteral("2"));
    retail.addRangeButton()->click();
    // After the deletion there are five rows, so one more add fits and the count is back at six.
    EXPECT_EQ(ranges(ShopSide::Retail).rowCount(), 6);
    EXPECT_EQ(rangeTexts(retail).last(), QStringLiteral("41+"));
}

TEST_F(ShippingTableDialogTest, TheOpenEndedRowTakesCostsOnlyAndStays)
{
    ShippingTableDialog retail(list.data(), messages, ShopSide::Retail);
    retail.rangeView()->selectRow(2);
    bool hidden = false;
    whenModal([&](QWidget* dialog) {
        auto* editor = qobject_cast<ShippingRangeEditor*>(dialog);
        ASSERT_NE(editor, nullptr);
        // The editor of the open-ended row hides Range To, so only its costs can change.
        hidden = !editor->rangeToBox()->isVisible();
        editor->costBox(5)->setText(QStringLiteral("7.25"));
        editor->okButton()->click();
    });
    retail.editRangeButton()->click();
    EXPECT_TRUE(hidden);
    Table& t = ranges(ShopSide::Retail);
    ASSERT_TRUE(t.last());
    // After the edit the row still holds RangeTo -1 and OField 1, and costBox(5) landed in F.
    EXPECT_EQ(t.integer(u"RangeTo"), -1);
    EXPECT_EQ(t.integer(u"OField"), 1);
    EXPECT_DOUBLE_EQ(t.number(u"F"), 7.25);

    retail.rangeView()->selectRow(2);
    retail.deleteRangeButton()->click();
    // The open-ended row cannot be deleted, so the count stays at three.
    EXPECT_EQ(messages.last(), QStringLiteral("error: Can't Delete this Range!"));
    EXPECT_EQ(t.rowCount(), 3);
    // The pop-up menu offers the same three actions.
    QStringList items;
    for (QAction* a : retail.rangeMenu()->actions())
        items << a->text();
    EXPECT_EQ(items, (QStringList{"&Insert Range", "&Modify Range", "&Delete Range"}));
}

TEST_F(ShippingTableDialogTest, TheRangeEditorRefusesLettersAndCancelLeavesTheTableAsItWas)
{
    ShippingTableDialog retail(list.data(), messages, ShopSide::Retail);
    const QStringList before = rangeTexts(retail);
    retail.rangeView()->selectRow(1);
    // Each case names a line edit by object name and gives the text to type and the one error it
    // should raise.
    const struct {
        const char* box; // "rangeToEdit" or a cost box
        QString text;
        const char* message;
    } cases[] = {
        {"rangeToEdit", QStringLiteral("ten"), "error: \"ten\" is not a valid number for Range To"},
        {"rangeToEdit", QStringLiteral("7.5"), "error: \"7.5\" is not a valid whole number for Range To"},
        {"dbB", QStringLiteral("4,x"), "error: \"4,x\" is not a valid number for B"},
    };
    // The add path and the edit path are both checked against the same cases.
    for (bool adding : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.box << (adding ? " adding" : " editing"));
            messages.log.clear();
            bool stayed = false;
            whenModal([&](QWidget* dialog) {
                child<QLineEdit>(dialog, c.box)->setText(c.text);
                child<QPushButton>(dialog, "okButton")->click();
                // A refused value keeps the editor open; Cancel then closes it without saving.
                stayed = dialog->isVisible();
                child<QPushButton>(dialog, "cancelButton")->click();
            });
            (adding ? retail.addRangeButton() : retail.editRangeButton())->click();
            EXPECT_TRUE(stayed);
            EXPECT_EQ(messages.log, QStringList{QString::fromLatin1(c.message)});
            // Nothing reached the table: the texts match, and it is still in Browse.
            EXPECT_EQ(rangeTexts(retail), before);
            EXPECT_EQ(ranges(ShopSide::Retail).state(), Table::State::Browse);
        }
    }
    // A cost the user puts right is taken; an empty "Range To:" is saved as typed.
    messages.log.clear();
    fillEditor(QStringLiteral(""), QStringLiteral("3.5"));
    retail.addRangeButton()->click();
    // The open-ended row stays, so the new range brings the table from three rows to four.
    EXPECT_EQ(ranges(ShopSide::Retail).rowCount(), 4);
    EXPECT_TRUE(messages.log.isEmpty()) << qPrintable(messages.log.join('\n'));
}

} // namespace
