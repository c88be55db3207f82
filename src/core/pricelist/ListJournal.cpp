#include "core/pricelist/ListJournal.h"

#include "core/pricelist/ListLock.h"

#include "core/pricelist/PriceListStore.h"
#include "core/tables/TableFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace zt {
namespace {

const QString kStaging = QStringLiteral(".zantrove-staged");
const QString kJournal = QStringLiteral(".zantrove-journal");
const QString kTemporary = kJournal + QStringLiteral(".tmp");
// Version 1 wrote the names as they are; version 2 escapes '%', tab, line feed and the other control characters as
// %XX, so that any name a file may have keeps its fields and lines apart.
const QByteArray kFirstLine = "zantrove list journal 2";
const QByteArray kFirstLineV1 = "zantrove list journal 1";
const QByteArray kLastLine = "end";

// One step of a journal: rename `from` over `to`, or remove `to` (from empty). Names are
// relative to the list folder.
struct Step {
    QString from;
    QString to;
    bool folder = false; // with `from` empty: `to` is an empty folder that goes
    bool make = false;   // with `from` empty: `to` is a folder that is made
};

bool failWith(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool exists(const QString& path)
{
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

// Carries out the steps; a step already done (its source gone, its target there; a removed
// file or folder already gone) is passed over. The folder a renamed file goes into is made when
// missing. stop, when given, is asked before each step.
bool runSteps(const QString& folder, const QList<Step>& steps, const std::function<bool()>& stop, QString* error)
{
    const QDir dir(folder);
    QStringList touched{folder};
    const auto touch = [&](const QString& path) {
        const QString parent = QFileInfo(path).path();
        if (!touched.contains(parent))
            touched.append(parent);
    };
    for (const Step& step : steps) {
        if (stop && stop())
            return false;
        const QString to = dir.filePath(step.to);
        if (step.make) {
            if (!QFileInfo(to).isDir() && !QDir().mkpath(to))
                return failWith(error, QStringLiteral("%1: cannot create the folder").arg(to));
            touch(to);
            continue;
        }
        if (step.from.isEmpty()) {
            // Gone already, or done and then taken by a later step of the journal being carried out again: a file
            // under a folder that became a file (ENOTDIR), a file that became a folder (EISDIR), a folder that
            // became a file (ENOTDIR), or one that holds what was put there (ENOTEMPTY).
            const int result =
                step.folder ? ::rmdir(QFile::encodeName(to).constData()) : ::unlink(QFile::encodeName(to).constData());
            if (result != 0 && errno != ENOENT && errno != ENOTDIR && !(!step.folder && errno == EISDIR) &&
                !(step.folder && (errno == ENOTEMPTY || errno == EEXIST)))
                return failWith(error, QStringLiteral("%1: cannot remove the %2: %3")
                                           .arg(to, step.folder ? QStringLiteral("folder") : QStringLiteral("file"),
                                                systemError()));
            touch(to);
            continue;
        }
        const QString from = dir.filePath(step.from);
        if (!exists(from)) {
            if (exists(to))
                continue;
            return failWith(error, QStringLiteral("%1: the new version of %2 is missing").arg(from, to));
        }
        const QString parent = QFileInfo(to).path();
        if (!QFileInfo(parent).isDir() && !QDir().mkpath(parent))
            return failWith(error, QStringLiteral("%1: cannot create the folder").arg(parent));
        if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
            return failWith(error, QStringLiteral("%1: cannot rename to %2: %3").arg(from, to, systemError()));
        touch(to);
    }
    // Sub-folders first, the list folder last.
    for (auto it = touched.crbegin(); it != touched.crend(); ++it) {
        if (QFileInfo(*it).isDir() && !syncPath(*it, true, error))
            return false;
    }
    return true;
}

// Removes the journal, then the staging folder.
bool finish(const QString& folder, const std::function<bool()>& stop, QString* error)
{
    const QDir dir(folder);
    if (stop && stop())
        return false;
    if (!QFile::remove(dir.filePath(kJournal)))
        return failWith(error, QStringLiteral("%1: cannot remove the file").arg(dir.filePath(kJournal)));
    if (!syncPath(folder, true, error))
        return false;
    if (stop && stop())
        return false;
    QDir(dir.filePath(kStaging)).removeRecursively();
    return true;
}

QByteArray escaped(const QString& name)
{
    QByteArray out;
    for (const char c : name.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '%')
            out += '%' + QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
        else
            out += c;
    }
    return out;
}

QByteArray journalText(const QList<Step>& steps)
{
    QByteArray text = kFirstLine + '\n';
    for (const Step& step : steps) {
        if (step.make)
            text += "mkdir\t" + escaped(step.to) + '\n';
        else if (step.from.isEmpty())
            text += (step.folder ? "rmdir\t" : "remove\t") + escaped(step.to) + '\n';
        else
            text += "rename\t" + escaped(step.from) + '\t' + escaped(step.to) + '\n';
    }
    return text + kLastLine + '\n';
}

// A name of a journal must stay inside the list folder.
bool plainName(const QString& name)
{
    if (name.isEmpty() || QDir::isAbsolutePath(name))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    return !parts.contains(u"..") && !parts.contains(u".") && !parts.contains(QString());
}

bool readJournal(const QString& path, QList<Step>* steps, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failWith(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    const QList<QByteArray> lines = file.readAll().split('\n');
    const auto damaged = [&] {
        return failWith(error, QStringLiteral("%1: the journal of an unfinished change is damaged").arg(path));
    };
    // Written in full before it got its name: the first line, the steps, "end", a last newline.
    if (lines.size() < 3 || (lines.first() != kFirstLine && lines.first() != kFirstLineV1) ||
        lines[lines.size() - 2] != kLastLine || !lines.last().isEmpty())
        return damaged();
    const bool escapes = lines.first() == kFirstLine;
    const auto name = [escapes](const QByteArray& field) {
        return QString::fromUtf8(escapes ? QByteArray::fromPercentEncoding(field) : field);
    };
    for (qsizetype i = 1; i < lines.size() - 2; ++i) {
        const QList<QByteArray> fields = lines[i].split('\t');
        Step step;
        if (fields.size() == 3 && fields[0] == "rename")
            step = {name(fields[1]), name(fields[2])};
        else if (fields.size() == 2 && fields[0] == "remove")
            step = {QString(), name(fields[1])};
        else if (escapes && fields.size() == 2 && fields[0] == "rmdir")
            step = {QString(), name(fields[1]), true};
        else if (escapes && fields.size() == 2 && fields[0] == "mkdir")
            step = {QString(), name(fields[1]), false, true};
        else
            return damaged();
        if ((!step.from.isEmpty() && !plainName(step.from)) || !plainName(step.to))
            return damaged();
        steps->append(step);
    }
    return true;
}

} // namespace

bool syncPath(const QString& path, bool folder, QString* error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return failWith(error, QStringLiteral("%1: %2").arg(path, systemError()));
    const bool ok = ::fsync(fd) == 0;
    const QString message = ok ? QString() : systemError();
    ::close(fd);
    return ok || failWith(error, QStringLiteral("%1: cannot write to the disk: %2").arg(path, message));
}

ListJournal::ListJournal(const QString& listFolder) : m_folder(listFolder) {}

ListJournal::~ListJournal()
{
    if (!m_decided && !m_stopped)
        discard();
}

QString ListJournal::stagingFolderName()
{
    return kStaging;
}

QString ListJournal::journalName()
{
    return kJournal;
}

bool ListJournal::begin(QString* error)
{
    if (!recoverList(m_folder, error))
        return false;
    const QDir dir(m_folder);
    if (!dir.mkdir(kStaging))
        return failWith(error, QStringLiteral("%1: cannot create the folder").arg(dir.filePath(kStaging)));
    return true;
}

QString ListJournal::stagingFolder() const
{
    return QDir(m_folder).filePath(kStaging);
}

QString ListJournal::staged(const QString& fileName) const
{
    return QDir(stagingFolder()).filePath(fileName);
}

bool ListJournal::stageCopy(const QString& tableFile, QString* error)
{
    const QString path = QDir(m_folder).filePath(tableFile);
    const QStringList files = TableFiles::list(path);
    if (files.isEmpty())
        return failWith(error, QStringLiteral("%1: the table does not exist").arg(path));
    for (const QString& file : files) {
        if (!PriceListStore::copyDataFile(file, staged(QFileInfo(file).fileName()), error))
            return false;
    }
    return true;
}

void ListJournal::replaceTable(const QString& tableFile)
{
    m_tables.append(tableFile);
}

void ListJournal::removeFile(const QString& fileName)
{
    m_removed.append(fileName);
}

void ListJournal::placeStaged(const QString& relativePath)
{
    m_placed.append(relativePath);
}

void ListJournal::removeFolder(const QString& relativePath)
{
    m_removedFolders.append(relativePath);
}

void ListJournal::makeFolder(const QString& relativePath)
{
    m_madeFolders.append(relativePath);
}

void ListJournal::discard()
{
    QDir(QDir(m_folder).filePath(kStaging)).removeRecursively();
}

bool ListJournal::stopHere()
{
    if (m_stopped || (m_stopHook && !m_stopHook(m_operation++)))
        m_stopped = true;
    return m_stopped;
}

bool ListJournal::commit(QString* error)
{
    const QDir dir(m_folder);
    const QString stopped = QStringLiteral("%1: the change was stopped").arg(m_folder);
    auto undecided = [&](const QString& message) {
        if (!m_stopped) {
            QFile::remove(dir.filePath(kTemporary));
            discard();
        }
        return failWith(error, message);
    };

    // The steps: each table's staged files over its files (in the letter case the list's
    // file has), then its old files that have no new version, then the single files.
    QList<Step> steps;
    QStringList stagedFiles;
    for (const QString& table : m_tables) {
        const QStringList files = TableFiles::list(staged(table));
        if (files.isEmpty())
            return undecided(QStringLiteral("%1: the table was not staged").arg(staged(table)));
        QStringList old = TableFiles::list(dir.filePath(table));
        for (const QString& file : files) {
            const QString name = QFileInfo(file).fileName();
            QString target = name;
            for (qsizetype i = 0; i < old.size(); ++i) {
                const QString oldName = QFileInfo(old[i]).fileName();
                if (oldName.compare(name, Qt::CaseInsensitive) == 0) {
                    target = oldName;
                    old.removeAt(i);
                    break;
                }
            }
            steps.append({kStaging + QLatin1Char('/') + name, target});
            stagedFiles.append(file);
        }
        for (const QString& file : old)
            steps.append({QString(), QFileInfo(file).fileName()});
    }
    // Removals before the placed files: a file may take the place of a folder that goes, and the other way round.
    for (const QString& name : m_removed)
        steps.append({QString(), name});
    for (const QString& name : m_removedFolders)
        steps.append({QString(), name, true});
    for (const QString& name : m_madeFolders)
        steps.append({QString(), name, false, true});
    QStringList stagedFolders;
    for (const QString& name : m_placed) {
        steps.append({kStaging + QLatin1Char('/') + name, name});
        stagedFiles.append(staged(name));
        for (QString parent = QFileInfo(name).path(); parent != QLatin1String("."); parent = QFileInfo(parent).path()) {
            if (!stagedFolders.contains(parent))
                stagedFolders.append(parent);
        }
    }

    // 1. The new versions on the disk.
    if (stopHere())
        return failWith(error, stopped);
    QString message;
    for (const QString& file : stagedFiles) {
        if (!syncPath(file, false, &message))
            return undecided(message);
    }
    for (const QString& folder : stagedFolders) {
        if (!syncPath(staged(folder), true, &message))
            return undecided(message);
    }
    if (!syncPath(dir.filePath(kStaging), true, &message))
        return undecided(message);

    // 2. The journal, complete on the disk before it gets its name.
    if (stopHere())
        return failWith(error, stopped);
    const QString temporary = dir.filePath(kTemporary);
    {
        QFile file(temporary);
        const QByteArray text = journalText(steps);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() || !file.flush())
            return undecided(QStringLiteral("%1: %2").arg(temporary, file.errorString()));
        if (::fsync(file.handle()) != 0)
            return undecided(QStringLiteral("%1: cannot write to the disk: %2").arg(temporary, systemError()));
    }
    if (stopHere())
        return failWith(error, stopped);
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(dir.filePath(kJournal)).constData()) !=
        0)
        return undecided(QStringLiteral("%1: cannot rename to %2: %3").arg(temporary, kJournal, systemError()));
    if (!syncPath(m_folder, true, &message)) {
        // Whether the rename reached the disk is not known: the journal stays and decides.
        m_decided = true;
        return failWith(error, message);
    }
    m_decided = true;

    // 3. and 4. The steps, then the journal and the staging folder go.
    const auto stop = [this] { return stopHere(); };
    if (!runSteps(m_folder, steps, stop, error) || !finish(m_folder, stop, error)) {
        if (m_stopped)
            return failWith(error, stopped);
        return false;
    }
    return true;
}

