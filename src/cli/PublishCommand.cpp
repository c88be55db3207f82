/*
 * Runs the publish command. It parses the options, opens the registry and then LIST under a read
 * lock, and builds the target from the list's shop settings, overridden by --to, --scripts-to,
 * --identity and --ca-file. It takes the password or key passphrase from the environment or asks
 * for it on the terminal. It then hands the list's manifest, upload folder and, for some
 * order-script choices, its cgi folder to PublishRun. TerminalObserver prints plans and progress
 * as the run reports them, and the command ends with a one-line summary or a failure.
 */
#include "cli/PublishCommand.h"

#include "cli/Cli.h"
#include "cli/CommandLine.h"
#include "cli/ListCommands.h"
#include "core/base/UserMessages.h"
#include "core/pricelist/ListOperations.h"
#include "core/pricelist/Paths.h"
#include "core/pricelist/PriceListStore.h"
#include "core/publish/PublishManifest.h"
#include "core/publish/PublishRun.h"
#include "core/settings/SettingNames.h"
#include "core/settings/ShopSettings.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace zt::cli {
namespace {

const char* const kUsage = "usage: publish LIST [--dry-run] [--to URL] [--scripts-to URL] [--identity KEYFILE] "
                           "[--accept-new-host-key] [--ca-file FILE]";

// Sends every kind of message to stderr, keeping stdout for progress lines, and answers every
// question with yes, since the command never waits on a dialog.
class QuietMessages : public UserMessages {
public:
    void error(const QString& text) override { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); }
    void information(const QString& text) override { error(text); }
    void message(const QString& text) override { error(text); }
    bool question(const QString&) override { return true; }
};

void printLine(FILE* stream, const QString& text)
{
    std::fprintf(stream, "%s\n", text.toUtf8().constData());
    std::fflush(stream);
}

// The password typed on the terminal without echo; false when there is no terminal.
bool askPassword(const QString& prompt, QString* password)
{
    // Opens the controlling terminal rather than stdin, so the prompt still works when stdin or
    // stdout is redirected; with no terminal the caller fails with its own hint.
    FILE* tty = std::fopen("/dev/tty", "r+");
    if (!tty)
        return false;
    const int fd = fileno(tty);
    termios old{};
    if (tcgetattr(fd, &old) != 0) {
        std::fclose(tty);
        return false;
    }
    termios quiet = old;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    // Echo goes off (dropping what was typed ahead) before the prompt, so nothing typed after it is lost.
    tcsetattr(fd, TCSAFLUSH, &quiet);
    std::fprintf(tty, "%s", prompt.toUtf8().constData());
    std::fflush(tty);
    std::string line;
    // Reads up to the newline or end of input; the newline itself is not stored, so an empty reply
    // gives an empty password.
    for (int c = std::fgetc(tty); c != EOF && c != '\n'; c = std::fgetc(tty))
        line.push_back(char(c));
    // Restores the saved settings before anything else, so echo comes back even when the reply
    // ended at EOF.
    tcsetattr(fd, TCSAFLUSH, &old);
    std::fprintf(tty, "\n");
    std::fclose(tty);
    *password = QString::fromStdString(line);
    // Overwrites the bytes of the temporary copy now that the QString holds the password.
    std::fill(line.begin(), line.end(), '\0');
    return true;
}

// Reports the run on the terminal: the plan only for a dry run, one line per file sent or removed,
// and a note of any new host key.
class TerminalObserver : public PublishObserver {
public:
    TerminalObserver(bool dryRun, bool acceptNewKey) : m_dryRun(dryRun), m_acceptNewKey(acceptNewKey) {}

