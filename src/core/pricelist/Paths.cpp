/*
 * Resolves the program folder and the paths below it, and decides whether a folder may become a
 * program folder and lays it out. A Paths object keeps an absolute program folder ending in '/',
 * and native() walks a stored relative path one component at a time, matching existing entries
 * without regard to letter case. prepareProgramFolder refuses an empty dir, the installation's own
 * data folder and a non-empty folder that belongs to something else. It returns at once for a
 * folder with a registry when no installation is found, and otherwise hands the folder to layOut.
 * layOut writes the manifest first, copies the installed files through InstalledFiles::update,
 * makes the list and backup folders and creates the registry only when no registry table exists.
 */
#include "core/pricelist/Paths.h"

#include "core/pricelist/InstalledFiles.h"
#include "core/pricelist/ListSchema.h"
#include "core/tables/Table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace zt {

Paths::Paths(const QString& programDir)
{
    // absolutePath resolves a relative folder against the current folder. The check below adds the
    // trailing '/', so that every path can be built as programDir + relative. For the root folder
    // "/" the check keeps the separator from being doubled.
    QString dir = QDir(programDir).absolutePath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    m_programDir = dir;
}

QString Paths::native(const QString& relative) const
{
    QString rel = relative;
    // Stored forms such as "Price Lists\Default\" use backslashes, so they are turned into slashes
    // before the path is split into components.
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The trailing separator is remembered here because the split below drops empty parts,
    // including the last one.
    const bool trailing = rel.endsWith(QLatin1Char('/'));
    // SkipEmptyParts also collapses doubled separators, so "Db-d\\\\Sequences.Dbf" gives the two
    // components "Db-d" and "Sequences.Dbf".
    const QStringList parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = m_programDir;
    bool existing = true; // once a component is missing, the rest are taken as given
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        QString chosen = part;
        if (existing) {
            // The name is kept as given when it exists exactly as written. Only a missing name
            // costs a listing of the folder it should be in.
            if (!QFileInfo::exists(current + part)) {
                existing = false;
                // Hidden and system entries are listed too, so a dot file can also be matched.
                // When several entries differ only in case, the first one the listing returns
                // wins.
                const QStringList entries =
                    QDir(current).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
                for (const QString& entry : entries) {
                    if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                        chosen = entry;
                        // A match keeps the walk going, so the next component is looked up inside
                        // the folder found. For example, programDir "/home/user/Zantrove/" and
                        // "price lists\Default\" give "/home/user/Zantrove/Price Lists/Default/"
                        // when "Price Lists/Default" exists on disk.
                        existing = true;
                        break;
                    }
                }
            }
        }
        current += chosen;
        // A separator goes between components, and after the last one only when the relative part
        // ended in one.
        if (i + 1 < parts.size() || trailing)
            current += QLatin1Char('/');
    }
    // An empty relative part gives the program folder itself, with its trailing '/'.
    return current;
}

const QStringList& Paths::installedFolders()
{
    // A function-local static, so the list is built on the first call and the reference returned
    // stays valid for the whole run.
    static const QStringList folders{QStringLiteral("Db-d"), QStringLiteral("Help Files"),
                                     QStringLiteral("Price Lists"), QStringLiteral("Backup Files")};
    return folders;
}

QString Paths::defaultProgramDir()
{
    // The environment variable wins over the home folder, and a relative value is made absolute
    // against the current folder.
    const QString chosen = qEnvironmentVariable("ZANTROVE_HOME");
    if (!chosen.isEmpty())
        return QDir(chosen).absolutePath();
    // Without a home folder there is no default (QDir::homePath() would give the root).
    if (qEnvironmentVariable("HOME").isEmpty())
        return QString();
    // For example, HOME=/home/user gives "/home/user/Zantrove".
    return QDir(QDir::homePath()).filePath(QStringLiteral("Zantrove"));
}

QString Paths::chooseProgramDir(const QString& given)
{
    // An empty argument means that no --program-dir was given.
    return given.isEmpty() ? defaultProgramDir() : QDir(given).absolutePath();
}

QString Paths::chooseAnotherText()
{
    return QStringLiteral("Choose another program folder with --program-dir DIR or the environment variable "
                          "ZANTROVE_HOME.");
}

bool Paths::needsLayout(const QString& dir)
{
    // native() finds the registry file even when its folder or name differs in case on disk.
    return !QFileInfo::exists(Paths(dir).native(RelPath::DbDir + RelPath::RegistryFile));
}

bool Paths::isOldVersionFolder(const QString& dir)
{
    const Paths paths(dir);
    // isFile, so a folder that happens to carry one of these names does not count.
    return QFileInfo(paths.native(QStringLiteral("Zantrove2001.Cfg"))).isFile() ||
           QFileInfo(paths.native(RelPath::PriceListsDir + QStringLiteral("ZT2001.Cfg"))).isFile();
}

namespace {

bool sameFolder(const QString& a, const QString& b)
{
    // canonicalFilePath is empty for a path that does not exist, so two missing folders never
    // count as the same. Symbolic links are resolved, so a link to the installed folder is caught.
    const QString first = QFileInfo(a).canonicalFilePath();
    return !first.isEmpty() && first == QFileInfo(b).canonicalFilePath();
}

} // namespace

