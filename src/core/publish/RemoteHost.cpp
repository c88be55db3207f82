#include "core/publish/RemoteHost.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <curl/curl.h>

#include <cstring>
#include <mutex>

namespace zt {

struct RemoteHost::Curl {
    CURL* easy = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_slist* quote = nullptr;
    QFile* source = nullptr;
    QCryptographicHash* sink = nullptr;
    bool cancelled = false;
    bool hostKeyUnknownRefused = false;
    bool hostKeyChanged = false;
    bool hostKeyAccepted = false; // a new key was taken into the known-hosts file: the request is made again
    bool reached = false;         // a request has reached the host on this connection or an earlier one
    bool renameOverwrites = true; // until the server shows otherwise
    CURLcode lastCode = CURLE_OK;

    ~Curl()
    {
        curl_slist_free_all(quote);
        if (easy)
            curl_easy_cleanup(easy);
    }
};

namespace {

void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CallbackData {
    RemoteHost::Hooks* hooks;
    void* curl;
    QString hostText;
};

// "SHA256:..." as OpenSSH prints it: base64 of the key blob's SHA-256, without padding.
QString fingerprint(const curl_khkey* key)
{
    QByteArray blob =
        key->len == 0 ? QByteArray::fromBase64(QByteArray(key->key)) : QByteArray(key->key, qsizetype(key->len));
    QByteArray sum = QCryptographicHash::hash(blob, QCryptographicHash::Sha256).toBase64();
    while (sum.endsWith('='))
        sum.chop(1);
    return QStringLiteral("SHA256:") + QString::fromLatin1(sum);
}

// The URL's path decoded and quoted, for SFTP quote commands. libcurl reads "/~/" as the home folder only in the
// URL, so there the path is made relative, which the server takes from the home folder.
QByteArray sftpQuotedPath(const QByteArray& url)
{
    const QUrl parsed(QString::fromUtf8(url));
    QByteArray path = parsed.path(QUrl::FullyDecoded).toUtf8();
    if (path.startsWith("/~/"))
        path = path.mid(3);
    else if (path == "/~")
        path = ".";
    path.replace('\\', "\\\\");
    path.replace('"', "\\\"");
    return '"' + path + '"';
}

const char* keyTypeName(curl_khtype type)
{
    switch (type) {
    case CURLKHTYPE_RSA1:
    case CURLKHTYPE_UNKNOWN: return nullptr;
    case CURLKHTYPE_RSA: return "ssh-rsa";
    case CURLKHTYPE_DSS: return "ssh-dss";
    case CURLKHTYPE_ECDSA: return "ecdsa-sha2-nistp256";
    case CURLKHTYPE_ED25519: return "ssh-ed25519";
    }
    return nullptr;
}

bool appendKnownHost(const QString& path, const PublishTarget& target, const curl_khkey* key)
{
    const char* type = keyTypeName(key->keytype);
    if (!type)
        return false;
    const QByteArray blob =
        key->len == 0 ? QByteArray::fromBase64(QByteArray(key->key)) : QByteArray(key->key, qsizetype(key->len));
    QByteArray host = target.host.toUtf8();
    if (target.effectivePort() != 22)
        host = '[' + host + "]:" + QByteArray::number(target.effectivePort());
    // A key blob begins with its type's name (for ECDSA it names the curve, which the type above does not).
    QByteArray typeName(type);
    if (blob.size() > 4) {
        const int length = (uchar(blob[0]) << 24) | (uchar(blob[1]) << 16) | (uchar(blob[2]) << 8) | uchar(blob[3]);
        if (length > 0 && length <= blob.size() - 4)
            typeName = blob.mid(4, length);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray line = host + ' ' + typeName + ' ' + blob.toBase64() + '\n';
    return file.write(line) == line.size() && file.flush();
}

QByteArray fileName(const QString& relativePath)
{
    return relativePath.section(QLatin1Char('/'), -1).toUtf8();
}

bool isLostConnection(CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_UPLOAD_FAILED:
    case CURLE_SSH:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_WEIRD_SERVER_REPLY: return true;
    default: return false;
    }
}

} // namespace

// The state the libcurl callbacks need, kept beside the handle.
struct RemoteHostCallbacks {
    static int hostKey(CURL*, const curl_khkey*, const curl_khkey* found, curl_khmatch match, void* data)
    {
        auto* self = static_cast<RemoteHost*>(data);
        switch (match) {
        case CURLKHMATCH_OK: return CURLKHSTAT_FINE;
        case CURLKHMATCH_MISMATCH: self->m_curl->hostKeyChanged = true; return CURLKHSTAT_REJECT;
        case CURLKHMATCH_MISSING:
        case CURLKHMATCH_LAST: break;
        }
        const QString host = QStringLiteral("%1:%2").arg(self->m_target.host).arg(self->m_target.effectivePort());
        if (self->m_hooks.hostKeyQuestion && self->m_hooks.hostKeyQuestion(host, fingerprint(found))) {
            // Recorded the way OpenSSH records it, with the port when it is not 22 (libcurl would leave it out).
            if (!appendKnownHost(self->knownHostsFile(), self->m_target, found))
                return CURLKHSTAT_REJECT;
            // The time the user took to answer counts against this request's time-outs, so it is given up and
            // made again on a new connection, which finds the key in the file.
            self->m_curl->hostKeyAccepted = true;
            return CURLKHSTAT_REJECT;
        }
        self->m_curl->hostKeyUnknownRefused = true;
        return CURLKHSTAT_REJECT;
    }

