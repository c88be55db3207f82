/*
 * Drives the catalogue window through its slots on the sample list and checks titles, help files
 * per page, grid columns and values, refusals and confirmations for deletes, the identifier
 * counters, and editor accept or cancel. Replies are set up before the call that needs them:
 * whenModal acts on the next modal dialog, while messages.answers and messages.defaultAnswer
 * supply the yes or no that recorded question boxes return. Because of this, a slot that opens an
 * editor or asks a question runs to its end inside the call, and messages.log holds what it
 * showed. reopen then reads the tables from disk to show that a change was written.
 */
#include "CatalogueUiSupport.h"

#include "gui/catalogue/CatalogueWindow.h"
#include "gui/catalogue/CategoryEditor.h"
#include "gui/catalogue/OptionSetEditor.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest/QTest>

namespace zt::test {
namespace {

class CatalogueWindowTest : public OpenList {
protected:
    // The window on the open list, shown (its help panel fills when shown).
    std::unique_ptr<CatalogueWindow> openWindow()
    {
        // Built on the fixture's store and recorded messages, so every box the window shows lands
        // in messages.log instead of waiting for a user.
        auto window = std::make_unique<CatalogueWindow>(*data, messages);
        window->show();
        return window;
    }
    // Selecting a category row makes it current, which refills the product grid with that
    // category's products.
    static void selectCategory(CatalogueWindow& w, int row) { w.categoryView()->selectRow(row); }
    // Reads each row's display text through the model, so a column hidden in the view can be read
    // too.
    static QStringList column(QTableView* grid, int column)
    {
        QStringList values;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            values << grid->model()->index(r, column).data().toString();
        return values;
    }
    // Header titles in model order, leaving out the columns the view hides.
    static QStringList visibleTitles(QTableView* grid)
    {
        QStringList titles;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            if (!grid->isColumnHidden(c))
                titles << grid->model()->headerData(c, Qt::Horizontal).toString();
        }
        return titles;
    }
    // Types a name into the category editor that is about to open, then accepts or cancels.
    static void answerCategoryEditor(const QString& name, bool accept)
    {
        // Name and accept are captured by value because the callback runs later, when the editor
        // opens, after this function has returned.
        whenModal([name, accept](QWidget* modal) {
            auto* editor = qobject_cast<CategoryEditor*>(modal);
            ASSERT_NE(editor, nullptr);
            // Selecting everything first makes the typed text replace the row's current name
            // instead of adding to it.
            editor->nameBox()->selectAll();
            QTest::keyClicks(editor->nameBox(), name);
            (accept ? editor->acceptButton() : editor->cancelButton())->click();
        });
    }
    static void answerOptionSetEditor(const QString& title, const QString& options, bool accept)
    {
        // Same pattern for option sets; the options text is put in all at once, and accept here
        // means the Update button.
        whenModal([=](QWidget* modal) {
            auto* editor = qobject_cast<OptionSetEditor*>(modal);
            ASSERT_NE(editor, nullptr);
            editor->titleBox()->selectAll();
            QTest::keyClicks(editor->titleBox(), title);
            editor->optionsBox()->setPlainText(options);
            (accept ? editor->updateButton() : editor->cancelButton())->click();
        });
    }
};

TEST_F(CatalogueWindowTest, OpensOnTheFirstPageWithItsHelpAndNamedControls)
{
    auto w = openWindow();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Shop - Zantrove 2001 - Version 2.0"));
    EXPECT_EQ(w->pages()->currentIndex(), 0);
    EXPECT_EQ(w->defaultsSubPages()->currentIndex(), 0);
    EXPECT_EQ(w->helpFile(), QStringLiteral("hlpMainDefRates.rtf"));
    EXPECT_FALSE(w->helpPane()->toPlainText().isEmpty());
    EXPECT_EQ(w->helpPane()->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xCC));
    const QStringList captions = {w->pages()->tabText(0), w->pages()->tabText(1), w->pages()->tabText(2),
                                  w->pages()->tabText(3)};
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Default && Apply Values"), QStringLiteral("Categories"),
                                     QStringLiteral("Products"), QStringLiteral("Selectable Options")}));
    // Each button's object name, tooltip and, where not null, its expected text; an ampersand in
    // the text marks the keyboard mnemonic.
    const struct {
        const char* name;
        const char* text;
        const char* hint;
    } buttons[] = {
        {"spdAddCat", nullptr, "Add New Category"},
        {"spdEditCat", nullptr, "Edit Category"},
        {"spdDelCat", nullptr, "Delete Category"},
        {"spdNewProd", nullptr, "Add New Product"},
        {"spdEditProd", nullptr, "Edit Product"},
        {"spdDelProd", nullptr, "Delete Product"},
        {"spdDelAllProds", "A&ll", "Delete All Products in Category"},
        {"spdNewSelOpt", nullptr, "Define New Selectable Options List"},
        {"spdEdSelOpt", nullptr, "Edit Current Selectable Options List"},
        {"spdDelSelOpt", nullptr, "Delete Selectable Options List"},
        {"spdNShip", "&Retail", "Setup Retail Ship & Handling Cost Details"},
        {"spdRShip", "Re&Seller", "Setup ReSeller Ship & Handling Cost Details"},
        {"spdExit", "E&xit", "Return to Main Screen"},
    };
    for (const auto& b : buttons) {
        auto* button = w->findChild<QToolButton*>(QLatin1String(b.name));
        // A missing button stops the test here, since the lines below would dereference it.
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->toolTip(), QLatin1String(b.hint)) << b.name;
        if (b.text) {
            EXPECT_EQ(button->text(), QLatin1String(b.text)) << b.name;
        }
    }
}

