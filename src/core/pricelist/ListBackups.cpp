#include "core/pricelist/ListBackups.h"

#include "core/pricelist/ListJournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <signal.h>
#include <unistd.h>
#include <zip.h>

namespace zt {
namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss");
const QString kPartial = QStringLiteral(".part-");
// Where an archive is unpacked, inside the list folder, before it is put in place.
const QString kUnpacked = QStringLiteral(".zantrove-restoring");

bool failWith(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// "2026-12-13_15-20-05.zip", or with "-2", "-3", ... for a second archive made in the same second.
const QRegularExpression& archiveName()
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d)(?:-(\\d{1,4}))?\\.zip$"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

struct Parsed {
    QDateTime made;
    int sequence = 1;
};

std::optional<Parsed> parse(const QString& fileName)
{
    const QRegularExpressionMatch m = archiveName().match(fileName);
    if (!m.hasMatch())
        return std::nullopt;
    Parsed p;
    p.made = QDateTime::fromString(m.captured(1), kDateFormat);
    if (!p.made.isValid())
        return std::nullopt;
    if (m.hasCaptured(2))
        p.sequence = m.captured(2).toInt();
    return p;
}

bool processRuns(qint64 pid)
{
    return pid == QCoreApplication::applicationPid() || ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

QString zipError(zip_t* archive)
{
    return QString::fromLocal8Bit(zip_strerror(archive));
}

QString zipOpenError(int code)
{
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

// A name inside an archive that stays inside the list folder: relative, '/' separated, no "." or ".." steps.
bool safeName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')))
        return false;
    QString path = name;
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QStringList parts = path.split(QLatin1Char('/'));
    return std::none_of(parts.begin(), parts.end(), [](const QString& part) {
        return part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..");
    });
}

// A file of the list folder's top level that is put in place through the journal: "stem.ext", as a table's files
// are named.
bool journalled(const QString& relativePath)
{
    if (relativePath.contains(QLatin1Char('/')))
        return false;
    const QFileInfo info(relativePath);
    return !info.completeBaseName().isEmpty() && !info.suffix().isEmpty();
}

// Every file and folder of `root` a backup holds, relative and '/' separated, folders before what they hold.
QStringList backedUpEntries(const QString& root)
{
    QStringList entries;
    QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        it.next();
        const QString relative = base.relativeFilePath(it.filePath());
        if (!ListBackups::leftOut(relative))
            entries.append(it.fileInfo().isDir() ? relative + QLatin1Char('/') : relative);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace

ListBackups::ListBackups(const QString& listFolder, const QString& backupFolder)
    : m_list(listFolder), m_backups(backupFolder)
{
}

bool ListBackups::leftOut(const QString& relativePath)
{
    const QString top = relativePath.section(QLatin1Char('/'), 0, 0);
    return top.compare(QLatin1String("upload files"), Qt::CaseInsensitive) == 0 ||
           top.compare(QLatin1String("cgi-bin"), Qt::CaseInsensitive) == 0 ||
           top.startsWith(QLatin1String(".zantrove")) || top.startsWith(QLatin1String(".zt-"));
}

QList<BackupArchive> ListBackups::list() const
{
    struct Entry {
        BackupArchive archive;
        int sequence;
    };
    QList<Entry> entries;
    const QFileInfoList files = QDir(m_backups).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        const auto parsed = parse(file.fileName());
        if (!parsed)
            continue;
        entries.append({{file.filePath(), file.fileName(), parsed->made, file.size()}, parsed->sequence});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.archive.made != b.archive.made ? a.archive.made > b.archive.made : a.sequence > b.sequence;
    });
    QList<BackupArchive> out;
    for (const Entry& e : entries)
        out.append(e.archive);
    return out;
}

std::optional<BackupArchive> ListBackups::find(const QString& name) const
{
    const QString wanted =
        name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".zip");
    for (const BackupArchive& a : list()) {
        if (a.fileName.compare(wanted, Qt::CaseInsensitive) == 0)
            return a;
    }
    return std::nullopt;
}