    static size_t read(char* buffer, size_t size, size_t count, void* data)
    {
        auto* curl = static_cast<RemoteHost::Curl*>(data);
        const qint64 got = curl->source->read(buffer, qint64(size * count));
        return got < 0 ? CURL_READFUNC_ABORT : size_t(got);
    }

    static size_t write(char* buffer, size_t size, size_t count, void* data)
    {
        auto* curl = static_cast<RemoteHost::Curl*>(data);
        if (curl->sink)
            curl->sink->addData(QByteArrayView(buffer, qsizetype(size * count)));
        return size * count;
    }

    static int progress(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent)
    {
        auto* self = static_cast<RemoteHost*>(data);
        if (self->m_hooks.progress && !self->m_hooks.progress(qint64(sent))) {
            self->m_curl->cancelled = true;
            return 1;
        }
        return 0;
    }
};

RemoteHost::RemoteHost(PublishTarget target, Hooks hooks)
    : m_target(std::move(target)), m_hooks(std::move(hooks)), m_curl(std::make_unique<Curl>())
{
    initialiseCurl();
    m_curl->easy = curl_easy_init();
}

RemoteHost::~RemoteHost() = default;

QString RemoteHost::knownHostsFile() const
{
    return m_target.knownHostsFile.isEmpty() ? QDir::homePath() + QStringLiteral("/.ssh/known_hosts")
                                             : m_target.knownHostsFile;
}

bool RemoteHost::prepare(const QByteArray& url)
{
    CURL* c = m_curl->easy;
    if (!c) {
        m_error = QStringLiteral("The transfer library could not be started.");
        return false;
    }
    // A reset keeps the open connection for the next request.
    curl_easy_reset(c);
    curl_slist_free_all(m_curl->quote);
    m_curl->quote = nullptr;
    m_curl->source = nullptr;
    m_curl->sink = nullptr;
    m_curl->cancelled = false;
    m_curl->hostKeyUnknownRefused = false;
    m_curl->hostKeyChanged = false;
    m_curl->hostKeyAccepted = false;
    m_curl->errorBuffer[0] = 0;

    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, m_curl->errorBuffer);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    // A connection that carries nothing for a minute is taken as lost.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(c, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "sftp,ftp");
    const QByteArray user = m_target.user.toUtf8();
    const QByteArray password = m_target.password.toUtf8();
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    if (m_target.protocol == PublishTarget::Protocol::Sftp) {
        const QString knownHosts = knownHostsFile();
        // A key accepted now is added to the file, so its folder must be there.
        QDir().mkpath(QFileInfo(knownHosts).absolutePath());
        curl_easy_setopt(c, CURLOPT_SSH_KNOWNHOSTS, QFile::encodeName(knownHosts).constData());
        curl_easy_setopt(c, CURLOPT_SSH_KEYFUNCTION, &RemoteHostCallbacks::hostKey);
        curl_easy_setopt(c, CURLOPT_SSH_KEYDATA, this);
        if (!m_target.identityFile.isEmpty()) {
            curl_easy_setopt(c, CURLOPT_SSH_AUTH_TYPES, long(CURLSSH_AUTH_PUBLICKEY));
            curl_easy_setopt(c, CURLOPT_SSH_PRIVATE_KEYFILE, QFile::encodeName(m_target.identityFile).constData());
            const QString pub = m_target.identityFile + QStringLiteral(".pub");
            // Without a .pub file the public key is taken from the private one.
            curl_easy_setopt(c, CURLOPT_SSH_PUBLIC_KEYFILE,
                             QFileInfo::exists(pub) ? QFile::encodeName(pub).constData() : "");
            if (!password.isEmpty())
                curl_easy_setopt(c, CURLOPT_KEYPASSWD, password.constData());
        } else {
            curl_easy_setopt(c, CURLOPT_SSH_AUTH_TYPES, long(CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD));
            curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
        }
    } else {
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
        if (m_target.protocol == PublishTarget::Protocol::Ftps) {
            curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
            // Under TLS 1.3 an upload's data connection is closed without waiting for the server's close_notify,
            // and servers lose the end of what was sent on a reused control connection (a file of 124,000 bytes
            // arrives with 114,688 while the transfer reports success). TLS 1.2 closes both ways.
            curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2) | long(CURL_SSLVERSION_MAX_TLSv1_2));
            if (!m_target.caFile.isEmpty())
                curl_easy_setopt(c, CURLOPT_CAINFO, QFile::encodeName(m_target.caFile).constData());
        }
    }
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &RemoteHostCallbacks::progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &RemoteHostCallbacks::write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, m_curl.get());
    return true;
}