    void planned(const QList<PublishFile>& toSend, const QStringList& toRemove) override
    {
        if (!m_dryRun)
            return;
        for (const PublishFile& file : toSend) {
            // In a dry run, lists each file that would be sent with its size and notes when the
            // host has no copy of it.
            printLine(stdout, QStringLiteral("send %1 (%2 bytes)%3")
                                  .arg(file.key)
                                  .arg(file.size)
                                  .arg(file.hostCopyWins ? QStringLiteral(", the host has none") : QString()));
        }
        for (const QString& key : toRemove)
            printLine(stdout, QStringLiteral("remove %1").arg(key));
    }
    void sending(const PublishFile& file, int index, int count) override
    {
        // The byte totals are whatever progress last reported, which is zero before its first
        // call. For the third of five files, the line reads like "[3/5] key (size bytes; sent of
        // total bytes sent)".
        printLine(stdout, QStringLiteral("[%1/%2] %3 (%4 bytes; %5 of %6 bytes sent)")
                              .arg(index)
                              .arg(count)
                              .arg(file.key)
                              .arg(file.size)
                              .arg(m_sent)
                              .arg(m_total));
    }
    bool progress(qint64 sent, qint64 total) override
    {
        // Only records the counts for the next sending line, and returns true so the transfer goes
        // on.
        m_sent = sent;
        m_total = total;
        return true;
    }
    void removing(const QString& key) override { printLine(stdout, QStringLiteral("remove %1").arg(key)); }
    bool acceptHostKey(const QString& host, const QString& fingerprint) override
    {
        // The fingerprint is kept even when the key is refused, so the caller can show it in the
        // failure text.
        m_fingerprint = fingerprint;
        if (m_acceptNewKey)
            printLine(stderr, QStringLiteral("Accepting the new host key of %1 (%2)").arg(host, fingerprint));
        return m_acceptNewKey;
    }
    QString fingerprint() const { return m_fingerprint; }

private:
    bool m_dryRun;
    bool m_acceptNewKey;
    QString m_fingerprint;
    qint64 m_sent = 0;
    qint64 m_total = 0;
};

// Compares protocol, host, user and the effectivePort values, so two URLs that resolve to the same
// port count as one host.
bool sameHost(const PublishTarget& a, const PublishTarget& b)
{
    return a.protocol == b.protocol && a.host == b.host && a.effectivePort() == b.effectivePort() && a.user == b.user;
}

} // namespace

bool isPublishCommand(const QString& command)
{
    return command == QLatin1String("publish");
}

