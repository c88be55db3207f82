// The Default and Apply Values page on a list made from the sample templates: the apply tool's
// value box, refusals, question and statements per item, method and tax option; the case
// conversion; and the three registry dialogs under the editing contract.
#include "support/SampleList.h"
#include "support/UiTestSupport.h"

#include "core/catalogue/ApplyTool.h"
#include "gui/catalogue/ApplyValuesDialog.h"
#include "gui/catalogue/DefaultRatesDialog.h"
#include "gui/catalogue/DefaultsPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>

using namespace zt;
using zt::test::child;
using zt::test::RecordedMessages;
using zt::test::SampleList;
using zt::test::whenModal;

namespace {

// Drives the defaults page built on a fresh sample list, setting its widgets as a user would and
// checking the messages it records, the list's registry and its product columns afterwards. The
// fixture's open() rebuilds list and page for a given method and tax option, choose() sets the
// apply tool's three selectors in order, and shown() reads a named label on the page. Dialogs
// opened from the page are scripted in a whenModal callback set up before the call that opens
// them, and the page and registry are checked once that call has returned. Questions are answered
// from messages.answers, taken in order.
class DefaultsPageTest : public ::testing::Test {
protected:
    void open(int method = 1, int taxOption = 0)
    {
        // The page goes first because it was built on the old list's data, so it is gone before
        // that list is replaced; the defaults, method 1 and tax option 0, give the layout most
        // tests expect.
        page.reset();
        list = std::make_unique<SampleList>();
        // A failed set-up stops open() here with the list's error text and leaves page unset.
        ASSERT_TRUE(list->setUp(method, taxOption)) << qPrintable(list->error());
        page = std::make_unique<DefaultsPage>(list->data(), messages);
    }

    // Chooses the apply tool's item, scope and (for list items) value.
    void choose(int item, int scope, int value = -2)
    {
        // The item comes first because it decides whether the scope and value boxes are enabled
        // and what the value box holds, as TheValueBoxFollowsTheItemAndTheScope checks.
        page->applyFieldChoice()->setCurrentIndex(item);
        page->applyScopeChoice()->setCurrentIndex(scope);
        // -2 marks "leave the value box as the item filled it"; -1 is a real choice that clears
        // the selection, used to provoke the missing-value refusal.
        if (value != -2)
            page->applyValueChoice()->setCurrentIndex(value);
    }

    // Looks a label up by object name, such as dbDefTax; the page's registry display labels carry
    // these names.
    QString shown(const char* name) { return child<QLabel>(page.get(), name)->text(); }

    // Owns the sample list's files and data that the page reads and writes; replaced on every
    // open().
    std::unique_ptr<SampleList> list;
    // Records each error, info and question as one text, for example "question [Apply]: ...", and
    // answers questions from its answers queue.
    RecordedMessages messages;
    std::unique_ptr<DefaultsPage> page;
};

TEST_F(DefaultsPageTest, FourSubPagesShowTheRegistryRow)
{
    open();
    QTabWidget* tabs = page->subPages();
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->objectName(), QStringLiteral("defaultsPages"));
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Default Rates"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Apply Values"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Other Tools"));
    EXPECT_EQ(tabs->tabText(3), QStringLiteral("International Settings"));
    // The sample registry's defaults: rates with two decimals and a percent sign, the quantity
    // type by name, weight units by symbol and the number of base units per major unit.
    EXPECT_EQ(shown("dbDefTax"), QStringLiteral("20.00 %"));
    EXPECT_EQ(shown("dbDefNMUp"), QStringLiteral("20.00 %"));
    EXPECT_EQ(shown("dbDefRMUp"), QStringLiteral("10.00 %"));
    EXPECT_EQ(shown("dbDefQType"), QStringLiteral("2 Digit Quantity"));
    EXPECT_EQ(shown("dbDefNShip"), QStringLiteral("A"));
    EXPECT_EQ(shown("dbBWght"), QStringLiteral("g"));
    EXPECT_EQ(shown("dbMWght"), QStringLiteral("Kg"));
    EXPECT_EQ(shown("dbBPerMWght"), QStringLiteral("1000"));

