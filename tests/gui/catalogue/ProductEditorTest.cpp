/*
 * Drives the product editor through the catalogue window, typing into its boxes and checking the
 * price sheet, refusals and questions as they appear, then reading the product back from the
 * list's products file. runEditor opens the editor by adding or editing, runs a test body inside
 * the modal and cancels it if the body left it open; saved() reopens the products table read-only,
 * so every check after the editor closes is against what reached disk. The expected numbers come
 * from buy 100 and tax 10 % under methods 1 to 3 and from the sample products KN-101, KN-104,
 * AC-201 and AC-202. Questions are answered from messages.answers in order.
 */
#include "CatalogueUiSupport.h"

#include "gui/catalogue/CatalogueWindow.h"
#include "gui/catalogue/ProductEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QtTest/QTest>

#include <cmath>

namespace zt::test {
namespace {

// Replaces a box's text as the user would: select everything, then type.
void type(QLineEdit* box, const QString& text)
{
    // Focus plus selectAll stand for a user replacing the whole text, so the editor reacts as it
    // does to typing, including the tool tips it sets while a box is edited.
    box->setFocus();
    box->selectAll();
    // Empty text is a Delete over the selection; the bad-input test relies on this to put a number
    // right as an empty box.
    if (text.isEmpty()) {
        QTest::keyClick(box, Qt::Key_Delete);
        return;
    }
    for (QChar c : text) {
        if (c.unicode() > 127) {
            box->insert(text); // as typed from an input method: QTest has no keys beyond ASCII
            return;
        }
    }
    QTest::keyClicks(box, text);
}

QString shown(ProductEditor* editor, const char* field)
{
    // A missing box yields a text that no expectation matches, so the test fails showing "(no
    // box)" instead of dereferencing null.
    QLineEdit* box = editor->calcBox(QLatin1String(field));
    return box ? box->text() : QStringLiteral("(no box)");
}

class ProductEditorTest : public OpenList {
protected:
    // Opens the product editor from the catalogue window (add or edit the current product)
    // and runs body inside it; body leaves by clicking accept or cancel.
    void runEditor(bool add, const std::function<void(ProductEditor*)>& body)
    {
        // One window per test, made on first use and reused, so later runEditor calls see earlier
        // selections.
        if (!window) {
            window = std::make_unique<CatalogueWindow>(*data, messages);
            window->show();
        }
        bool ran = false;
        whenModal([&](QWidget* modal) {
            auto* editor = qobject_cast<ProductEditor*>(modal);
            ASSERT_NE(editor, nullptr);
            ran = true;
            body(editor);
            if (editor->isVisible()) { // a body that stopped early: leave without saving
                // Yes goes to the front so it answers a discard question before anything the body
                // queued; if cancel asked nothing the log is unchanged and the unused Yes is taken
                // back, leaving the queue as the body left it.
                messages.answers.push_front(true);
                const qsizetype asked = messages.log.size();
                editor->cancelButton()->click();
                if (messages.log.size() == asked) // nothing changed: no question took the answer
                    messages.answers.pop_front();
            }
        });
        // The window call blocks while the editor runs; ran then shows whether the editor opened
        // at all.
        add ? window->addProduct() : window->editProduct();
        EXPECT_TRUE(ran);
    }
    void selectProduct(int category, int row)
    {
        if (!window) {
            window = std::make_unique<CatalogueWindow>(*data, messages);
            window->show();
        }
        // Category row first, because the product grid lists the products of the selected
        // category.
        window->categoryView()->selectRow(category);
        window->productView()->selectRow(row);
    }
    // The saved product with this code, read from disk.
    std::unique_ptr<Table> saved(const QString& code)
    {
        // A separate read-only table on the list's file, so only rows already written are seen;
        // the result is null when no row has the code.
        auto t = Table::open(data->listPath(ListSchema::fileName(ListSchema::ListNameSet, ListTable::Products)),
                             nullptr, Table::Access::ReadOnly);
        for (bool ok = t->first(); ok && !t->atEnd(); ok = t->next()) {
            if (t->text(u"CODE") == code)
                return t;
        }
        return nullptr;
    }