bool hasUnfinishedChange(const QString& listFolder)
{
    const QDir dir(listFolder);
    return exists(dir.filePath(kJournal)) || exists(dir.filePath(kTemporary)) ||
           QFileInfo(dir.filePath(kStaging)).isDir();
}

bool recoverList(const QString& listFolder, QString* error)
{
    if (!hasUnfinishedChange(listFolder))
        return true;
    // Staged files may be a writer's change in progress: only the list's writer may finish or drop
    // them. A process that writes the list holds the lock already, and takes it again here.
    const std::optional<ListLock> lock =
        ListLock::acquire(listFolder, ListLock::Mode::Exclusive, QStringLiteral("recovery"), error);
    if (!lock)
        return false;
    const QDir dir(listFolder);
    const QString journal = dir.filePath(kJournal);
    if (!exists(journal)) {
        // A change that never reached its commit: the list is as it was.
        QFile::remove(dir.filePath(kTemporary));
        const QString staging = dir.filePath(kStaging);
        if (QFileInfo(staging).isDir() && !QDir(staging).removeRecursively())
            return failWith(error, QStringLiteral("%1: cannot remove the folder").arg(staging));
        return true;
    }
    QList<Step> steps;
    return readJournal(journal, &steps, error) && runSteps(listFolder, steps, {}, error) &&
           finish(listFolder, {}, error);
}

} // namespace zt
