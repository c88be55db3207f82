#include "core/publish/PublishRun.h"

#include "core/publish/PublishManifest.h"
#include "core/publish/RemoteHost.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zt {

namespace {

const QString kShopRoot = QStringLiteral("shop");
const QString kScriptsRoot = QStringLiteral("scripts");

// Files of the program's own bookkeeping that may lie in the output folders: never published.
bool isOwnWorkFile(const QString& name)
{
    return name.startsWith(QLatin1String(".zt-")) || name.endsWith(QLatin1String(".zt-tmp")) ||
           name.endsWith(QLatin1String(".zt-up"));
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

namespace {

// The one publish of a list at a time: a flock() on a file beside the manifest, dropped by the system however the
// holder ends. The holder writes its process id and host into it, for the message the next one gets.
class PublishLock {
public:
    ~PublishLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool acquire(const QString& manifestPath, QString* error)
    {
        const QString path = QFileInfo(manifestPath).absolutePath() + QStringLiteral("/.zt-publish.lock");
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd < 0) {
            *error = QStringLiteral("Could not open %1: %2")
                         .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            QByteArray holder(256, '\0');
            const ssize_t got = ::pread(m_fd, holder.data(), size_t(holder.size()), 0);
            const QList<QByteArray> words = holder.left(got > 0 ? qsizetype(got) : 0).trimmed().split('\t');
            *error = words.size() == 2
                         ? QStringLiteral("The list is being published already (process %1 on %2); try again when "
                                          "that publish has finished.")
                               .arg(QString::fromUtf8(words[0]), QString::fromUtf8(words[1]))
                         : QStringLiteral("The list is being published already by another program; try again when "
                                          "that publish has finished.");
            return false;
        }
        const QByteArray record =
            QByteArray::number(qint64(::getpid())) + '\t' + QSysInfo::machineHostName().toUtf8() + '\n';
        // The record only names the holder in another's message; the lock holds without it.
        if (::ftruncate(m_fd, 0) == 0)
            (void)!::pwrite(m_fd, record.constData(), size_t(record.size()), 0);
        return true;
    }

private:
    int m_fd = -1;
};

bool isPage(const QString& path)
{
    return path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive);
}

// When a file goes up in a run: what a page refers to comes before the page, so that a shopper never follows a
// link to a file not yet there. The order scripts first (the checkout posts to them), then pictures, scripts and
// styles, then the pages, the shops' frameset pages ("retail", "reseller"), and the front page last.
int uploadRank(const PublishFile& file)
{
    if (file.root != kShopRoot)
        return 0;
    if (!isPage(file.relativePath))
        return 1;
    const QString name = file.relativePath.section(QLatin1Char('/'), -1);
    const QString stem = name.section(QLatin1Char('.'), 0, 0).toLower();
    if (stem == QLatin1String("retail") || stem == QLatin1String("reseller"))
        return 3;
    const bool topLevel = !file.relativePath.contains(QLatin1Char('/'));
    if (topLevel &&
        (stem == QLatin1String("index") || stem == QLatin1String("default") || stem == QLatin1String("shop")))
        return 4;
    return 2;
}

} // namespace