    std::unique_ptr<CatalogueWindow> window;
};

// The worked example: buy 100, tax 10 %, retail mark-up 20 %, reseller 10 %, entered as rates.
TEST_F(ProductEditorTest, PriceSheetFromRatesUnderEachMethod)
{
    // Method 1 shows tax 10 on the buy price, 100 + 20 + 10 = 130 and 100 + 10 + 10 = 120, and
    // stores the rates 20 and 10; method 2 stores 22 and 11, the rates times the 1.1 tax factor,
    // for 100 + 22 + 10 = 132; method 3 stores 20 and 10 but shows tax 12 and 11, which are 10 %
    // of 120 and 110, for 132 and 121.
    const struct {
        int method;
        double n, r;
        const char* nTax;
        const char* rTax;
        const char* nInc;
        const char* rInc;
    } cases[] = {
        {1, 20, 10, "10.00", "10.00", "130.00", "120.00"},
        {2, 22, 11, "10.00", "10.00", "132.00", "121.00"},
        {3, 20, 10, "12.00", "11.00", "132.00", "121.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        window.reset();
        makeList(c.method, 0, false);
        // One Yes for the update question asked on accept.
        messages.answers = {true};
        runEditor(true, [&](ProductEditor* e) {
            type(e->codeBox(), QStringLiteral("NEW-1"));
            type(e->buyPriceBox(), QStringLiteral("100"));
            type(e->taxRateBox(), QStringLiteral("10"));
            type(e->retailMarkUpRateBox(), QStringLiteral("20"));
            type(e->resellerMarkUpRateBox(), QStringLiteral("10"));
            EXPECT_EQ(shown(e, "CalcNTaxAmount"), QLatin1String(c.nTax));
            EXPECT_EQ(shown(e, "CalcRTaxAmount"), QLatin1String(c.rTax));
            EXPECT_EQ(shown(e, "CalcNTaxInc"), QLatin1String(c.nInc));
            EXPECT_EQ(shown(e, "CalcRTaxInc"), QLatin1String(c.rInc));
            EXPECT_EQ(shown(e, "CalcNMUpRate"), QStringLiteral("20.00 %"));
            e->acceptButton()->click();
        });
        auto p = saved(QStringLiteral("NEW-1"));
        ASSERT_NE(p, nullptr);
        EXPECT_DOUBLE_EQ(p->number(u"BUYPRICE"), 100);
        // The 10 % typed is stored as the factor 1.1.
        EXPECT_DOUBLE_EQ(p->number(u"TAXRATE"), 1.1);
        EXPECT_NEAR(p->number(u"NORMALMU"), c.n, 1e-9);
        EXPECT_NEAR(p->number(u"RESELLERMU"), c.r, 1e-9);
        // The product's own derived fields agree with the sheet.
        data->addProductFields(*p);
        EXPECT_NEAR(p->number(u"ActualNMarkUpRate"), 20, 1e-9);
        EXPECT_NEAR(p->number(u"ActualRMarkUpRate"), 10, 1e-9);
    }
}

TEST_F(ProductEditorTest, PriceSheetFromAmountsUnderEachMethod)
{
    // Amounts 22 and 11 on buy 100 at 10 % tax.
    const struct {
        int method;
        const char* nRate;
        const char* rRate;
        const char* nTax;
        const char* nInc;
    } cases[] = {
        {1, "22.00 %", "11.00 %", "10.00", "132.00"},
        {2, "20.00 %", "10.00 %", "10.00", "132.00"},
        {3, "22.00 %", "11.00 %", "12.20", "134.20"},
    };
    // The amounts are stored as typed, 22 and 11, under every method; method 2 shows the rates as
    // 22 / 1.1 = 20 % and 11 / 1.1 = 10 %, and method 3 shows tax 12.20, 10 % of 122, for 100 + 22
    // + 12.20 = 134.20.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        window.reset();
        makeList(c.method, 0, false);
        messages.answers = {true};
        runEditor(true, [&](ProductEditor* e) {
            type(e->codeBox(), QStringLiteral("NEW-2"));
            type(e->buyPriceBox(), QStringLiteral("100"));
            type(e->taxRateBox(), QStringLiteral("10"));
            // Switching to amounts swaps the visible panel before the amount boxes are filled.
            e->useAmountButton()->click();
            EXPECT_TRUE(e->amountsPanel()->isVisible());
            EXPECT_FALSE(e->ratesPanel()->isVisible());
            type(e->retailMarkUpAmountBox(), QStringLiteral("22"));
            type(e->resellerMarkUpAmountBox(), QStringLiteral("11"));
            EXPECT_EQ(shown(e, "CalcNMUpRate"), QLatin1String(c.nRate));
            EXPECT_EQ(shown(e, "CalcRMUpRate"), QLatin1String(c.rRate));
            EXPECT_EQ(shown(e, "CalcNTaxAmount"), QLatin1String(c.nTax));
            EXPECT_EQ(shown(e, "CalcNTaxInc"), QLatin1String(c.nInc));
            e->acceptButton()->click();
        });
        auto p = saved(QStringLiteral("NEW-2"));
        ASSERT_NE(p, nullptr);
        EXPECT_DOUBLE_EQ(p->number(u"NORMALMU"), 22);
        EXPECT_DOUBLE_EQ(p->number(u"RESELLERMU"), 11);
    }
}

TEST_F(ProductEditorTest, RateModeKeepsTheRateAndAmountModeKeepsTheAmount)
{
    // KN-101: buy 32, mark-up 27 (84.375 %) under method 1.
    selectProduct(0, 0);
    messages.answers = {true};
    // KN-101 starts at buy 32 and amount 27, a rate of 84.375 %, under method 1.
    runEditor(false, [&](ProductEditor* e) {
        EXPECT_FALSE(e->codeBox()->isEnabled());
        EXPECT_EQ(e->codeBox()->text(), QStringLiteral("KN-101"));
        EXPECT_EQ(e->buyPriceBox()->text(), QStringLiteral("32.00"));
        // The rate is shown with two decimals, 84.375 as 84.38.
        EXPECT_EQ(e->retailMarkUpRateBox()->text(), QStringLiteral("84.38"));
        type(e->buyPriceBox(), QStringLiteral("64"));
        // Rate mode keeps the rate, so buy 64 gives an amount of 64 × 0.84375 = 54, and that is
        // what gets stored.
        EXPECT_EQ(shown(e, "CalcNMUpAmount"), QStringLiteral("54.00"));
        e->acceptButton()->click();
    });
    EXPECT_DOUBLE_EQ(saved(QStringLiteral("KN-101"))->number(u"NORMALMU"), 54);

    selectProduct(0, 0);
    messages.answers = {true};
    // Amount mode keeps the stored 54, so buy 108 halves the shown rate to 50 % while NORMALMU
    // stays 54.
    runEditor(false, [&](ProductEditor* e) {
        e->useAmountButton()->click();
        EXPECT_EQ(e->retailMarkUpAmountBox()->text(), QStringLiteral("54.00"));
        type(e->buyPriceBox(), QStringLiteral("108"));
        EXPECT_EQ(shown(e, "CalcNMUpRate"), QStringLiteral("50.00 %"));
        e->acceptButton()->click();
    });
    auto p = saved(QStringLiteral("KN-101"));
    EXPECT_DOUBLE_EQ(p->number(u"NORMALMU"), 54);
    EXPECT_DOUBLE_EQ(p->number(u"BUYPRICE"), 108);
}

TEST_F(ProductEditorTest, BuyPriceZeroShowsRatesOfZero)
{
    messages.answers = {true};
    runEditor(true, [&](ProductEditor* e) {
        type(e->codeBox(), QStringLiteral("FREE"));
        // With the buy price left at zero the sheet shows the rate as 0.00 % and the ex-tax price
        // as the amount alone; the body does not accept, so runEditor cancels.
        e->useAmountButton()->click();
        type(e->retailMarkUpAmountBox(), QStringLiteral("5"));
        EXPECT_EQ(shown(e, "CalcNMUpRate"), QStringLiteral("0.00 %"));
        EXPECT_EQ(shown(e, "CalcNExTax"), QStringLiteral("5.00"));
    });
}

TEST_F(ProductEditorTest, NewProductTakesTheListDefaultsAndRegionalTaxHidesTheRate)
{
    setRegistry("DEFTAX", 15.0);
    setRegistry("DEFNSHIP", 2);
    setRegistry("DEFRSHIP", 6);
    setRegistry("DEFQTYPE", 3);
    // No answer is queued here: the body leaves the editor open and runEditor supplies the Yes for
    // cancel.
    runEditor(true, [&](ProductEditor* e) {
        EXPECT_EQ(e->taxRateBox()->text(), QStringLiteral("15.00"));
        EXPECT_TRUE(e->taxRateBox()->isVisible());
        EXPECT_EQ(e->retailShippingChoice()->currentText(), QStringLiteral("C"));
        EXPECT_EQ(e->resellerShippingChoice()->currentText(), QStringLiteral("<none>"));
        EXPECT_EQ(e->quantityTypeChoice()->currentText(), QStringLiteral("3 Digit Quantity"));
        // A new product starts in rate mode with the calculated panel hidden; the toggle's tool
        // tip names what the next click will do.
        EXPECT_TRUE(e->useRateButton()->isChecked());
        EXPECT_FALSE(e->calculatedPanel()->isVisible());
        EXPECT_EQ(e->showCalculatedButton()->toolTip(), QStringLiteral("Show Calculated Values"));
        e->showCalculatedButton()->click();
        EXPECT_TRUE(e->calculatedPanel()->isVisible());
        EXPECT_EQ(e->showCalculatedButton()->toolTip(), QStringLiteral("Hide Calculated Values"));
    });

    // Tax option 1 hides the tax rate box and its label on a new product, and the saved factor is
    // 1.0.
    setRegistry("TAXOPTION", 1);
    messages.answers = {true};
    runEditor(true, [&](ProductEditor* e) {
        EXPECT_FALSE(e->taxRateBox()->isVisible());
        EXPECT_FALSE(e->taxRateLabel()->isVisible());
        type(e->codeBox(), QStringLiteral("REG-1"));
        type(e->buyPriceBox(), QStringLiteral("10"));
        e->acceptButton()->click();
    });
    EXPECT_DOUBLE_EQ(saved(QStringLiteral("REG-1"))->number(u"TAXRATE"), 1.0);
    // Editing shows the tax rate whatever the option.
    selectProduct(0, 0);
    // Nothing is changed, so runEditor's cancel asks nothing and takes its Yes back.
    runEditor(false, [&](ProductEditor* e) { EXPECT_TRUE(e->taxRateBox()->isVisible()); });
}

TEST_F(ProductEditorTest, CodeMustBeGivenAndNewInTheWholeList)
{
    const int before = productCount();
    runEditor(true, [&](ProductEditor* e) {
        // Spaces alone count as no code.
        type(e->codeBox(), QStringLiteral("   "));
        e->acceptButton()->click();
        EXPECT_EQ(messages.last(), QStringLiteral("error: Product Must have a Code"));
        type(e->codeBox(), QStringLiteral("HG-301")); // a product of another category
        e->acceptButton()->click();
        EXPECT_EQ(messages.last(), QStringLiteral("error: Product Code Already Exists - Can't Add Product"));
        EXPECT_TRUE(e->isVisible());
        EXPECT_EQ(e->codeBox()->text(), QStringLiteral("HG-301")); // everything typed is kept
    });
    // Both refusals left the editor open and runEditor cancelled it, so the count is unchanged.
    EXPECT_EQ(productCount(), before);
}

TEST_F(ProductEditorTest, UpdateQuestionAnsweredNoKeepsTheEditorOpen)
{
    runEditor(true, [&](ProductEditor* e) {
        type(e->codeBox(), QStringLiteral("NEW-3"));
        // No to the update question keeps the editor open with everything typed; the second
        // accept, answered Yes, saves and closes it.
        messages.answers = {false};
        e->acceptButton()->click();
        EXPECT_EQ(messages.last(), QStringLiteral("question: Update Changes?"));
        EXPECT_TRUE(e->isVisible());
        messages.answers = {true};
        e->acceptButton()->click();
        EXPECT_FALSE(e->isVisible());
    });
    EXPECT_NE(saved(QStringLiteral("NEW-3")), nullptr);
}

TEST_F(ProductEditorTest, CancelAsksAndDiscardsEverything)
{
    selectProduct(1, 0); // AC-201
    // Bytes of the products file, which must be the same while the editor is open and after it is
    // cancelled.
    const QByteArray before =
        readFile(data->listPath(ListSchema::fileName(ListSchema::ListNameSet, ListTable::Products)));
    runEditor(false, [&](ProductEditor* e) {
        type(e->nameBox(), QStringLiteral("Changed"));
        type(e->buyPriceBox(), QStringLiteral("99"));
        e->retailSpecialBox()->click();
        // Nothing reaches the file while the editor is open.
        EXPECT_EQ(readFile(data->listPath(ListSchema::fileName(ListSchema::ListNameSet, ListTable::Products))), before);
        // Cancel answered No keeps the editor open; closing the window asks the same question, and
        // Yes then closes it without saving.
        messages.answers = {false};
        e->cancelButton()->click();
        EXPECT_TRUE(e->isVisible());
        messages.answers = {true};
        e->close(); // the close box asks the same
        EXPECT_FALSE(e->isVisible());
        EXPECT_EQ(messages.last(), QStringLiteral("question [Discard Changes]: Really Cancel Changes?"));
    });
    EXPECT_EQ(readFile(data->listPath(ListSchema::fileName(ListSchema::ListNameSet, ListTable::Products))), before);

    // A cancelled new product adds no row, and the grid still lists 4 products for the selected
    // category.
    const int count = productCount();
    messages.answers = {true};
    runEditor(true, [&](ProductEditor* e) {
        type(e->codeBox(), QStringLiteral("GONE"));
        e->cancelButton()->click();
    });
    EXPECT_EQ(productCount(), count);
    EXPECT_EQ(window->productView()->model()->rowCount(), 4);
}

TEST_F(ProductEditorTest, AtMostFourOptionListsWithTheirNewLineMarks)
{
    messages.answers = {true};
    runEditor(true, [&](ProductEditor* e) {
        type(e->codeBox(), QStringLiteral("OPT-4"));
        EXPECT_TRUE(e->addOptionSetButton()->isEnabled());
        EXPECT_FALSE(e->removeOptionSetButton()->isEnabled());
        // Grid rows 1, 0, 1 and 4 are added in that order; the same list may be chosen twice, and
        // the saved ids show that rows 1 and 4 are lists 1 and 4.
        for (int row : {1, 0, 1, 4}) {
            e->optionSetView()->selectRow(row);
            e->addOptionSetButton()->click();
        }
        EXPECT_EQ(e->chosenOptionSets()->count(), 4);
        EXPECT_FALSE(e->addOptionSetButton()->isEnabled());
        EXPECT_TRUE(e->removeOptionSetButton()->isEnabled());
        // Called directly, since the button is disabled, to reach the refusal for a fifth list.
        e->addOptionSet();
        EXPECT_EQ(messages.last(), QStringLiteral("error: A Product can Only have 4 Selectable Option Lists"));
        // Nothing selected: nothing to remove.
        e->chosenOptionSets()->clearSelection();
        e->removeOptionSet();
        EXPECT_EQ(messages.last(), QStringLiteral("error: Nothing to Remove"));
        e->chosenOptionSets()->setCurrentRow(1); // "Size"
        e->removeOptionSetButton()->click();
        EXPECT_TRUE(e->addOptionSetButton()->isEnabled());
        // After the removal the chosen lists are 1, 1, 4; ticking the second sets NL2, and the
        // empty fourth slot is saved as -1.
        e->chosenOptionSets()->item(1)->setCheckState(Qt::Checked); // the second "Colour" on a new line
        e->acceptButton()->click();
    });
    auto p = saved(QStringLiteral("OPT-4"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(
        (QList<qint64>{p->integer(u"OPTID1"), p->integer(u"OPTID2"), p->integer(u"OPTID3"), p->integer(u"OPTID4")}),
        (QList<qint64>{1, 1, 4, -1}));
    EXPECT_EQ((QList<bool>{p->logical(u"NL1"), p->logical(u"NL2"), p->logical(u"NL3")}),
              (QList<bool>{false, true, false}));
}

TEST_F(ProductEditorTest, MissingOptionSetIsDroppedOnSaveAndLaterListsMoveUp)
{
    // KN-104 has Age (2) then Colour (1); take Age away behind its back.
    Table& sets = optionSets();
    // The row with OPTID 2 is deleted straight from the option-set table, outside the editor.
    for (bool ok = sets.first(); ok && !sets.atEnd(); ok = sets.next()) {
        if (sets.integer(u"OPTID") == 2) {
            ASSERT_TRUE(sets.deleteRow());
            break;
        }
    }
    selectProduct(0, 3);
    messages.answers = {true};
    runEditor(false, [&](ProductEditor* e) {
        // The editor lists only the option sets that still exist.
        ASSERT_EQ(e->chosenOptionSets()->count(), 1);
        EXPECT_EQ(e->chosenOptionSets()->item(0)->text(), QStringLiteral("Colour"));
        e->acceptButton()->click();
    });
    auto p = saved(QStringLiteral("KN-104"));
    // Saving writes the remaining list into the first slot and clears the second.
    EXPECT_EQ(p->integer(u"OPTID1"), 1);
    EXPECT_EQ(p->integer(u"OPTID2"), -1);
}

TEST_F(ProductEditorTest, BadInputIsRefusedAtTheInputAndTheRowKeepsItsValues)
{
    selectProduct(1, 1); // AC-202
    runEditor(false, [&](ProductEditor* e) {
        const struct {
            QLineEdit* box;
            QString text;
            const char* problem;
        } cases[] = {
            {e->buyPriceBox(), QStringLiteral("12a"), "Buy Price: \"12a\" is not a number."},
            {e->weightBox(), QStringLiteral("1.5"), "Weight: \"1.5\" is not a whole number."},
            {e->nameBox(), QStringLiteral("Scarf \u0101"), "Short Desc: the character \"\u0101\" (U+0101)"},
            {e->thumbnailBox(), QString(31, QLatin1Char('x')),
             "Thumbnail can hold at most 30 characters; this text has 31."},
            // The sheet holds any number; the product's N(19,8) field ten whole digits, nine when negative.
            {e->buyPriceBox(), QStringLiteral("123456789012"), "Buy Price can be at most 9,999,999,999.99."},
            {e->buyPriceBox(), QStringLiteral("-1000000000"), "Buy Price can be at least -999,999,999.99."},
        };
        // Each case types a bad value, checks that the box's tool tip and the problem label both
        // start with the problem, then accept must log exactly that one error and leave the editor
        // open.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.problem);
            type(c.box, c.text);
            const QString problem = QString::fromUtf8(c.problem);
            EXPECT_TRUE(c.box->toolTip().startsWith(problem)) << c.box->toolTip().toStdString();
            EXPECT_TRUE(e->findChild<QLabel*>(QStringLiteral("problemLabel"))->text().startsWith(problem));
            messages.log.clear();
            e->acceptButton()->click();
            ASSERT_EQ(messages.log.size(), 1);
            EXPECT_TRUE(messages.last().startsWith(QStringLiteral("error: ") + problem));
            EXPECT_TRUE(e->isVisible());
            type(c.box, QString()); // put right again (an empty number is 0)
        }
        // With every box put right the problem label is empty again.
        EXPECT_EQ(e->findChild<QLabel*>(QStringLiteral("problemLabel"))->text(), QString());
        type(e->buyPriceBox(), QStringLiteral("9999999999.99")); // the largest the field holds
        EXPECT_EQ(e->buyPriceBox()->toolTip(), QString());
        // Left bad before cancel, so the checks below show that neither the refused nor the
        // cancelled edits reached the row: AC-202 keeps Merino Scarf and buy price 11.
        type(e->buyPriceBox(), QStringLiteral("12a"));
        messages.answers = {true};
        e->cancelButton()->click();
    });
    auto p = saved(QStringLiteral("AC-202"));
    EXPECT_EQ(p->text(u"PRODUCT"), QStringLiteral("Merino Scarf"));
    EXPECT_DOUBLE_EQ(p->number(u"BUYPRICE"), 11);
}

TEST_F(ProductEditorTest, ThumbnailPickerStoresTheBareNameAndSelectorsAreSaved)
{
    TempFolder pictures;
    // A file in a temporary folder for the file dialog to select.
    writeFile(pictures.file(QStringLiteral("scarf.gif")), "GIF89a");
    selectProduct(1, 1);
    messages.answers = {true};
    runEditor(false, [&](ProductEditor* e) {
        EXPECT_EQ(e->chooseThumbnailButton()->toolTip(), QStringLiteral("Select File"));
        // A nested modal: the file dialog that the choose button opens inside the editor is
        // scripted here and accepted with the file selected.
        whenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(pictures.file(QStringLiteral("scarf.gif")));
            static_cast<QDialog*>(dialog)->accept();
        });
        e->chooseThumbnailButton()->click();
        // Only the file name is kept, without its folder.
        EXPECT_EQ(e->thumbnailBox()->text(), QStringLiteral("scarf.gif"));
        // Combo indexes are saved as they are, 5 to NSHIP and 0 to DISPTYPE.
        e->retailShippingChoice()->setCurrentIndex(5);
        e->quantityTypeChoice()->setCurrentIndex(0);
        e->acceptButton()->click();
    });
    auto p = saved(QStringLiteral("AC-202"));
    EXPECT_EQ(p->text(u"THUMBNAIL"), QStringLiteral("scarf.gif"));
    EXPECT_EQ(p->integer(u"NSHIP"), 5);
    EXPECT_EQ(p->integer(u"DISPTYPE"), 0);
}

TEST_F(ProductEditorTest, TheCategoryBoxMovesAProductToAnotherCategory)
{
    // The box lists every category in the catalogue's order, the product's own chosen.
    QStringList names;
    QList<qint64> ids;
    // Names and ids in table order, which the box must list in the same order.
    for (categories().first(); !categories().atEnd(); categories().next()) {
        names << categories().text(u"CATEGORY");
        ids << categories().integer(u"CATID");
    }
    ASSERT_GE(names.size(), 2);
    selectProduct(1, 0); // AC-201
    // Rows shown for AC-201's category before the move.
    const int shownBefore = window->productView()->model()->rowCount();
    runEditor(false, [&](ProductEditor* e) {
        QComboBox* box = e->categoryChoice();
        QStringList listed;
        for (int i = 0; i < box->count(); ++i)
            listed << box->itemText(i);
        EXPECT_EQ(listed, names);
        EXPECT_EQ(box->currentText(), names.at(1));
        // Chosen from the keyboard as a user would: the arrow keys on the box.
        box->setFocus();
        // Up from index 1 selects the first category.
        QTest::keyClick(box, Qt::Key_Up);
        EXPECT_EQ(box->currentText(), names.at(0));
        messages.answers = {true};
        e->acceptButton()->click();
    });
    // No error is logged on the way.
    EXPECT_TRUE(messages.log.filter(QStringLiteral("error")).isEmpty()) << messages.log.join(u'\n').toStdString();
    auto moved = saved(QStringLiteral("AC-201"));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->integer(u"CATID"), ids.at(0));
    // It left the category shown and is listed under the one chosen.
    EXPECT_EQ(window->productView()->model()->rowCount(), shownBefore - 1);
    // Selecting the first category must find AC-201 there with its new CATID.
    window->categoryView()->selectRow(0);
    EXPECT_TRUE(findProduct(QStringLiteral("AC-201")));
    EXPECT_EQ(products().integer(u"CATID"), ids.at(0));

    // A new product starts in the current category.
    window->categoryView()->selectRow(1);
    // With category 1 selected again, a new product defaults to it and saves that category's id.
    runEditor(true, [&](ProductEditor* e) {
        EXPECT_EQ(e->categoryChoice()->currentText(), names.at(1));
        type(e->codeBox(), QStringLiteral("NEW-CAT"));
        messages.answers = {true};
        e->acceptButton()->click();
    });
    ASSERT_NE(saved(QStringLiteral("NEW-CAT")), nullptr);
    EXPECT_EQ(saved(QStringLiteral("NEW-CAT"))->integer(u"CATID"), ids.at(1));
}

} // namespace
} // namespace zt::test
