#include "core/base/ReplacingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zt {

namespace {

// Writes bytes whole at offset (-1: where the file stands); the error number, or 0.
int writeAll(int fd, const char* bytes, qsizetype size, qint64 offset = -1)
{
    while (size > 0) {
        const ssize_t n =
            offset < 0 ? ::write(fd, bytes, size_t(size)) : ::pwrite(fd, bytes, size_t(size), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0 ? ENOSPC : errno;
        bytes += n;
        size -= n;
        if (offset >= 0)
            offset += n;
    }
    return 0;
}

// Writes the folder holding path to the disk, so that a rename in it lasts; the error number, or 0. A file system
// that cannot sync a folder (EINVAL) has nothing to wait for.
int syncFolderOf(const QByteArray& path)
{
    const int slash = path.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = 0;
    if (::fsync(fd) != 0 && errno != EINVAL)
        error = errno;
    ::close(fd);
    return error;
}

} // namespace

bool ReplacingFile::open(const QString& path)
{
    discard();
    m_error.clear();
    m_reason.clear();
    m_path = path;
    // A device or a pipe in the file's place ("/dev/full", a named pipe) is written to, never replaced by a file.
    const QByteArray name = QFile::encodeName(path);
    struct stat there;
    if (::stat(name.constData(), &there) == 0 &&
        (S_ISCHR(there.st_mode) || S_ISBLK(there.st_mode) || S_ISFIFO(there.st_mode) || S_ISSOCK(there.st_mode))) {
        m_temporary.clear();
        m_fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
        return m_fd >= 0 || fail("Cannot write the file", errno);
    }
    m_temporary = QFile::encodeName(path + QLatin1Char('.') + QString::number(::getpid()) + Suffix);
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
    m_fd = ::open(m_temporary.constData(), flags, 0666);
    // One of this name is left from an earlier process of the same number.
    if (m_fd < 0 && errno == EEXIST && ::unlink(m_temporary.constData()) == 0)
        m_fd = ::open(m_temporary.constData(), flags, 0666);
    return m_fd >= 0 || fail("Cannot create the file", errno);
}

bool ReplacingFile::write(const char* bytes, qsizetype size)
{
    if (m_fd < 0)
        return false;
    if (const int error = writeAll(m_fd, bytes, size)) {
        fail("Cannot write the file", error);
        discard();
        return false;
    }
    return true;
}

bool ReplacingFile::writeAt(qint64 offset, const QByteArray& bytes)
{
    if (m_fd < 0)
        return false;
    if (const int error = writeAll(m_fd, bytes.constData(), bytes.size(), offset)) {
        fail("Cannot write the file", error);
        discard();
        return false;
    }
    return true;
}

bool ReplacingFile::commit()
{
    if (m_fd < 0)
        return false;
    if (m_temporary.isEmpty()) { // a device written to directly
        const int fd = m_fd;
        m_fd = -1;
        if (m_sync == Sync::Now && ::fsync(fd) != 0 && errno != EINVAL) {
            const int error = errno;
            ::close(fd);
            return fail("Cannot write the file", error);
        }
        return ::close(fd) == 0 || fail("Cannot close the file", errno);
    }
    const QByteArray name = QFile::encodeName(m_path);
    struct stat old;
    if (::lstat(name.constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(m_fd, old.st_mode & 07777); // the new file as the old one was; it still replaces it if this fails
    // The bytes reach the disk before the name does: a failure the disk reports only now (a full disk under delayed
    // allocation, a write error) still leaves the old file.
    if (m_sync == Sync::Now && ::fsync(m_fd) != 0) {
        fail("Cannot write the file", errno);
        discard();
        return false;
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        fail("Cannot close the file", errno);
        ::unlink(m_temporary.constData());
        return false;
    }
    if (::rename(m_temporary.constData(), name.constData()) != 0) {
        fail("Cannot create the file", errno);
        ::unlink(m_temporary.constData());
        return false;
    }
    // The file holds its new bytes from here on; a folder that cannot be synced is still reported, since the
    // rename may not outlast a crash.
    if (m_sync == Sync::Now) {
        if (const int error = syncFolderOf(name))
            return fail("Cannot write the file", error);
    }
    return true;
}

void ReplacingFile::discard()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
}

bool ReplacingFile::fail(const char* what, int error)
{
    if (m_error.isEmpty()) {
        m_reason = qt_error_string(error);
        m_error = QStringLiteral("%1 %2: %3").arg(QLatin1String(what), QDir::toNativeSeparators(m_path), m_reason);
    }
    return false;
}

QString ReplacingFile::syncFileSystem(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0) {
        if (::syncfs(fd) != 0)
            error = errno;
        ::close(fd);
    }
    return error == 0 ? QString()
                      : QStringLiteral("Cannot write the files in %1 to the disk: %2")
                            .arg(QDir::toNativeSeparators(path), qt_error_string(error));
}

void ReplacingFile::removeLeftovers(const QString& folder)
{
    QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral("*") + Suffix}, QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive);
    for (const QString& name : names)
        dir.remove(name);
}

