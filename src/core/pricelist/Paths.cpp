#include "core/pricelist/Paths.h"

#include "core/pricelist/ListSchema.h"
#include "core/tables/Table.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace zt {

Paths::Paths(const QString& programDir)
{
    QString dir = QDir(programDir).absolutePath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    m_programDir = dir;
}

QString Paths::native(const QString& relative) const
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool trailing = rel.endsWith(QLatin1Char('/'));
    const QStringList parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = m_programDir;
    bool existing = true; // once a component is missing, the rest are taken as given
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        QString chosen = part;
        if (existing) {
            if (!QFileInfo::exists(current + part)) {
                existing = false;
                const QStringList entries =
                    QDir(current).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
                for (const QString& entry : entries) {
                    if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                        chosen = entry;
                        existing = true;
                        break;
                    }
                }
            }
        }
        current += chosen;
        if (i + 1 < parts.size() || trailing)
            current += QLatin1Char('/');
    }
    return current;
}

const QStringList& Paths::installedFolders()
{
    static const QStringList folders{QStringLiteral("Db-d"), QStringLiteral("Help Files"),
                                     QStringLiteral("Price Lists"), QStringLiteral("Backup Files")};
    return folders;
}

bool Paths::needsLayout(const QString& dir)
{
    return !QFileInfo::exists(Paths(dir).native(RelPath::DbDir + RelPath::RegistryFile));
}

bool Paths::prepareProgramFolder(const QString& dir, const QString& installed, QString* error)
{
    if (!needsLayout(dir))
        return true;
    const QDir folder(dir);
    if (folder.exists() && !folder.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (error)
            *error = QStringLiteral("%1: the folder is not empty and holds no %2; choose an empty folder or a program "
                                    "folder")
                         .arg(dir, RelPath::DbDir + RelPath::RegistryFile);
        return false;
    }
    return layOut(dir, installed, error);
}

bool Paths::layOut(const QString& dir, const QString& from, QString* error)
{
    const Paths source(from);
    if (!QFileInfo::exists(source.native(RelPath::DbDir + RelPath::RegistryFile))) {
        if (error)
            *error = QStringLiteral("%1: the installed files are missing (no %2)")
                         .arg(source.programDir(), RelPath::DbDir + RelPath::RegistryFile);
        return false;
    }
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("%1: cannot create the folder").arg(dir);
        return false;
    }
    // The templates and the help are copied; the registry starts empty and the list and
    // backup folders start without lists, whatever the source folder has been used for.
    const Paths target(dir);
    for (const QString& folder : {QStringLiteral("Db-d"), QStringLiteral("Help Files")}) {
        const QString sourceFolder = source.native(folder);
        if (!QFileInfo(sourceFolder).isDir())
            continue;
        const QString to = target.native(folder + QLatin1Char('/'));
        QDir().mkpath(to);
        QDirIterator it(sourceFolder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString relative = file.mid(sourceFolder.size() + 1);
            const QString out = to + relative;
            if (folder == QLatin1String("Db-d") &&
                relative.startsWith(QStringLiteral("Sequences."), Qt::CaseInsensitive))
                continue;
            if (it.fileInfo().isDir()) {
                QDir().mkpath(out);
            } else if (!QFileInfo::exists(out) && !QFile::copy(file, out)) {
                if (error)
                    *error = QStringLiteral("%1: cannot copy to %2").arg(file, out);
                return false;
            } else {
                QFile::setPermissions(out, QFile::permissions(out) | QFile::WriteOwner);
            }
        }
    }
    QDir().mkpath(target.native(RelPath::PriceListsDir));
    QDir().mkpath(target.native(RelPath::BackupDir + RelPath::PriceListsDir));
    const QString registry = target.native(RelPath::DbDir + RelPath::RegistryFile);
    if (Table::tableFiles(registry).isEmpty() && !Table::create(registry, ListSchema::registryFields(), error))
        return false;
    return true;
}

} // namespace zt
