#include "core/tables/FileMapping.h"

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#include <sys/stat.h>
#endif

namespace zt {

bool FileMapping::map(int fd, qint64 size)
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
    return true;
#else
    Q_UNUSED(fd);
    Q_UNUSED(size);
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