PublishResult PublishRun::run(PublishObserver& observer, bool dryRun)
{
    PublishResult result;
    QList<PublishFile> local;
    if (!listLocal(&local, &result.error))
        return result;
    if (std::none_of(local.begin(), local.end(), [](const PublishFile& f) { return f.root == kShopRoot; })) {
        result.error = QStringLiteral("There is no shop to publish in %1: generate it first.")
                           .arg(QDir::toNativeSeparators(m_uploadFolder));
        return result;
    }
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
    PublishLock lock;
    if (!lock.acquire(m_manifestPath, &result.error))
        return result;

    PublishManifest manifest(m_manifestPath);
    if (!manifest.load(&result.error))
        return result;
    const auto folderOf = [&](const QString& root) {
        return root == kShopRoot ? m_target.shopFolder : m_target.scriptsFolder;
    };
    QHash<QString, QString> roots{{kShopRoot, m_target.displayUrl(m_target.shopFolder)}};
    if (hasScripts)
        roots.insert(kScriptsRoot, m_target.displayUrl(m_target.scriptsFolder));
    // A folder the manifest has no record of (a first publish, another host or folder) is compared with the host.
    QSet<QString> unknownRoots;
    for (auto it = roots.begin(); it != roots.end(); ++it) {
        if (!manifest.knows(it.value()))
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

    // The host is reached and looked at even when the manifest says nothing changed: a host that is down must not
    // look fine, and one whose files are gone (the folder emptied, a new server) is compared file by file.
    if (!unknownRoots.contains(kShopRoot)) {
        const PublishManifest::Entries known = manifest.entries(roots.value(kShopRoot));
        QString probe;
        for (const PublishFile& file : std::as_const(local)) {
            if (file.root == kShopRoot && known.contains(file.relativePath) &&
                (probe.isEmpty() || uploadRank(file) == 4))
                probe = file.relativePath;
        }
        if (probe.isEmpty()) {
            unknownRoots.insert(kShopRoot);
        } else {
            qint64 remoteSize = 0;
            const RemoteHost::Outcome there = host.size(m_target.shopFolder, probe, &remoteSize);
            if (there == RemoteHost::Outcome::Missing ||
                (there == RemoteHost::Outcome::Done && remoteSize != known.value(probe).size))
                unknownRoots.insert(kShopRoot);
            else if (there != RemoteHost::Outcome::Done)
                return fail(there);
        }
    }

    // The plan.
    QSet<QString> localKeys;
    QList<PublishFile> matched; // found on the host as they are: recorded without sending
    for (const PublishFile& file : std::as_const(local)) {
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
            const PublishManifest::Entries known = manifest.entries(roots.value(file.root));
            const auto entry = known.constFind(file.relativePath);
            if (entry == known.constEnd() || entry->size != file.size || entry->sha256 != file.sha256)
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
    // What an earlier publish put in these folders and the shop no longer has; and the temporary copies that
    // uploads cut short left there, unless this run sends the file again.
    QSet<QString> sendKeys;
    for (const PublishFile& file : std::as_const(result.toSend))
        sendKeys.insert(file.key);
    QStringList leftovers;
    for (auto root = roots.begin(); root != roots.end(); ++root) {
        const PublishManifest::Entries known = manifest.entries(root.value());
        for (auto it = known.begin(); it != known.end(); ++it) {
            const QString key = root.key() + QLatin1Char('/') + it.key();
            if (!localKeys.contains(key))
                result.toRemove.append(key);
        }
        const QSet<QString> begun = manifest.begun(root.value());
        for (const QString& path : begun) {
            const QString key = root.key() + QLatin1Char('/') + path;
            if (!sendKeys.contains(key))
                leftovers.append(key);
        }
    }
    result.toRemove.sort();
    leftovers.sort();
    std::stable_sort(result.toSend.begin(), result.toSend.end(),
                     [](const PublishFile& a, const PublishFile& b) { return uploadRank(a) < uploadRank(b); });
    for (const PublishFile& file : std::as_const(result.toSend))
        total += file.size;
    observer.planned(result.toSend, result.toRemove);
    if (dryRun) {
        result.complete = true;
        return result;
    }

    // The run: what is there already is recorded, then each file is sent and recorded as it arrives.
    if (!manifest.begin(roots.values(), &result.error))
        return result;
    for (const PublishFile& file : std::as_const(matched)) {
        if (!manifest.recordSent(roots.value(file.root), file.relativePath, {file.size, file.sha256}, &result.error))
            return result;
    }
    for (const QString& key : std::as_const(leftovers)) {
        const QString root = key.section(QLatin1Char('/'), 0, 0);
        const QString relative = key.section(QLatin1Char('/'), 1);
        const RemoteHost::Outcome outcome = host.remove(folderOf(root), RemoteHost::temporaryPath(relative));
        if (outcome != RemoteHost::Outcome::Done && outcome != RemoteHost::Outcome::Missing)
            return fail(outcome);
        if (!manifest.recordGone(roots.value(root), relative, &result.error))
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
        const QString rootUrl = roots.value(file.root);
        // The old record goes first: a transfer broken after the rename and before the record leaves neither the
        // old nor the new content claimed.
        if (!file.hostCopyWins && manifest.entries(rootUrl).contains(file.relativePath) &&
            !manifest.recordGone(rootUrl, file.relativePath, &result.error))
            return result;
        if (!manifest.recordBegun(rootUrl, file.relativePath, &result.error))
            return result;
        sentOfFile = 0;
        const RemoteHost::Outcome outcome =
            host.upload(folderOf(file.root), file.relativePath, file.localPath, file.executable, file.hostCopyWins);
        if (outcome != RemoteHost::Outcome::Done) {
            fail(outcome);
            break;
        }
        sentBefore += file.size;
        ++result.filesSent;
        result.bytesSent += file.size;
        const bool recorded = file.hostCopyWins ? manifest.recordGone(rootUrl, file.relativePath, &result.error)
                                                : manifest.recordSent(rootUrl, file.relativePath,
                                                                      {file.size, file.sha256}, &result.error);
        if (!recorded)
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
            if (!manifest.recordGone(roots.value(root), relative, &result.error))
                return result;
        }
    }
    QString compactError;
    if (!manifest.compact(&compactError) && result.error.isEmpty())
        result.error = compactError;
    if (!result.error.isEmpty() && !result.cancelled)
        result.error += QStringLiteral(" %1 of %2 files arrived and are recorded; publish again to send the rest.")
                            .arg(result.filesSent)
                            .arg(result.toSend.size());
    result.complete = result.error.isEmpty();
    return result;
}

} // namespace zt
