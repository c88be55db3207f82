// The catalogue window and its editors from the keyboard: Tab walks through an editor once and leaves a grid after
// one stop, Ctrl+Tab and Ctrl+Shift+Tab turn the pages, every Alt key is claimed once on what shows, and Escape
// leaves an untouched editor without a question.
#include "CatalogueUiSupport.h"

#include "gui/catalogue/CatalogueWindow.h"
#include "gui/catalogue/CategoryEditor.h"
#include "gui/catalogue/OptionSetEditor.h"
#include "gui/catalogue/ProductEditor.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest/QTest>

namespace zt::test {
namespace {

// Checks keyboard use of the catalogue window and the editors it opens, sending real key clicks
// through QTest to whichever widget has focus. The fixture builds and shows one CatalogueWindow on
// the first call to window(), on OpenList's data and messages, and keeps it for the rest of the
// test, so page changes and selections carry over. Editors are modal, so each test scripts them in
// a whenModal callback set up before the window call that opens them and reads the results once
// that call returns. An empty message log at the end means no question or error came up.
class CatalogueKeyboardTest : public OpenList {
protected:
    CatalogueWindow& window()
    {
        // Shown, because the focus and visibility checks need a visible window.
        if (!m_window) {
            m_window = std::make_unique<CatalogueWindow>(*data, messages);
            m_window->show();
        }
        return *m_window;
    }

private:
    std::unique_ptr<CatalogueWindow> m_window;
};

TEST_F(CatalogueKeyboardTest, TabWalksTheProductEditorOnceAndReachesAccept)
{
    // Page 2 holds the product grid that addProduct works from.
    window().pages()->setCurrentIndex(2);
    window().productView()->selectRow(0);
    QStringList visited;
    whenModal([&](QWidget* modal) {
        auto* editor = qobject_cast<ProductEditor*>(modal);
        ASSERT_NE(editor, nullptr);
        editor->codeBox()->setFocus();
        // At most 60 Tab presses: if the chain never reaches Accept the loop still ends, and the
        // test fails on the last name instead of hanging.
        for (int i = 0; i < 60 && editor->focusWidget() != editor->acceptButton(); ++i) {
            QTest::keyClick(editor->focusWidget(), Qt::Key_Tab);
            visited << editor->focusWidget()->objectName();
        }
        QTest::keyClick(editor, Qt::Key_Escape); // nothing typed: no question
        EXPECT_FALSE(editor->isVisible());
    });
    window().addProduct();
    ASSERT_FALSE(visited.isEmpty());
    EXPECT_EQ(visited.last(), QStringLiteral("acceptButton")) << visited.join(u' ').toStdString();
    // No control twice on the way (a grid that keeps Tab would repeat itself), and the prices come before Accept.
    for (const QString& name : visited)
        EXPECT_EQ(visited.count(name), 1) << name.toStdString() << " in " << visited.join(u' ').toStdString();
    // The option-set grid is passed in one stop and the price boxes are reached, so Tab neither
    // skips them nor sticks in the grid.
    EXPECT_TRUE(visited.contains(QStringLiteral("optionSetsGrid")));
    EXPECT_TRUE(visited.contains(QStringLiteral("txtBuyPrice")));
    EXPECT_TRUE(messages.log.isEmpty()) << messages.log.join(u'\n').toStdString();
}

TEST_F(CatalogueKeyboardTest, TabLeavesTheWindowsGridsAfterOneStop)
{
    window().pages()->setCurrentIndex(2);
    QTableView* grid = window().productView();
    grid->setFocus();
    grid->selectRow(0);
    // One Tab from the grid must move focus elsewhere in the window and leave the grid's current
    // row where it was.
    QTest::keyClick(grid, Qt::Key_Tab);
    ASSERT_NE(window().focusWidget(), nullptr);
    EXPECT_NE(window().focusWidget(), grid);
    EXPECT_EQ(grid->currentIndex().row(), 0);
}

TEST_F(CatalogueKeyboardTest, CtrlTabTurnsThePagesFromAnywhereInTheWindow)
{
    QTabWidget* pages = window().pages();
    pages->setCurrentIndex(2);
    window().productView()->setFocus();
    // From page 2 of four: forward to 3, round to 0, back to 3 and then 2; the last step sends Tab
    // with Ctrl and Shift held, which must also go back a page.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page;
    } steps[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 3},
        {Qt::Key_Tab, Qt::ControlModifier, 0}, // round to the first
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 3},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
        {Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, 1}, // Shift+Tab as some keyboards send it
    };
    for (const auto& s : steps) {
        // Keys go to the focused widget, or to the tab widget when nothing has focus, so the
        // shortcut is tested from wherever focus sits.
        QWidget* focus = window().focusWidget() ? window().focusWidget() : pages;
        QTest::keyClick(focus, s.key, s.modifiers);
        EXPECT_EQ(pages->currentIndex(), s.page);
    }
}

