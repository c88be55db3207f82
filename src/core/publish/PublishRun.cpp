#include "core/publish/PublishRun.h"

#include "core/publish/PublishManifest.h"
#include "core/publish/RemoteHost.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace zt {

namespace {

const QString kShopRoot = QStringLiteral("shop");
const QString kScriptsRoot = QStringLiteral("scripts");

// Files of the program's own bookkeeping that may lie in the output folders: never published.
bool isOwnWorkFile(const QString& name)
{
    return name.startsWith(QLatin1String(".zt-")) || name.endsWith(QLatin1String(".zt-tmp"));
}

bool isScript(const QString& name)
{
    return name.endsWith(QLatin1String(".pl"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".cgi"), Qt::CaseInsensitive);
}

bool hashFile(const QString& path, QByteArray* sum, QString* error)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        *error = QStringLiteral("Could not read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    *sum = hash.result();
    return true;
}

} // namespace

PublishRun::PublishRun(PublishTarget target, QString manifestPath, QString uploadFolder, QString scriptsFolder)
    : m_target(std::move(target)), m_manifestPath(std::move(manifestPath)), m_uploadFolder(std::move(uploadFolder)),
      m_scriptsFolder(std::move(scriptsFolder))
{
}

bool PublishRun::listLocal(QList<PublishFile>* files, QString* error) const
{
    const auto walk = [&](const QString& root, const QString& folder) {
        const QDir base(folder);
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = base.relativeFilePath(path);
            if (relative.split(QLatin1Char('/')).contains(QLatin1String(".zt-tmp")) || isOwnWorkFile(it.fileName()))
                continue;
            // A line break in a name would end an FTP command early and start another one.
            const auto isControl = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; };
            if (std::any_of(relative.begin(), relative.end(), isControl)) {
                QString shown = QDir::toNativeSeparators(path);
                std::replace_if(shown.begin(), shown.end(), isControl, QLatin1Char('?'));
                *error = QStringLiteral("The name of %1 holds a control character; rename the file to publish the "
                                        "shop.")
                             .arg(shown);
                return false;
            }
            PublishFile file;
            file.root = root;
            file.relativePath = relative;
            file.key = root + QLatin1Char('/') + relative;
            file.localPath = path;
            file.size = it.fileInfo().size();
            if (!hashFile(path, &file.sha256, error))
                return false;
            if (root == kScriptsRoot) {
                file.executable = !relative.contains(QLatin1Char('/')) && isScript(relative);
                file.hostCopyWins = relative == ordersPage();
            }
            files->append(file);
        }
        return true;
    };
    if (!QDir(m_uploadFolder).exists()) {
        *error = QStringLiteral("There is no shop to publish in %1: generate it first.")
                     .arg(QDir::toNativeSeparators(m_uploadFolder));
        return false;
    }
    if (!walk(kShopRoot, m_uploadFolder))
        return false;
    if (!m_scriptsFolder.isEmpty() && QDir(m_scriptsFolder).exists() && !walk(kScriptsRoot, m_scriptsFolder))
        return false;
    std::sort(files->begin(), files->end(), [](const PublishFile& a, const PublishFile& b) {
        return a.root != b.root ? a.root == kShopRoot : a.relativePath < b.relativePath;
    });
    return true;
}

