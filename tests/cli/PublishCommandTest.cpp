// zantrove-cli publish: the sample shop generated and published to loopback servers (sshd, pyftpdlib).
#include "core/pricelist/Paths.h"
#include "support/LoopbackServers.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

using namespace zt;
using namespace zt::test;

namespace {

// The one secret of these tests: the publish password, the FTP server's password and the
// passphrase of the locked key. It is searched for in outputs, files and command lines.
const QByteArray kPassword = "Publish-Pa55-w0rd";

class PublishCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        // "new" then "generate" leave a generated list whose settings file Default.If2 is expected
        // to hold a ScriptName= entry.
        ASSERT_EQ(cli({QStringLiteral("new"), QStringLiteral("Knits")}).exitCode, 0);
        ASSERT_EQ(cli({QStringLiteral("generate"), QStringLiteral("Knits")}).exitCode, 0);
        // The order-file script, so that the scripts folder gets a script and the orders page.
        const QString info = list(QStringLiteral("Default.If2"));
        QByteArray text = readFile(info);
        ASSERT_TRUE(text.contains("ScriptName="));
        // "ScriptName=" is 11 bytes, so mid(indexOf + 11, 1) is the single byte after "=". If the
        // entry were "ScriptName=0", every "ScriptName=0" would become "ScriptName=4"; only a
        // one-character value is replaced.
        text.replace(QByteArray("ScriptName=") + text.mid(text.indexOf("ScriptName=") + 11, 1), "ScriptName=4");
        writeFile(info, text);
        // A second generate, so the new script setting produces the scripts folder and orders page
        // that the publish tests send.
        const ProcessResult generated = cli({QStringLiteral("generate"), QStringLiteral("Knits")});
        ASSERT_EQ(generated.exitCode, 0) << generated.err.toStdString();
    }

    QProcessEnvironment environment(bool withPassword) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path()); // ~/.ssh/known_hosts of the test
        // Removed first, so a password in the environment of whoever runs the tests can never
        // reach a run that is meant to have none.
        env.remove(QStringLiteral("ZANTROVE_PUBLISH_PASSWORD"));
        if (withPassword)
            env.insert(QStringLiteral("ZANTROVE_PUBLISH_PASSWORD"), QString::fromLatin1(kPassword));
        return env;
    }

    ProcessResult cli(const QStringList& args, bool withPassword = false) const
    {
        QProcess process;
        process.setProcessEnvironment(environment(withPassword));
        // Standard input is the null device, so the program has no terminal to prompt on. The "set
        // ZANTROVE_PUBLISH_PASSWORD or run on a terminal" messages depend on this.
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(QStringLiteral(ZT_CLI_PATH), QStringList{QStringLiteral("--program-dir"), dir.path()} + args);
        // Waits up to 120 s; the result is returned whether or not the process finished in that
        // time.
        process.waitForFinished(120000);
        return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    }

    // A file or folder of the list ("Upload Files/shop.html"), in the letter case it has on disk.
    QString list(const QString& name) const
    {
        // Slashes become backslashes before Paths maps the list path to the case it has on disk:
        // "Upload Files/shop.html" becomes "Price Lists\Default\Upload Files\shop.html".
        return Paths(dir.path()).native(QStringLiteral("Price Lists\\Default\\") + QString(name).replace(u'/', u'\\'));
    }

    // Every file under a folder, by relative path, with its bytes.
    static QMap<QString, QByteArray> tree(const QString& folder)
    {
        QMap<QString, QByteArray> files;
        // Files only, so empty folders on either side do not affect the tree comparisons.
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(QDir(folder).relativeFilePath(path), readFile(path));
        }
        return files;
    }

    // The byte total of a tree, used for the expected "0 of N bytes sent" of the first progress
    // line.
    static qint64 sentBytes(const QMap<QString, QByteArray>& files)
    {
        qint64 bytes = 0;
        for (const QByteArray& content : files)
            bytes += content.size();
        return bytes;
    }

    TempFolder dir;
    TempFolder home;
};

