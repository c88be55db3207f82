#include "core/tables/FileMapping.h"

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#include <sys/stat.h>
#endif

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace zt {
namespace {

QMutex& heldMutex()
{
    static QMutex m;
    return m;
}

QHash<QString, int>& heldFolders()
{
    static QHash<QString, int> h;
    return h;
}

} // namespace

void FileMapping::holdFolder(const QString& folder)
{
    QMutexLocker locker(&heldMutex());
    ++heldFolders()[folder];
}

void FileMapping::releaseFolder(const QString& folder)
{
    QMutexLocker locker(&heldMutex());
    auto it = heldFolders().find(folder);
    if (it != heldFolders().end() && --*it <= 0)
        heldFolders().erase(it);
}

bool FileMapping::map(int fd, qint64 size, const QString& path)
{
    unmap();
#ifdef Q_OS_UNIX
    if (fd < 0 || size <= 0)
        return false;
    void* data = ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED)
        return false;
    m_data = static_cast<const char*>(data);
    m_size = size;
    m_fd = fd;
    {
        const QString folder = QFileInfo(path).canonicalPath();
        QMutexLocker locker(&heldMutex());
        m_steady = !folder.isEmpty() && heldFolders().contains(folder);
    }
    return true;
#else
    Q_UNUSED(fd);
    Q_UNUSED(size);
    Q_UNUSED(path);
    return false;
#endif
}

void FileMapping::unmap()
{
#ifdef Q_OS_UNIX
    if (m_data)
        ::munmap(const_cast<char*>(m_data), size_t(m_size));
#endif
    m_data = nullptr;
    m_size = 0;
    m_fd = -1;
    m_steady = false;
}

bool FileMapping::fileHolds(qint64 end) const
{
#ifdef Q_OS_UNIX
    struct stat st;
    return ::fstat(m_fd, &st) == 0 && qint64(st.st_size) >= end;
#else
    Q_UNUSED(end);
    return false;
#endif
}

} // namespace zt