TEST_F(CatalogueKeyboardTest, EveryAltKeyIsClaimedOnceOnEachPageAndInTheEditors)
{
    // forEveryPage shows each page in turn, and clashingMnemonics must come back empty on every
    // one.
    forEveryPage(&window(), [&](const QString& where) {
        EXPECT_EQ(clashingMnemonics(&window()), QStringList()) << where.toStdString();
    });
    window().pages()->setCurrentIndex(2);
    window().productView()->selectRow(0);
    whenModal([&](QWidget* editor) {
        EXPECT_EQ(clashingMnemonics(editor), QStringList()) << "product editor";
        QTest::keyClick(editor, Qt::Key_Escape);
    });
    // Escape closes each editor untouched, so no question may appear in the log at the end.
    window().editProduct();
    window().pages()->setCurrentIndex(1);
    whenModal([&](QWidget* editor) {
        EXPECT_EQ(clashingMnemonics(editor), QStringList()) << "category editor";
        QTest::keyClick(editor, Qt::Key_Escape);
    });
    window().editCategory();
    EXPECT_TRUE(messages.log.isEmpty()) << messages.log.join(u'\n').toStdString();
}

TEST_F(CatalogueKeyboardTest, EscapeAsksOnlyWhenSomethingChanged)
{
    // Each editor: opened, optionally changed (and changed back), then Escape.
    const struct {
        const char* what;
        int page;
        std::function<void(CatalogueWindow&)> open;
        const char* box;
        const char* typed; // nullptr: nothing typed
        bool typedBack;    // the typing undone before Escape
    } cases[] = {
        {"product", 2, [](CatalogueWindow& w) { w.editProduct(); }, "txtProduct", nullptr, false},
        {"product", 2, [](CatalogueWindow& w) { w.editProduct(); }, "txtProduct", "x", false},
        {"product", 2, [](CatalogueWindow& w) { w.editProduct(); }, "txtProduct", "x", true},
        {"category", 1, [](CatalogueWindow& w) { w.editCategory(); }, "categoryNameEdit", nullptr, false},
        {"category", 1, [](CatalogueWindow& w) { w.editCategory(); }, "categoryNameEdit", "x", false},
        {"option set", 3, [](CatalogueWindow& w) { w.editOptionSet(); }, "titleEdit", nullptr, false},
        {"option set", 3, [](CatalogueWindow& w) { w.editOptionSet(); }, "titleEdit", "x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " typed " << (c.typed ? c.typed : "-") << " back " << c.typedBack);
        window().pages()->setCurrentIndex(c.page);
        messages.log.clear();
        // A Yes is queued so that a question asked wrongly still lets the editor close; the log,
        // not the answer, shows whether it was asked.
        messages.answers = {true};
        bool closed = false;
        whenModal([&](QWidget* editor) {
            auto* box = editor->findChild<QLineEdit*>(QLatin1String(c.box));
            ASSERT_NE(box, nullptr);
            box->setFocus();
            // The cursor goes to the end so the typed x is appended and one Backspace removes
            // exactly it, restoring the text.
            box->end(false);
            if (c.typed)
                QTest::keyClicks(box, QLatin1String(c.typed));
            if (c.typedBack)
                QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClick(box, Qt::Key_Escape);
            // closed is read before any forced close; an editor still open is closed so the window
            // call returns.
            closed = !editor->isVisible();
            if (!closed)
                editor->close();
        });
        c.open(window());
        EXPECT_TRUE(closed);
        // Typing that was undone counts as no change: only a net edit brings the discard question.
        const bool changed = c.typed && !c.typedBack;
        EXPECT_EQ(messages.log, changed
                                    ? QStringList{QStringLiteral("question [Discard Changes]: Really Cancel Changes?")}
                                    : QStringList());
        // The unused Yes is dropped so it cannot answer a question in the next case.
        messages.answers.clear();
    }
}

} // namespace
} // namespace zt::test