TEST_F(CatalogueWindowTest, HelpFollowsPagesAndSubPages)
{
    auto w = openWindow();
    // A subPage of -1 changes only the main page. The last case returns to sub page 0 after sub
    // page 3, so the help has to follow a sub page change back to the first one.
    const struct {
        int page;
        int subPage;
        const char* file;
    } cases[] = {
        {1, -1, "hlpMainCats.rtf"},    {2, -1, "hlpMainProds.rtf"},   {3, -1, "hlpMainSelOpts.rtf"},
        {0, 1, "hlpMainApValues.rtf"}, {0, 2, "hlpMainOthTools.rtf"}, {0, 3, "hlpMainIntSet.rtf"},
        {0, 0, "hlpMainDefRates.rtf"},
    };
    for (const auto& c : cases) {
        w->pages()->setCurrentIndex(c.page);
        if (c.subPage >= 0)
            w->defaultsSubPages()->setCurrentIndex(c.subPage);
        EXPECT_EQ(w->helpFile(), QLatin1String(c.file)) << c.page << "/" << c.subPage;
    }
    // A missing help file shows the single line of no topic.
    QFile::remove(data->paths().native(QStringLiteral("Help Files\\hlpMainCats.rtf")));
    w->pages()->setCurrentIndex(1);
    EXPECT_EQ(w->helpPane()->toPlainText(), QStringLiteral("No Help Topic Available"));
}