    // subPageChanged must fire once per tab change and carry the new index, here 2 for Other
    // Tools.
    QSignalSpy changed(page.get(), &DefaultsPage::subPageChanged);
    tabs->setCurrentIndex(2);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 2);
}

TEST_F(DefaultsPageTest, TheValueBoxFollowsTheItemAndTheScope)
{
    open();
    // Set before any item is chosen; the texts expected below are read against the registry as it
    // stands after this call.
    ASSERT_TRUE(list->setRegistry({{"DEFNSHIP", 6}, {"APRSPEC", true}}));
    // With no item chosen (-1) both the scope and the value boxes are disabled.
    EXPECT_EQ(page->applyFieldChoice()->currentIndex(), -1);
    EXPECT_FALSE(page->applyScopeChoice()->isEnabled());
    EXPECT_FALSE(page->applyValueChoice()->isEnabled());

    // An item alone enables the scope but not the value box.
    page->applyFieldChoice()->setCurrentIndex(ApplyTool::TaxRate);
    EXPECT_TRUE(page->applyScopeChoice()->isEnabled());
    EXPECT_FALSE(page->applyValueChoice()->isEnabled());

    // list marks items whose value comes from a fixed list: those get an enabled, non-editable box
    // with count entries, while number items get an editable box that stays disabled but still
    // shows the default as text.
    const struct {
        int item;
        bool list;
        QString text; // the text shown
        int count;
    } cases[] = {
        {ApplyTool::TaxRate, false, QStringLiteral("20.00 %"), 0},
        {ApplyTool::Weight, false, QStringLiteral("1"), 0},
        {ApplyTool::RetailShipTable, true, QStringLiteral("<None>"), 7},
        {ApplyTool::ResellerSpecial, true, QStringLiteral("Checked"), 2},
        {ApplyTool::RetailSpecial, true, QStringLiteral("Not Checked"), 2},
        {ApplyTool::QuantityType, true, QStringLiteral("2 Digit Quantity"), 7},
        {ApplyTool::NewLine3, true, QStringLiteral("Checked"), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(ApplyTool::itemText(c.item)));
        choose(c.item, 1);
        EXPECT_EQ(page->applyValueChoice()->isEnabled(), c.list);
        EXPECT_EQ(page->applyValueChoice()->isEditable(), !c.list);
        // currentText is checked for both kinds, so a disabled number box must still carry its
        // default, e.g. 20.00 % for the tax rate.
        EXPECT_EQ(page->applyValueChoice()->currentText(), c.text);
        if (c.list) {
            EXPECT_EQ(page->applyValueChoice()->count(), c.count);
        }
    }

    // Resetting returns the tool to where it started: no item, both dependent boxes disabled.
    page->resetApplySelector();
    EXPECT_EQ(page->applyFieldChoice()->currentIndex(), -1);
    EXPECT_FALSE(page->applyScopeChoice()->isEnabled());
    EXPECT_FALSE(page->applyValueChoice()->isEnabled());
}

