// The shop window never drops settings without asking: the title names the information file and marks unsaved
// changes, Save and Save As write a file and say so, and Finish, the close button and Escape ask Save / Discard /
// Cancel only when something changed.
#include "ShopWindowFixture.h"

#include "core/settings/SettingNames.h"
#include "gui/shop/ShopForm.h"
#include "support/FullDisk.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <optional>

using namespace zt;
using zt::test::child;
using zt::test::ShopWindowTest;
using zt::test::whenModal;
using Answer = ThreeWayQuestion::Answer;

namespace {

// Reads the title back from disk through a fresh ShopSettings instead of asking the window, so the
// check covers what Save actually wrote; a failed load gives a marker text that cannot match any
// real title.
QString savedTitle(const QString& file)
{
    ShopSettings s;
    if (!s.load(file, nullptr))
        return QStringLiteral("<unreadable>");
    return s.text(setting::ShopTitle);
}

// The title field is found by its object name, so renaming that widget in the form breaks every
// test here.
QLineEdit* titleBox(const ShopGenerationWindow& window)
{
    return child<QLineEdit>(&window, "txtShopPTitle");
}

// The three ways a user leaves the window.
enum class Leave { Finish, CloseButton, Escape };

// Finish is the button whose object name is cmdCancel, the close button is simulated by close(),
// and Escape is sent to the title field, the widget that has focus while the user types.
void leave(ShopGenerationWindow& window, Leave how)
{
    switch (how) {
    case Leave::Finish: child<QPushButton>(&window, "cmdCancel")->click(); break;
    case Leave::CloseButton: window.close(); break;
    case Leave::Escape: QTest::keyClick(titleBox(window), Qt::Key_Escape); break;
    }
}

} // namespace

TEST_F(ShopWindowTest, TheTitleMarksChangesUntilTheyAreSavedOrUndone)
{
    // A new window starts on the list's own information file, Default.If2, which is what
    // currentFile reports before anything is opened or saved.
    const QString defaults = listFile(QStringLiteral("Default.If2"));
    auto window = newWindow();
    window->show();
    EXPECT_EQ(window->currentFile(), defaults);
    EXPECT_FALSE(window->isWindowModified());
    // The text is kept so that, after the typing is undone, the field can be shown to match the
    // file again.
    const QString before = titleBox(*window)->text();

    titleBox(*window)->setFocus();
    // " Sale" is five characters, which is why exactly five backspaces return the field to its
    // saved text.
    QTest::keyClicks(titleBox(*window), QStringLiteral(" Sale"));
    EXPECT_TRUE(window->isWindowModified());
    // Typed back to what the file holds: nothing to save.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(titleBox(*window), Qt::Key_Backspace);
    EXPECT_EQ(titleBox(*window)->text(), before);
    // The modified mark follows whether the values differ from the file, not whether any edit
    // happened, so undoing the typing clears it again.
    EXPECT_FALSE(window->isWindowModified());

    // A colour counts as well.
    window->controls().setColour(settingEntry(setting::ShopBackgroundColour), 0x123456u);
    EXPECT_TRUE(window->isWindowModified());

    // Save writes the list's own file and says so.
    child<QPushButton>(window.get(), "cmdSave")->click();
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_EQ(window->statusLine()->currentMessage(), QStringLiteral("Saved"));
    ShopSettings saved;
    ASSERT_TRUE(saved.load(defaults, nullptr));
    EXPECT_EQ(saved.colour(setting::ShopBackgroundColour), 0x123456u);
    // An empty log shows that Save asked nothing and reported no error.
    EXPECT_TRUE(messages.log.isEmpty()) << messages.log.join(u'\n').toStdString();
    window->hide();
}

