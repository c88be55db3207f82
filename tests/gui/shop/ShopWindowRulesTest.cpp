// The field rules of the shop generation window: tax option, order script, display style samples, the S&H tax
// rate and reseller folder checks, the column order list and the file pickers.
#include "ShopWindowFixture.h"

#include "core/settings/ShopSettingKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace zt;
using zt::test::child;
using zt::test::ShopWindowTest;
using zt::test::whenModal;

namespace {

QLineEdit* box(ShopGenerationWindow& w, const char* name)
{
    // Uses EXPECT, not ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value. A missing box is logged with its name and null is returned.
    auto* b = child<QLineEdit>(&w, QString::fromLatin1(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
}

// Item texts in row order, for whole-list comparisons.
QStringList listItems(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

} // namespace

TEST_F(ShopWindowTest, RegionalTaxRatesClearAndDisableShowTaxExWhateverTheFileSays)
{
    // The tax option is set before the window is made, and Default.If2 is saved with ShowEx on.
    // Under option 1 the box must still come up unchecked and disabled along with the S&H rate;
    // under option 0 it follows the file.
    for (int option : {1, 0}) {
        SCOPED_TRACE(option);
        setTaxOption(option);
        ShopSettings file;
        file.setFlag(u"COther/ShowEx", true);
        ASSERT_TRUE(file.save(listFile(QStringLiteral("Default.If2")), nullptr));
        auto window = newWindow();
        auto* showEx = child<QCheckBox>(window.get(), QStringLiteral("chkOtherShowEx"));
        auto* rate = box(*window, "txtOtherSHRate");
        EXPECT_EQ(showEx->isChecked(), option == 0);
        EXPECT_EQ(showEx->isEnabled(), option == 0);
        EXPECT_EQ(rate->isEnabled(), option == 0);
        // Opening another file applies the rule again.
        const QString other = dir.file(QStringLiteral("Other.If2"));
        ASSERT_TRUE(file.save(other, nullptr));
        // The handler must be in place before openSettings, which runs the file dialog modally and
        // blocks. It picks the other file and accepts.
        whenModal([other](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->selectFile(other);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        window->openSettings();
        EXPECT_EQ(showEx->isChecked(), option == 0);
        EXPECT_EQ(showEx->isEnabled(), option == 0);
    }
}

TEST_F(ShopWindowTest, TheOrderScriptChoiceEnablesAndShowsItsBoxesAndKeepsTheirValues)
{
    auto window = newWindow();
    window->show();
    auto* script = child<QComboBox>(window.get(), QStringLiteral("cboCGIScriptName"));
    const char* const boxes[] = {"txtCGIPerl", "txtCGISendMail", "txtCGIEmail", "txtCGIUserName", "txtCGIResponseURL"};
    for (const char* name : boxes)
        box(*window, name)->setText(QString::fromLatin1(name) + QStringLiteral(" value"));
    // Columns: script index, then whether each of the five boxes is enabled, whether the open-mail
    // combo and label show, and whether the order-file box has the normal background. For example,
    // script 3 enables email, user name and response URL, and disables Perl and sendmail. The last
    // row repeats script 1 after 4, to check that coming back restores its state.
    struct Case {
        int script;
        bool perl, sendMail, email, userName, responseUrl, openMailShown, ordersNormalBackground;
    } cases[] = {
        {0, false, false, false, false, false, false, false}, {1, true, true, true, false, false, true, false},
        {2, true, true, true, false, false, true, false},     {3, false, false, true, true, true, false, false},
        {4, true, false, false, false, false, false, true},   {1, true, true, true, false, false, true, false},
    };
    // An enabled box must use the palette's Base colour and a disabled one the Button colour, read
    // from the Active group.
    const QColor base = QApplication::palette().color(QPalette::Base);
    const QColor face = QApplication::palette().color(QPalette::Button);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        script->setCurrentIndex(c.script);
        const bool want[] = {c.perl, c.sendMail, c.email, c.userName, c.responseUrl};
        for (size_t i = 0; i < std::size(boxes); ++i) {
            QLineEdit* b = box(*window, boxes[i]);
            EXPECT_EQ(b->isEnabled(), want[i]) << boxes[i];
            EXPECT_EQ(b->palette().color(QPalette::Active, QPalette::Base), want[i] ? base : face) << boxes[i];
            EXPECT_EQ(b->text(), QString::fromLatin1(boxes[i]) + QStringLiteral(" value"));
        }
        EXPECT_EQ(child<QComboBox>(window.get(), QStringLiteral("cboCGIOpenMail"))->isHidden(), !c.openMailShown);
        EXPECT_EQ(child<QLabel>(window.get(), QStringLiteral("lblCGIOpenMail"))->isHidden(), !c.openMailShown);
        QLineEdit* orders = box(*window, "txtCGIPathToOrderFile");
        EXPECT_TRUE(orders->isEnabled());
        // The order-file box stays enabled for every script, but only script 4 gives it the normal
        // background.
        EXPECT_EQ(orders->palette().color(QPalette::Active, QPalette::Base), c.ordersNormalBackground ? base : face);
        EXPECT_TRUE(box(*window, "txtCGIScriptPath")->isEnabled());
    }
    window->hide();
}

TEST_F(ShopWindowTest, TheChosenCategoryStyleShowsItsSampleOnly)
{
    auto window = newWindow();
    window->show();
    // Page 7 is Alternative Settings.
    window->pages()->setCurrentIndex(7);
    auto* type = child<QComboBox>(window.get(), QStringLiteral("cboAltCatDisplayType"));
    auto* standard = child<QLabel>(window.get(), QStringLiteral("imgAltCatStandard"));
    auto* alternative = child<QLabel>(window.get(), QStringLiteral("imgAltCatAlt1"));
    EXPECT_EQ(type->itemText(0), QStringLiteral("Standard"));
    EXPECT_EQ(type->itemText(1), QStringLiteral("Alternative 1"));
    // Choosing a style hides the other style's sample. isVisibleTo checks against the window
    // itself.
    type->setCurrentIndex(1);
    EXPECT_FALSE(standard->isVisibleTo(window.get()));
    EXPECT_TRUE(alternative->isVisibleTo(window.get()));
    type->setCurrentIndex(0);
    EXPECT_TRUE(standard->isVisibleTo(window.get()));
    EXPECT_FALSE(alternative->isVisibleTo(window.get()));
    // All six navigation style samples must have a loaded picture.
    for (int style = 1; style <= 6; ++style) {
        auto* sample = child<QLabel>(window.get(), QStringLiteral("imgNavStyle%1").arg(style));
        ASSERT_NE(sample, nullptr) << style;
        EXPECT_FALSE(sample->pixmap().isNull());
    }
    window->hide();
}

TEST_F(ShopWindowTest, TheShTaxRateIsCheckedWhenTheUserLeavesIt)
{
    auto window = newWindow();
    QLineEdit* rate = box(*window, "txtOtherSHRate");
    // Seven characters is the most the rate box takes.
    EXPECT_EQ(rate->maxLength(), 7);
    struct Case {
        const char* typed;
        const char* shown;
        const char* message; // nullptr: none
    } cases[] = {
        {"", "0.00", nullptr},
        {"   ", "0.00", nullptr},
        {"5", "5.00", nullptr},
        {" 12.345", "12.35", nullptr},
        {"-0.001", "0.00", nullptr}, // below zero only before it is taken to two decimals
        {"abc", "0.00", "message: Error - Invalid S&H Tax Rate"},
        {"1,5", "0.00", "message: Error - Invalid S&H Tax Rate"},
        {"-1", "", "message: Error - S&H Tax Rate Can Not be Negative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        messages.log.clear();
        rate->setText(QString::fromLatin1(c.typed));
        // Calls the check directly, so no focus is needed.
        window->checkShTaxRate();
        EXPECT_EQ(rate->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(messages.log, c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList());
    }
    // Leaving the emptied box after the negative-rate message gives the default.
    messages.log.clear();
    // The last case left the box empty. Sending a focus-out runs the check as leaving the box
    // would, and the empty text becomes 0.00 with no message.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(rate, &leave);
    EXPECT_EQ(rate->text(), QStringLiteral("0.00"));
    EXPECT_TRUE(messages.log.isEmpty());
}

TEST_F(ShopWindowTest, ANegativeShTaxRateKeepsTheFocusInTheEmptiedBox)
{
    auto window = newWindow();
    window->show();
    // A real focus move needs a shown, active window, with page 6 (Other Details) current so that
    // both boxes can take focus.
    QApplication::setActiveWindow(window.get());
    window->pages()->setCurrentIndex(6);
    QLineEdit* rate = box(*window, "txtOtherSHRate");
    rate->setFocus();
    rate->setText(QStringLiteral("-1"));
    // Moving the focus away runs the check. The negative rate empties the box and takes the focus
    // back into it.
    box(*window, "txtOtherFileExt")->setFocus(); // the user leaves the box
    EXPECT_EQ(messages.log, QStringList{QStringLiteral("message: Error - S&H Tax Rate Can Not be Negative")});
    EXPECT_EQ(rate->text(), QString());
    EXPECT_TRUE(rate->hasFocus());
    window->hide();
}

TEST_F(ShopWindowTest, AnEmptyResellerDirectoryBecomesTradeacc)
{
    auto window = newWindow();
    QLineEdit* rDir = box(*window, "txtShopRDir");
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"", "tradeacc"}, {"   ", "tradeacc"}, {"members", "members"}, {"a/b", "a/b"}};
    for (const auto& c : cases) {
        rDir->setText(QString::fromLatin1(c.typed));
        QFocusEvent leave(QEvent::FocusOut, Qt::MouseFocusReason);
        QApplication::sendEvent(rDir, &leave);
        EXPECT_EQ(rDir->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
    EXPECT_TRUE(messages.log.isEmpty());
}

TEST_F(ShopWindowTest, ColumnOrderEntriesMoveUpAndDownAndTheSelectionStays)
{
    auto window = newWindow();
    auto* list = child<QListWidget>(window.get(), QStringLiteral("lstOtherDispOrder"));
    auto* up = child<QPushButton>(window.get(), QStringLiteral("moveUpButton"));
    auto* down = child<QPushButton>(window.get(), QStringLiteral("moveDownButton"));
    ASSERT_EQ(listItems(list), (QStringList{"Code", "Qty", "Description", "Ex-Tax", "Tax-Inc"}));
    // Four presses, re-selecting Tax-Inc after each, take it to the top.
    for (int press = 0; press < 4; ++press) {
        list->setCurrentRow(int(listItems(list).indexOf(QStringLiteral("Tax-Inc"))));
        up->click();
        EXPECT_EQ(list->currentRow(), 4 - press); // stays, on the entry that moved into it
    }
    EXPECT_EQ(listItems(list), (QStringList{"Tax-Inc", "Code", "Qty", "Description", "Ex-Tax"}));
    // Up on the first row and Down on the last leave the order as it was.
    list->setCurrentRow(0);
    up->click(); // the first cannot go up
    list->setCurrentRow(4);
    down->click(); // nor the last down
    EXPECT_EQ(listItems(list), (QStringList{"Tax-Inc", "Code", "Qty", "Description", "Ex-Tax"}));
    list->setCurrentRow(1);
    // Down on row 1 swaps Code and Qty.
    down->click();
    EXPECT_EQ(listItems(list), (QStringList{"Tax-Inc", "Qty", "Code", "Description", "Ex-Tax"}));
    // The settings read from the window follow the list's order.
    EXPECT_EQ(window->settings().displayOrder(), listItems(list));
}

TEST_F(ShopWindowTest, FilePickersStoreTheBareNameOfTheChosenFile)
{
    // The files are written into the list's folders before the window is made.
    zt::test::writeFile(listFile(QStringLiteral("html inserts/top.htm")), "<p>top</p>\r\n");
    zt::test::writeFile(listFile(QStringLiteral("image files/back.gif")), "GIF89a");
    auto window = newWindow();
    window->show();
    struct Case {
        const char* picker;
        const char* box;
        const char* file;
        const char* title;
    } cases[] = {
        {"spdPickShopHtml1", "txtShopHtml1", "html inserts/top.htm", "Html Insert File to Use"},
        {"spdPickCOutRHtml4", "txtCOutRHtml4", "html inserts/top.htm", "Html Insert File to Use"},
        {"spdPickSpecPic", "txtSpecPic", "image files/back.gif", "Image File to Use"},
        {"spdPickCRtnRBGImage", "txtCRtnRBGImage", "image files/back.gif", "Image File to Use"},
    };
    // For each picker, the dialog's title is checked, and accepting a full path must leave only
    // the file name in the box. A cancelled second dialog must leave that name unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picker);
        auto* picker = child<QPushButton>(window.get(), QString::fromLatin1(c.picker));
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->toolTip(), QStringLiteral("Select File"));
        const QString path = listFile(QString::fromLatin1(c.file));
        QString title;
        whenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        picker->click();
        EXPECT_EQ(title, QString::fromLatin1(c.title));
        EXPECT_EQ(box(*window, c.box)->text(), QFileInfo(path).fileName());
        // Cancelling changes nothing.
        whenModal([](QWidget* modal) { QMetaObject::invokeMethod(modal, "reject"); });
        picker->click();
        EXPECT_EQ(box(*window, c.box)->text(), QFileInfo(path).fileName());
    }
    // The company logo has no picker.
    EXPECT_EQ(child<QPushButton>(window.get(), QStringLiteral("spdPickShopLogo")), nullptr);
    window->hide();
}