TEST_F(DefaultsPageTest, ApplyRefusesInOrderAndAsksBeforeItChangesAnything)
{
    open();
    // Snapshot of NSHIP per product, compared after the refused question to show that nothing was
    // written.
    const auto before = list->column(QStringLiteral("NSHIP"));
    // Refusals come in a fixed order, item then scope then value; each click here lacks just the
    // next one.
    page->applyButton()->click();
    EXPECT_EQ(messages.last(), QStringLiteral("error: Must first Select Something to Apply to"));
    page->applyFieldChoice()->setCurrentIndex(ApplyTool::RetailShipTable);
    page->applyButton()->click();
    EXPECT_EQ(messages.last(), QStringLiteral("error: Must first Select which Products to Apply for"));
    // Value -1 clears the value box so only the value is missing; scope 2 is the whole-system
    // scope named in the question below.
    choose(ApplyTool::RetailShipTable, 2, -1);
    page->applyButton()->click();
    EXPECT_EQ(messages.last(), QStringLiteral("error: Must first Select a Value to Apply"));
    choose(ApplyTool::RetailShipTable, 2, 3);
    // One queued No: the question is asked and refused, and the column must stay as it was.
    messages.answers = {false};
    page->applyButton()->click();
    EXPECT_EQ(messages.last(),
              QStringLiteral(
                  "question [Apply]: Really Apply the Retail Ship & Handling Table to ALL Products in the System?"));
    EXPECT_EQ(list->column(QStringLiteral("NSHIP")), before);

    // The queued No is used up, so the second click gets no queued answer and goes ahead;
    // productsChanged fires once and every product's NSHIP becomes the chosen index 3.
    QSignalSpy reread(page.get(), &DefaultsPage::productsChanged);
    page->applyButton()->click();
    EXPECT_EQ(messages.last(), QStringLiteral("info: Value Applied"));
    EXPECT_EQ(reread.size(), 1);
    for (const QVariant& v : list->column(QStringLiteral("NSHIP")))
        EXPECT_EQ(v.toDouble(), 3.0);
}

TEST_F(DefaultsPageTest, MarkUpAndTaxStatementsPerMethodAndTaxOption)
{
    // Each row opens a list with its own method and tax option, sets KN-102 to buy 100 and tax
    // factor 1.1, applies one item to the current product only (scope 0) and reads that product's
    // column back.
    const struct {
        int method;
        int taxOption;
        int item;
        const char* column;
        double expected; // for KN-102, buy 100, tax factor 1.1
        const char* outcome;
    } cases[] = {
        {1, 0, ApplyTool::RetailMarkUp, "NORMALMU", 20, "info: Value Applied"},
        {2, 0, ApplyTool::ResellerMarkUp, "RESELLERMU", 11, "info: Value Applied"},
        {2, 1, ApplyTool::ResellerMarkUp, "RESELLERMU", 10, "info: Value Applied"},
        {3, 0, ApplyTool::RetailMarkUp, "NORMALMU", 20, "info: Value Applied"},
        {1, 0, ApplyTool::TaxRate, "TAXRATE", 1.2, "info: Value Applied"},
        {2, 1, ApplyTool::TaxRate, "TAXRATE", 1.1, "error: Can't Apply Tax Rate when using Regional Taxation"},
    };
    // Against the defaults of retail 20 %, reseller 10 % and tax 20 %: method 2 with tax option 0
    // expects 11, which is 10 × 1.1, while tax option 1 expects the plain 10; the tax rate is
    // expected as the factor 1.2, and under tax option 1 it is refused after the question, so
    // KN-102 keeps 1.1.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << c.method << " tax option " << c.taxOption << " " << c.column);
        open(c.method, c.taxOption);
        ASSERT_TRUE(list->setProduct(QStringLiteral("KN-102"), {{"BUYPRICE", 100.0}, {"TAXRATE", 1.1}}));
        ASSERT_TRUE(list->selectProduct(QStringLiteral("KN-102")));
        const auto before = list->column(QString::fromLatin1(c.column));
        choose(c.item, 0);
        // Cleared so the log holds just the question and then the outcome, in that order, even
        // when the outcome is a refusal.
        messages.log.clear();
        page->applyButton()->click();
        ASSERT_EQ(messages.log.size(), 2);
        EXPECT_EQ(messages.log.at(0), QStringLiteral("question [Apply]: Really Apply the ") +
                                          ApplyTool::itemText(c.item) + QStringLiteral(" to The Current Product?"));
        EXPECT_EQ(messages.log.at(1), QString::fromLatin1(c.outcome));
        const auto after = list->column(QString::fromLatin1(c.column));
        EXPECT_NEAR(after.value(QStringLiteral("KN-102")).toDouble(), c.expected, 1e-9);
        // Every other product must be untouched: both column maps lose KN-102 and are then
        // compared whole.
        auto others = after;
        others.remove(QStringLiteral("KN-102"));
        auto othersBefore = before;
        othersBefore.remove(QStringLiteral("KN-102"));
        EXPECT_EQ(others, othersBefore);
    }
}