TEST_F(ShopWindowTest, SaveAsAndOpenChangeTheFileThatSaveWrites)
{
    const QString defaults = listFile(QStringLiteral("Default.If2"));
    // The raw bytes are kept to prove later that saving under another name leaves this file
    // unchanged byte for byte.
    const QByteArray defaultBytes = test::readFile(defaults);
    const QString summer = listFile(QStringLiteral("Summer.IF2"));
    auto window = newWindow();
    titleBox(*window)->setText(QStringLiteral("Summer Sale"));

    // The handler is registered before the click because the file dialog is modal and the click
    // returns only after the dialog has closed.
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(summer);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    child<QPushButton>(window.get(), "cmdSaveAs")->click();
    EXPECT_EQ(window->currentFile(), summer);
    // The title starts with the file's name only, followed by the "[*]" placeholder that Qt
    // replaces with the modified mark.
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Summer.IF2[*] - Shop - ")));
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_EQ(window->statusLine()->currentMessage(), QStringLiteral("Saved"));
    EXPECT_EQ(savedTitle(summer), QStringLiteral("Summer Sale"));

    // Save now writes the new file; the list's own file is left alone.
    titleBox(*window)->setText(QStringLiteral("Summer Sale 2"));
    // The status line is cleared so that the "Saved" checked below can only come from this second
    // Save.
    window->statusLine()->clearMessage();
    child<QPushButton>(window.get(), "cmdSave")->click();
    EXPECT_EQ(savedTitle(summer), QStringLiteral("Summer Sale 2"));
    EXPECT_EQ(window->statusLine()->currentMessage(), QStringLiteral("Saved"));
    // After Save As, Save writes the new file only, so the list's file still has the bytes read at
    // the start.
    EXPECT_EQ(test::readFile(defaults), defaultBytes);

    // Opening the list's file with unsaved changes asks first; Cancel keeps both the values and the file.
    titleBox(*window)->setText(QStringLiteral("Not yet saved"));
    // Each question the window asks takes the next answer from this list.
    questions.answers = {Answer::Cancel};
    // No file dialog handler is set, because Cancel on the question must stop openSettings before
    // any dialog is shown.
    window->openSettings();
    // Exactly one message is expected, the Save / Discard / Cancel question, logged with the
    // "question3: " prefix.
    EXPECT_EQ(messages.log.size(), 1);
    EXPECT_TRUE(messages.log.value(0).startsWith(QStringLiteral("question3: "))) << messages.log.value(0).toStdString();
    EXPECT_EQ(window->currentFile(), summer);
    EXPECT_EQ(titleBox(*window)->text(), QStringLiteral("Not yet saved"));

    // Discard, then open: the opened file becomes the current one.
    questions.answers = {Answer::No};
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(defaults);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    window->openSettings();
    EXPECT_EQ(window->currentFile(), defaults);
    EXPECT_FALSE(window->isWindowModified());
    // The title field now shows what Default.If2 holds, and the discarded text was not written to
    // Summer.IF2.
    EXPECT_EQ(titleBox(*window)->text(), savedTitle(defaults));
    EXPECT_EQ(savedTitle(summer), QStringLiteral("Summer Sale 2"));
}

TEST_F(ShopWindowTest, LeavingAsksOnlyWhenSomethingChangedAndDoesWhatTheAnswerSays)
{
    const QString defaults = listFile(QStringLiteral("Default.If2"));
    const QString original = savedTitle(defaults);
    const struct {
        Leave how;
        bool change;
        // With no answer, leaving must not ask at all; with an answer, exactly one question is
        // expected.
        std::optional<Answer> answer; // none: no question expected
        bool closes;
        bool saved;
    } cases[] = {
        {Leave::Finish, false, std::nullopt, true, false},
        {Leave::CloseButton, false, std::nullopt, true, false},
        {Leave::Escape, false, std::nullopt, true, false},
        {Leave::Finish, true, Answer::Cancel, false, false},
        {Leave::CloseButton, true, Answer::Cancel, false, false},
        {Leave::Escape, true, Answer::Cancel, false, false},
        {Leave::Finish, true, Answer::No, true, false},
        {Leave::CloseButton, true, Answer::No, true, false},
        {Leave::Escape, true, Answer::Yes, true, true},
        {Leave::Finish, true, Answer::Yes, true, true},
    };
    for (const auto& c : cases) {
        // The trace prints the enum values as numbers, with -1 for the cases that expect no
        // question.
        SCOPED_TRACE(testing::Message() << "way " << int(c.how) << " answer " << (c.answer ? int(*c.answer) : -1));
        // The file's bytes before each case are what it must still hold whenever the case does not
        // save.
        const QByteArray before = test::readFile(defaults);
        // Each case gets a new window, because the closing cases leave their window closed.
        auto window = newWindow();
        window->show();
        titleBox(*window)->setFocus();
        if (c.change)
            QTest::keyClicks(titleBox(*window), QStringLiteral(" changed"));
        // The log is cleared after typing, so only messages caused by leaving are counted.
        messages.log.clear();
        if (c.answer)
            questions.answers = {*c.answer};
        leave(*window, c.how);
        // Any answer left unused is cleared, so it cannot answer a question in the next case.
        questions.answers.clear();

        if (c.answer) {
            ASSERT_EQ(messages.log.size(), 1) << messages.log.join(u'\n').toStdString();
            // The question names the file by its name alone, not by its full path.
            EXPECT_EQ(messages.log.first(),
                      QStringLiteral("question3: The settings have changed since they were last saved to "
                                     "Default.If2.\n\nSave the changes?"));
        } else {
            EXPECT_TRUE(messages.log.isEmpty()) << messages.log.join(u'\n').toStdString();
        }
        // The window is hidden after a closing case and still shown after Cancel.
        EXPECT_EQ(window->isVisible(), !c.closes);
        if (c.saved) {
            EXPECT_EQ(savedTitle(defaults), original + QStringLiteral(" changed"));
            // Back to the original for the next case.
            ShopSettings s;
            ASSERT_TRUE(s.load(defaults, nullptr));
            s.setText(setting::ShopTitle, original);
            ASSERT_TRUE(s.save(defaults, nullptr));
        } else {
            EXPECT_EQ(test::readFile(defaults), before);
        }
        // After Cancel the window keeps both the modified mark and the typed text.
        if (!c.closes) {
            EXPECT_TRUE(window->isWindowModified());
            EXPECT_EQ(titleBox(*window)->text(), original + QStringLiteral(" changed"));
            window->hide();
        }
    }
}