int runPublishCommand(const QString& programDir, const QStringList& args)
{
    const QString dryRunOption = QStringLiteral("dry-run");
    const QString toOption = QStringLiteral("to");
    const QString scriptsToOption = QStringLiteral("scripts-to");
    const QString identityOption = QStringLiteral("identity");
    const QString acceptOption = QStringLiteral("accept-new-host-key");
    const QString caOption = QStringLiteral("ca-file");
    CommandLine line(QString::fromLatin1(kUsage),
                     {QCommandLineOption(dryRunOption), QCommandLineOption(toOption, QString(), QStringLiteral("URL")),
                      QCommandLineOption(scriptsToOption, QString(), QStringLiteral("URL")),
                      QCommandLineOption(identityOption, QString(), QStringLiteral("FILE")),
                      QCommandLineOption(acceptOption),
                      QCommandLineOption(caOption, QString(), QStringLiteral("FILE"))});
    if (!line.parse(args))
        return line.failError();
    // Empty positional arguments are dropped before counting, so exactly one non-empty LIST is
    // required.
    QStringList lists = line.arguments();
    lists.removeAll(QString());
    if (lists.size() != 1)
        return line.failUsage();
    const bool dryRun = line.isSet(dryRunOption);

    PriceListStore data{Paths(programDir)};
    QuietMessages messages;
    ListOperations ops(data, messages);
    data.setLockPurpose(QStringLiteral("publish"));
    QString error;
    if (!data.openRegistry(&error))
        return fail(error);
    // Relative files on the command line are taken from the current folder.
    const auto fromHere = [](const QString& file) {
        // An empty value stays empty instead of becoming the current folder.
        return file.isEmpty() ? file : QFileInfo(file).absoluteFilePath();
    };
    // Method 0 asks for no upgrade, and the read hold lets other readers share the list while it
    // publishes.
    return withOpenList(data, ops, lists.first(), 0, ListOperations::Hold::Read, [&] {
        ShopSettings settings;
        QString loadError;
        const QString infoFile = data.listPath(RelPath::DefaultInfoFile);
        // A list with no info file publishes with default settings; one that exists but fails to
        // load stops the command.
        if (QFileInfo::exists(infoFile) && !settings.load(infoFile, &loadError))
            return fail(loadError);
        // The order scripts go to the host with the shop; the other choices have none of their own to send.
        const int script = settings.index(setting::OrderScript);
        const bool withScripts = script == 1 || script == 2 || script == 4;

        PublishTarget target = PublishTarget::fromSettings(settings);
        // --to replaces the whole connection and shop folder from the URL, keeping only the CA
        // file from the settings.
        if (line.isSet(toOption)) {
            PublishTarget given;
            QString folder;
            if (!PublishTarget::fromUrl(line.value(toOption), &given, &folder, &error))
                return fail(QStringLiteral("--to: %1").arg(error));
            given.shopFolder = folder;
            given.caFile = target.caFile;
            target = given;
        }
        if (line.isSet(scriptsToOption)) {
            PublishTarget given;
            QString folder;
            if (!PublishTarget::fromUrl(line.value(scriptsToOption), &given, &folder, &error))
                return fail(QStringLiteral("--scripts-to: %1").arg(error));
            // With both URLs given, the scripts URL may differ from --to only in its folder.
            if (line.isSet(toOption) && !sameHost(given, target))
                return fail(QStringLiteral("--scripts-to must name the same host and user as --to"));
            // Without --to, the scripts URL supplies the connection, and the shop folder, identity
            // and CA file still come from the settings.
            if (!line.isSet(toOption)) {
                given.shopFolder = target.shopFolder;
                given.identityFile = target.identityFile;
                given.caFile = target.caFile;
                target = given;
            }
            target.scriptsFolder = folder;
        } else if (line.isSet(toOption)) {
            // --to alone clears any scripts folder from the settings, so scripts are not sent to a
            // folder on some other host.
            target.scriptsFolder.clear();
        }
        if (line.isSet(identityOption))
            target.identityFile = fromHere(line.value(identityOption));
        if (line.isSet(caOption))
            target.caFile = fromHere(line.value(caOption));
        if (const QString missing = target.incompleteText(); !missing.isEmpty())
            return fail(missing + QStringLiteral(" Set it in the shop window's Publish page, or give --to."));
        if (target.protocol == PublishTarget::Protocol::Ftp)
            printLine(stderr,
                      QStringLiteral(
                          "Warning: FTP is not encrypted; the password and the files cross the network readable."));

        const QByteArray fromEnvironment = qgetenv(kPublishPasswordVariable);
        // The environment value is used for whichever is needed, the host password or the key
        // passphrase.
        target.password = QString::fromUtf8(fromEnvironment);
        // A key protected by a passphrase is unlocked with it, asked as the password is.
        const bool lockedKey = !target.needsPassword() && PublishTarget::keyNeedsPassphrase(target.identityFile);
        if (lockedKey && fromEnvironment.isEmpty() &&
            !askPassword(QStringLiteral("Passphrase for key %1: ").arg(QDir::toNativeSeparators(target.identityFile)),
                         &target.password))
            return fail(
                QStringLiteral("the key %1 needs its passphrase: set %2 or run on a terminal")
                    .arg(QDir::toNativeSeparators(target.identityFile), QLatin1String(kPublishPasswordVariable)));
        if (target.needsPassword() && fromEnvironment.isEmpty() &&
            !askPassword(QStringLiteral("Password for %1@%2: ").arg(target.user, target.host), &target.password))
            return fail(QStringLiteral("the host needs a password: set %1 or run on a terminal")
                            .arg(QLatin1String(kPublishPasswordVariable)));

        // With no scripts to send, the empty folder leaves PublishRun without a cgi folder.
        const QString cgiFolder = withScripts ? data.listPath(RelPath::CgiDir) : QString();
        PublishRun run(target, data.listPath(PublishManifest::fileName()), data.listPath(RelPath::UploadDir),
                       cgiFolder);
        TerminalObserver observer(dryRun, line.isSet(acceptOption));
        const PublishResult result = run.run(observer, dryRun);
        if (!result.complete) {
            QString text = result.error;
            // The fingerprint hint is added only when a host key was offered and
            // --accept-new-host-key was not given.
            if (!observer.fingerprint().isEmpty() && !line.isSet(acceptOption))
                text += QStringLiteral(" Its fingerprint is %1; if that is the host's, run again with "
                                       "--accept-new-host-key.")
                            .arg(observer.fingerprint());
            return fail(text);
        }
        qint64 bytes = 0;
        // Sums the planned sizes, used only in the dry-run line, because a real run reports its
        // own bytesSent.
        for (const PublishFile& file : result.toSend)
            bytes += file.size;
        if (dryRun)
            printLine(stdout, QStringLiteral("Dry run: %1 files to send (%2 bytes), %3 to remove.")
                                  .arg(result.toSend.size())
                                  .arg(bytes)
                                  .arg(result.toRemove.size()));
        else
            printLine(stdout, QStringLiteral("Published to %1: %2 files sent (%3 bytes), %4 removed.")
                                  .arg(target.displayUrl(target.shopFolder))
                                  .arg(result.filesSent)
                                  .arg(result.bytesSent)
                                  .arg(result.filesRemoved));
        return 0;
    });
}

} // namespace zt::cli