bool ListBackups::create(QString* archive, QString* error)
{
    if (!QDir().mkpath(m_backups))
        return failWith(error, QStringLiteral("%1: cannot create the folder").arg(m_backups));
    const QDir dir(m_backups);
    // What killed backups left: their unfinished archives.
    for (const QString& entry : dir.entryList({QStringLiteral("*.zip") + kPartial + QLatin1Char('*')}, QDir::Files)) {
        bool number = false;
        const qint64 pid = entry.mid(entry.lastIndexOf(kPartial) + kPartial.size()).toLongLong(&number);
        if (number && !processRuns(pid))
            QFile::remove(dir.filePath(entry));
    }
    const QString stamp = QDateTime::currentDateTime().toString(kDateFormat);
    QString name = stamp + QStringLiteral(".zip");
    for (int n = 2; QFileInfo::exists(dir.filePath(name)); ++n)
        name = QStringLiteral("%1-%2.zip").arg(stamp).arg(n);
    const QString target = dir.filePath(name);
    const QString partial = target + kPartial + QString::number(QCoreApplication::applicationPid());

    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(partial).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip)
        return failWith(error, QStringLiteral("%1: cannot create the archive: %2").arg(partial, zipOpenError(code)));
    auto abandon = [&](const QString& message) {
        zip_discard(zip);
        QFile::remove(partial);
        return failWith(error, message);
    };
    const QDir list(m_list);
    for (const QString& entry : backedUpEntries(m_list)) {
        const QByteArray entryName = entry.toUtf8();
        if (entry.endsWith(QLatin1Char('/'))) {
            if (zip_dir_add(zip, entryName.constData(), ZIP_FL_ENC_UTF_8) < 0)
                return abandon(QStringLiteral("%1: %2").arg(partial, zipError(zip)));
            continue;
        }
        const QString path = list.filePath(entry);
        zip_source_t* source = zip_source_file(zip, QFile::encodeName(path).constData(), 0, -1);
        if (!source)
            return abandon(QStringLiteral("%1: cannot read the file: %2").arg(path, zipError(zip)));
        if (zip_file_add(zip, entryName.constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            return abandon(QStringLiteral("%1: %2").arg(partial, zipError(zip)));
        }
    }
    // The files are read and compressed here.
    if (zip_close(zip) != 0)
        return abandon(QStringLiteral("%1: cannot write the archive: %2").arg(partial, zipError(zip)));
    {
        QFile written(partial);
        if (!written.open(QIODevice::ReadOnly) || !written.flush())
            return failWith(error, QStringLiteral("%1: the archive cannot be read back").arg(partial));
        ::fsync(written.handle());
    }
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        return failWith(error, QStringLiteral("%1: cannot put the archive in place").arg(target));
    }
    if (archive)
        *archive = target;
    prune();
    return true;
}

void ListBackups::prune() const
{
    const QList<BackupArchive> archives = list();
    for (qsizetype i = Kept; i < archives.size(); ++i)
        QFile::remove(archives[i].path);
}

