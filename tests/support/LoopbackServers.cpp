#include "support/LoopbackServers.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcessEnvironment>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace zt::test {

namespace {

// True once something accepts connections on the port (the server has started), false if the process ended.
bool waitForPort(QProcess& process, int port)
{
    // 600 rounds, each a connect plus a wait of up to 50 ms, give the server roughly 30 seconds to
    // open its port.
    for (int attempt = 0; attempt < 600; ++attempt) {
        if (process.state() == QProcess::NotRunning)
            return false;
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A connect to a loopback port nobody listens on is refused at once, so the round costs
        // little beyond the wait below.
        const bool open = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(s);
        if (open)
            return true;
        // Waiting on the process (not a bare sleep) keeps its state true without an event loop.
        if (process.waitForFinished(50))
            return false;
    }
    // The server still runs but never accepted within the rounds; the caller treats this as a
    // failed start.
    return false;
}

// Runs a tool to completion; a nonzero exit code (run() gives -1 for a crash) puts the tool's
// stderr in error, which must not be null here.
bool runTool(const QString& program, const QStringList& args, QString* error)
{
    const ProcessResult r = run(program, args);
    if (r.exitCode != 0) {
        *error = program + QStringLiteral(" failed: ") + QString::fromUtf8(r.err);
        return false;
    }
    return true;
}

// The processes descended from pid (sshd's sessions make sessions of their own, out of its process group).
QList<pid_t> descendants(pid_t pid)
{
    // Maps each pid under /proc to its parent pid, read from the fourth field of its stat file.
    QHash<pid_t, pid_t> parentOf;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool ok = false;
        // Entries that are not numbers, such as "self", are not processes and are skipped.
        const pid_t child = pid_t(entry.toInt(&ok));
        if (!ok)
            continue;
        QFile file(QStringLiteral("/proc/%1/stat").arg(child));
        if (!file.open(QIODevice::ReadOnly))
            continue; // ended meanwhile
        const QByteArray stat = file.readAll();
        // "pid (name) state ppid ...": the name may hold blanks, so read after its closing parenthesis.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parentOf.insert(child, pid_t(fields[1].toInt()));
    }
    QList<pid_t> found;
    QList<pid_t> parents{pid};
    // Breadth-first walk: each child found is queued so its own children are found too; the
    // contains check keeps a pid from being added twice.
    while (!parents.isEmpty()) {
        const pid_t parent = parents.takeFirst();
        for (auto it = parentOf.begin(); it != parentOf.end(); ++it) {
            if (it.value() == parent && !found.contains(it.key())) {
                found.append(it.key());
                parents.append(it.key());
            }
        }
    }
    return found;
}

void killTree(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // The server runs in a process group of its own (setsid below); its sessions may not.
    const pid_t pid = pid_t(process.processId());
    // Descendants are collected before the kill, because children whose parent dies are given a
    // new parent and would no longer link back to pid.
    const QList<pid_t> children = descendants(pid);
    ::kill(-pid, SIGKILL);
    for (pid_t child : children)
        ::kill(child, SIGKILL);
    // Waits up to 10 seconds so that QProcess sees the end of the process before it is destroyed.
    process.waitForFinished(10000);
}

void ownSession(QProcess& process)
{
    // setsid runs in the child before exec, making the server the leader of a new session and
    // process group whose id is its pid, so kill(-pid) reaches it without touching the test
    // runner's group.
    process.setChildProcessModifier([] { ::setsid(); });
}

} // namespace

// Binding to port 0 lets the kernel choose a free port; reading it back and closing the socket
// leaves that number unused for the caller.
int unusedPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

SshServer::SshServer() = default;

SshServer::~SshServer()
{
    stop();
}

