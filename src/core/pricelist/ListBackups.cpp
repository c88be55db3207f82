/*
 * Makes and restores dated zip archives of a price-list folder through libzip. create() gathers
 * entries with backedUpEntries(), writes them to a ".part-<pid>" file, flushes it, renames it to
 * its dated name, flushes the folder and then lets prune() drop the oldest beyond Kept. list(),
 * find() and prune() see only names that parse() accepts, ordered newest first. restore() unpacks
 * an archive into a ListJournal's staging folder and checks every name and every table. It then
 * queues the removals, folders and files, and commits them in one step.
 */
#include "core/pricelist/ListBackups.h"

#include "core/pricelist/ListJournal.h"
#include "core/pricelist/ListSchema.h"
#include "core/tables/Table.h"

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
#include <cstring>

#include <fcntl.h>

#include <signal.h>
#include <unistd.h>
#include <zip.h>

namespace zt {
namespace {

// create() builds archive names with this format and parse() reads them back with it; it holds no
// time zone, so two archives made in the same second differ only by their "-N" sequence.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss");
// Suffix of an unfinished archive; create() appends its process id to it, and its clean-up pass
// matches "*.zip" followed by this and anything.
const QString kPartial = QStringLiteral(".part-");
// Where restores of earlier versions unpacked an archive; a killed one may have left it.
const QString kUnpacked = QStringLiteral(".zantrove-restoring");

// Stores the message only when the caller asked for one and always returns false, so a call site
// can return the result directly.
bool failWith(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// "2026-12-13_15-20-05.zip", or with "-2", "-3", ... for a second archive made in the same second.
const QRegularExpression& archiveName()
{
    // Built once, on first use. Group 1 is the stamp and group 2 the optional sequence of one to
    // four digits: "<stamp>-12.zip" gives 12, "<stamp>.zip" gives none. The case of ".zip" does
    // not matter.
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d)(?:-(\\d{1,4}))?\\.zip$"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

struct Parsed {
    QDateTime made;
    // 1 for a name without a suffix, so the first archive of a second ranks below "-2", "-3" and
    // so on.
    int sequence = 1;
};

std::optional<Parsed> parse(const QString& fileName)
{
    const QRegularExpressionMatch m = archiveName().match(fileName);
    if (!m.hasMatch())
        return std::nullopt;
    Parsed p;
    p.made = QDateTime::fromString(m.captured(1), kDateFormat);
    // The pattern accepts impossible stamps such as a month of 13; fromString then gives an
    // invalid time, and the file is not taken for an archive.
    if (!p.made.isValid())
        return std::nullopt;
    if (m.hasCaptured(2))
        p.sequence = m.captured(2).toInt();
    return p;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The unfinished archive of a backup: "<archive>.zip.part-<pid>", and the file libzip writes it through before it
// gets that name, "<archive>.zip.part-<pid>.<random>". The process id, or -1 for another name.
qint64 partialOwner(const QString& fileName)
{
    static const QRegularExpression re(QStringLiteral("\\.zip\\.part-(\\d{1,10})(?:\\.[^/]*)?$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(fileName);
    // "x.zip.part-4711" and "x.zip.part-4711.ab12" both give 4711, while "x.zip" gives -1; ten
    // digits always fit in a qint64.
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

// A name as a message shows it on one line: control characters as \t, \n or \xNN.
QString visibleName(const QString& name)
{
    QString out;
    // A tab becomes the two characters \t, byte 0x01 becomes \x01 and DEL becomes \x7f; other
    // characters, non-ASCII ones included, are kept.
    for (QChar c : name) {
        if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

bool processRuns(qint64 pid)
{
    // This process counts as running. kill with signal 0 only tests whether the process exists,
    // and EPERM means it exists under another user. errno is read only after kill has failed,
    // because || stops at the first true.
    return pid == QCoreApplication::applicationPid() || ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

QString zipError(zip_t* archive)
{
    return QString::fromLocal8Bit(zip_strerror(archive));
}

QString zipOpenError(int code)
{
    zip_error_t e;
    // Turns a zip_open error code into text through a temporary zip_error_t, which is released
    // before returning.
    zip_error_init_with_code(&e, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

// A name inside an archive that stays inside the list folder: relative, '/' separated, no "." or ".." steps, no
// control characters.
bool safeName(const QString& name)
{
    // Rejects, among others, "", "/x", "a\b" and "C:x"; the next check rejects a tab or a newline
    // anywhere in the name.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')))
        return false;
    if (std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; }))
        return false;
    QString path = name;
    // A folder entry keeps its trailing '/', so "a/b/" is checked as "a/b"; "a//b", "./a" and
    // "a/../b" fail on their empty, "." or ".." step.
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QStringList parts = path.split(QLatin1Char('/'));
    return std::none_of(parts.begin(), parts.end(), [](const QString& part) {
        return part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..");
    });
}

// Every file and folder of `root` a backup holds, relative and '/' separated, folders before what they hold.
QStringList backedUpEntries(const QString& root)
{
    QStringList entries;
    // Hidden entries are included and symbolic links skipped. The iterator still descends into
    // left-out folders, but leftOut() drops every entry beneath them by its first step.
    QDirIterator it(root, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        it.next();
        const QString relative = base.relativeFilePath(it.filePath());
        if (!ListBackups::leftOut(relative))
            entries.append(it.fileInfo().isDir() ? relative + QLatin1Char('/') : relative);
    }
    // A prefix sorts first, so "a/" comes before "a/x"; restore() walks this list backwards to
    // reach contents before their folder.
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
    // Only the first step counts: "cgi-bin/x" and "CGI-BIN" are left out, while "docs/cgi-bin" is
    // kept. The two folder names compare without case, the two prefixes with case.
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
    // The name order only fixes the reading order; the sort below gives the real order.
    const QFileInfoList files = QDir(m_backups).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        const auto parsed = parse(file.fileName());
        if (!parsed)
            continue;
        entries.append({{file.filePath(), file.fileName(), parsed->made, file.size()}, parsed->sequence});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        // A newer time comes first, then the higher sequence within one second: "<stamp>-3.zip",
        // "<stamp>-2.zip", "<stamp>.zip".
        return a.archive.made != b.archive.made ? a.archive.made > b.archive.made : a.sequence > b.sequence;
    });
    QList<BackupArchive> out;
    for (const Entry& e : entries)
        out.append(e.archive);
    return out;
}

std::optional<BackupArchive> ListBackups::find(const QString& name) const
{
    // "x" and "x.ZIP" both look for "x.zip", which is compared without case. Going through list()
    // means only names that parse() accepts can be found.
    const QString wanted =
        name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive) ? name : name + QStringLiteral(".zip");
    for (const BackupArchive& a : list()) {
        if (a.fileName.compare(wanted, Qt::CaseInsensitive) == 0)
            return a;
    }
    return std::nullopt;
}

bool ListBackups::create(QString* archive, QString* error, bool pruneAfter)
{
    if (!QDir().mkpath(m_backups))
        return failWith(error, QStringLiteral("%1: cannot create the folder").arg(m_backups));
    const QDir dir(m_backups);
    // What killed backups left: their unfinished archives.
    for (const QString& entry : dir.entryList({QStringLiteral("*.zip") + kPartial + QLatin1Char('*')}, QDir::Files)) {
        // pid 0, or -1 for a name partialOwner() cannot read, is left alone, and so is any file
        // whose process still runs, since that backup may still be writing.
        const qint64 pid = partialOwner(entry);
        if (pid > 0 && !processRuns(pid))
            QFile::remove(dir.filePath(entry));
    }
    const QString stamp = QDateTime::currentDateTime().toString(kDateFormat);
    QString name = stamp + QStringLiteral(".zip");
    // If "<stamp>.zip" is taken, "<stamp>-2.zip" is tried, then "-3", and so on; these are the
    // names archiveName() accepts.
    for (int n = 2; QFileInfo::exists(dir.filePath(name)); ++n)
        name = QStringLiteral("%1-%2.zip").arg(stamp).arg(n);
    const QString target = dir.filePath(name);
    const QString partial = target + kPartial + QString::number(QCoreApplication::applicationPid());

    int code = 0;
    // ZIP_TRUNCATE empties a file left under this same partial name.
    zip_t* zip = zip_open(QFile::encodeName(partial).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!zip)
        return failWith(error, QStringLiteral("%1: cannot create the archive: %2").arg(partial, zipOpenError(code)));
    // zip_discard drops the archive without writing it, and then the partial file goes, so a
    // failed create() leaves nothing under either name.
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
        // The whole file is taken (start 0, length -1); libzip reads its data when zip_close
        // writes the archive.
        zip_source_t* source = zip_source_file(zip, QFile::encodeName(path).constData(), 0, -1);
        if (!source)
            return abandon(QStringLiteral("%1: cannot read the file: %2").arg(path, zipError(zip)));
        if (zip_file_add(zip, entryName.constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            // zip_file_add failed, so the source still belongs to the caller and is freed here.
            zip_source_free(source);
            return abandon(QStringLiteral("%1: %2").arg(partial, zipError(zip)));
        }
    }
    // The files are read and compressed here.
    if (zip_close(zip) != 0)
        return abandon(QStringLiteral("%1: cannot write the archive: %2").arg(partial, zipError(zip)));
    // The archive counts once it, its name and the folder's entry are on the disk.
    QString message;
    if (!syncPath(partial, false, &message)) {
        QFile::remove(partial);
        return failWith(error, message);
    }
    // The rename stays within one folder, so the dated name appears only together with the whole
    // flushed archive.
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        message = QStringLiteral("%1: cannot put the archive in place: %2").arg(target, systemError());
        QFile::remove(partial);
        return failWith(error, message);
    }
    // Without the folder flush the rename might not survive a crash, so the archive is removed and
    // not reported as made.
    if (!syncPath(m_backups, true, &message)) {
        QFile::remove(target);
        return failWith(error, message);
    }
    if (archive)
        *archive = target;
    if (pruneAfter)
        prune();
    return true;
}

void ListBackups::prune(const QString& keep) const
{
    const QList<BackupArchive> archives = list();
    const QFileInfo kept(keep);
    qsizetype left = 0;
    for (const BackupArchive& archive : archives) {
        if (!keep.isEmpty() && QFileInfo(archive.path) == kept)
            continue;
        // With keep empty, the eleventh archive and every older one go. With keep given, it is
        // skipped and only nine others stay. For example, with 12 archives and keep the third
        // newest, the other 11 are counted and the two oldest go, leaving keep plus nine.
        if (++left > Kept - (keep.isEmpty() ? 0 : 1))
            QFile::remove(archive.path);
    }
}

bool ListBackups::restore(const QString& archivePath, QString* error, bool* decided)
{
    if (decided)
        *decided = false;
    int code = 0;
    // ZIP_CHECKCONS makes libzip check the archive's structure as it opens, so a damaged archive
    // fails before anything is unpacked.
    zip_t* zip = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!zip)
        return failWith(error, QStringLiteral("%1: cannot open the archive: %2").arg(archivePath, zipOpenError(code)));
    // Discards the read-only archive on every return below, the early failures included.
    struct Closer {
        zip_t* zip;
        ~Closer() { zip_discard(zip); }
    } closer{zip};

    // The whole new state of the list is unpacked into the staging folder of a journal and checked (names, sizes,
    // checksums, the tables) before anything in the list changes; one commit then puts it in place, removals
    // included, so that a restore cut short leaves the list as it was or as the archive has it.
    const QDir list(m_list);
    // This folder's name begins with ".zantrove", so leftOut() keeps it out of the entries
    // compared below; it is cleared before the journal begins.
    QDir(list.filePath(kUnpacked)).removeRecursively();
    ListJournal journal(m_list);
    // begin() first finishes or drops any unfinished change. A failure returned before commit
    // leaves the journal undecided, and its destructor then removes the staging folder.
    if (!journal.begin(error))
        return false;
    const QDir into(journal.stagingFolder());
    QSet<QString> files;
    QSet<QString> folders;
    // For "a/b" this inserts "a/b" and then "a"; QFileInfo("a").path() is ".", which ends the
    // loop.
    const auto addFolders = [&folders](QString path) {
        for (; !path.isEmpty() && path != QLatin1String("."); path = QFileInfo(path).path())
            folders.insert(path);
    };
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        // A missing name becomes empty and fails safeName(), like any name that would leave the
        // list folder.
        const char* raw = zip_get_name(zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        if (!safeName(name) || leftOut(name))
            return failWith(error, QStringLiteral("%1: the archive holds a name that is not part of a list: \"%2\"")
                                       .arg(archivePath, visibleName(name)));
        if (name.endsWith(QLatin1Char('/'))) {
            addFolders(name.chopped(1));
            if (!into.mkpath(name))
                return failWith(error, QStringLiteral("%1: cannot create the folder").arg(into.filePath(name)));
            continue;
        }
        files.insert(name);
        addFolders(QFileInfo(name).path());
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
        // A short write ends the loop with written false, and a negative n ends it as a read
        // error; both are reported after the entry is closed.
        while (written && (n = zip_fread(in, buffer, sizeof buffer)) > 0)
            written = out.write(buffer, n) == n;
        const QString readError = n < 0 ? QString::fromLocal8Bit(zip_file_strerror(in)) : QString();
        zip_fclose(in);
        if (!readError.isEmpty())
            return failWith(error, QStringLiteral("%1: \"%2\" is damaged: %3").arg(archivePath, name, readError));
        if (!written || !out.flush())
            return failWith(error, QStringLiteral("%1: cannot write the file: %2").arg(path, out.errorString()));
    }

    // A list the program cannot open is no list to restore: every table opens, as a backup checks before it copies.
    for (ListTable column : ListSchema::tableCopyOrder()) {
        const QString name = ListSchema::fileName(ListSchema::ListNameSet, column);
        QString reason;
        const QStringList tableFiles = Table::tableFiles(into.filePath(name));
        // The table's own file must be among its files, compared without case, before opening it
        // is even tried.
        if (std::none_of(tableFiles.begin(), tableFiles.end(), [&name](const QString& file) {
                return QFileInfo(file).fileName().compare(name, Qt::CaseInsensitive) == 0;
            }))
            return failWith(
                error, QStringLiteral("%1: the archive holds no list: the table %2 is missing").arg(archivePath, name));
        if (!Table::open(into.filePath(name), &reason, Table::Access::ReadOnly))
            return failWith(
                error,
                QStringLiteral("%1: the table %2 in the archive does not open: %3").arg(archivePath, name, reason));
    }

    // The steps: what the archive lacks goes (files, then folders, the deepest first), its folders are made, its
    // files take their places. The generated output and the program's own files stay.
    const QStringList present = backedUpEntries(m_list);
    // Walking backwards removes each folder's contents before the folder. A removed folder that
    // the archive also holds is never queued, because folders has it.
    for (auto it = present.crbegin(); it != present.crend(); ++it) {
        if (it->endsWith(QLatin1Char('/'))) {
            if (!folders.contains(it->chopped(1)))
                journal.removeFolder(it->chopped(1));
        } else if (!files.contains(*it)) {
            journal.removeFile(*it);
        }
    }
    // The sets have no order; sorting makes each parent folder come before its children and keeps
    // the journal's steps stable.
    QStringList made(folders.begin(), folders.end());
    std::sort(made.begin(), made.end());
    for (const QString& folder : made)
        journal.makeFolder(folder);
    QStringList placed(files.begin(), files.end());
    std::sort(placed.begin(), placed.end());
    for (const QString& file : placed)
        journal.placeStaged(file);
    if (m_stopHook)
        journal.setStopHook(m_stopHook);
    if (journal.commit(error))
        return true;
    // Reached only when commit() failed; decided stays false for the failures returned earlier.
    if (decided)
        *decided = journal.decided();
    return false;
}

} // namespace zt
