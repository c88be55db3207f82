#pragma once

#include "core/publish/PublishTarget.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace zt {

// A file of the shop as a publish sees it. key: "shop/n1.html", "scripts/ztvfile.pl".
struct PublishFile {
    QString key;
    QString root;         // "shop" or "scripts"
    QString relativePath; // under the root's remote folder, "/" separated
    QString localPath;
    qint64 size = 0;
    QByteArray sha256;
    bool executable = false;   // an order script: sent with execute permission
    bool hostCopyWins = false; // the orders page: sent only when the host has none
};

// How a run speaks to the window or the terminal. Called on the run's thread.
class PublishObserver {
public:
    virtual ~PublishObserver() = default;
    // What the run will do, once it knows: the files to send (with their bytes) and those to remove.
    virtual void planned(const QList<PublishFile>& toSend, const QStringList& toRemove)
    {
        Q_UNUSED(toSend);
        Q_UNUSED(toRemove);
    }
    virtual void sending(const PublishFile& file, int index, int count)
    {
        Q_UNUSED(file);
        Q_UNUSED(index);
        Q_UNUSED(count);
    }
    virtual void removing(const QString& key) { Q_UNUSED(key); }
    // Bytes sent of all the run sends; false cancels the run.
    virtual bool progress(qint64 sent, qint64 total)
    {
        Q_UNUSED(sent);
        Q_UNUSED(total);
        return true;
    }
    // An unknown SSH host key; true accepts it (it is added to the known-hosts file).
    virtual bool acceptHostKey(const QString& host, const QString& fingerprint)
    {
        Q_UNUSED(host);
        Q_UNUSED(fingerprint);
        return false;
    }
};

struct PublishResult {
    bool complete = false;
    bool cancelled = false;
    QString error;
    QList<PublishFile> toSend; // the plan
    QStringList toRemove;
    int filesSent = 0;
    qint64 bytesSent = 0;
    int filesRemoved = 0;
};

// One publish: the list's upload folder to the host's shop folder, its "cgi-bin" folder (when the shop has an
// order script) to the scripts folder. Only files that are new or changed since the last publish are sent; a file
// that an earlier publish sent and the shop no longer has is removed, other files on the host are left alone.
// Without a manifest for a folder, the host's copies are compared with the local files (size, then content). The
// orders page is sent only when the host has none. A dry run plans and sends nothing.
//
// The host serves a whole shop throughout: each file goes up under a temporary name and takes its own only when it
// has arrived whole, and what a page refers to goes up before the page (the order scripts, then pictures, then the
// pages, the frameset pages and the front page last). The host is always reached and looked at, so a run that has
// nothing to send still finds a host that is down or has lost the shop. One run of a list at a time: another is
// refused, naming the process that publishes.
class PublishRun {
public:
    // scriptsFolder: the list's "cgi-bin" folder, or empty when the shop has no order script to publish.
    PublishRun(PublishTarget target, QString manifestPath, QString uploadFolder, QString scriptsFolder);

    PublishResult run(PublishObserver& observer, bool dryRun);

    // The name of the orders page that stays on the host.
    static QString ordersPage() { return QStringLiteral("orders.html"); }

private:
    bool listLocal(QList<PublishFile>* files, QString* error) const;

    PublishTarget m_target;
    QString m_manifestPath;
    QString m_uploadFolder;
    QString m_scriptsFolder;
};

} // namespace zt
