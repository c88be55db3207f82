#pragma once

#include "support/TestUtil.h"

#include <QProcess>
#include <QString>

#include <memory>

namespace zt::test {

// OpenSSH's sshd on 127.0.0.1, run by the test as the current user: a throwaway host key, a client key that it
// accepts (clientKey()), and the folder the tests publish into (siteFolder()), where an SFTP session starts, as in
// the user's home. Stopped when destroyed.
class SshServer {
public:
    SshServer();
    ~SshServer();
    bool start(QString* error); // on a free port, or on the port it had before stop()
    void stop();                // kills the server and its sessions (a dropped connection)
    int port() const { return m_port; }
    QString user() const;
    QString clientKey() const { return m_dir.file(QStringLiteral("client_key")); }
    QString siteFolder() const { return m_dir.file(QStringLiteral("site")); }
    QString folder() const { return m_dir.path(); }
    QString log() const;

private:
    TempFolder m_dir;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
};

// pyftpdlib on 127.0.0.1: FTP, or explicit FTPS with a throwaway certificate for 127.0.0.1 (caFile() is the
// certificate to trust). One user, "trader", whose home is siteFolder(). Stopped when destroyed.
class FtpServer {
public:
    static constexpr const char* kUser = "trader";

    FtpServer(bool tls, QString password);
    ~FtpServer();
    // holdFile: the server stops at the first upload while that file exists (see tests/peers/ftpserver.py).
    bool start(QString* error, const QString& holdFile = QString());
    void stop();
    int port() const { return m_port; }
    QString caFile() const { return m_dir.file(QStringLiteral("cert.pem")); }
    QString siteFolder() const { return m_dir.file(QStringLiteral("site")); }
    QString folder() const { return m_dir.path(); }

private:
    TempFolder m_dir;
    bool m_tls;
    QString m_password;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
};

// A port on 127.0.0.1 that nothing listens on.
int unusedPort();

} // namespace zt::test
