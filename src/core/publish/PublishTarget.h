#pragma once

#include <QString>

namespace zt {

class ShopSettings;

// Where a publish puts the shop: the host, how to log in, and the two remote folders (the shop's pages and the
// order scripts). The password is held in memory only; it never enters a URL, a file or a message.
struct PublishTarget {
    enum class Protocol { Sftp, Ftps, Ftp };

    Protocol protocol = Protocol::Sftp;
    QString host;
    int port = 0; // 0: the protocol's own (22 or 21)
    QString user;
    // Remote folders as the user writes them: an absolute path, or one under the user's home ("public_html",
    // "~/www" or "/~/www"). FTP takes the folder the login starts in for the home.
    QString shopFolder;
    QString scriptsFolder;  // empty: no scripts folder
    QString identityFile;   // SSH private key; empty to log in with the password
    QString password;       // the password, or the key's passphrase
    QString knownHostsFile; // SSH host keys; empty for ~/.ssh/known_hosts
    QString caFile;         // certificates that FTPS trusts besides the system's; empty for the system's only

    int effectivePort() const;
    bool needsPassword() const { return protocol != Protocol::Sftp || identityFile.isEmpty(); }
    QString schemeName() const; // "sftp", "ftps", "ftp"
    // "sftp://user@host:22/folder", for messages and the manifest; never holds the password.
    QString displayUrl(const QString& folder) const;
    // The curl URL of a file or folder (relative path, "/" separated) under a remote folder.
    QByteArray curlUrl(const QString& folder, const QString& relativePath) const;

    // The host, user and folder of a URL given on the command line ("sftp://user@host:2222/var/www/shop",
    // "ftps://...", "ftp://..."): the folder of an sftp URL is its path, that of an ftp URL is relative to the
    // login's folder ("/%2Fvar/www" for an absolute one). False with a message for a URL of another kind.
    static bool fromUrl(const QString& url, PublishTarget* target, QString* folder, QString* error);
    // The settings' host (section Publish); the password is left empty.
    static PublishTarget fromSettings(const ShopSettings& settings);
    // Whether the SSH private key in a file is protected by a passphrase (OpenSSH's own format or PEM).
    static bool keyNeedsPassphrase(const QString& keyFile);
    // What is missing to reach the host ("The host name is not set."), or empty.
    QString incompleteText() const;
};

} // namespace zt
