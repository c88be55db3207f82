// Publish from the shop generation window: the Publish page's settings, the host-key question, the progress
// window's Cancel, and the password kept out of the information file. Against loopback servers (sshd, pyftpdlib).
#include "ShopWindowFixture.h"

#include "gui/shop/PublishPage.h"
#include "gui/shop/ShopPublishing.h"
#include "support/LoopbackServers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace zt;
using zt::test::child;
using zt::test::ShopWindowTest;

namespace {

// Every file under a folder by relative path, with its bytes.
QMap<QString, QByteArray> tree(const QString& folder)
{
    // Keys are paths relative to the folder, so trees taken from different roots compare equal
    // when their names and bytes match. QMap keeps them sorted, so the order the iterator walks in
    // does not matter.
    QMap<QString, QByteArray> files;
    // Hidden is included so dot files count too. Only files are listed, so an empty subfolder adds
    // nothing, and a missing folder gives an empty map.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), zt::test::readFile(path));
    }
    return files;
}

// Publishing fixture: each test gets a HOME of its own for the run, restored afterwards.
class ShopWindowPublish : public ShopWindowTest {
protected:
    // The base SetUp runs first, and HOME is swapped after it. TearDown undoes the two steps in
    // the reverse order.
    void SetUp() override
    {
        ShopWindowTest::SetUp();
        // The known-hosts file is the user's: a home of the test's own.
        m_oldHome = qgetenv("HOME");
        // HOME must change before any Publish click. Each test then starts with no host known,
        // which is why every SFTP test below expects the host-key question on its first
        // connection.
        qputenv("HOME", QFile::encodeName(home.path()));
    }
    void TearDown() override
    {
        // Puts back the value saved in SetUp before the base fixture tears down.
        qputenv("HOME", m_oldHome);
        ShopWindowTest::TearDown();
    }
    // Fills a line edit on the window, found by its object name.
    void set(ShopGenerationWindow& window, const char* name, const QString& text)
    {
        child<QLineEdit>(&window, name)->setText(text);
    }
    // Builds the shop once so there is an upload folder to publish. The post-generation question
    // is answered No, and its messages are dropped so a test's log holds only publish messages.
    void generate(ShopGenerationWindow& window)
    {
        messages.answers = {false}; // do not open the browser
        child<QPushButton>(&window, "cmdGenerate")->click();
        messages.log.clear();
    }

    // Protected so tests can keep key files and hold markers in it. It is a member, so it exists
    // before SetUp points HOME at it.
    zt::test::TempFolder home;

private:
    // The HOME value from before the test, written back in TearDown.
    QByteArray m_oldHome;
};

TEST_F(ShopWindowPublish, PublishesOverSftpAfterTheHostKeyQuestionAndASecondTimeSendsNothing)
{
    zt::test::SshServer ssh;
    QString error;
    ASSERT_TRUE(ssh.start(&error)) << error.toStdString();
    auto window = newWindow();
    generate(*window);
    child<QComboBox>(window.get(), "cboPubProtocol")->setCurrentIndex(0);
    set(*window, "txtPubHost", QStringLiteral("127.0.0.1"));
    set(*window, "txtPubPort", QString::number(ssh.port()));
    set(*window, "txtPubUser", ssh.user());
    set(*window, "txtPubShopFolder", ssh.siteFolder() + QStringLiteral("/www"));
    set(*window, "txtPubScriptFolder", ssh.siteFolder() + QStringLiteral("/cgi-bin"));
    child<QComboBox>(window.get(), "cboPubAuth")->setCurrentIndex(0);
    set(*window, "txtPubKeyFile", ssh.clientKey());

    // The unknown host is asked about; No sends nothing.
    messages.answers = {false};
    // With the answer No, two messages come back: the trust question, then the error. Only the
    // fingerprint's prefix is checked, because the server key differs from run to run.
    child<QPushButton>(window.get(), "cmdPublish")->click();
    ASSERT_EQ(messages.log.size(), 2) << messages.log.join(u'\n').toStdString();
    EXPECT_TRUE(messages.log.at(0).startsWith(
        QStringLiteral(
            "question [Trust and Publish]: The host 127.0.0.1:%1 is not known yet. Its key's fingerprint is\nSHA256:")
            .arg(ssh.port())));
    EXPECT_TRUE(messages.log.at(1).startsWith(
        QStringLiteral("error: The host key of 127.0.0.1:%1 is not known").arg(ssh.port())));
    // The refusal must come before any transfer, so the server's site folder is still empty.
    EXPECT_TRUE(tree(ssh.siteFolder()).isEmpty());

    messages.log.clear();
    // Yes is answered this time. The log again holds two messages, because the refusal above
    // stored nothing and the question is asked once more.
    messages.answers = {true};
    child<QPushButton>(window.get(), "cmdPublish")->click();
    ASSERT_EQ(messages.log.size(), 2) << messages.log.join(u'\n').toStdString();
    EXPECT_TRUE(messages.log.at(1).startsWith(QStringLiteral("info: Published to sftp://")))
        << messages.log.at(1).toStdString();
    // The remote www folder must match the local upload files folder file for file, byte for byte.
    EXPECT_EQ(tree(ssh.siteFolder() + QStringLiteral("/www")), tree(listFile(QStringLiteral("upload files"))));
    // Publishing leaves no override cursor set behind it.
    EXPECT_FALSE(QApplication::overrideCursor());

    messages.log.clear();
    // A third click logs only one message. The host asks nothing now that it is known, and the
    // manifest finds nothing to send or remove.
    child<QPushButton>(window.get(), "cmdPublish")->click();
    ASSERT_EQ(messages.log.size(), 1) << messages.log.join(u'\n').toStdString();
    EXPECT_TRUE(messages.log.at(0).contains(QStringLiteral(": 0 files sent (0 bytes), 0 removed.")))
        << messages.log.at(0).toStdString();
}