QString ReplacingFile::writeWhole(const QString& path, const QByteArray& bytes, Sync sync, QString* reason)
{
    ReplacingFile file(sync);
    if (file.open(path) && file.write(bytes))
        file.commit();
    if (reason)
        *reason = file.reason();
    return file.errorString();
}

QString ReplacingFile::writeBySpare(const QString& path, const QByteArray& bytes, const QString& spare)
{
    const auto message = [&path](const char* what, int error) {
        return QStringLiteral("%1 %2: %3")
            .arg(QLatin1String(what), QDir::toNativeSeparators(path), qt_error_string(error));
    };
    const QByteArray target = QFile::encodeName(path);
    const QByteArray copy = QFile::encodeName(spare);
    struct stat old;
    const bool exists = ::lstat(target.constData(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode))
        return message("Cannot create the file", EISDIR);
    // The spare is written over and cut to length: the file system reuses its blocks. A link there is replaced.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
    int fd = ::open(copy.constData(), flags, 0666);
    if (fd < 0 && errno == ELOOP && ::unlink(copy.constData()) == 0)
        fd = ::open(copy.constData(), flags, 0666);
    if (fd < 0 && errno == ENOENT && QDir().mkpath(QFileInfo(spare).path()))
        fd = ::open(copy.constData(), flags, 0666);
    if (fd < 0)
        return writeWhole(path, bytes, Sync::ByCaller);
    // A spare that could not be written holds nothing worth keeping: it goes, and gives its blocks back.
    if (const int error = writeAll(fd, bytes.constData(), bytes.size())) {
        ::close(fd);
        ::unlink(copy.constData());
        return message("Cannot write the file", error);
    }
    if (::ftruncate(fd, off_t(bytes.size())) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(copy.constData());
        return message("Cannot write the file", error);
    }
    // The new file as the old one was (the spare has the permissions of the file before it, mostly the same).
    struct stat mine;
    if (exists && S_ISREG(old.st_mode) && ::fstat(fd, &mine) == 0 && (mine.st_mode & 07777) != (old.st_mode & 07777))
        ::fchmod(fd, old.st_mode & 07777);
    if (::close(fd) != 0)
        return message("Cannot close the file", errno);
    if (exists && ::renameat2(AT_FDCWD, copy.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) == 0)
        return QString();
    // No file to exchange with, or a file system that cannot exchange: the spare takes the file's place.
    if (::rename(copy.constData(), target.constData()) == 0)
        return QString();
    return errno == EXDEV ? writeWhole(path, bytes, Sync::ByCaller) : message("Cannot create the file", errno);
}

bool ReplacingFile::holds(const QString& path, const QByteArray& bytes)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != off_t(bytes.size()))
        return false;
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // Read and compared a block at a time: a difference early in the file ends the reading there.
    char block[64 * 1024];
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    bool same = true;
    while (same) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || n > left) {
            same = false;
        } else if (n == 0) {
            same = left == 0; // the file was cut short meanwhile
            break;
        } else {
            same = std::memcmp(block, at, size_t(n)) == 0;
            at += n;
            left -= n;
        }
    }
    ::close(fd);
    return same;
}

} // namespace zt