TEST_F(PublishCommand, PublishesTheSampleShopOverSftpAndASecondRunSendsNothing)
{
    SshServer ssh;
    QString error;
    ASSERT_TRUE(ssh.start(&error)) << error.toStdString();
    const QString base =
        QStringLiteral("sftp://%1@127.0.0.1:%2%3").arg(ssh.user()).arg(ssh.port()).arg(ssh.siteFolder());
    const QStringList publish{QStringLiteral("publish"),      QStringLiteral("Knits"),
                              QStringLiteral("--to"),         base + QStringLiteral("/www"),
                              QStringLiteral("--scripts-to"), base + QStringLiteral("/cgi-bin"),
                              QStringLiteral("--identity"),   ssh.clientKey()};

    // An unknown host is refused on the command line, with its fingerprint and the way to accept it.
    ProcessResult r = cli(publish);
    // The first run has no --accept-new-host-key, so it must stop before sending anything, as the
    // empty site folder shows.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("is not known")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("SHA256:")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("--accept-new-host-key")) << r.err.toStdString();
    EXPECT_TRUE(tree(ssh.siteFolder()).isEmpty());

    r = cli(publish + QStringList{QStringLiteral("--accept-new-host-key")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QMap<QString, QByteArray> shop = tree(list(QStringLiteral("Upload Files")));
    ASSERT_FALSE(shop.isEmpty());
    // www must mirror Upload Files exactly, and cgi-bin the list's cgi-bin folder.
    EXPECT_EQ(tree(ssh.siteFolder() + QStringLiteral("/www")), shop);
    EXPECT_EQ(tree(ssh.siteFolder() + QStringLiteral("/cgi-bin")), tree(list(QStringLiteral("cgi-bin"))));
    // The order script must arrive executable, or the server could not run it.
    EXPECT_TRUE(QFileInfo(ssh.siteFolder() + QStringLiteral("/cgi-bin/ztvfile.pl")).isExecutable());
    const QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Progress lines are numbered over all files of both trees, e.g. [1/N] through [N/N].
    const int files = int(shop.size() + tree(list(QStringLiteral("cgi-bin"))).size());
    // The order scripts go first and the front page last, so that a page never links to a file not yet there.
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("[1/%1] scripts/").arg(files))) << r.out.toStdString();
    // Index files-1 is the last progress line; the summary line follows it at index files.
    EXPECT_TRUE(lines.at(files - 1).startsWith(QStringLiteral("[%1/%1] shop/shop.html").arg(files)))
        << r.out.toStdString();
    // Nothing has been sent when the first line is printed, and the total counts both trees.
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral("; 0 of %1 bytes sent)")
                                           .arg(sentBytes(shop) + sentBytes(tree(list(QStringLiteral("cgi-bin")))))))
        << r.out.toStdString();
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("Published to %1/www: %2 files sent (").arg(base).arg(files)))
        << r.out.toStdString();

    // After a full publish, a dry run finds nothing to send or remove.
    r = cli(publish + QStringList{QStringLiteral("--dry-run")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Dry run: 0 files to send (0 bytes), 0 to remove.\n");
    r = cli(publish);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // A real second run also sends nothing, which is the "second run sends nothing" of the test
    // name.
    EXPECT_EQ(r.out, (QStringLiteral("Published to %1/www: 0 files sent (0 bytes), 0 removed.\n").arg(base)).toUtf8());

    // A dry run lists a changed page without sending it.
    writeFile(list(QStringLiteral("Upload Files/shop.html")), "<html>changed</html>\r\n");
    r = cli(publish + QStringList{QStringLiteral("--dry-run")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // 22 bytes is "<html>changed</html>" (20) plus "\r\n" (2).
    EXPECT_EQ(r.out, "send shop/shop.html (22 bytes)\nDry run: 1 files to send (22 bytes), 0 to remove.\n");
    // The dry run left the server's copy as first published.
    EXPECT_EQ(readFile(ssh.siteFolder() + QStringLiteral("/www/shop.html")), shop.value(QStringLiteral("shop.html")));
}

TEST_F(PublishCommand, ThePasswordIsInNoFileLogOrProcessList)
{
    FtpServer ftp(false, QString::fromLatin1(kPassword));
    // As these tests use it, the server holds the first upload while this file exists and marks
    // that with hold.held; removing it at the end lets the upload go on.
    const QString hold = home.file(QStringLiteral("hold"));
    writeFile(hold, "");
    QString error;
    ASSERT_TRUE(ftp.start(&error, hold)) << error.toStdString();
    const QString base = QStringLiteral("ftp://trader@127.0.0.1:%1").arg(ftp.port());

    QProcess process;
    // The password is given only through the environment, never as an argument.
    process.setProcessEnvironment(environment(true));
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(ZT_CLI_PATH),
                  {QStringLiteral("--program-dir"), dir.path(), QStringLiteral("publish"), QStringLiteral("Knits"),
                   QStringLiteral("--to"), base + QStringLiteral("/www"), QStringLiteral("--scripts-to"),
                   base + QStringLiteral("/cgi-bin")});
    ASSERT_TRUE(process.waitForStarted());
    // The server holds the first upload: the publish is under way while the process list is read.
    while (!QFile::exists(hold + QStringLiteral(".held")) && process.state() != QProcess::NotRunning)
        QThread::msleep(20);
    // hold.held shows that the publish is under way. If the process ended before that, its stderr
    // shows why.
    ASSERT_TRUE(QFile::exists(hold + QStringLiteral(".held"))) << process.readAllStandardError().toStdString();
    // Every entry of /proc is tried. Entries that are not processes, and processes that have
    // ended, give an empty command line and are not counted.
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    int read = 0;
    for (const QString& pid : processes) {
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
        const QByteArray commandLine = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        read += commandLine.isEmpty() ? 0 : 1;
        EXPECT_FALSE(commandLine.contains(kPassword)) << pid.toStdString();
    }
    // More than one command line was read, so the scan really saw processes, including the publish
    // itself.
    EXPECT_GT(read, 1);
    // Releasing the held upload so the publish can finish.
    QFile::remove(hold);
    ASSERT_TRUE(process.waitForFinished(120000));
    const QByteArray out = process.readAllStandardOutput();
    const QByteArray err = process.readAllStandardError();
    EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
    // Plain ftp must warn that the connection is not encrypted.
    EXPECT_TRUE(err.contains("not encrypted")) << err.toStdString();
    EXPECT_FALSE(out.contains(kPassword));
    EXPECT_FALSE(err.contains(kPassword));
    EXPECT_TRUE(QFile::exists(ftp.siteFolder() + QStringLiteral("/cgi-bin/ztvfile.pl")));

    // Nor in a file: the program folder (the list, its settings, the manifest), the home folder, the server's log.
    for (const QString& folder : {dir.path(), home.path(), ftp.folder()}) {
        // Searched: the program folder (list, settings, manifest), the test's home and the
        // server's own folder with its log.
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            EXPECT_FALSE(readFile(path).contains(kPassword)) << path.toStdString();
        }
    }

    // A wrong password: a clear message, and nothing of it printed.
    QProcess wrong;
    QProcessEnvironment env = environment(false);
    // A wrong password through the same variable; the refusal must name the user but not repeat
    // the password.
    env.insert(QStringLiteral("ZANTROVE_PUBLISH_PASSWORD"), QStringLiteral("Not-the-Pa55word"));
    wrong.setProcessEnvironment(env);
    wrong.setStandardInputFile(QProcess::nullDevice());
    wrong.start(QStringLiteral(ZT_CLI_PATH),
                {QStringLiteral("--program-dir"), dir.path(), QStringLiteral("publish"), QStringLiteral("Knits"),
                 QStringLiteral("--to"), base + QStringLiteral("/www"), QStringLiteral("--scripts-to"),
                 base + QStringLiteral("/cgi-bin")});
    ASSERT_TRUE(wrong.waitForFinished(120000));
    const QByteArray wrongErr = wrong.readAllStandardError();
    EXPECT_EQ(wrong.exitCode(), 1);
    EXPECT_TRUE(wrongErr.contains("refused the login of user \"trader\"")) << wrongErr.toStdString();
    EXPECT_FALSE(wrongErr.contains("Not-the-Pa55word"));
}

TEST_F(PublishCommand, WithoutAPasswordOrATerminalItSaysWhereToGiveOne)
{
    // No server listens on that port, so the expected message must come without any connection
    // being made.
    const ProcessResult r = cli({QStringLiteral("publish"), QStringLiteral("Knits"), QStringLiteral("--to"),
                                 QStringLiteral("ftps://trader@127.0.0.1:%1/www").arg(unusedPort())});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "zantrove-cli: the host needs a password: set ZANTROVE_PUBLISH_PASSWORD or run on a terminal\n");
}

