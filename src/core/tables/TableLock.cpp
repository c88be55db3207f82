/*
 * Keeps a process-wide count of open tables, keyed by the canonical path of each data file and
 * guarded by one mutex. Each entry is paired with a non-blocking flock, so that other processes
 * see the same shared or exclusive use. acquire checks the in-process record first, then flock,
 * and only then adds to the record. release undoes both, and the move operations hand the lock
 * over so that only one object releases it.
 */
#include "core/tables/TableLock.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zt {
namespace {

// Tables open in this process, by canonical path of the data file.
struct LockEntry {
    // Count of shared opens; an exclusive open is a flag, since it admits no other.
    int shared = 0;
    bool exclusive = false;
};

QMutex& lockMutex()
{
    // Created on first use and shared by every TableLock in the process.
    static QMutex m;
    return m;
}

QHash<QString, LockEntry>& lockTable()
{
    static QHash<QString, LockEntry> t;
    return t;
}

} // namespace

TableLock::~TableLock()
{
    release();
}

TableLock::TableLock(TableLock&& other) noexcept
    : m_key(std::exchange(other.m_key, QString())), m_held(std::exchange(other.m_held, false)),
      m_exclusive(other.m_exclusive), m_fd(std::exchange(other.m_fd, -1))
{
}

TableLock& TableLock::operator=(TableLock&& other) noexcept
{
    if (this != &other) {
        release();
        m_key = std::exchange(other.m_key, QString());
        m_held = std::exchange(other.m_held, false);
        // m_exclusive is copied, not reset: with m_held false and m_fd -1, the moved-from object
        // releases nothing.
        m_exclusive = other.m_exclusive;
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

void TableLock::release()
{
    if (m_held) {
        QMutexLocker locker(&lockMutex());
        auto it = lockTable().find(m_key);
        if (it != lockTable().end()) {
            if (m_exclusive)
                it->exclusive = false;
            else
                --it->shared;
            // The entry is dropped when no use remains, so isHeld turns false once the last open
            // of the file is released.
            if (!it->exclusive && it->shared <= 0)
                lockTable().erase(it);
        }
        m_held = false;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

std::optional<TableLock> TableLock::acquire(const QString& path, const QString& file, bool exclusive, QString* error)
{
    const QString key = QFileInfo(file).canonicalFilePath();
    QMutexLocker locker(&lockMutex());
    auto it = lockTable().find(key);
    // A request conflicts with any exclusive holder, and an exclusive request conflicts with any
    // shared one; two shared requests live side by side.
    if (it != lockTable().end() && (it->exclusive || (exclusive && it->shared > 0))) {
        if (error)
            *error = it->exclusive
                         ? QStringLiteral("%1: the table is in exclusive use").arg(path)
                         : QStringLiteral("%1: the table is in use and cannot be opened exclusively").arg(path);
        return std::nullopt;
    }
    // A file that cannot be opened for the flock is left to the table's own open to report.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    // LOCK_NB makes flock fail at once rather than wait. When open failed, fd is -1 and the lock
    // rests on the in-process record alone.
    if (fd >= 0 && ::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        ::close(fd);
        if (error)
            *error = exclusive ? QStringLiteral("%1: the table is in use by another program and cannot be opened "
                                                "exclusively")
                                     .arg(path)
                               : QStringLiteral("%1: the table is in exclusive use by another program").arg(path);
        return std::nullopt;
    }
    // The record changes only after both checks pass, and the mutex is held throughout, so a
    // refused request leaves the counts as they were.
    LockEntry& entry = lockTable()[key];
    if (exclusive)
        entry.exclusive = true;
    else
        ++entry.shared;
    TableLock lock;
    lock.m_key = key;
    lock.m_held = true;
    lock.m_exclusive = exclusive;
    lock.m_fd = fd;
    return lock;
}

bool TableLock::isHeld(const QString& canonicalPath)
{
    QMutexLocker locker(&lockMutex());
    return lockTable().contains(canonicalPath);
}

} // namespace zt