PublishResult PublishRun::run(PublishObserver& observer, bool dryRun)
{
    PublishResult result;
    QList<PublishFile> local;
    if (!listLocal(&local, &result.error))
        return result;
    const bool hasScripts =
        std::any_of(local.begin(), local.end(), [](const PublishFile& f) { return f.root == kScriptsRoot; });
    if (hasScripts && m_target.scriptsFolder.trimmed().isEmpty()) {
        result.error = QStringLiteral("The shop has an order script, but no scripts folder (cgi-bin) on the host "
                                      "is set for it.");
        return result;
    }
    if (const QString missing = m_target.incompleteText(); !missing.isEmpty()) {
        result.error = missing;
        return result;
    }

    PublishManifest manifest(m_manifestPath);
    if (!manifest.load(&result.error))
        return result;
    const auto folderOf = [&](const QString& root) {
        return root == kShopRoot ? m_target.shopFolder : m_target.scriptsFolder;
    };
    QHash<QString, QString> roots{{kShopRoot, m_target.displayUrl(m_target.shopFolder)}};
    if (hasScripts)
        roots.insert(kScriptsRoot, m_target.displayUrl(m_target.scriptsFolder));
    // A root the manifest has no record of (a first publish, another host or folder) is compared with the host.
    QSet<QString> unknownRoots;
    for (auto it = roots.begin(); it != roots.end(); ++it) {
        if (manifest.rootUrl(it.key()) != it.value())
            unknownRoots.insert(it.key());
    }

    qint64 sentOfFile = 0;
    qint64 sentBefore = 0;
    qint64 total = 0;
    RemoteHost::Hooks hooks;
    hooks.hostKeyQuestion = [&](const QString& host, const QString& fingerprint) {
        return observer.acceptHostKey(host, fingerprint);
    };
    hooks.progress = [&](qint64 sent) {
        sentOfFile = sent;
        return observer.progress(sentBefore + sent, total);
    };
    RemoteHost host(m_target, hooks);
    const auto fail = [&](RemoteHost::Outcome outcome) {
        result.cancelled = outcome == RemoteHost::Outcome::Cancelled;
        result.error = host.error();
        return result;
    };

    // The plan.
    QSet<QString> localKeys;
    QList<PublishFile> matched; // found on the host as they are: recorded without sending
    for (const PublishFile& file : local) {
        localKeys.insert(file.key);
        const QString folder = folderOf(file.root);
        if (file.hostCopyWins) {
            qint64 remoteSize = 0;
            const RemoteHost::Outcome there = host.size(folder, file.relativePath, &remoteSize);
            if (there == RemoteHost::Outcome::Missing)
                result.toSend.append(file);
            else if (there != RemoteHost::Outcome::Done)
                return fail(there);
            continue;
        }
        if (!unknownRoots.contains(file.root)) {
            const auto known = manifest.entries().constFind(file.key);
            if (known == manifest.entries().constEnd() || known->size != file.size || known->sha256 != file.sha256)
                result.toSend.append(file);
            continue;
        }
        qint64 remoteSize = 0;
        RemoteHost::Outcome there = host.size(folder, file.relativePath, &remoteSize);
        if (there == RemoteHost::Outcome::Missing || (there == RemoteHost::Outcome::Done && remoteSize != file.size)) {
            result.toSend.append(file);
            continue;
        }
        if (there != RemoteHost::Outcome::Done)
            return fail(there);
        QByteArray remoteSum;
        there = host.hash(folder, file.relativePath, &remoteSum);
        if (there != RemoteHost::Outcome::Done && there != RemoteHost::Outcome::Missing)
            return fail(there);
        if (remoteSum == file.sha256)
            matched.append(file);
        else
            result.toSend.append(file);
    }
    for (auto it = manifest.entries().begin(); it != manifest.entries().end(); ++it) {
        const QString root = it.key().section(QLatin1Char('/'), 0, 0);
        if (roots.contains(root) && !unknownRoots.contains(root) && !localKeys.contains(it.key()))
            result.toRemove.append(it.key());
    }
    for (const PublishFile& file : std::as_const(result.toSend))
        total += file.size;
    observer.planned(result.toSend, result.toRemove);
    if (dryRun) {
        result.complete = true;
        return result;
    }

    // The run: what is there already is recorded, then each file is sent and recorded as it arrives.
    if (!manifest.begin(roots, &result.error))
        return result;
    for (const PublishFile& file : std::as_const(matched)) {
        if (!manifest.recordSent(file.key, {file.size, file.sha256}, &result.error))
            return result;
    }
    int index = 0;
    for (const PublishFile& file : std::as_const(result.toSend)) {
        if (!observer.progress(sentBefore, total)) {
            result.cancelled = true;
            result.error = QStringLiteral("The publish was cancelled.");
            break;
        }
        observer.sending(file, ++index, int(result.toSend.size()));
        // The old record goes first: a transfer broken halfway leaves neither the old nor the new content there.
        if (!file.hostCopyWins && manifest.entries().contains(file.key) &&
            !manifest.recordGone(file.key, &result.error))
            return result;
        sentOfFile = 0;
        const RemoteHost::Outcome outcome =
            host.upload(folderOf(file.root), file.relativePath, file.localPath, file.executable);
        if (outcome != RemoteHost::Outcome::Done) {
            fail(outcome);
            break;
        }
        sentBefore += file.size;
        ++result.filesSent;
        result.bytesSent += file.size;
        if (!file.hostCopyWins && !manifest.recordSent(file.key, {file.size, file.sha256}, &result.error))
            return result;
    }
    if (result.error.isEmpty()) {
        for (const QString& key : std::as_const(result.toRemove)) {
            if (!observer.progress(sentBefore, total)) {
                result.cancelled = true;
                result.error = QStringLiteral("The publish was cancelled.");
                break;
            }
            observer.removing(key);
            const QString root = key.section(QLatin1Char('/'), 0, 0);
            const QString relative = key.section(QLatin1Char('/'), 1);
            const RemoteHost::Outcome outcome = host.remove(folderOf(root), relative);
            if (outcome != RemoteHost::Outcome::Done && outcome != RemoteHost::Outcome::Missing) {
                fail(outcome);
                break;
            }
            ++result.filesRemoved;
            if (!manifest.recordGone(key, &result.error))
                return result;
        }
    }
    QString compactError;
    if (!manifest.compact(&compactError) && result.error.isEmpty())
        result.error = compactError;
    if (!result.error.isEmpty() && !result.cancelled)
        result.error += QStringLiteral(" The files that arrived are recorded; publish again to send the rest.");
    result.complete = result.error.isEmpty();
    return result;
}

} // namespace zt