TEST_F(ShopWindowPublish, ThePasswordIsAskedForOnThePageAndNeverSavedWithTheSettings)
{
    const QString password = QStringLiteral("Window-Pa55-w0rd");
    // The server is started with TLS flag true to match the FTPS choice below; the cancel test
    // uses false with plain FTP.
    zt::test::FtpServer ftp(true, password);
    QString error;
    ASSERT_TRUE(ftp.start(&error)) << error.toStdString();
    auto window = newWindow();
    generate(*window);
    child<QComboBox>(window.get(), "cboPubProtocol")->setCurrentIndex(1); // FTPS
    set(*window, "txtPubHost", QStringLiteral("127.0.0.1"));
    set(*window, "txtPubPort", QString::number(ftp.port()));
    set(*window, "txtPubUser", QString::fromLatin1(zt::test::FtpServer::kUser));
    set(*window, "txtPubShopFolder", QStringLiteral("www"));
    set(*window, "txtPubScriptFolder", QStringLiteral("cgi-bin"));
    set(*window, "txtPubCaFile", ftp.caFile());
    child<QCheckBox>(window.get(), "chkPubRemember")->setChecked(false);

    // Without a password (none typed, none in a secret store the test can reach) nothing is tried.
    window->pages()->setCurrentIndex(0);
    // The window is moved to page 0 first, so the switch back to the Publish page on a missing
    // password can be seen.
    child<QPushButton>(window.get(), "cmdPublish")->click();
    EXPECT_EQ(messages.log, QStringList{QStringLiteral("error: Type the password for 127.0.0.1 on the Publish page.")});
    EXPECT_EQ(window->pages()->currentWidget(), window->publishPage());

    messages.log.clear();
    // The password is given through the page rather than a named box. The next click then needs no
    // question, because FTPS here asks none, so the log holds one message.
    window->publishPage()->setPassword(password);
    child<QPushButton>(window.get(), "cmdPublish")->click();
    ASSERT_EQ(messages.log.size(), 1) << messages.log.join(u'\n').toStdString();
    EXPECT_TRUE(messages.log.at(0).startsWith(QStringLiteral("info: Published to ftps://trader@127.0.0.1:")))
        << messages.log.at(0).toStdString();
    // The relative www folder lands under the server's site folder.
    EXPECT_TRUE(QFile::exists(ftp.siteFolder() + QStringLiteral("/www/shop.html")));

    const QString saved = dir.file(QStringLiteral("Saved.If2"));
    // Saves directly, without a dialog. The Publish section and host must be written, but the
    // password's bytes must not appear in this file or in the list's publish manifest.
    ASSERT_TRUE(window->saveInfoFile(saved));
    const QByteArray text = zt::test::readFile(saved);
    EXPECT_TRUE(text.contains("[Publish]"));
    EXPECT_TRUE(text.contains("Host=127.0.0.1"));
    EXPECT_FALSE(text.contains(password.toLatin1()));
    EXPECT_FALSE(zt::test::readFile(listFile(QStringLiteral("Publish Manifest.txt"))).contains(password.toLatin1()));
}

