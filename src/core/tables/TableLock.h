#pragma once

#include <QString>

#include <optional>

namespace zt {

// The right of one Table to use its data file: shared (readers and writers side by side)
// or exclusive (no other open at all). Opens are counted in a process-wide record, by the
// canonical path of the data file, and each takes a flock() on the file so that other
// processes see it too. Released when the lock is destroyed.
class TableLock {
public:
    TableLock() = default;
    ~TableLock();
    TableLock(TableLock&& other) noexcept;
    TableLock& operator=(TableLock&& other) noexcept;
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

    // Takes the lock on the existing data file `file`; `path` is the name the caller
    // asked for, used in messages. Returns an invalid lock and sets *error when this
    // process or another one holds a lock the request conflicts with.
    static std::optional<TableLock> acquire(const QString& path, const QString& file, bool exclusive, QString* error);
    // True while some table of this process has the file (given by canonical path) open.
    static bool isHeld(const QString& canonicalPath);

private:
    void release();

    QString m_key; // canonical path of the data file
    bool m_held = false;
    bool m_exclusive = false;
    int m_fd = -1;
};

} // namespace zt