TEST_F(ShopWindowTest, ASaveThatFailsKeepsTheWindowOpenWithItsChanges)
{
    auto window = newWindow();
    window->show();
    titleBox(*window)->setText(QStringLiteral("Kept"));
    // The information file's place is taken by a folder: it cannot be written.
    const QString defaults = listFile(QStringLiteral("Default.If2"));
    // The information file is replaced by a folder of the same name, so saving to that path fails.
    ASSERT_TRUE(QFile::remove(defaults));
    ASSERT_TRUE(QDir().mkdir(defaults));
    // Yes asks the close to save first; the save fails, so the close must not go through.
    questions.answers = {Answer::Yes};
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isWindowModified());
    // Two messages are expected: the question first, then the error for the failed save.
    ASSERT_EQ(messages.log.size(), 2) << messages.log.join(u'\n').toStdString();
    EXPECT_TRUE(messages.log.at(1).startsWith(QStringLiteral("error: ")));
    // No "Saved" may appear after the save has failed.
    EXPECT_EQ(window->statusLine()->currentMessage(), QString());
    window->hide();
}

TEST_F(ShopWindowTest, SaveOnAFullDiskKeepsTheFileAndTheTypedValuesAndSaysWhy)
{
    const QString defaults = listFile(QStringLiteral("Default.If2"));
    test::FullDisk disk(QFileInfo(defaults).path(), 4096);
    // Without a small file system mounted on the list's folder the test cannot run, so it is
    // skipped instead of failing.
    if (!disk.isMounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    const QByteArray before = test::readFile(defaults);
    auto window = newWindow();
    window->show();
    const QString typed = titleBox(*window)->text() + QStringLiteral(" on a full disk");
    titleBox(*window)->setText(typed);

    // The disk is filled only around the Save click and released right after, so that reading the
    // file and the second Save below can succeed.
    disk.fill();
    child<QPushButton>(window.get(), "cmdSave")->click();
    disk.release();
    EXPECT_EQ(test::readFile(defaults), before);
    // The error names the file in the platform's native path form, followed by the reason the disk
    // helper reports.
    EXPECT_EQ(messages.log,
              QStringList{
                  QStringLiteral("error: Cannot write %1: %2").arg(QDir::toNativeSeparators(defaults), disk.reason())});
    EXPECT_NE(window->statusLine()->currentMessage(), QStringLiteral("Saved"));
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_EQ(titleBox(*window)->text(), typed);
    // A failed save leaves no "*.zt-tmp" file in the folder, hidden files included.
    EXPECT_EQ(QDir(disk.path()).entryList({QStringLiteral("*.zt-tmp")}, QDir::Files | QDir::Hidden), QStringList());

    // With room again, Save writes what was typed.
    child<QPushButton>(window.get(), "cmdSave")->click();
    EXPECT_EQ(window->statusLine()->currentMessage(), QStringLiteral("Saved"));
    EXPECT_EQ(savedTitle(defaults), typed);
    window->hide();
}
