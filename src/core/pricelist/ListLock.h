#pragma once

#include <QString>

#include <optional>

namespace zt {

// The right of a program to use one price list, between processes: shared for those that only read the list's
// tables, exclusive for those that write them, so that no one reads a list half written and two writers never mix
// their changes. Held as a flock() on the lock file in the list's folder; the system drops it when the process
// ends, however it ends, so a lock of a killed program never stands in the way. The holder of an exclusive lock
// (and a reader, where no other live reader is recorded) writes what it does, its process id and host into the
// file, and a refused request names it.
//
// Within one process the lock is counted: a second acquire of the same list adds to the first, except that a
// process reading a list cannot also take it for writing.
class ListLock {
public:
    enum class Mode { Shared, Exclusive };

    // The lock file's name in the list's folder.
    static const QString FileName;

    ListLock() = default;
    ~ListLock();
    ListLock(ListLock&& other) noexcept;
    ListLock& operator=(ListLock&& other) noexcept;
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

    // Takes the lock of the list in the existing native folder `folder`. `purpose` says what the holder does
    // ("import-products", "generate"), for the message another program gets. A conflicting holder is waited for
    // up to waitMilliseconds() (or waitMs when not negative); then the lock is refused with a one-line *error.
    static std::optional<ListLock> acquire(const QString& folder, Mode mode, const QString& purpose, QString* error,
                                           int waitMs = -1);

    // How long acquire waits for a holder: 5 seconds, or the milliseconds in ZANTROVE_LOCK_WAIT_MS.
    static int waitMilliseconds();

    // Gives the lock up before the object goes.
    void release();

    // The claim of a desktop window that edits the list (the catalogue or shop window), held while the window is
    // open: one per list, between processes and within one. A flock() on its own file, `EditorFileName`, whose
    // record names the holder's process and host; the system drops it when the process ends, so a crashed copy
    // leaves no false claim. Returns the claim, or nothing with *holder set to the holder ("process 123 on host")
    // or, when the claim cannot be made at all, *error.
    static std::optional<ListLock> claimEditing(const QString& folder, const QString& purpose, QString* holder,
                                                QString* error = nullptr);
    // Who has the list open for editing ("process 123 on host"), or empty when no one has.
    static QString editingHolder(const QString& folder);
    static const QString EditorFileName;

    // The right to write the list's generated shop: one holder per list, between processes and within one, so
    // that two runs never write the same pages and spare files at once. A flock() on `OutputFileName`, its record
    // naming the holder. A holder is waited for like acquire() waits; then the claim is refused with a one-line
    // *error naming the holder.
    static std::optional<ListLock> claimOutput(const QString& folder, const QString& purpose, QString* error,
                                               int waitMs = -1);
    static const QString OutputFileName;

private:
    QString m_key;       // canonical path of the folder; empty when nothing is held
    int m_editorFd = -1; // the editing claim's file, locked; -1 when this is no claim
};

} // namespace zt