TEST_F(PublishCommand, AListNeverGeneratedIsToldToGenerateFirst)
{
    ASSERT_EQ(cli({QStringLiteral("new"), QStringLiteral("Bare")}).exitCode, 0);
    // withPassword is true, so the only thing missing is the generated shop; the refusal must come
    // before any output.
    const ProcessResult r = cli({QStringLiteral("publish"), QStringLiteral("Bare"), QStringLiteral("--to"),
                                 QStringLiteral("ftps://trader@127.0.0.1:%1/www").arg(unusedPort())},
                                true);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("generate it first")) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
}

TEST_F(PublishCommand, TheKeysPassphraseIsAskedOnTheTerminal)
{
    SshServer ssh;
    QString error;
    ASSERT_TRUE(ssh.start(&error)) << error.toStdString();
    const QString key = home.file(QStringLiteral("locked_key"));
    // A new key locked with kPassword as its passphrase.
    ASSERT_EQ(run(QStringLiteral("ssh-keygen"),
                  {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
                   QString::fromLatin1(kPassword), QStringLiteral("-f"), key})
                  .exitCode,
              0);
    QFile authorized(ssh.folder() + QStringLiteral("/authorized_keys"));
    ASSERT_TRUE(authorized.open(QIODevice::Append));
    // Appending the public key lets the server accept it next to the key it already had.
    authorized.write(readFile(key + QStringLiteral(".pub")));
    authorized.close();
    // No site folder in the base; the "~/" paths must reach the same site folder, as the
    // comparison at the end checks.
    const QString base = QStringLiteral("sftp://%1@127.0.0.1:%2").arg(ssh.user()).arg(ssh.port());
    const QStringList publish{QStringLiteral("--program-dir"),
                              dir.path(),
                              QStringLiteral("publish"),
                              QStringLiteral("Knits"),
                              QStringLiteral("--to"),
                              base + QStringLiteral("/~/www"),
                              QStringLiteral("--scripts-to"),
                              base + QStringLiteral("/~/cgi-bin"),
                              QStringLiteral("--identity"),
                              key,
                              QStringLiteral("--accept-new-host-key")};

    // Without a terminal the message says where to give it.
    ProcessResult r = cli(publish.mid(2));
    // mid(2) drops "--program-dir" and its folder, because cli() adds them itself.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QStringLiteral("zantrove-cli: the key %1 needs its passphrase: set ZANTROVE_PUBLISH_PASSWORD or "
                                    "run on a terminal\n")
                         .arg(key)
                         .toUtf8());

    // On a terminal (script(1) gives the program one) it is asked, without echo, and opens the key.
    QStringList quoted;
    // Each argument is wrapped in single quotes for the shell command that script runs, so
    // temporary paths containing spaces stay one argument.
    for (const QString& arg : QStringList{QStringLiteral(ZT_CLI_PATH)} + publish)
        quoted.append(QLatin1Char('\'') + arg + QLatin1Char('\''));
    QProcess terminal;
    terminal.setProcessEnvironment(environment(false));
    terminal.setProcessChannelMode(QProcess::MergedChannels);
    // script -q -e -f -c runs the command on a pseudo-terminal: quiet, returning the command's
    // exit code, flushing output, and writing its log to /dev/null.
    terminal.start(QStringLiteral("script"),
                   {QStringLiteral("-qefc"), quoted.join(QLatin1Char(' ')), QStringLiteral("/dev/null")});
    ASSERT_TRUE(terminal.waitForStarted());
    QByteArray shown;
    // Reads until the prompt appears, or until 60 s pass with no new output.
    while (!shown.contains("Passphrase for key ") && terminal.waitForReadyRead(60000))
        shown += terminal.readAll();
    ASSERT_TRUE(shown.contains(QStringLiteral("Passphrase for key %1: ").arg(key).toUtf8())) << shown.toStdString();
    // "\r" is Enter on the terminal.
    terminal.write(kPassword + "\r");
    ASSERT_TRUE(terminal.waitForFinished(120000));
    shown += terminal.readAll();
    EXPECT_EQ(terminal.exitCode(), 0) << shown.toStdString();
    // Nothing echoed the passphrase back to the terminal.
    EXPECT_FALSE(shown.contains(kPassword)) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Published to ")) << shown.toStdString();
    EXPECT_EQ(tree(ssh.siteFolder() + QStringLiteral("/www")), tree(list(QStringLiteral("Upload Files"))));
}

} // namespace
