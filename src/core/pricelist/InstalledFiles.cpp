/*
 * Copies the installation's data and help folders into the program folder and records the SHA-256
 * hash of every file it copied in a manifest file there. update walks each copied folder and
 * groups files by subfolder and stem, so that all the files of one table are handled together. For
 * each group it keeps the existing files when they were changed locally, copies the group over
 * through ReplacingFile when it is new or still untouched, and then records the hashes. The
 * manifest is loaded once at the start of update and written once at the end, and only if
 * something changed. find returns the first searched folder that holds an installation.
 */
#include "core/pricelist/InstalledFiles.h"

#include "core/base/ReplacingFile.h"
#include "core/pricelist/Paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>

namespace zt {
namespace {

const QStringList& copiedFolders()
{
    static const QStringList folders{QStringLiteral("Db-d"), QStringLiteral("Help Files")};
    return folders;
}

// Returns false so that callers can return its result directly. A null error pointer is allowed
// and simply gets no message.
bool setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// The name of a table (or any file) without its extensions: "Pl3" for "Pl3.Dbf" and "Pl3.Dbt".
QString stemOf(const QString& fileName)
{
    // The stem is everything before the first dot, in lower case: "Pl3.Dbf" gives "pl3", and
    // "a.b.c" gives "a".
    return fileName.section(QLatin1Char('.'), 0, 0).toLower();
}

// An empty result means the file could not be opened or read, and update treats it as a failure or
// a mismatch.
QByteArray hashOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return hash.result().toHex();
}

// The record of what was copied: one line per file, its hash and its path below the program
// folder ("Db-d/Pl3.Dbf"), keyed without regard to case.
class Manifest {
public:
    // A missing or unreadable manifest leaves the map empty. Lines that have no space, or that
    // begin with one, are skipped, and paths are decoded as UTF-8 and stored in lower case.
    explicit Manifest(const QString& path) : m_path(path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            const qsizetype space = line.indexOf(' ');
            if (space > 0)
                m_hashes.insert(QString::fromUtf8(line.mid(space + 1)).toLower(), line.left(space));
        }
    }

    QByteArray hash(const QString& relative) const { return m_hashes.value(relative.toLower()); }
    // The manifest is marked changed only when the hash differs, so a run that changes nothing
    // does not rewrite the file.
    void set(const QString& relative, const QByteArray& hash)
    {
        if (m_hashes.value(relative.toLower()) != hash) {
            m_hashes.insert(relative.toLower(), hash);
            m_changed = true;
        }
    }
    // Once the manifest is marked changed it stays changed, even if a later remove finds nothing
    // to delete.
    void remove(const QString& relative) { m_changed = m_hashes.remove(relative.toLower()) > 0 || m_changed; }

    // The lines are sorted by lower-cased path through a QMap, so the file's contents do not
    // depend on hash order. An empty result from writeWhole means the write succeeded.
    bool save(QString* error) const
    {
        if (!m_changed)
            return true;
        QMap<QString, QByteArray> sorted;
        for (auto it = m_hashes.cbegin(); it != m_hashes.cend(); ++it)
            sorted.insert(it.key(), it.value());
        QByteArray text;
        for (auto it = sorted.cbegin(); it != sorted.cend(); ++it)
            text += it.value() + ' ' + it.key().toUtf8() + '\n';
        QString reason;
        if (ReplacingFile::writeWhole(m_path, text, ReplacingFile::Sync::Now, &reason).isEmpty())
            return true;
        return setError(error, QStringLiteral("%1: cannot write: %2").arg(m_path, reason));
    }

private:
    QString m_path;
    QHash<QString, QByteArray> m_hashes;
    bool m_changed = false;
};

// Copies from over to, through a new file beside `to` that replaces it only when complete. The copy can be
// written by its owner whatever the installed file's permissions.
bool copyReplacing(const QString& from, const QString& to, QString* error)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return setError(error, QStringLiteral("%1: cannot copy to %2: %3").arg(from, to, in.errorString()));
    ReplacingFile out;
    if (!out.open(to))
        return setError(error, QStringLiteral("%1: cannot copy to %2: %3").arg(from, to, out.reason()));
    // Copies in 64 KiB chunks.
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            return setError(error, QStringLiteral("%1: cannot copy to %2: %3").arg(from, to, in.errorString()));
        if (n == 0)
            break;
        if (!out.write(buffer.constData(), n))
            return setError(error, QStringLiteral("%1: cannot copy to %2: %3").arg(from, to, out.reason()));
    }
    if (!out.commit())
        return setError(error, QStringLiteral("%1: cannot copy to %2: %3").arg(from, to, out.reason()));
    // The owner's read and write bits are added after the commit, on top of whatever permissions
    // the copy already has.
    QFile::setPermissions(to, QFile::permissions(to) | QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

// One table (or help file) of the installation: its files below a copied folder.
struct Group {
    QString folder;        // "Db-d/" or "Help Files/sub/", as below the program folder
    QStringList installed; // absolute paths in the installation
};

} // namespace

QString InstalledFiles::manifestName()
{
    return QStringLiteral(".zantrove-installed");
}

bool InstalledFiles::holdsInstalledFiles(const QString& dir)
{
    // A folder counts as an installation when it holds the info template inside its database
    // folder.
    return !dir.isEmpty() && QFileInfo::exists(Paths(dir).native(RelPath::DbDir + RelPath::InfoTemplate));
}