RemoteHost::Outcome RemoteHost::perform(const QString& what)
{
    if (m_curl->quote)
        curl_easy_setopt(m_curl->easy, CURLOPT_POSTQUOTE, m_curl->quote);
    CURLcode code = curl_easy_perform(m_curl->easy);
    if (code != CURLE_OK && m_curl->hostKeyAccepted) {
        m_curl->hostKeyAccepted = false;
        m_curl->errorBuffer[0] = 0;
        if (m_curl->source)
            m_curl->source->seek(0);
        code = curl_easy_perform(m_curl->easy);
    }
    m_curl->lastCode = code;
    curl_off_t connectTime = 0;
    curl_easy_getinfo(m_curl->easy, CURLINFO_CONNECT_TIME_T, &connectTime);
    if (code == CURLE_OK || connectTime > 0)
        m_curl->reached = true;
    if (code == CURLE_OK)
        return Outcome::Done;
    if (m_curl->cancelled || code == CURLE_ABORTED_BY_CALLBACK) {
        m_error = QStringLiteral("The publish was cancelled.");
        return Outcome::Cancelled;
    }
    if (code == CURLE_REMOTE_FILE_NOT_FOUND)
        return Outcome::Missing;
    const QString host = QStringLiteral("%1:%2").arg(m_target.host).arg(m_target.effectivePort());
    const QString detail =
        m_curl->errorBuffer[0] ? QString::fromUtf8(m_curl->errorBuffer) : QString::fromUtf8(curl_easy_strerror(code));
    if (m_curl->hostKeyChanged) {
        m_error = QStringLiteral("The host key of %1 does not match the one in the known hosts file; "
                                 "nothing was sent. If the host's key really changed, remove its old line there.")
                      .arg(host);
    } else if (m_curl->hostKeyUnknownRefused) {
        m_error = QStringLiteral("The host key of %1 is not known, and was not accepted; nothing was sent.").arg(host);
    } else if (m_curl->reached && isLostConnection(code) &&
               !(code == CURLE_SSH && std::strstr(m_curl->errorBuffer, "uthenticat"))) {
        // Once the host has been reached, a failure of the connection is its loss, not a host out of reach.
        m_error = QStringLiteral("The connection to %1 was lost while %2: %3").arg(host, what, detail);
    } else {
        switch (code) {
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_OPERATION_TIMEDOUT: m_error = QStringLiteral("Could not connect to %1: %2").arg(host, detail); break;
        case CURLE_LOGIN_DENIED:
            m_error =
                QStringLiteral("%1 refused the login of user \"%2\" (wrong password or key?)").arg(host, m_target.user);
            break;
        case CURLE_SSH:
            m_error = std::strstr(m_curl->errorBuffer, "uthenticat")
                          ? QStringLiteral("%1 refused the login of user \"%2\" (wrong password or key?)")
                                .arg(host, m_target.user)
                          : QStringLiteral("The connection to %1 failed while %2: %3").arg(host, what, detail);
            break;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
            m_error = QStringLiteral("The certificate of %1 could not be verified: %2").arg(host, detail);
            break;
        case CURLE_USE_SSL_FAILED:
            m_error = QStringLiteral("%1 does not offer an encrypted connection (FTPS): %2").arg(host, detail);
            break;
        default: m_error = QStringLiteral("The connection to %1 failed while %2: %3").arg(host, what, detail); break;
        }
    }
    return Outcome::Failed;
}

