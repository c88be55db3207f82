/*
 * Treats a table as the group of files that share one stem. resolve finds a path's last component
 * in its folder without regard to case, and list gathers every stem.ext file. open and create
 * choose DbfFile or ParadoxFile by the lower-cased extension. create and rename both go through
 * list, so a table counts as existing when any file with its stem and one extension is present.
 * rename checks TableLock's process-wide record before moving anything, and undoes earlier moves
 * when one fails. findCompanion looks for a file beside the table with a given extension, trying
 * two spellings directly before scanning the folder.
 */
#include "core/tables/TableFiles.h"

#include "core/tables/DbfFile.h"
#include "core/tables/ParadoxFile.h"
#include "core/tables/TableLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>

#include <cerrno>
#include <cstring>

#include <dirent.h>

namespace zt {

QString TableFiles::resolve(const QString& path)
{
    const QFileInfo info(path);
    // An existing path is returned untouched, so the folder is listed only when that exact
    // spelling is missing.
    if (info.exists())
        return path;
    const QDir dir = info.dir();
    const QString name = info.fileName();
    // Hidden and system entries are listed too; when several entries differ only in case, the
    // first one in the listing wins.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    // With no match the path comes back as given, and whoever opens it reports the failure.
    return path;
}

std::unique_ptr<TableFile> TableFiles::open(const QString& path, bool writable, QString* error)
{
    // Lower-casing the suffix sends both "ITEMS.DBF" and "items.dbf" to DbfFile.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("dbf"))
        return DbfFile::open(path, writable, error);
    if (suffix == QLatin1String("db"))
        return ParadoxFile::open(path, writable, error);
    if (error)
        *error = QStringLiteral("%1: not a table (expected a .dbf dBASE or .db Paradox file)").arg(path);
    return nullptr;
}

bool TableFiles::create(const QString& path, const FieldList& fields, QString* error)
{
    // Any file with the stem blocks the create: "items.db" is refused when only "ITEMS.DBF" or
    // "items.mb" exists.
    if (!list(path).isEmpty()) {
        if (error)
            *error = QStringLiteral("%1: a table of that name exists already").arg(path);
        return false;
    }
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("dbf"))
        return DbfFile::create(path, fields, error);
    if (suffix == QLatin1String("db"))
        return ParadoxFile::create(path, fields, error);
    if (error)
        *error = QStringLiteral("%1: not a table name (expected a .dbf or .db extension)").arg(path);
    return false;
}

QStringList TableFiles::list(const QString& path)
{
    const QFileInfo info(path);
    const QString stem = info.completeBaseName();
    const QDir dir = info.dir();
    QStringList files;
    // An empty stem gives an empty list rather than matching names that begin with a dot.
    if (stem.isEmpty())
        return files;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& entry : entries) {
        // The entry must be the stem, a dot and a non-empty extension without a further dot: for
        // stem "items", "Items.DBF" matches, but "items.dbf.bak" and "items2.dbf" do not.
        if (entry.size() > stem.size() + 1 && entry.at(stem.size()) == QLatin1Char('.') &&
            QStringView(entry).left(stem.size()).compare(stem, Qt::CaseInsensitive) == 0 &&
            !QStringView(entry).mid(stem.size() + 1).contains(QLatin1Char('.')))
            files.append(dir.filePath(entry));
    }
    return files;
}

bool TableFiles::rename(const QString& path, const QString& newPath, QString* error)
{
    auto failWith = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    const QStringList files = list(path);
    if (files.isEmpty())
        return failWith(QStringLiteral("%1: the table does not exist").arg(path));
    for (const QString& file : files) {
        // Canonical paths are compared, so a table opened through any spelling or link of its path
        // blocks the rename.
        if (TableLock::isHeld(QFileInfo(file).canonicalFilePath()))
            return failWith(QStringLiteral("%1: the table is open and cannot be renamed").arg(file));
    }
    const QFileInfo target(newPath);
    const QDir targetDir = target.dir();
    const QString newStem = target.completeBaseName();
    if (newStem.isEmpty())
        return failWith(QStringLiteral("%1: not a table name").arg(newPath));

    // The canonical source paths let the clash check below pass over target entries that are the
    // table's own files, as when only the letter case changes in the same folder.
    QStringList sources;
    for (const QString& file : files)
        sources.append(QFileInfo(file).canonicalFilePath());
    const QStringList existing = targetDir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    QList<QPair<QString, QString>> moves;
    for (const QString& file : files) {
        const QString name = QFileInfo(file).fileName();
        // The extension is cut from the first dot at or after the old stem's length, so each file
        // keeps its own extension spelling: "Items.DBF" renamed to "stock" becomes "stock.DBF".
        const QString newName =
            newStem + name.mid(name.indexOf(QLatin1Char('.'), QFileInfo(path).completeBaseName().size()));
        for (const QString& entry : existing) {
            const QString entryPath = QFileInfo(targetDir.filePath(entry)).canonicalFilePath();
            if (entry.compare(newName, Qt::CaseInsensitive) == 0 && !sources.contains(entryPath))
                return failWith(QStringLiteral("%1: cannot rename the table, %2 exists already")
                                    .arg(path, targetDir.filePath(entry)));
        }
        moves.append({file, targetDir.filePath(newName)});
    }
    // Files are moved one at a time; on a failure the moves already made are renamed back in
    // reverse order, with their results unchecked.
    for (qsizetype i = 0; i < moves.size(); ++i) {
        if (!QFile::rename(moves[i].first, moves[i].second)) {
            for (qsizetype j = i - 1; j >= 0; --j)
                QFile::rename(moves[j].second, moves[j].first);
            return failWith(QStringLiteral("%1: cannot rename to %2").arg(moves[i].first, moves[i].second));
        }
    }
    return true;
}

QString TableFiles::findCompanion(const QString& tablePath, const QString& extension, QString* reason)
{
    const QFileInfo info(tablePath);
    const QString wanted = info.completeBaseName() + QLatin1Char('.') + extension;
    const QDir dir = info.absoluteDir();
    // The given and the upper-cased extension are looked up directly before any scan; dir is
    // absolute, so any path returned is absolute.
    for (const QString& name : {wanted, info.completeBaseName() + QLatin1Char('.') + extension.toUpper()}) {
        if (QFileInfo(dir.filePath(name)).isFile())
            return dir.filePath(name);
    }
    // opendir is used so that a folder that cannot be opened sets errno, which goes into *reason,
    // and is not mistaken for a folder without the file.
    DIR* folder = ::opendir(QFile::encodeName(dir.path()).constData());
    if (!folder) {
        if (reason)
            *reason = QString::fromLocal8Bit(std::strerror(errno));
        return {};
    }
    QString found;
    while (const dirent* entry = ::readdir(folder)) {
        const QString name = QFile::decodeName(entry->d_name);
        // Only regular files count, so a folder of that name is passed over; the first match in
        // readdir order wins.
        if (name.compare(wanted, Qt::CaseInsensitive) == 0 && QFileInfo(dir.filePath(name)).isFile()) {
            found = dir.filePath(name);
            break;
        }
    }
    ::closedir(folder);
    return found;
}

} // namespace zt
