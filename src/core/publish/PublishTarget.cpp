#include "core/publish/PublishTarget.h"

#include "core/settings/SettingNames.h"
#include "core/settings/ShopSettings.h"

#include <QDir>
#include <QFile>
#include <QUrl>

namespace zt {

int PublishTarget::effectivePort() const
{
    if (port > 0)
        return port;
    return protocol == Protocol::Sftp ? 22 : 21;
}

QString PublishTarget::schemeName() const
{
    switch (protocol) {
    case Protocol::Sftp: return QStringLiteral("sftp");
    case Protocol::Ftps: return QStringLiteral("ftps");
    case Protocol::Ftp: return QStringLiteral("ftp");
    }
    return QString();
}

namespace {

QString hostPart(const QString& host)
{
    return host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
}

// The folder as a URL path ("/..."), before the file's relative path.
QByteArray folderPath(PublishTarget::Protocol protocol, const QString& folder)
{
    QString f = folder.trimmed();
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    QByteArray path;
    const auto encode = [](const QString& p) { return QUrl::toPercentEncoding(p, "/~"); };
    if (protocol == PublishTarget::Protocol::Sftp) {
        // Absolute, or under the home folder ("/~/...").
        if (f.startsWith(QLatin1Char('/')))
            path = encode(f);
        else if (f.isEmpty() || f == QLatin1String("~"))
            path = "/~";
        else if (f.startsWith(QLatin1String("~/")))
            path = '/' + encode(f);
        else
            path = "/~/" + encode(f);
    } else {
        // FTP paths are relative to the login's folder, which is the home; "%2F" makes the first step the root.
        if (f == QLatin1String("~") || f == QLatin1String("/~"))
            f.clear();
        else if (f.startsWith(QLatin1String("~/")))
            f = f.mid(2);
        else if (f.startsWith(QLatin1String("/~/")))
            f = f.mid(3);
        if (f.startsWith(QLatin1Char('/')))
            path = "/%2F" + encode(f.mid(1));
        else if (!f.isEmpty())
            path = '/' + encode(f);
    }
    if (path.endsWith('/'))
        path.chop(1);
    return path;
}

} // namespace

QString PublishTarget::displayUrl(const QString& folder) const
{
    QString url = schemeName() + QStringLiteral("://");
    if (!user.isEmpty())
        url += user + QLatin1Char('@');
    url += hostPart(host) + QLatin1Char(':') + QString::number(effectivePort());
    QString f = folder.trimmed();
    if (!f.startsWith(QLatin1Char('/')))
        f.prepend(QLatin1Char('/'));
    return url + f;
}

QByteArray PublishTarget::curlUrl(const QString& folder, const QString& relativePath) const
{
    // FTPS is explicit TLS (AUTH TLS) on the FTP port, so its URL is an ftp:// one; TLS is demanded separately.
    QByteArray url = protocol == Protocol::Sftp ? "sftp://" : "ftp://";
    url += hostPart(host).toUtf8();
    url += ':' + QByteArray::number(effectivePort());
    url += folderPath(protocol, folder);
    url += '/';
    url += QUrl::toPercentEncoding(relativePath, "/");
    return url;
}

bool PublishTarget::fromUrl(const QString& text, PublishTarget* target, QString* folder, QString* error)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("sftp") && scheme != QLatin1String("ftps") && scheme != QLatin1String("ftp"))) {
        *error = QStringLiteral("\"%1\" is not an sftp://, ftps:// or ftp:// address with a host").arg(text);
        return false;
    }
    if (!url.password().isEmpty()) {
        *error = QStringLiteral("the address must not hold a password; set ZANTROVE_PUBLISH_PASSWORD");
        return false;
    }
    target->protocol = scheme == QLatin1String("sftp")   ? Protocol::Sftp
                       : scheme == QLatin1String("ftps") ? Protocol::Ftps
                                                         : Protocol::Ftp;
    target->host = url.host();
    target->port = url.port(0);
    target->user = url.userName();
    QString path = url.path(QUrl::FullyDecoded);
    if (target->protocol == Protocol::Sftp) {
        if (path.startsWith(QLatin1String("/~/")))
            path = path.mid(3);
        else if (path == QLatin1String("/~"))
            path.clear();
    } else {
        // ftp://host/dir is "dir" under the login's folder; ftp://host/%2Fdir is "/dir".
        const QString encoded = url.path(QUrl::FullyEncoded);
        if (encoded.startsWith(QLatin1String("/%2F"), Qt::CaseInsensitive))
            path = QLatin1Char('/') + QUrl::fromPercentEncoding(encoded.mid(4).toUtf8());
        else
            path = path.mid(1);
    }
    *folder = path;
    return true;
}

PublishTarget PublishTarget::fromSettings(const ShopSettings& settings)
{
    PublishTarget t;
    switch (settings.index(setting::PublishProtocol)) {
    case 1: t.protocol = Protocol::Ftps; break;
    case 2: t.protocol = Protocol::Ftp; break;
    default: t.protocol = Protocol::Sftp; break;
    }
    t.host = settings.text(setting::PublishHost);
    t.port = settings.text(setting::PublishPort).toInt();
    t.user = settings.text(setting::PublishUser);
    t.shopFolder = settings.text(setting::PublishShopFolder);
    t.scriptsFolder = settings.text(setting::PublishScriptFolder);
    if (t.protocol == Protocol::Sftp && settings.index(setting::PublishAuth) == 0)
        t.identityFile = settings.text(setting::PublishKeyFile);
    t.caFile = settings.text(setting::PublishCaFile);
    return t;
}

bool PublishTarget::keyNeedsPassphrase(const QString& keyFile)
{
    QFile file(keyFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.read(1 << 16);
    const QByteArray begin = "-----BEGIN OPENSSH PRIVATE KEY-----";
    const qsizetype start = text.indexOf(begin);
    if (start < 0)
        return text.contains("ENCRYPTED"); // PEM: "Proc-Type: 4,ENCRYPTED", or "BEGIN ENCRYPTED PRIVATE KEY"
    const qsizetype end = text.indexOf("-----END", start);
    QByteArray body = text.mid(start + begin.size(), end < 0 ? -1 : end - start - begin.size());
    body.replace('\n', "").replace('\r', "");
    // "openssh-key-v1\0", then the cipher's name as an SSH string: "none" for a key without a passphrase.
    const QByteArray blob = QByteArray::fromBase64(body);
    const QByteArray magic("openssh-key-v1", 15);
    if (!blob.startsWith(magic) || blob.size() < magic.size() + 4)
        return false;
    const auto* p = reinterpret_cast<const uchar*>(blob.constData()) + magic.size();
    const qsizetype length = (qsizetype(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
    return blob.mid(magic.size() + 4, length) != "none";
}

QString PublishTarget::incompleteText() const
{
    if (host.isEmpty())
        return QStringLiteral("The host to publish to is not set.");
    if (user.isEmpty())
        return QStringLiteral("The user name for the host is not set.");
    return QString();
}

} // namespace zt