QString RemoteHost::temporaryPath(const QString& relativePath)
{
    const qsizetype slash = relativePath.lastIndexOf(QLatin1Char('/'));
    return relativePath.left(slash + 1) + QLatin1Char('.') + relativePath.mid(slash + 1) + QStringLiteral(".zt-up");
}

RemoteHost::Outcome RemoteHost::upload(const QString& folder, const QString& relativePath, const QString& localFile,
                                       bool executable, bool keepExisting)
{
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("Could not read %1: %2").arg(QDir::toNativeSeparators(localFile), file.errorString());
        return Outcome::Failed;
    }
    // The file goes up under a temporary name beside its own and takes the real name only once it is whole, so
    // the host serves the old file or the new one, never a part of one.
    const QString temporary = temporaryPath(relativePath);
    const QByteArray url = m_target.curlUrl(folder, temporary);
    const QByteArray finalUrl = m_target.curlUrl(folder, relativePath);
    const bool sftp = m_target.protocol == PublishTarget::Protocol::Sftp;
    const auto renameCommands = [&](curl_slist* list, bool removeFirst) {
        // FTP: after the request the session is in the file's folder.
        if (sftp) {
            if (removeFirst)
                list = curl_slist_append(list, ("*rm " + sftpQuotedPath(finalUrl)).constData());
            return curl_slist_append(list,
                                     ("rename " + sftpQuotedPath(url) + ' ' + sftpQuotedPath(finalUrl)).constData());
        }
        if (removeFirst)
            list = curl_slist_append(list, ("*DELE " + fileName(relativePath)).constData());
        list = curl_slist_append(list, ("RNFR " + fileName(temporary)).constData());
        return curl_slist_append(list, ("RNTO " + fileName(relativePath)).constData());
    };
    if (!prepare(url))
        return Outcome::Failed;
    CURL* c = m_curl->easy;
    m_curl->source = &file;
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &RemoteHostCallbacks::read);
    curl_easy_setopt(c, CURLOPT_READDATA, m_curl.get());
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    curl_easy_setopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR_RETRY));
    curl_easy_setopt(c, CURLOPT_NEW_DIRECTORY_PERMS, 0755L);
    curl_easy_setopt(c, CURLOPT_NEW_FILE_PERMS, executable ? 0755L : 0644L);
    if (executable) {
        // A leftover temporary file keeps its mode through an upload, so the mode is set after it as well.
        const QByteArray command = sftp ? "chmod 755 " + sftpQuotedPath(url) : "SITE CHMOD 755 " + fileName(temporary);
        m_curl->quote = curl_slist_append(nullptr, command.constData());
    }
    // SFTP acknowledges every block written; an FTP server's answer to an upload does not prove it kept every
    // byte, so there the size is looked at before the rename.
    if (sftp)
        m_curl->quote = renameCommands(m_curl->quote, !m_curl->renameOverwrites && !keepExisting);
    const QString what = QStringLiteral("sending %1").arg(relativePath);
    Outcome outcome = perform(what);
    if (outcome == Outcome::Missing) {
        m_error = QStringLiteral("Could not make the folder of %1 on the host").arg(relativePath);
        return Outcome::Failed;
    }
    if (!sftp && outcome == Outcome::Done) {
        qint64 arrived = -1;
        outcome = size(folder, temporary, &arrived);
        if (outcome == Outcome::Missing || (outcome == Outcome::Done && arrived != file.size())) {
            m_error = QStringLiteral("%1 arrived cut short on the host (%2 of %3 bytes); it was left under a "
                                     "temporary name, and the file there before stays.")
                          .arg(relativePath)
                          .arg(qMax<qint64>(arrived, 0))
                          .arg(file.size());
            return Outcome::Failed;
        }
        if (outcome != Outcome::Done)
            return outcome;
        if (!prepare(url))
            return Outcome::Failed;
        curl_easy_setopt(m_curl->easy, CURLOPT_NOBODY, 1L);
        m_curl->quote = renameCommands(nullptr, !m_curl->renameOverwrites && !keepExisting);
        outcome = perform(what);
    }
    if (outcome == Outcome::Failed && m_curl->lastCode == CURLE_QUOTE_ERROR && keepExisting) {
        // The host's own file came meanwhile (a server that renames only onto a free name): it stays.
        const Outcome cleared = remove(folder, temporary);
        return cleared == Outcome::Missing ? Outcome::Done : cleared;
    }
    if (outcome == Outcome::Failed && m_curl->lastCode == CURLE_QUOTE_ERROR && m_curl->renameOverwrites) {
        // A server that renames only onto a free name (SFTP version 3, as OpenSSH speaks it; some FTP servers):
        // the old file is removed just before the whole new one takes its name.
        m_curl->renameOverwrites = false;
        if (!prepare(url))
            return Outcome::Failed;
        curl_easy_setopt(m_curl->easy, CURLOPT_NOBODY, 1L);
        m_curl->quote = renameCommands(nullptr, true);
        outcome = perform(what);
    }
    if (outcome == Outcome::Failed && m_curl->lastCode == CURLE_QUOTE_ERROR) {
        // A command that fails as the connection goes reads as a refusal ("Unknown error in libssh2"): the host
        // is asked once more, which tells the two apart.
        const QString refused = m_error;
        qint64 ignored = 0;
        const Outcome check = size(folder, temporary, &ignored);
        m_error = check == Outcome::Failed && isLostConnection(m_curl->lastCode)
                      ? QStringLiteral("The connection to %1:%2 was lost while sending %3.")
                            .arg(m_target.host)
                            .arg(m_target.effectivePort())
                            .arg(relativePath)
                      : refused;
    }
    return outcome;
}

