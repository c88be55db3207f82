/*
 * Takes and gives up the list lock and the two single-holder claims, each a flock() on its own
 * file in the list folder. acquire() keeps a per-process table of held folders, keyed by canonical
 * path and guarded by a mutex: only the first acquire of a folder opens and locks the file, later
 * ones just add to a count, and the last release() closes it and tells FileMapping. claimEditing()
 * and claimOutput() open a new file description on every call, so a second claim conflicts even
 * within this process. Every holder writes a one-line record of its process, host, mode and
 * purpose into its file, which a refused request reads back to name the holder. Waiting is a
 * non-blocking flock() retried every kPollMs until a deadline.
 */
#include "core/pricelist/ListLock.h"

#include "core/tables/FileMapping.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

namespace zt {
namespace {

// Used when ZANTROVE_LOCK_WAIT_MS is unset, not a number or negative.
constexpr int kDefaultWaitMs = 5000;
// With the default wait this gives about 5000 / 20 = 250 tries before a refusal.
constexpr int kPollMs = 20;

// The lists this process holds, by canonical folder path.
struct Held {
    // Stays -1 for a reader in a folder where no lock file could be opened; count is the number of
    // ListLock objects sharing this entry.
    int fd = -1;
    ListLock::Mode mode = ListLock::Mode::Shared;
    int count = 0;
    QString purpose;
};

QMutex& heldMutex()
{
    static QMutex m;
    return m;
}

QHash<QString, Held>& heldLists()
{
    static QHash<QString, Held> h;
    return h;
}

// What the lock file says of its holder: one line "pid<TAB>host<TAB>shared|exclusive<TAB>purpose".
struct Holder {
    qint64 pid = 0;
    QString host;
    bool exclusive = false;
    QString purpose;
};

// Only the first 512 bytes are read, with pread at offset 0 so the descriptor's offset does not
// move. An empty file (a record cleared on release), a field count other than four or a pid that
// is not positive all give nothing.
std::optional<Holder> readHolder(int fd)
{
    char buffer[512];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    if (n <= 0)
        return std::nullopt;
    const QStringList parts = QString::fromUtf8(buffer, n).trimmed().split(QLatin1Char('\t'));
    if (parts.size() != 4)
        return std::nullopt;
    Holder h;
    bool ok = false;
    h.pid = parts[0].toLongLong(&ok);
    if (!ok || h.pid <= 0)
        return std::nullopt;
    h.host = parts[1];
    // Any third field other than "exclusive" is read as shared.
    h.exclusive = parts[2] == QLatin1String("exclusive");
    h.purpose = parts[3];
    return h;
}

void writeHolder(int fd, ListLock::Mode mode, const QString& purpose)
{
    QString p = purpose;
    // Tabs and line feeds in the purpose become spaces, so the record stays one line of four
    // fields.
    p.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray line = QByteArray::number(qint64(::getpid())) + '\t' + QSysInfo::machineHostName().toUtf8() +
                            '\t' + (mode == ListLock::Mode::Exclusive ? "exclusive" : "shared") + '\t' + p.toUtf8() +
                            '\n';
    // The file is truncated only after the whole line is written, which cuts off the tail of a
    // longer earlier record.
    if (::pwrite(fd, line.constData(), size_t(line.size()), 0) == line.size())
        (void)!::ftruncate(fd, line.size());
}

bool isOurs(const Holder& h)
{
    return h.pid == qint64(::getpid()) && h.host == QSysInfo::machineHostName();
}

// True while the recorded process runs (on this host; one elsewhere is taken to run).
bool isAlive(const Holder& h)
{
    if (h.host != QSysInfo::machineHostName())
        return true;
    // Signal 0 only tests whether the process exists; EPERM means it exists but belongs to another
    // user. errno is read only when kill() has failed.
    return ::kill(pid_t(h.pid), 0) == 0 || errno == EPERM;
}

QString busyMessage(const QString& folder, const std::optional<Holder>& holder)
{
    const QString list = QDir::toNativeSeparators(folder);
    if (!holder)
        return QStringLiteral("%1: the list is in use by another program; try again when it has finished").arg(list);
    return QStringLiteral("%1: the list is in use: %2 is %3 it (process %4 on %5); try again when it has finished")
        .arg(list, holder->purpose.isEmpty() ? QStringLiteral("another program") : holder->purpose,
             holder->exclusive ? QStringLiteral("changing") : QStringLiteral("reading"))
        .arg(holder->pid)
        .arg(holder->host);
}

} // namespace

const QString ListLock::FileName = QStringLiteral(".zantrove-list.lock");
const QString ListLock::EditorFileName = QStringLiteral(".zantrove-editor.lock");
const QString ListLock::OutputFileName = QStringLiteral(".zantrove-output.lock");

namespace {

// The canonical path makes two spellings of one folder reach the same lock file; a folder that
// does not exist has an empty canonical path, so the path is used as given.
QByteArray claimPath(const QString& folder, const QString& fileName)
{
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return QFile::encodeName((canonical.isEmpty() ? folder : canonical) + QLatin1Char('/') + fileName);
}

QByteArray editorPath(const QString& folder)
{
    return claimPath(folder, ListLock::EditorFileName);
}

QString describe(const std::optional<Holder>& holder)
{
    if (!holder)
        return QStringLiteral("another program");
    return QStringLiteral("process %1 on %2").arg(holder->pid).arg(holder->host);
}

} // namespace

std::optional<ListLock> ListLock::claimEditing(const QString& folder, const QString& purpose, QString* holder,
                                               QString* error)
{
    // Cleared first, so a failure that is not a conflict leaves *holder empty.
    if (holder)
        holder->clear();
    // Each claim has a file description of its own, so that a second claim conflicts even within this process.
    const int fd = ::open(editorPath(folder).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("%1: cannot open the lock file: %2")
                         .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    int result = 0;
    // LOCK_NB: the claim is never waited for; only an interrupted call is retried.
    while ((result = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result != 0) {
        const int fault = errno;
        // A conflict fills *holder and leaves *error untouched; any other failure sets *error
        // instead.
        if (fault == EWOULDBLOCK) {
            if (holder)
                *holder = describe(readHolder(fd));
        } else if (error) {
            *error = QStringLiteral("%1: cannot lock the list: %2")
                         .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(std::strerror(fault)));
        }
        ::close(fd);
        return std::nullopt;
    }
    writeHolder(fd, Mode::Exclusive, purpose);
    ListLock claim;
    // Only the descriptor is set; m_key stays empty, so release() never touches the per-process
    // table for a claim.
    claim.m_editorFd = fd;
    return claim;
}

QString ListLock::editingHolder(const QString& folder)
{
    const int fd = ::open(editorPath(folder).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QString();
    int result = 0;
    // A shared try succeeds only when no claim holds the file; closing the descriptor below drops
    // it again.
    while ((result = ::flock(fd, LOCK_SH | LOCK_NB)) != 0 && errno == EINTR) {
    }
    // A record without a lock is what a crashed copy left: no one has the list open.
    const QString holder = result != 0 && errno == EWOULDBLOCK ? describe(readHolder(fd)) : QString();
    ::close(fd);
    return holder;
}

std::optional<ListLock> ListLock::claimOutput(const QString& folder, const QString& purpose, QString* error, int waitMs)
{
    const QString list = QDir::toNativeSeparators(folder);
    // A file description of its own, as for the editing claim: a second run in this process waits too.
    const int fd = ::open(claimPath(folder, OutputFileName).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("%1: cannot open the lock file of the shop's files: %2")
                         .arg(list, QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    // A waitMs of 0 expires at once, so the lock is tried a single time.
    QDeadlineTimer deadline(waitMs >= 0 ? waitMs : waitMilliseconds());
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int fault = errno;
        if (fault == EINTR)
            continue;
        // A failure other than a conflict is reported at once, without waiting out the deadline.
        if (fault != EWOULDBLOCK || deadline.hasExpired()) {
            if (error) {
                const std::optional<Holder> holder = readHolder(fd);
                *error = fault == EWOULDBLOCK
                             ? QStringLiteral("%1: the shop's files are being written: %2 is writing them (%3); "
                                              "nothing was generated, try again when it has finished")
                                   .arg(list,
                                        holder && !holder->purpose.isEmpty() ? holder->purpose
                                                                             : QStringLiteral("another program"),
                                        describe(holder))
                             : QStringLiteral("%1: cannot lock the shop's files: %2")
                                   .arg(list, QString::fromLocal8Bit(std::strerror(fault)));
            }
            ::close(fd);
            return std::nullopt;
        }
        QThread::msleep(kPollMs);
    }
    writeHolder(fd, Mode::Exclusive, purpose);
    ListLock claim;
    claim.m_editorFd = fd;
    return claim;
}

int ListLock::waitMilliseconds()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("ZANTROVE_LOCK_WAIT_MS", &ok);
    // For example, "0" means no wait, while "-1" or "abc" gives 5000.
    return ok && ms >= 0 ? ms : kDefaultWaitMs;
}

ListLock::~ListLock()
{
    release();
}

// The moved-from object holds nothing afterwards, so its destructor releases nothing.
ListLock::ListLock(ListLock&& other) noexcept
    : m_key(std::exchange(other.m_key, QString())), m_editorFd(std::exchange(other.m_editorFd, -1))
{
}

ListLock& ListLock::operator=(ListLock&& other) noexcept
{
    if (this != &other) {
        // Whatever this object held is given up before it takes over the other's.
        release();
        m_key = std::exchange(other.m_key, QString());
        m_editorFd = std::exchange(other.m_editorFd, -1);
    }
    return *this;
}

void ListLock::release()
{
    // The claim's record is emptied before the close drops its flock, so a later look at the file
    // finds no holder.
    if (m_editorFd >= 0) {
        (void)!::ftruncate(m_editorFd, 0);
        ::close(m_editorFd);
        m_editorFd = -1;
    }
    if (m_key.isEmpty())
        return;
    QMutexLocker locker(&heldMutex());
    auto it = heldLists().find(m_key);
    // Only the last ListLock of the folder closes its descriptor and drops the entry.
    if (it != heldLists().end() && --it->count <= 0) {
        if (it->fd >= 0) {
            // The record goes with its holder: a reader's only when no other has put its own there since.
            const std::optional<Holder> holder = readHolder(it->fd);
            // An exclusive holder always clears the record. A reader clears it only if it still
            // names this process: if reader A wrote it and reader B found A alive and left it, A's
            // release clears it and B's finds it empty.
            if (it->mode == Mode::Exclusive || (holder && isOurs(*holder)))
                (void)!::ftruncate(it->fd, 0);
            ::close(it->fd);
        }
        heldLists().erase(it);
        // Pairs with FileMapping::holdFolder() in acquire().
        FileMapping::releaseFolder(m_key);
    }
    m_key.clear();
}

std::optional<ListLock> ListLock::acquire(const QString& folder, Mode mode, const QString& purpose, QString* error,
                                          int waitMs)
{
    auto refused = [&](const QString& message) -> std::optional<ListLock> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    const QFileInfo info(folder);
    if (!info.isDir())
        return refused(QStringLiteral("%1: the list's folder does not exist").arg(QDir::toNativeSeparators(folder)));
    const QString key = info.canonicalFilePath();
    // The mutex stays held through the wait below, so other threads acquiring any list in this
    // process wait with it.
    QMutexLocker locker(&heldMutex());
    auto it = heldLists().find(key);
    if (it != heldLists().end()) {
        // An exclusive request meets a reader of this process and is refused at once; a shared or
        // exclusive request on a folder held exclusively here, or a shared one on a reader, only
        // adds to the count.
        if (mode == Mode::Exclusive && it->mode == Mode::Shared)
            return refused(QStringLiteral("%1: the list is in use: %2 is reading it in this program; try again when "
                                          "it has finished")
                               .arg(QDir::toNativeSeparators(folder), it->purpose));
        ++it->count;
        // A counted lock has no descriptor of its own; it shares the entry's.
        ListLock lock;
        lock.m_key = key;
        return lock;
    }

    const QByteArray path = QFile::encodeName(key + QLatin1Char('/') + FileName);
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // A reader that cannot open the file for writing still tries to open it read-only, since
    // flock() needs no write access.
    if (fd < 0 && mode == Mode::Shared)
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // A reader of a folder where no lock file can be made goes ahead: no one can write the list there either.
    if (fd < 0 && !(mode == Mode::Shared && (errno == EACCES || errno == EROFS || errno == ENOENT)))
        return refused(QStringLiteral("%1: cannot open the lock file: %2")
                           .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(std::strerror(errno))));
    // fd is below 0 here only for a reader, which then goes ahead without a flock and is stored
    // with fd -1.
    if (fd >= 0) {
        const int operation = mode == Mode::Exclusive ? LOCK_EX : LOCK_SH;
        QDeadlineTimer deadline(waitMs >= 0 ? waitMs : waitMilliseconds());
        while (::flock(fd, operation | LOCK_NB) != 0) {
            const int fault = errno;
            if (fault == EINTR)
                continue;
            if (fault != EWOULDBLOCK || deadline.hasExpired()) {
                const QString message = fault == EWOULDBLOCK ? busyMessage(folder, readHolder(fd))
                                                             : QStringLiteral("%1: cannot lock the list: %2")
                                                                   .arg(QDir::toNativeSeparators(folder),
                                                                        QString::fromLocal8Bit(std::strerror(fault)));
                ::close(fd);
                return refused(message);
            }
            QThread::msleep(kPollMs);
        }
        // A reader rewrites the record only when there is none, when the record is exclusive (its
        // writer is gone, since the shared lock was granted), or when the recorded holder is dead.
        const std::optional<Holder> holder = readHolder(fd);
        if (mode == Mode::Exclusive || !holder || holder->exclusive || !isAlive(*holder))
            writeHolder(fd, mode, purpose);
    }
    // The count starts at 1 for this first holder.
    heldLists().insert(key, Held{fd, mode, 1, purpose});
    // While the list is held, no program that keeps to the lock cuts its files short (and this one never does in
    // place): the tables mapped meanwhile need not check their files' length at every read.
    FileMapping::holdFolder(key);
    ListLock lock;
    lock.m_key = key;
    return lock;
}

} // namespace zt
