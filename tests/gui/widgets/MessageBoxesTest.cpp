// The message boxes of QtUserMessages that protect the user (a named action with Cancel the default, an error
// whose file path can be copied) and opening a page in the browser through the desktop's opener.
#include "support/UiTestSupport.h"

#include "gui/widgets/QtUserMessages.h"
#include "gui/widgets/ShellOpen.h"

#include <QClipboard>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QUrl>

using namespace zt;
using zt::test::FakeOpener;
using zt::test::RecordedMessages;
using zt::test::whenModal;

namespace {

// Runs the event loop until every opener started has ended and been reported on.
void waitForOpeners()
{
    // WaitForMoreEvents blocks until the next event arrives instead of spinning while an opener is
    // still running.
    while (openersRunning() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Objects queued with deleteLater are destroyed only when deferred-delete events are sent like
    // this, so nothing left over from an opener survives into the next case.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(ConfirmBox, OnlyTheNamedActionGoesAheadAndCancelIsTheDefault)
{
    enum class Answer { Enter, Escape, Action, Cancel };
    const struct {
        const char* what;
        Answer answer;
        bool goesAhead;
    } cases[] = {
        {"Enter", Answer::Enter, false},
        {"Escape", Answer::Escape, false},
        {"the action button", Answer::Action, true},
        {"Cancel", Answer::Cancel, false},
    };
    // A single QtUserMessages is reused for all the cases, so no case depends on a new instance.
    QtUserMessages messages;
    for (const auto& c : cases) {
        QString defaultText;
        QString actionText;
        QString shownText;
        // The handler is set before confirm is called, because confirm shows a modal box and
        // returns only after it closes.
        whenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            shownText = box->text();
            // A missing default button gives an empty text, so the check below fails with a
            // readable value.
            defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
            auto* action = box->findChild<QPushButton*>(QStringLiteral("actionButton"));
            ASSERT_NE(action, nullptr);
            actionText = action->text();
            switch (c.answer) {
            // Return presses the default button, which is Cancel, so Enter never goes ahead.
            case Answer::Enter: QTest::keyClick(box, Qt::Key_Return); break;
            case Answer::Escape: QTest::keyClick(box, Qt::Key_Escape); break;
            case Answer::Action: action->click(); break;
            case Answer::Cancel: box->button(QMessageBox::Cancel)->click(); break;
            }
        });
        // confirm returns true only when the button carrying the action's name is clicked.
        EXPECT_EQ(messages.confirm(QStringLiteral("Really Delete Category: Hats?"), QStringLiteral("Delete")),
                  c.goesAhead)
            << c.what;
        EXPECT_EQ(shownText, QStringLiteral("Really Delete Category: Hats?"));
        EXPECT_EQ(defaultText, QStringLiteral("Cancel")) << c.what;
        EXPECT_EQ(actionText, QStringLiteral("Delete")) << c.what;
    }
}

TEST(FileErrorBox, CopyPathPutsThePathOnTheClipboardAndLeavesTheBoxOpen)
{
    QtUserMessages messages;
    const QString path = QStringLiteral("/home/trader/Zantrove/Price Lists/Default/Upload Files/index.html");
    // The clipboard is emptied first, so any path found on it afterwards comes from the copy
    // button.
    QApplication::clipboard()->clear();
    bool stillOpen = false;
    QString clipboard;
    whenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Ok));
        auto* copy = box->findChild<QPushButton*>(QStringLiteral("copyPathButton"));
        ASSERT_NE(copy, nullptr);
        copy->click();
        clipboard = QApplication::clipboard()->text();
        // Copying the path must not close the box; it is still visible after the click.
        stillOpen = box->isVisible();
        // Return presses OK, the default button, to close the box.
        QTest::keyClick(box, Qt::Key_Return); // OK
    });
    messages.fileError(QStringLiteral("The page could not be opened:\n\n") + path, path);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(clipboard, path);
    // No modal widget is left open once fileError returns.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(OpenInBrowser, TheOpenersOutcomeIsToldWithTheFilesPath)
{
    zt::test::TempFolder folder;
    zt::test::writeFile(folder.file(QStringLiteral("shop page.html")), "<html></html>");
    // The opened URL and every error message use this cleaned, absolute path, not the relative
    // name given to openInBrowser.
    const QString path = QDir::cleanPath(folder.file(QStringLiteral("shop page.html")));
    // This text is appended to every failure message, so the user still gets the path to open by
    // hand.
    const QString byHand = QStringLiteral(". Open this file in a web browser by hand:\n\n") + path;
    const struct {
        const char* what;
        FakeOpener::Kind kind;
        int status;
        bool started;
        QString error; // empty: no message
    } cases[] = {
        {"a browser opens", FakeOpener::Kind::Ending, 0, true, QString()},
        {"no browser is set up", FakeOpener::Kind::Ending, 3, true,
         QStringLiteral("xdg-open found no web browser to open it with")},
        {"the browser fails", FakeOpener::Kind::Ending, 4, true,
         QStringLiteral("the program xdg-open chose could not open it")},
        {"no opener at all", FakeOpener::Kind::Missing, 0, false,
         QStringLiteral("the desktop's opener xdg-open is not installed")},
    };
    for (const auto& c : cases) {
        // The fake takes the place of the desktop opener for as long as it exists; the status and
        // kind set how it ends, or that it is absent.
        FakeOpener opener(c.status, c.kind);
        RecordedMessages messages;
        QObject window;
        // The return value only says whether an opener was started; the relative name is looked up
        // in folder.path().
        EXPECT_EQ(openInBrowser(QStringLiteral("shop page.html"), folder.path(), messages, &window), c.started)
            << c.what;
        // The outcome is reported after the opener ends, so the test waits for that before looking
        // at the log.
        waitForOpeners();
        if (c.kind == FakeOpener::Kind::Ending) {
            // The opener gets the file as a file URL built from the cleaned path.
            EXPECT_EQ(opener.opened(), QStringList{QUrl::fromLocalFile(path).toString()}) << c.what;
        }
        if (c.error.isEmpty()) {
            EXPECT_TRUE(messages.log.isEmpty()) << c.what << ": " << messages.log.join(u'\n').toStdString();
        } else {
            EXPECT_EQ(messages.log,
                      QStringList{QStringLiteral("error [%1]: The web browser could not be started: ").arg(path) +
                                  c.error + byHand})
                << c.what;
        }
    }
}

TEST(OpenInBrowser, NothingIsToldOnceTheWindowThatAskedHasGone)
{
    FakeOpener opener(3);
    RecordedMessages messages;
    {
        QObject window;
        ASSERT_TRUE(openInBrowser(QStringLiteral("/nowhere/index.html"), QString(), messages, &window));
    }
    waitForOpeners();
    // The opener still ran once, but with its window gone the failure status gives no message.
    EXPECT_EQ(opener.opened().size(), 1);
    EXPECT_TRUE(messages.log.isEmpty()) << messages.log.join(u'\n').toStdString();
}

} // namespace
