#pragma once

#include <QString>
#include <QtGlobal>

namespace zt {

// A read-only view of a table file as it stood when mapped, so that scans read records where they lie instead of
// copying them through read calls. Writes made through the file afterwards show in the view (the system keeps one
// copy of the file's pages); bytes appended beyond the mapped length do not, and at() says so, so callers read those
// the ordinary way. Where the system cannot map, nothing is mapped and at() always answers nullptr. Nor does it
// answer for bytes the file no longer has (another program cut it short): touching those would end the process, so
// the caller's ordinary read meets the short file and reports it.
class FileMapping {
public:
    FileMapping() = default;
    ~FileMapping() { unmap(); }
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    // Maps the first size bytes of the open file descriptor fd of the file at path; false (nothing mapped) when that
    // cannot be done.
    bool map(int fd, qint64 size, const QString& path);

    // A folder whose files no one cuts short while this process holds it (the owner of a lock between programs says
    // so): a file mapped there while it is held is not asked for its size at each read. Counted: each hold needs its
    // release. folder is a canonical path.
    static void holdFolder(const QString& folder);
    static void releaseFolder(const QString& folder);
    void unmap();

    // The bytes [offset, offset + size) when they lie inside the mapping and the file still holds them, else nullptr.
    const char* at(qint64 offset, qint64 size) const
    {
        return m_data && offset >= 0 && size >= 0 && offset + size <= m_size && (m_steady || fileHolds(offset + size))
                   ? m_data + offset
                   : nullptr;
    }

private:
    // Whether the mapped file is at least `end` bytes long now.
    bool fileHolds(qint64 end) const;

    const char* m_data = nullptr;
    qint64 m_size = 0;
    int m_fd = -1;
    bool m_steady = false; // mapped in a held folder: the file keeps its length
};

} // namespace zt
