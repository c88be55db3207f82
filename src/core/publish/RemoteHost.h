#pragma once

#include "core/publish/PublishTarget.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace zt {

// One connection to the host of a publish, through libcurl (SFTP, FTP with TLS demanded, plain FTP). The
// connection is opened by the first request and kept for the next ones. SSH host keys are checked against the
// known-hosts file (an unknown one is put to hostKeyQuestion, a changed one refused); FTPS certificates are verified.
// Every call returns false with a one-line message on a failure; the password never appears in one.
class RemoteHost {
public:
    struct Hooks {
        // An unknown SSH host: the host ("[127.0.0.1]:2222") and its key's SHA-256 fingerprint. True accepts the
        // key and adds it to the known-hosts file. Unset: refused.
        std::function<bool(const QString& host, const QString& fingerprint)> hostKeyQuestion;
        // Bytes of the current upload sent so far; false cancels the transfer.
        std::function<bool(qint64 sent)> progress;
    };

    enum class Outcome { Done, Missing, Failed, Cancelled };

    RemoteHost(PublishTarget target, Hooks hooks);
    ~RemoteHost();
    RemoteHost(const RemoteHost&) = delete;
    RemoteHost& operator=(const RemoteHost&) = delete;

    // Puts a local file at folder/relativePath, making the folders on the way; executable files get rwxr-xr-x.
    // The file is sent under temporaryPath() and renamed over the real name once it has arrived whole. With
    // keepExisting a file that the host has meanwhile is not replaced where the server can tell (SFTP).
    Outcome upload(const QString& folder, const QString& relativePath, const QString& localFile, bool executable,
                   bool keepExisting = false);
    // The size of a remote file; Missing when there is none.
    Outcome size(const QString& folder, const QString& relativePath, qint64* size);
    // The SHA-256 of a remote file's content.
    Outcome hash(const QString& folder, const QString& relativePath, QByteArray* sha256);
    // Removes a remote file; Missing when it was already gone.
    Outcome remove(const QString& folder, const QString& relativePath);

    // Where upload() puts a file until it is whole: ".NAME.zt-up" in the file's folder.
    static QString temporaryPath(const QString& relativePath);

    // The message of the last failure.
    QString error() const { return m_error; }

    struct Curl;

private:
    friend struct RemoteHostCallbacks;
    bool prepare(const QByteArray& url);
    QString knownHostsFile() const;
    Outcome perform(const QString& what);

    PublishTarget m_target;
    Hooks m_hooks;
    std::unique_ptr<Curl> m_curl;
    QString m_error;
};

} // namespace zt