TEST_F(CatalogueWindowTest, GridsShowTheirColumnsAndProductsFollowTheCurrentCategory)
{
    auto w = openWindow();
    EXPECT_EQ(visibleTitles(w->categoryView()),
              (QStringList{QStringLiteral("Category Name"), QStringLiteral("Category Image")}));
    EXPECT_EQ(
        visibleTitles(w->productView()),
        (QStringList{"Product Code", "Product Name", "Buy Price", "Retail Spec", "ReSeller Spec", "Tax Rate (%)",
                     "Retail mark-up (%)", "Reseller mark-up (%)", "Retail tax", "Reseller tax", "Retail price ex. tax",
                     "Reseller price ex. tax", "Retail price inc. tax", "Reseller price inc. tax"}));
    // The grid has 14 visible columns, so any count above 14 means some fields are in the model
    // but hidden.
    EXPECT_GT(w->productView()->model()->columnCount(), 14); // the other fields are hidden columns
    EXPECT_EQ(visibleTitles(w->optionSetView()), QStringList{QStringLiteral("Display Title")});

    EXPECT_EQ(column(w->categoryView(), 0), (QStringList{"Knitwear", "Accessories", "Home and Gifts"}));
    EXPECT_EQ(column(w->productView(), 0), (QStringList{"KN-101", "KN-102", "KN-103", "KN-104"}));
    // Money with two decimals; the calculated price of KN-101: 32 x 1.2 + 27.
    EXPECT_EQ(w->productView()->model()->index(0, 2).data().toString(), QStringLiteral("32.00"));
    EXPECT_EQ(w->productView()->model()->index(0, 12).data().toString(), QStringLiteral("65.40"));
    EXPECT_EQ(w->productView()->model()->index(0, 5).data().toString(), QStringLiteral("20.00"));
    // Row 1 is Accessories; the product grid and the category label both change with it.
    selectCategory(*w, 1);
    EXPECT_EQ(column(w->productView(), 0), (QStringList{"AC-201", "AC-202", "AC-203", "AC-204"}));
    EXPECT_EQ(w->currentCategoryLabel()->text(), QStringLiteral("Category: Accessories"));
    // The option set's text shows beside its grid.
    w->optionSetView()->selectRow(1);
    EXPECT_TRUE(w->optionLines()->toPlainText().startsWith(QStringLiteral("Heather Grey\nNavy")));
    EXPECT_TRUE(w->optionLines()->isReadOnly());
}

TEST_F(CatalogueWindowTest, CategoryWithProductsIsKeptUntilAllItsProductsAreDeleted)
{
    auto w = openWindow();
    selectCategory(*w, 2); // Home and Gifts
    const int before = productCount();
    // Refused before any question, because the category still has products.
    w->deleteCategory();
    EXPECT_EQ(messages.log, QStringList{QStringLiteral("error: Can't Delete a Category that Contains Products")});

    messages.log.clear();
    // One queued yes answers the Delete All question.
    messages.answers = {true};
    w->deleteAllProducts();
    EXPECT_EQ(messages.log, QStringList{QStringLiteral(
                                "question [Delete All]: Really Delete ALL Products in the Category - Home and Gifts")});
    EXPECT_EQ(w->productView()->model()->rowCount(), 0);
    // Compared with the whole-list count because the grid only shows the current category.
    EXPECT_LT(productCount(), before);

    messages.log.clear();
    const int left = productCount();
    w->deleteAllProducts(); // an empty category: refused, nothing runs
    EXPECT_EQ(messages.log, QStringList{QStringLiteral("error: No Products to Delete!")});
    EXPECT_EQ(productCount(), left);

    messages.log.clear();
    messages.answers = {true};
    // Now that the category is empty, only the question is asked, and the yes removes the category
    // row.
    w->deleteCategory();
    EXPECT_EQ(messages.log, QStringList{QStringLiteral("question [Delete]: Really Delete Category: Home and Gifts?")});
    EXPECT_EQ(column(w->categoryView(), 0), (QStringList{"Knitwear", "Accessories"}));
    // The other categories kept their products.
    EXPECT_EQ(productCount(), left);
}

TEST_F(CatalogueWindowTest, QuestionsAnsweredNoChangeNothing)
{
    auto w = openWindow();
    selectCategory(*w, 1);
    w->productView()->selectRow(2);
    // With no queued answers, every question gets this no, so both deletes stop after asking.
    messages.defaultAnswer = false;
    w->deleteProduct();
    w->deleteAllProducts();
    EXPECT_EQ(messages.log,
              (QStringList{
                  QStringLiteral("question [Delete]: Really Delete Product - AC-203"),
                  QStringLiteral("question [Delete All]: Really Delete ALL Products in the Category - Accessories")}));
    EXPECT_EQ(column(w->productView(), 0), (QStringList{"AC-201", "AC-202", "AC-203", "AC-204"}));

    // The queued yes answers the next question before the default no applies; product row 2
    // (AC-203) is still selected.
    messages.answers = {true};
    w->deleteProduct();
    EXPECT_EQ(column(w->productView(), 0), (QStringList{"AC-201", "AC-202", "AC-204"}));
    // Reading the tables again from disk shows that the delete was written, not only removed from
    // the grid.
    reopen();
    EXPECT_FALSE(findProduct(QStringLiteral("AC-203")));
}

