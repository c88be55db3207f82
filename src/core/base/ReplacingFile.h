#pragma once

#include <QByteArray>
#include <QString>

namespace zt {

// The one way a file is replaced: the bytes go to a temporary file beside it ("<name>.<process id>.zt-tmp"), which
// commit() checks, writes to the disk (fsync) and only then renames over the file, and the folder is written to the
// disk after the rename. A failure anywhere (a full disk, a write the disk refuses, a kill) leaves the old file byte
// for byte, removes the temporary file (a kill may leave one, which removeLeftovers() clears), and keeps the system's
// reason ("No space left on device") in reason() and, naming the file, in errorString().
//
// Every write is checked as it is made: no buffered data waits to fail unseen at the end, as Qt's QSaveFile lets
// happen (its commit() reports success after a failed flush).
//
// A caller that writes many files in one go may leave the syncing to itself (Sync::ByCaller), writing them all and
// then syncing their file system once (syncFileSystem()): a sync per file would cost a run of a thousand pages more
// than the writing. The old file's permissions carry over to the new one; a link in the file's place is replaced, not
// written through. A device or a pipe in the file's place ("/dev/full") is written to directly, never replaced.
//
// Errors name the file itself (not the temporary one) and the platform's reason: "Cannot create the file <path>:
// <reason>", "Cannot write the file ...", "Cannot close the file ...".
class ReplacingFile {
public:
    enum class Sync {
        Now,      // fsync of the file before its rename, of the folder after it
        ByCaller, // neither: the caller syncs the file system when its files are written
    };

    ReplacingFile() = default;
    explicit ReplacingFile(Sync sync) : m_sync(sync) {}
    ~ReplacingFile() { discard(); }
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file for path (discarding one still open) and clears an earlier error.
    bool open(const QString& path);
    // Appends bytes; on failure the temporary file goes.
    bool write(const char* bytes, qsizetype size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // Writes bytes at offset (over bytes written before, such as a header completed at the end).
    bool writeAt(qint64 offset, const QByteArray& bytes);
    // Syncs the temporary file, closes it and renames it over the file, then syncs the folder; on failure the
    // temporary file goes and the old file stays.
    bool commit();
    // Closes and removes the temporary file; the old file stays.
    void discard();

    bool isOpen() const { return m_fd >= 0; }
    const QString& errorString() const { return m_error; }
    // The system's reason alone ("No space left on device"), or empty.
    const QString& reason() const { return m_reason; }

    // The temporary files' suffix.
    static inline const QString Suffix = QStringLiteral(".zt-tmp");
    // Removes the temporary files in folder (a native path ending with '/') that a run ended midway left there.
    static void removeLeftovers(const QString& folder);
    // Writes path whole in one go: open(), write() and commit(); the error, or empty. With reason, the system's
    // reason alone goes there.
    static QString writeWhole(const QString& path, const QByteArray& bytes, Sync sync = Sync::Now,
                              QString* reason = nullptr);
    // Writes path whole by way of a spare copy kept elsewhere on the same file system (the path spare): the bytes
    // are written over the spare, which is then exchanged with the file, so that the spare keeps the old content
    // for the next run to write over. Neither file's blocks are given up: on a file system that writes out or
    // discards a replaced file's blocks at once, this is several times faster than a rename over the file. Where
    // the spare cannot be made or exchanged, the file is written as writeWhole() does. Nothing is synced: the caller
    // syncs the file system once its files are written. The error, or empty.
    static QString writeBySpare(const QString& path, const QByteArray& bytes, const QString& spare);
    // Writes to the disk what waits for the file system that holds path (a file or a folder), reporting a failure
    // that the writes before met there: the error naming path, or empty.
    static QString syncFileSystem(const QString& path);
    // True when path is a regular file (not a link) that holds exactly bytes: its size is asked first, and only a
    // file of the same size is read. A file that cannot be read counts as different.
    static bool holds(const QString& path, const QByteArray& bytes);

private:
    bool fail(const char* what, int error);

    QString m_path;
    QByteArray m_temporary; // the temporary file's name as the system takes it
    int m_fd = -1;
    Sync m_sync = Sync::Now;
    QString m_error;
    QString m_reason;
};

} // namespace zt