bool Paths::prepareProgramFolder(const QString& dir, const QString& installed, QString* error,
                                 const QStringList& searched)
{
    // defaultProgramDir returns an empty string when HOME is unset, and that empty string arrives
    // here.
    if (dir.isEmpty()) {
        if (error)
            *error = QStringLiteral("No program folder: the environment variable HOME is not set, so there is no "
                                    "~/Zantrove. %1")
                         .arg(chooseAnotherText());
        return false;
    }
    // An installation's data folder ("/usr/share/zantrove", or "share/zantrove" of a build) is
    // never a program folder, whichever installation the program itself uses.
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    // The folder is refused when it is the given installation itself, or when it is any folder
    // whose real path ends in "/share/zantrove" and holds installed files. canonical is empty for
    // a folder that does not exist, so a new folder never matches the second test.
    if ((!installed.isEmpty() && sameFolder(dir, installed)) ||
        (canonical.endsWith(QLatin1String("/share/zantrove")) && InstalledFiles::holdsInstalledFiles(dir))) {
        if (error)
            *error = QStringLiteral("%1 holds the installed files, which are never written. %2")
                         .arg(QDir::toNativeSeparators(dir), chooseAnotherText());
        return false;
    }
    if (!needsLayout(dir) && !InstalledFiles::holdsInstalledFiles(installed))
        return true; // a program folder, used as it is where no installation is found
    // A folder holding the record of installed files is ours, though its lay-out may have been
    // cut short before the registry was made: it is finished like a new one.
    const QDir folder(dir);
    // The folder is refused only when all of these hold: it has no registry, it exists, it holds
    // at least one entry (hidden ones count), it is not an older-version folder, and it has no
    // manifest. A missing or empty folder, an older-version folder and a half-laid-out folder of
    // ours all fall through to layOut.
    if (needsLayout(dir) && folder.exists() &&
        !folder.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot) &&
        !isOldVersionFolder(dir) && !QFileInfo::exists(folder.filePath(InstalledFiles::manifestName()))) {
        if (error)
            *error = QStringLiteral("%1: the folder is not empty and holds no %2; choose an empty folder or a program "
                                    "folder")
                         .arg(dir, RelPath::DbDir + RelPath::RegistryFile);
        return false;
    }
    // A folder that already has a registry also reaches this point when an installation is found;
    // layOut then brings its installed copies up to date.
    return layOut(dir, installed, error, searched);
}

bool Paths::layOut(const QString& dir, const QString& from, QString* error, const QStringList& searched)
{
    // Sets the message only when error is non-null and always returns false, so each check below
    // ends in a single return.
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    if (!InstalledFiles::holdsInstalledFiles(from)) {
        // The folders named in the message are from first and then searched, without duplicates
        // and with native separators. For example, from "/usr/share/zantrove" and searched
        // {"/usr/share/zantrove", "/opt/z"} give "... in /usr/share/zantrove or /opt/z".
        QStringList folders = searched;
        if (!from.isEmpty())
            folders.prepend(from);
        folders.removeDuplicates();
        for (QString& folder : folders)
            folder = QDir::toNativeSeparators(folder);
        // The marker file is shown with slashes, as "Db-d/Default.If".
        const QString marker = QString(RelPath::DbDir + RelPath::InfoTemplate).replace(u'\\', u'/');
        if (folders.isEmpty())
            return fail(
                QStringLiteral("The installed files are missing: no folder of them was found (no %1)").arg(marker));
        return fail(QStringLiteral("The installed files are missing: there is no %1 in %2; install Zantrove again")
                        .arg(marker, folders.join(QStringLiteral(" or "))));
    }
    const QString cannotCreate = QStringLiteral("Zantrove cannot create the folder \"%1\". %2");
    // mkpath also succeeds when the folder already exists, so a folder that is being finished
    // passes this step.
    if (!QDir().mkpath(dir))
        return fail(cannotCreate.arg(QDir::toNativeSeparators(QDir(dir).absolutePath()), chooseAnotherText()));
    const Paths target(dir);
    // The record of copied files comes first: a lay-out cut short leaves a folder that is
    // recognised as ours and finished on the next start.
    const QString manifest = target.programDir() + InstalledFiles::manifestName();
    // An existing manifest is left as it is, because opening it WriteOnly would truncate it. A new
    // manifest is left empty and is closed when record goes out of scope.
    if (!QFileInfo::exists(manifest)) {
        QFile record(manifest);
        if (!record.open(QIODevice::WriteOnly))
            return fail(cannotCreate.arg(QDir::toNativeSeparators(manifest), chooseAnotherText()));
    }
    QString message;
    // The message from InstalledFiles::update is passed on with the hint about choosing another
    // folder added.
    if (!InstalledFiles::update(dir, from, &message))
        return fail(QStringLiteral("%1. %2").arg(message, chooseAnotherText()));
    // The registry starts empty and the list and backup folders without lists, whatever the
    // source folder has been used for.
    for (const QString& folder : {RelPath::PriceListsDir, RelPath::BackupDir + RelPath::PriceListsDir}) {
        // The folders are "Price Lists" and "Backup Files/Price Lists". native() reuses existing
        // folders whose names differ only in case instead of making a second one.
        const QString path = target.native(folder);
        if (!QDir().mkpath(path))
            return fail(cannotCreate.arg(QDir::toNativeSeparators(QDir::cleanPath(path)), chooseAnotherText()));
    }
    const QString registry = target.native(RelPath::DbDir + RelPath::RegistryFile);
    // An existing registry is never replaced. A new one gets the registry fields, and
    // Table::create's message is passed through as it stands.
    if (Table::tableFiles(registry).isEmpty() && !Table::create(registry, ListSchema::registryFields(), error))
        return false;
    return true;
}

} // namespace zt