RemoteHost::Outcome RemoteHost::size(const QString& folder, const QString& relativePath, qint64* size)
{
    if (!prepare(m_target.curlUrl(folder, relativePath)))
        return Outcome::Failed;
    curl_easy_setopt(m_curl->easy, CURLOPT_NOBODY, 1L);
    const Outcome outcome = perform(QStringLiteral("looking at %1").arg(relativePath));
    // An FTP server refuses to change into a folder that is not there.
    if (outcome == Outcome::Failed && m_curl->lastCode == CURLE_REMOTE_ACCESS_DENIED &&
        m_target.protocol != PublishTarget::Protocol::Sftp)
        return Outcome::Missing;
    if (outcome != Outcome::Done)
        return outcome;
    curl_off_t length = -1;
    curl_easy_getinfo(m_curl->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    // An FTP server that answers SIZE with "no such file" leaves the length unknown.
    if (length < 0)
        return Outcome::Missing;
    *size = qint64(length);
    return Outcome::Done;
}

RemoteHost::Outcome RemoteHost::hash(const QString& folder, const QString& relativePath, QByteArray* sha256)
{
    if (!prepare(m_target.curlUrl(folder, relativePath)))
        return Outcome::Failed;
    QCryptographicHash sum(QCryptographicHash::Sha256);
    m_curl->sink = &sum;
    const Outcome outcome = perform(QStringLiteral("reading %1").arg(relativePath));
    m_curl->sink = nullptr;
    if (outcome == Outcome::Done)
        *sha256 = sum.result();
    return outcome;
}

RemoteHost::Outcome RemoteHost::remove(const QString& folder, const QString& relativePath)
{
    qint64 ignored = 0;
    const Outcome there = size(folder, relativePath, &ignored);
    if (there != Outcome::Done)
        return there;
    const QByteArray url = m_target.curlUrl(folder, relativePath);
    if (!prepare(url))
        return Outcome::Failed;
    curl_easy_setopt(m_curl->easy, CURLOPT_NOBODY, 1L);
    // FTP: after the request the session is in the file's folder.
    const QByteArray command = m_target.protocol == PublishTarget::Protocol::Sftp ? "rm " + sftpQuotedPath(url)
                                                                                  : "DELE " + fileName(relativePath);
    m_curl->quote = curl_slist_append(nullptr, command.constData());
    return perform(QStringLiteral("removing %1").arg(relativePath));
}

} // namespace zt