QString SshServer::user() const
{
    // Name of the effective user; empty when the passwd database has no entry for that uid.
    const passwd* entry = ::getpwuid(::geteuid());
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

QString SshServer::log() const
{
    return QString::fromUtf8(readFile(m_dir.file(QStringLiteral("sshd.log"))));
}

bool SshServer::start(QString* error)
{
    // Keys and config are made only on the first start; after stop() the port stays set, so a
    // restart reuses the same keys, config and port.
    if (m_port == 0) {
        const QString hostKey = m_dir.file(QStringLiteral("host_key"));
        // An empty -N gives keys without a passphrase, so neither sshd nor the client prompts for
        // one.
        if (!runTool(QStringLiteral("ssh-keygen"),
                     {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
                      QString(), QStringLiteral("-f"), hostKey},
                     error) ||
            !runTool(QStringLiteral("ssh-keygen"),
                     {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"),
                      QString(), QStringLiteral("-f"), clientKey()},
                     error))
            return false;
        // The client's public key becomes the authorized_keys file that the config names;
        // StrictModes no lets sshd accept the temporary folder's permissions.
        QFile::copy(clientKey() + QStringLiteral(".pub"), m_dir.file(QStringLiteral("authorized_keys")));
        QDir().mkpath(siteFolder());
        m_port = unusedPort();
        // After arg(m_port) fills %1, the two-argument arg fills every %2 with the host key and
        // every %3 with the folder path.
        const QString config = QStringLiteral("Port %1\n"
                                              "ListenAddress 127.0.0.1\n"
                                              "HostKey \"%2\"\n"
                                              "PidFile \"%3/sshd.pid\"\n"
                                              "AuthorizedKeysFile \"%3/authorized_keys\"\n"
                                              "StrictModes no\n"
                                              "UsePAM no\n"
                                              "PasswordAuthentication yes\n"
                                              "KbdInteractiveAuthentication no\n"
                                              "PermitRootLogin yes\n"
                                              // The session starts in the site folder, which stands
                                              // for the home: "~/www" and "public_html" lead there.
                                              "Subsystem sftp internal-sftp -d %3/site\n"
                                              "LogLevel ERROR\n")
                                   .arg(m_port)
                                   .arg(hostKey, m_dir.path());
        writeFile(m_dir.file(QStringLiteral("sshd_config")), config.toUtf8());
        // Run as root, sshd wants its privilege-separation folder.
        if (::geteuid() == 0)
            QDir().mkpath(QStringLiteral("/run/sshd"));
    }
    m_process = std::make_unique<QProcess>();
    ownSession(*m_process);
    // Stdout and stderr append to the same log, so log() keeps the output of earlier runs too; -e
    // sends sshd's own log to stderr and -D keeps it in the foreground, so QProcess tracks the
    // server itself.
    m_process->setStandardOutputFile(m_dir.file(QStringLiteral("sshd.log")), QIODevice::Append);
    m_process->setStandardErrorFile(m_dir.file(QStringLiteral("sshd.log")), QIODevice::Append);
    m_process->start(
        QStringLiteral("/usr/sbin/sshd"),
        {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"), m_dir.file(QStringLiteral("sshd_config"))});
    if (!m_process->waitForStarted() || !waitForPort(*m_process, m_port)) {
        *error = QStringLiteral("sshd did not start: ") + log();
        return false;
    }
    return true;
}

void SshServer::stop()
{
    if (m_process)
        killTree(*m_process);
    // Reset after the kill so that the next start() gets a fresh QProcess.
    m_process.reset();
}

FtpServer::FtpServer(bool tls, QString password) : m_tls(tls), m_password(std::move(password)) {}

FtpServer::~FtpServer()
{
    stop();
}

bool FtpServer::start(QString* error, const QString& holdFile)
{
    QDir().mkpath(siteFolder());
    const QString key = m_dir.file(QStringLiteral("key.pem"));
    if (m_tls && !QFile::exists(caFile()) &&
        !runTool(QStringLiteral("openssl"),
                 {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                  QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                  QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                  QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), key, QStringLiteral("-out"),
                  caFile()},
                 error))
        return false;
    // On the first start m_port is 0, and the script reports the port it bound; a later start asks
    // for that same port again.
    QStringList args{QStringLiteral(ZT_PEERS_DIR "/ftpserver.py"),
                     QStringLiteral("--root"),
                     siteFolder(),
                     QStringLiteral("--user"),
                     QString::fromLatin1(kUser),
                     QStringLiteral("--port"),
                     QString::number(m_port)};
    if (m_tls)
        args << QStringLiteral("--cert") << caFile() << QStringLiteral("--key") << key;
    if (!holdFile.isEmpty())
        args << QStringLiteral("--hold") << holdFile;
    m_process = std::make_unique<QProcess>();
    ownSession(*m_process);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The password goes through the environment rather than the command line.
    environment.insert(QStringLiteral("FTP_TEST_PASSWORD"), m_password);
    m_process->setProcessEnvironment(environment);
    // Only stderr goes to the log; stdout stays a pipe, because the port is read from it.
    m_process->setStandardErrorFile(m_dir.file(QStringLiteral("ftpd.log")), QIODevice::Append);
    m_process->start(QStringLiteral("/usr/bin/python3"), args);
    if (!m_process->waitForStarted() || !m_process->waitForReadyRead(30000)) {
        *error = QStringLiteral("the FTP server did not start: ") +
                 QString::fromUtf8(readFile(m_dir.file(QStringLiteral("ftpd.log"))));
        return false;
    }
    // The first output line, trimmed, is the port; text that is not a number gives 0 and start()
    // fails without polling.
    m_port = m_process->readLine().trimmed().toInt();
    return m_port > 0 && waitForPort(*m_process, m_port);
}

void FtpServer::stop()
{
    if (m_process)
        killTree(*m_process);
    m_process.reset();
}

} // namespace zt::test
