// The shop window from the keyboard: Ctrl+Tab and Ctrl+Shift+Tab turn the main pages wherever the focus is, and
// every Alt key is claimed once on each page.
#include "ShopWindowFixture.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

using namespace zt;
using zt::test::child;
using zt::test::ShopWindowTest;

TEST_F(ShopWindowTest, CtrlTabTurnsTheMainPagesFromInsideAnInnerPage)
{
    auto window = newWindow();
    window->show();
    QTabWidget* pages = window->pages();
    auto* title = child<QLineEdit>(window.get(), "txtShopPTitle"); // inside the first page's own tabs
    title->setFocus();
    QTest::keyClick(title, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(pages->currentIndex(), 1);
    QTest::keyClick(window->focusWidget() ? window->focusWidget() : pages, Qt::Key_Backtab,
                    Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(pages->currentIndex(), 0);
    QTest::keyClick(window->focusWidget() ? window->focusWidget() : pages, Qt::Key_Backtab,
                    Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(pages->currentIndex(), pages->count() - 1);
    window->hide();
}

TEST_F(ShopWindowTest, EveryAltKeyIsClaimedOnceOnEachPage)
{
    auto window = newWindow();
    window->show();
    zt::test::forEveryPage(window.get(), [&](const QString& where) {
        EXPECT_EQ(zt::test::clashingMnemonics(window.get()), QStringList()) << where.toStdString();
    });
    window->hide();
}
