#pragma once

#include <QByteArray>
#include <QString>

namespace zt {

// One file of a run, written whole or not at all: the bytes go to a temporary file beside it ("<name>.<process
// id>.zt-tmp"), which commit() renames over the file. A run killed midway thus leaves every file with its old or its
// new content, and perhaps temporary files, which the next run removes (removeLeftovers()).
//
// Nothing is synced to disk: a rename shows every process the old file or the new one, which is what a killed run
// needs, and a sync per file would cost a run of a thousand pages more than the writing. The old file's permissions
// carry over to the new one; a link in the file's place is replaced, not written through.
//
// Errors name the file itself (not the temporary one) and the platform's reason: "Cannot create the file <path>:
// <reason>", "Cannot write the file ...", "Cannot close the file ...". A file that fails is discarded: the old one
// stays.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile() { discard(); }
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file for path (discarding one still open) and clears an earlier error.
    bool open(const QString& path);
    bool write(const char* bytes, qsizetype size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // Closes the temporary file and renames it over the file; on failure the temporary file goes.
    bool commit();
    // Closes and removes the temporary file; the old file stays.
    void discard();

    bool isOpen() const { return m_fd >= 0; }
    const QString& errorString() const { return m_error; }

    // The temporary files' suffix.
    static inline const QString Suffix = QStringLiteral(".zt-tmp");
    // Removes the temporary files in folder (a native path ending with '/') that a run ended midway left there.
    static void removeLeftovers(const QString& folder);
    // Writes path whole in one go: open(), write() and commit(); the error, or empty.
    static QString writeWhole(const QString& path, const QByteArray& bytes);
    // Writes path whole by way of a spare copy kept elsewhere on the same file system (the path spare): the bytes
    // are written over the spare, which is then exchanged with the file, so that the spare keeps the old content
    // for the next run to write over. Neither file's blocks are given up: on a file system that writes out or
    // discards a replaced file's blocks at once, this is several times faster than a rename over the file. Where
    // the spare cannot be made or exchanged, the file is written as writeWhole() does. The error, or empty.
    static QString writeBySpare(const QString& path, const QByteArray& bytes, const QString& spare);
    // True when path is a regular file (not a link) that holds exactly bytes: its size is asked first, and only a
    // file of the same size is read. A file that cannot be read counts as different.
    static bool holds(const QString& path, const QByteArray& bytes);

private:
    bool fail(const char* what);

    QString m_path;
    QByteArray m_temporary; // the temporary file's name as the system takes it
    int m_fd = -1;
    QString m_error;
};

} // namespace zt