QStringList InstalledFiles::searchedFolders(const QString& executableDir)
{
    // The share folder next to the executable comes first and the executable's own folder second,
    // and find returns the first one that matches.
    return {QDir::cleanPath(QDir(executableDir + QStringLiteral("/../share/zantrove")).absolutePath()),
            QDir::cleanPath(QDir(executableDir).absolutePath())};
}

QString InstalledFiles::find(const QString& executableDir)
{
    for (const QString& candidate : searchedFolders(executableDir)) {
        if (holdsInstalledFiles(candidate))
            return candidate;
    }
    return {};
}

bool InstalledFiles::update(const QString& programDir, const QString& installed, QString* error)
{
    const Paths source(installed);
    const Paths target(programDir);
    Manifest manifest(target.programDir() + manifestName());

    for (const QString& folder : copiedFolders()) {
        const QString sourceFolder = source.native(folder);
        if (!QFileInfo(sourceFolder).isDir())
            continue;
        // The installation's files, grouped by folder and stem, in a stable order.
        QMap<QString, Group> groups;
        QDirIterator it(sourceFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // For the file ".../Db-d/Pl3.Dbf", relative is "Pl3.Dbf", relativeDir is "." and below
            // is "Db-d/". A file in "Help Files/sub" gets "Help Files/sub/".
            const QString relative = file.mid(sourceFolder.size() + 1);
            const QString relativeDir = QFileInfo(relative).path();
            const QString below = folder + QLatin1Char('/') +
                                  (relativeDir == QLatin1String(".") ? QString() : relativeDir + QLatin1Char('/'));
            const QString stem = stemOf(it.fileName());
            // The registry is skipped only at the top level of "Db-d". A file with the same stem
            // in a subfolder is still copied.
            if (folder == QLatin1String("Db-d") && below == QLatin1String("Db-d/") &&
                stem == stemOf(RelPath::RegistryFile))
                continue; // the registry is the user's, never the installation's
            // The key is the lower-cased folder plus the stem, so "Pl3.Dbf" and "PL3.DBT" in the
            // same folder fall into one group.
            Group& group = groups[below.toLower() + stem];
            group.folder = below;
            group.installed.append(file);
        }

        for (const Group& group : std::as_const(groups)) {
            const QString targetDir = target.native(group.folder);
            if (!QDir().mkpath(targetDir))
                return setError(error, QStringLiteral("%1: cannot create the folder").arg(targetDir));
            // Every file in a group has the same stem, so taking it from the first file is enough.
            const QString stem = stemOf(QFileInfo(group.installed.first()).fileName());
            QStringList existing;
            // Existing files are matched by stem in any letter case.
            for (const QFileInfo& info : QDir(targetDir).entryInfoList(QDir::Files | QDir::Hidden)) {
                if (stemOf(info.fileName()) == stem)
                    existing.append(info.fileName());
            }
            // Where each installed file goes: the existing file of that name in any letter case.
            QStringList targets;
            QList<QByteArray> hashes;
            // The group counts as identical only when the file counts match and every target
            // exists with the same hash as its installed file.
            bool identical = existing.size() == group.installed.size();
            for (const QString& file : group.installed) {
                const QString name = QFileInfo(file).fileName();
                QString to = targetDir + name;
                // When more than one existing name matches in some letter case, the last match
                // wins.
                for (const QString& have : std::as_const(existing)) {
                    if (have.compare(name, Qt::CaseInsensitive) == 0)
                        to = targetDir + have;
                }
                targets.append(to);
                hashes.append(hashOf(file));
                if (hashes.last().isEmpty())
                    return setError(error, QStringLiteral("%1: cannot read").arg(file));
                identical = identical && QFileInfo::exists(to) && hashOf(to) == hashes.last();
            }

            // Every existing file must have a recorded hash equal to its current hash. With no
            // existing files, untouched stays true.
            bool untouched = true; // every existing file is still the copy made earlier
            for (const QString& have : std::as_const(existing)) {
                const QByteArray recorded = manifest.hash(group.folder + have);
                untouched = untouched && !recorded.isEmpty() && recorded == hashOf(targetDir + have);
            }
            // The outcome works like this: no existing files leads to a copy, an identical group
            // only has its manifest entries refreshed, and an untouched group is overwritten.
            // Anything else is skipped and its manifest entries are left as they are.
            if (!existing.isEmpty() && !identical && !untouched)
                continue; // changed here, or not ours: kept as it is

            if (!identical) {
                for (qsizetype i = 0; i < group.installed.size(); ++i) {
                    if (!copyReplacing(group.installed[i], targets[i], error))
                        return false;
                }
                // Files of the older copy that the installation no longer has.
                for (const QString& have : std::as_const(existing)) {
                    if (!targets.contains(targetDir + have)) {
                        QFile::remove(targetDir + have);
                        manifest.remove(group.folder + have);
                    }
                }
            }
            // The manifest records each name with the letter case it has on disk.
            for (qsizetype i = 0; i < group.installed.size(); ++i)
                manifest.set(group.folder + QFileInfo(targets[i]).fileName(), hashes[i]);
        }
    }
    // The manifest is saved once, after all folders are done, and only if it changed.
    return manifest.save(error);
}

} // namespace zt