TEST_F(ShopWindowPublish, AKeysPassphraseIsAskedForOnThePage)
{
    zt::test::SshServer ssh;
    QString error;
    ASSERT_TRUE(ssh.start(&error)) << error.toStdString();
    const QString key = home.file(QStringLiteral("locked_key"));
    const QString passphrase = QStringLiteral("Key-Pa55phrase");
    // A fresh ed25519 key is locked with the passphrase and written into the test's HOME. Exit
    // code 0 is required before going on.
    ASSERT_EQ(zt::test::run(QStringLiteral("ssh-keygen"),
                            {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                             QStringLiteral("-N"), passphrase, QStringLiteral("-f"), key})
                  .exitCode,
              0);
    // Append adds the new public key to the server's authorized keys alongside whatever keys are
    // already there.
    QFile authorized(ssh.folder() + QStringLiteral("/authorized_keys"));
    ASSERT_TRUE(authorized.open(QIODevice::Append));
    authorized.write(zt::test::readFile(key + QStringLiteral(".pub")));
    authorized.close();
    auto window = newWindow();
    generate(*window);
    child<QComboBox>(window.get(), "cboPubProtocol")->setCurrentIndex(0);
    set(*window, "txtPubHost", QStringLiteral("127.0.0.1"));
    set(*window, "txtPubPort", QString::number(ssh.port()));
    set(*window, "txtPubUser", ssh.user());
    set(*window, "txtPubShopFolder", ssh.siteFolder() + QStringLiteral("/www"));
    set(*window, "txtPubScriptFolder", ssh.siteFolder() + QStringLiteral("/cgi-bin"));
    child<QComboBox>(window.get(), "cboPubAuth")->setCurrentIndex(0);
    set(*window, "txtPubKeyFile", key);
    child<QCheckBox>(window.get(), "chkPubRemember")->setChecked(false);

    window->pages()->setCurrentIndex(0);
    // The only message is the passphrase request, so the missing passphrase is caught before any
    // host-key question.
    child<QPushButton>(window.get(), "cmdPublish")->click();
    EXPECT_EQ(messages.log,
              QStringList{QStringLiteral("error: Type the passphrase of the key %1 on the Publish page.").arg(key)});
    EXPECT_EQ(window->pages()->currentWidget(), window->publishPage());

    messages.log.clear();
    // HOME is fresh for this test, so the host is unknown again and its question is answered Yes.
    // The passphrase goes in the same page field as a password.
    messages.answers = {true}; // the unknown host key
    window->publishPage()->setPassword(passphrase);
    child<QPushButton>(window.get(), "cmdPublish")->click();
    ASSERT_EQ(messages.log.size(), 2) << messages.log.join(u'\n').toStdString();
    EXPECT_TRUE(messages.log.at(1).startsWith(QStringLiteral("info: Published to sftp://")))
        << messages.log.at(1).toStdString();
    EXPECT_EQ(tree(ssh.siteFolder() + QStringLiteral("/www")), tree(listFile(QStringLiteral("upload files"))));
}

TEST_F(ShopWindowPublish, CancelEndsTheRunAndTheNextPublishGoesOn)
{
    const QString password = QStringLiteral("Cancel-Pa55");
    zt::test::FtpServer ftp(false, password);
    // An empty hold file is created before the server starts and is passed to it.
    const QString hold = home.file(QStringLiteral("hold"));
    zt::test::writeFile(hold, "");
    QString error;
    ASSERT_TRUE(ftp.start(&error, hold)) << error.toStdString();
    auto window = newWindow();
    generate(*window);
    child<QComboBox>(window.get(), "cboPubProtocol")->setCurrentIndex(2); // FTP
    set(*window, "txtPubHost", QStringLiteral("127.0.0.1"));
    set(*window, "txtPubPort", QString::number(ftp.port()));
    set(*window, "txtPubUser", QString::fromLatin1(zt::test::FtpServer::kUser));
    set(*window, "txtPubShopFolder", QStringLiteral("www"));
    set(*window, "txtPubScriptFolder", QStringLiteral("cgi-bin"));
    child<QCheckBox>(window.get(), "chkPubRemember")->setChecked(false);
    window->publishPage()->setPassword(password);
    // The plain FTP choice shows its warning label before anything is sent.
    EXPECT_FALSE(child<QWidget>(window.get(), "lblPubFtpWarning")->isHidden());

    // Once the server holds the first upload, Cancel in the progress window; then the server lets it go.
    QTimer poll;
    // Captures by reference; poll, hold and ftp all outlive the click below. The handler waits for
    // the server's .held marker, clicks Cancel on the visible progress dialog, then deletes the
    // hold file so the server can finish.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!QFile::exists(hold + QStringLiteral(".held")))
            return;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* progress = qobject_cast<PublishProgressDialog*>(top); progress && progress->isVisible()) {
                progress->cancelButton()->click();
                QFile::remove(hold);
                poll.stop();
            }
        }
    });
    // Started before the click, which does not return until the run ends. Its 20 ms ticks are
    // served while the run goes on.
    poll.start(20);
    child<QPushButton>(window.get(), "cmdPublish")->click();
    ASSERT_EQ(messages.log.size(), 1) << messages.log.join(u'\n').toStdString();
    // A cancelled run gives exactly this one error and no success message.
    EXPECT_EQ(messages.log.at(0), QStringLiteral("error: The publish was cancelled."));

    messages.log.clear();
    // The hold file is gone, so the next run goes through. Its upload must still match the local
    // folder in full after the cut-short first run.
    child<QPushButton>(window.get(), "cmdPublish")->click();
    ASSERT_EQ(messages.log.size(), 1) << messages.log.join(u'\n').toStdString();
    EXPECT_TRUE(messages.log.at(0).startsWith(QStringLiteral("info: Published to ftp://")))
        << messages.log.at(0).toStdString();
    EXPECT_EQ(tree(ftp.siteFolder() + QStringLiteral("/www")), tree(listFile(QStringLiteral("upload files"))));
}

} // namespace