TEST_F(DefaultsPageTest, CaseConversionRefusesAsksAndConvertsItsScope)
{
    open();
    // Refusals in order: the conversion direction first, then the scope.
    page->convertButton()->click();
    EXPECT_EQ(messages.last(), QStringLiteral("error: Must first Select either Uppercase or Lowercase conversion"));
    // Index 0 is the direction that upper-cases, as the HG-305 check below shows.
    page->shortDescriptionChoice()->setCurrentIndex(0);
    page->convertButton()->click();
    EXPECT_EQ(messages.last(), QStringLiteral("error: Must first Select which to Apply for"));
    page->conversionScopeChoice()->setCurrentIndex(1);
    // Scope 1 limits the conversion to the current category, here the third (index 2); KN-101
    // outside it keeps its mixed case.
    list->selectCategory(2);
    page->convertButton()->click();
    // The question is the second-to-last entry and the outcome the last.
    ASSERT_GE(messages.log.size(), 2);
    EXPECT_EQ(
        messages.log.at(messages.log.size() - 2),
        QStringLiteral(
            "question [Convert]: Really Convert the Short Description for ALL Products in the Current Category?"));
    EXPECT_EQ(messages.last(), QStringLiteral("info: Short Description(s) Converted"));
    const auto names = list->column(QStringLiteral("PRODUCT"));
    EXPECT_EQ(names.value(QStringLiteral("HG-305")), QStringLiteral("GIFT VOUCHER"));
    EXPECT_EQ(names.value(QStringLiteral("KN-101")), QStringLiteral("Aran Crew Neck Jumper"));
    // The selectors keep their choices.
    EXPECT_EQ(page->shortDescriptionChoice()->currentIndex(), 0);
    EXPECT_EQ(page->conversionScopeChoice()->currentIndex(), 1);
}

TEST_F(DefaultsPageTest, DefaultValuesDialogSavesOnAcceptAndDiscardsOnCancel)
{
    open();
    bool ran = false;
    // Set up before the click that opens the dialog; the callback edits the boxes and presses
    // update while the dialog is open.
    whenModal([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Default Values Setup"));
        child<QLineEdit>(dialog, "dbDefTax")->setText(QStringLiteral("15"));
        child<QComboBox>(dialog, "cboDefNShip")->setCurrentIndex(2);
        child<QComboBox>(dialog, "cboDefQtyType")->setCurrentIndex(0);
        child<QPushButton>(dialog, "updateButton")->click();
        ran = true;
    });
    page->editDefaultRatesButton()->click();
    // ran shows that the dialog really opened; after update the registry row is back in Browse,
    // holds the new values, and the page's labels show them formatted.
    ASSERT_TRUE(ran);
    EXPECT_EQ(list->registry().state(), Table::State::Browse);
    EXPECT_DOUBLE_EQ(list->registry().number(u"DEFTAX"), 15);
    // Combo indexes are stored as they are: 2 on the shipping choice is shown as C, 0 on the
    // quantity type as Check Box.
    EXPECT_EQ(list->registry().integer(u"DEFNSHIP"), 2);
    EXPECT_EQ(list->registry().integer(u"DEFQTYPE"), 0);
    EXPECT_EQ(shown("dbDefTax"), QStringLiteral("15.00 %"));
    EXPECT_EQ(shown("dbDefNShip"), QStringLiteral("C"));
    EXPECT_EQ(shown("dbDefQType"), QStringLiteral("Check Box"));

    // Cancel discards the typed 99, so DEFNMUP keeps the sample's 20 and the row still leaves
    // editing.
    whenModal([&](QWidget* dialog) {
        child<QLineEdit>(dialog, "dbDefNMUp")->setText(QStringLiteral("99"));
        child<QPushButton>(dialog, "cancelButton")->click();
    });
    page->editDefaultRatesButton()->click();
    EXPECT_DOUBLE_EQ(list->registry().number(u"DEFNMUP"), 20);
    EXPECT_EQ(list->registry().state(), Table::State::Browse);
}