TEST_F(CatalogueWindowTest, RefusalsOnAnEmptyList)
{
    // Remakes the list with empty tables: no categories, products or option sets.
    makeList(1, 0, true);
    auto w = openWindow();
    const struct {
        // Pointer to a window slot, called on the window in the loop below.
        void (CatalogueWindow::*click)();
        const char* message;
    } cases[] = {
        {&CatalogueWindow::editCategory, "No Categories to Edit!"},
        {&CatalogueWindow::deleteCategory, "No Categories to Delete!"},
        {&CatalogueWindow::addProduct, "Must First Define at Least One Category!"},
        {&CatalogueWindow::editProduct, "No Products to Edit!"},
        {&CatalogueWindow::deleteProduct, "No Products to Delete!"},
        {&CatalogueWindow::deleteAllProducts, "No Products to Delete!"},
        {&CatalogueWindow::editOptionSet, "Nothing to Edit!"},
        {&CatalogueWindow::deleteOptionSet, "Nothing to Delete!"},
    };
    for (const auto& c : cases) {
        // Cleared for each case so each case expects exactly one error line.
        messages.log.clear();
        (w.get()->*c.click)(); // no editor may open: whenModal is not armed
        EXPECT_EQ(messages.log, QStringList{QStringLiteral("error: ") + QLatin1String(c.message)}) << c.message;
    }
}

TEST_F(CatalogueWindowTest, CategoryIdentifiersAreTakenOnlyForAcceptedCategories)
{
    // Starting at 10 keeps the new identifiers apart from the sample categories' 0 to 2.
    setRegistry("NEXTCATID", 10);
    auto w = openWindow();
    const qint64 next = 10;
    // The cancelled editor asks this question, and the yes closes it without keeping the row or
    // taking an identifier.
    messages.answers = {true}; // "Really Cancel Changes?"
    answerCategoryEditor(QStringLiteral("Candles"), false);
    w->addCategory();
    EXPECT_EQ(registryInteger("NEXTCATID"), next);
    EXPECT_EQ(w->categoryView()->model()->rowCount(), 3);

    answerCategoryEditor(QStringLiteral("Candles"), true);
    w->addCategory();
    answerCategoryEditor(QStringLiteral("Books"), true);
    w->addCategory();
    // Two accepted categories take 10 and 11, so the counter ends at 12.
    EXPECT_EQ(registryInteger("NEXTCATID"), next + 2);
    reopen();
    QStringList rows;
    // Lists rows in table order as name=CATID, so each new category is checked against the
    // identifier it took.
    for (bool ok = categories().first(); ok && !categories().atEnd(); ok = categories().next())
        rows << categories().text(u"CATEGORY") + QLatin1Char('=') + QString::number(categories().integer(u"CATID"));
    EXPECT_EQ(rows, (QStringList{"Knitwear=0", "Accessories=1", "Home and Gifts=2",
                                 QStringLiteral("Candles=%1").arg(next), QStringLiteral("Books=%1").arg(next + 1)}));
}

TEST_F(CatalogueWindowTest, NewRowsPassOverIdentifiersTheSampleRowsHold)
{
    // A list made from the sample tables starts both counters at 0, below the sample keys.
    ASSERT_EQ(registryInteger("NEXTCATID"), 0);
    auto w = openWindow();
    answerCategoryEditor(QStringLiteral("Candles"), true);
    w->addCategory();
    answerOptionSetEditor(QStringLiteral("Wick:"), QStringLiteral("Cotton"), true);
    w->addOptionSet();
    // From 0, one accepted category moves the counter to 4, above the three sample categories'
    // identifiers 0 to 2. In the same way, one option set moves NEXTOPTID to 6 after the five
    // sample sets.
    EXPECT_EQ(registryInteger("NEXTCATID"), 4);
    EXPECT_EQ(registryInteger("NEXTOPTID"), 6);
    selectCategory(*w, 3);
    EXPECT_EQ(w->currentCategoryLabel()->text(), QStringLiteral("Category: Candles"));
    // Index 3 is the new Candles category, which has no products yet.
    EXPECT_EQ(w->productView()->model()->rowCount(), 0);
}

