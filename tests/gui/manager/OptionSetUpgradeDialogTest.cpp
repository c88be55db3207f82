// The option-set method dialog of an upgrade, the progress window and the about box.
#include "support/UiTestSupport.h"

#include "gui/manager/OptionSetUpgradeDialog.h"
#include "gui/widgets/AboutDialog.h"
#include "gui/widgets/ProgressDialog.h"

#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

using zt::test::RecordedMessages;
using zt::test::whenModal;

// Select refuses while no method radio is checked, and neither reject() nor close() finishes the
// dialog, so method() stays 0; only a confirmed Select finishes it and records the chosen number.
TEST(OptionSetUpgradeDialogTest, RefusesWithoutAChoiceAndCannotBeLeftOtherwise)
{
    RecordedMessages messages;
    OptionSetUpgradeDialog dialog(messages);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.selectButton()->click();
    EXPECT_EQ(messages.log, QStringList{QStringLiteral("error: You Must First Select a Method")});
    // reject() is what Escape triggers; with no confirmed method it must not emit finished.
    dialog.reject(); // Escape
    dialog.close();
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(dialog.method(), 0);

    dialog.method1Button()->click();
    // The confirmation question that Select asks next is answered Yes, so this click finishes the
    // dialog with method 1.
    messages.answers = {true};
    dialog.selectButton()->click();
    EXPECT_EQ(messages.last(), QStringLiteral("question: Are you Sure you want to use Mehtod 1"));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(dialog.method(), 1);
}

TEST(OptionSetUpgradeDialogTest, AskOptionUpgradeMethodReturnsTheConfirmedChoice)
{
    RecordedMessages messages;
    // Queued before the blocking call, so it runs from the event loop inside the dialog's exec();
    // the widgets are found by object name.
    whenModal([](QWidget* dialog) {
        dialog->findChild<QRadioButton*>(QStringLiteral("method2Button"))->click();
        dialog->findChild<QPushButton*>(QStringLiteral("selectButton"))->click();
    });
    EXPECT_EQ(zt::askOptionUpgradeMethod(messages, nullptr), 2);
}

// start() shows the window with the caption as its title and the count as the bar's maximum; two
// step() calls from 0 give 2 of 3; finish() hides it.
TEST(ProgressDialogTest, CaptionMaximumStepsAndResetOnShow)
{
    ProgressDialog progress;
    progress.start(QStringLiteral("Updating CatPics.Dbf to v2.0"), 3);
    EXPECT_TRUE(progress.isVisible());
    EXPECT_EQ(progress.windowTitle(), QStringLiteral("Updating CatPics.Dbf to v2.0"));
    progress.step();
    progress.step();
    EXPECT_EQ(progress.progressBar()->value(), 2);
    EXPECT_EQ(progress.progressBar()->maximum(), 3);
    progress.finish();
    EXPECT_FALSE(progress.isVisible());
    progress.show(); // showing always starts from 0
    EXPECT_EQ(progress.progressBar()->value(), 0);
    // The progress window is kept above the other windows.
    EXPECT_TRUE(progress.windowFlags() & Qt::WindowStaysOnTopHint);
}

// The splash mode disables Ok and makes reject() do nothing; leaving it re-enables Ok, whose click
// finishes the dialog exactly once.
TEST(AboutDialogTest, SplashDisablesTheButton)
{
    AboutDialog about;
    EXPECT_EQ(about.size(), QSize(432, 240));
    EXPECT_EQ(about.okButton()->text(), QStringLiteral("&Ok"));
    EXPECT_TRUE(about.okButton()->font().bold());
    about.setSplash(true);
    EXPECT_FALSE(about.okButton()->isEnabled());
    QSignalSpy finished(&about, &QDialog::finished);
    about.reject();
    EXPECT_EQ(finished.count(), 0);
    about.setSplash(false);
    about.okButton()->click();
    EXPECT_EQ(finished.count(), 1);
}