TEST_F(DefaultsPageTest, BadInputIsRefusedAtTheBoxAndTheRowKeepsItsValues)
{
    open();
    // Each case names the page method that opens a dialog, the box to fill and the one message
    // expected; marked cases also expect the box's tool tip to show the problem as it is typed.
    const struct {
        void (DefaultsPage::*open)();
        const char* box;
        QString text;
        const char* message;
        bool marked = false; // the box shows the problem as it is typed
    } cases[] = {
        {&DefaultsPage::editDefaultRates, "dbDefTax", QStringLiteral("12abc"),
         "error: \"12abc\" is not a valid number for Tax Rate"},
        {&DefaultsPage::editApplyValues, "dbBuyPrice", QStringLiteral("one"),
         "error: \"one\" is not a valid number for Buy Price"},
        {&DefaultsPage::editWeightUnits, "dbBPerMWght", QStringLiteral("0"),
         "error: Base Units per Major must be a number above 0"},
        {&DefaultsPage::editWeightUnits, "dbBWght", QStringLiteral(u"\u2603"), nullptr},
        // Numbers beyond the N(19,8) fields: ten whole digits, nine when negative.
        {&DefaultsPage::editApplyValues, "dbBuyPrice", QStringLiteral("123456789012"),
         "error: Buy Price can be at most 9,999,999,999.99.", true},
        {&DefaultsPage::editApplyValues, "dbBuyPrice", QStringLiteral("9999999999.999999999"),
         "error: Buy Price can be at most 9,999,999,999.99.", true},
        {&DefaultsPage::editDefaultRates, "dbDefTax", QStringLiteral("-1000000000"),
         "error: Tax Rate can be at least -999,999,999.99.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        messages.log.clear();
        // Two registry fields are watched in every case, the tax rate and the base unit symbol,
        // which sit in different dialogs.
        const auto before = list->registry().value(u"DEFTAX");
        const QString unitBefore = list->registry().text(u"BWGHT");
        bool stayed = false;
        QString tip;
        whenModal([&](QWidget* dialog) {
            QLineEdit* box = child<QLineEdit>(dialog, c.box);
            ASSERT_NE(box, nullptr);
            box->setText(c.text);
            tip = box->toolTip();
            // Update must refuse and keep the dialog open; stayed records that before cancel
            // closes it, so the opening call below returns.
            child<QPushButton>(dialog, "updateButton")->click();
            stayed = dialog->isVisible();
            child<QPushButton>(dialog, "cancelButton")->click();
        });
        (page.get()->*c.open)();
        EXPECT_TRUE(stayed);
        // mid(7) drops the seven-character "error: " prefix, so the tip is the problem alone;
        // unmarked cases expect no tip at all.
        EXPECT_EQ(tip, c.marked ? QString::fromLatin1(c.message).mid(7) : QString());
        ASSERT_EQ(messages.log.size(), 1);
        // The symbol case has no fixed message, so only its prefix is checked.
        if (c.message)
            EXPECT_EQ(messages.log.at(0), QString::fromLatin1(c.message));
        else
            EXPECT_TRUE(messages.log.at(0).startsWith(QStringLiteral("error: Base Unit Symbol: ")))
                << qPrintable(messages.log.at(0));
        // Whatever was refused, the registry leaves editing and both watched values stay as they
        // were.
        EXPECT_EQ(list->registry().state(), Table::State::Browse);
        EXPECT_EQ(list->registry().value(u"DEFTAX"), before);
        EXPECT_EQ(list->registry().text(u"BWGHT"), unitBefore);
    }
}

TEST_F(DefaultsPageTest, TheLargestNumbersTheFieldsHoldAreTaken)
{
    open();
    // The bounds themselves, ten whole digits positive and nine negative with two decimals each,
    // must pass with no tip and no message and be stored exactly.
    for (const QString& text : {QStringLiteral("9999999999.99"), QStringLiteral("-999999999.99")}) {
        messages.log.clear();
        QString tip;
        whenModal([&](QWidget* dialog) {
            QLineEdit* box = child<QLineEdit>(dialog, "dbDefTax");
            box->setText(text);
            tip = box->toolTip();
            child<QPushButton>(dialog, "updateButton")->click();
        });
        page->editDefaultRatesButton()->click();
        EXPECT_EQ(tip, QString()) << text.toStdString();
        EXPECT_TRUE(messages.log.isEmpty()) << messages.log.join(u'\n').toStdString();
        EXPECT_DOUBLE_EQ(list->registry().number(u"DEFTAX"), text.toDouble()) << text.toStdString();
    }
}

TEST_F(DefaultsPageTest, HelpButtonsAskForTheirTopic)
{
    open();
    QSignalSpy help(page.get(), &DefaultsPage::helpTopicRequested);
    // Each dialog's help button emits helpTopicRequested with its own file name before cancel
    // closes it, so the signals arrive in opening order.
    for (auto open : {&DefaultsPage::editApplyValues, &DefaultsPage::editWeightUnits}) {
        whenModal([](QWidget* dialog) {
            child<QPushButton>(dialog, "helpButton")->click();
            child<QPushButton>(dialog, "cancelButton")->click();
        });
        (page.get()->*open)();
    }
    ASSERT_EQ(help.size(), 2);
    EXPECT_EQ(help.at(0).at(0).toString(), QStringLiteral("hlpMainDefRates.rtf"));
    EXPECT_EQ(help.at(1).at(0).toString(), QStringLiteral("hlpMainIntSet.rtf"));
}

TEST_F(DefaultsPageTest, ApplyToValuesDialogEditsTheApplyToFields)
{
    open();
    whenModal([](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Apply to - Default Values"));
        // The thumbnail picker button must exist, but the test fills the name box directly.
        ASSERT_NE(child<QPushButton>(dialog, "pickThumbnailButton"), nullptr);
        child<QLineEdit>(dialog, "dbThumbNail")->setText(QStringLiteral("knit.jpg"));
        child<QLineEdit>(dialog, "dbBuyPrice")->setText(QStringLiteral("12.5"));
        child<QCheckBox>(dialog, "resellerSpecialBox")->setChecked(true);
        child<QPushButton>(dialog, "updateButton")->click();
    });
    page->editApplyValuesButton()->click();
    // Text, number and check box each land in their registry field; APNSPEC, left alone, stays
    // false.
    EXPECT_EQ(list->registry().text(u"APTHUMB"), QStringLiteral("knit.jpg"));
    EXPECT_DOUBLE_EQ(list->registry().number(u"APBUYPRICE"), 12.5);
    EXPECT_TRUE(list->registry().logical(u"APRSPEC"));
    EXPECT_FALSE(list->registry().logical(u"APNSPEC"));
    EXPECT_EQ(shown("dbApThumb"), QStringLiteral("knit.jpg"));
    // The apply tool offers the new values at once.
    choose(ApplyTool::ResellerSpecial, 0);
    // Checked here comes only from the check box ticked in the dialog.
    EXPECT_EQ(page->applyValueChoice()->currentText(), QStringLiteral("Checked"));
}

} // namespace