TEST_F(CatalogueWindowTest, EditedCategoryIsSavedOnAcceptAndRestoredOnCancel)
{
    auto w = openWindow();
    selectCategory(*w, 1);
    // The yes answers "Really Cancel Changes?", so the typed name is dropped and the grid still
    // shows Accessories.
    messages.answers = {true};
    answerCategoryEditor(QStringLiteral("Scarves"), false);
    w->editCategory();
    EXPECT_EQ(column(w->categoryView(), 0), (QStringList{"Knitwear", "Accessories", "Home and Gifts"}));

    answerCategoryEditor(QStringLiteral("Hats and Scarves"), true);
    w->editCategory();
    reopen();
    // After reopening, row 1 has the new name and keeps its CATID of 1.
    categories().moveTo(1);
    EXPECT_EQ(categories().text(u"CATEGORY"), QStringLiteral("Hats and Scarves"));
    EXPECT_EQ(categories().integer(u"CATID"), 1);
}

TEST_F(CatalogueWindowTest, OptionSetIdentifiersAndDeletion)
{
    // At 20 the next identifier is clearly past the sample sets'.
    setRegistry("NEXTOPTID", 20);
    auto w = openWindow();
    w->pages()->setCurrentIndex(CatalogueWindow::OptionSetsPage);
    const qint64 next = 20;
    messages.answers = {true};
    answerOptionSetEditor(QStringLiteral("Length:"), QStringLiteral("Short\nLong"), false);
    w->addOptionSet();
    EXPECT_EQ(registryInteger("NEXTOPTID"), next);
    // Only the five sample sets remain after the cancelled add.
    EXPECT_EQ(w->optionSetView()->model()->rowCount(), 5);

    // Two sets may share a title.
    answerOptionSetEditor(QStringLiteral("Size"), QStringLiteral("One size"), true);
    w->addOptionSet();
    EXPECT_EQ(registryInteger("NEXTOPTID"), next + 1);
    // The accepted "Size" sits beside the sample "Size", so a title is not checked for uniqueness.
    EXPECT_EQ(column(w->optionSetView(), 0).count(QStringLiteral("Size")), 2);

    // The new set is used by no product: it goes after the question.
    messages.log.clear();
    messages.answers = {true};
    // Row 5 is the set just added, after the five sample sets.
    w->optionSetView()->selectRow(5);
    w->deleteOptionSet();
    EXPECT_EQ(messages.log,
              QStringList{QStringLiteral("question [Delete]: Really Delete Selectable Option Set - Size")});
    EXPECT_EQ(column(w->optionSetView(), 0), (QStringList{"Size", "Colour", "Age", "Scent", "Gift Wrap"}));
}

TEST_F(CatalogueWindowTest, OptionSetUsedInAnotherCategoryCannotBeDeleted)
{
    auto w = openWindow();
    selectCategory(*w, 0); // Knitwear is current; "Gift Wrap" (4) is used only by HG-301
    w->pages()->setCurrentIndex(CatalogueWindow::OptionSetsPage);
    w->optionSetView()->selectRow(4);
    // Refused even though Gift Wrap's only user is outside the current category, so the in-use
    // check covers the whole list.
    w->deleteOptionSet();
    EXPECT_EQ(messages.log, QStringList{QStringLiteral("error: Can't Delete a Selectable Options Set that is in use")});
    EXPECT_EQ(w->optionSetView()->model()->rowCount(), 5);
}

TEST_F(CatalogueWindowTest, ExitClosesTheWindow)
{
    QString title;
    // runCatalogueWindow shows the window as a modal dialog, so the callback receives the window
    // itself, and clicking Exit lets the call return.
    whenModal([&](QWidget* modal) {
        title = modal->windowTitle();
        auto* exitButton = modal->findChild<QToolButton*>(QStringLiteral("spdExit"));
        ASSERT_NE(exitButton, nullptr);
        exitButton->click();
    });
    runCatalogueWindow(*data, messages, nullptr);
    EXPECT_EQ(title, QStringLiteral("Shop - Zantrove 2001 - Version 2.0"));
    // Exiting shows no message or question.
    EXPECT_TRUE(messages.log.isEmpty());
}

} // namespace
} // namespace zt::test