bool ListBackups::restore(const QString& archivePath, QString* error)
{
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip)
        return failWith(error, QStringLiteral("%1: cannot open the archive: %2").arg(archivePath, zipOpenError(code)));
    struct Closer {
        zip_t* zip;
        ~Closer() { zip_discard(zip); }
    } closer{zip};

    // Everything is unpacked and checked (names, sizes, checksums) before the list changes.
    const QDir list(m_list);
    const QString unpacked = list.filePath(kUnpacked);
    QDir(unpacked).removeRecursively();
    if (!list.mkdir(kUnpacked))
        return failWith(error, QStringLiteral("%1: cannot create the folder").arg(unpacked));
    struct Remover {
        QString folder;
        ~Remover() { QDir(folder).removeRecursively(); }
    } remover{unpacked};
    const QDir into(unpacked);
    QSet<QString> files;
    QSet<QString> folders;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        if (!safeName(name) || leftOut(name))
            return failWith(error, QStringLiteral("%1: the archive holds a name that is not part of a list: \"%2\"")
                                       .arg(archivePath, name));
        if (name.endsWith(QLatin1Char('/'))) {
            folders.insert(name.chopped(1));
            if (!into.mkpath(name))
                return failWith(error, QStringLiteral("%1: cannot create the folder").arg(into.filePath(name)));
            continue;
        }
        files.insert(name);
        const QString path = into.filePath(name);
        into.mkpath(QFileInfo(name).path());
        QFile out(path);
        zip_file_t* in = zip_fopen_index(zip, zip_uint64_t(i), 0);
        if (!in || !out.open(QIODevice::WriteOnly)) {
            if (in)
                zip_fclose(in);
            return failWith(error, QStringLiteral("%1: cannot unpack \"%2\": %3")
                                       .arg(archivePath, name, in ? out.errorString() : zipError(zip)));
        }
        char buffer[65536];
        zip_int64_t n = 0;
        bool written = true;
        while ((n = zip_fread(in, buffer, sizeof buffer)) > 0)
            written = written && out.write(buffer, n) == n;
        const QString readError = n < 0 ? QString::fromLocal8Bit(zip_file_strerror(in)) : QString();
        zip_fclose(in);
        if (!readError.isEmpty())
            return failWith(error, QStringLiteral("%1: \"%2\" is damaged: %3").arg(archivePath, name, readError));
        if (!written || !out.flush() || ::fsync(out.handle()) != 0)
            return failWith(error, QStringLiteral("%1: cannot write the file").arg(path));
    }

    // The top-level files (tables, information files) go in place all at once.
    ListJournal journal(m_list);
    if (!journal.begin(error))
        return false;
    QSet<QString> stems;
    for (const QString& name : files) {
        if (!journalled(name))
            continue;
        if (!QFile::rename(into.filePath(name), journal.staged(name)))
            return failWith(error, QStringLiteral("%1: cannot stage the file").arg(journal.staged(name)));
        const QString stem = QFileInfo(name).completeBaseName().toLower();
        if (!stems.contains(stem)) {
            stems.insert(stem);
            journal.replaceTable(name);
        }
    }
    for (const QString& name : list.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (leftOut(name) || !journalled(name))
            continue;
        if (!stems.contains(QFileInfo(name).completeBaseName().toLower()))
            journal.removeFile(name);
    }
    if (!journal.commit(error))
        return false;

    // Then the rest, file by file: the archive's files over the list's, and what the archive does not hold goes.
    for (const QString& name : files) {
        if (journalled(name))
            continue;
        const QString target = list.filePath(name);
        if (QFileInfo(target).isDir() && !QDir(target).removeRecursively())
            return failWith(error, QStringLiteral("%1: cannot remove the folder").arg(target));
        list.mkpath(QFileInfo(name).path());
        if (::rename(QFile::encodeName(into.filePath(name)).constData(), QFile::encodeName(target).constData()) != 0)
            return failWith(error, QStringLiteral("%1: cannot put the file in place").arg(target));
    }
    for (const QString& folder : folders)
        list.mkpath(folder);
    const QStringList present = backedUpEntries(m_list);
    for (auto it = present.crbegin(); it != present.crend(); ++it) {
        const QString& entry = *it;
        if (entry.endsWith(QLatin1Char('/'))) {
            const QString folder = entry.chopped(1);
            if (!folders.contains(folder) && QDir(list.filePath(folder)).isEmpty())
                list.rmdir(folder);
        } else if (!journalled(entry) && !files.contains(entry)) {
            QFile::remove(list.filePath(entry));
        }
    }
    return true;
}

} // namespace zt
