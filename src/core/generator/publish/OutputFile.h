#pragma once

#include "core/base/ReplacingFile.h"

#include <QString>
#include <QStringView>

namespace zt {

class FileWriteQueue;

// The file a generation run is writing: 8-bit Windows-1252 text, created anew (an existing file is replaced, whole,
// once the file is closed: see ReplacingFile), with CR LF line ends for pages and LF for server scripts.
//
// A page (CR LF) writes a character that Windows-1252 has no byte for as a \u escape inside a SCRIPT element (where
// such text stands only in script strings) and as a numeric character reference elsewhere, so that the page reads
// back as the text; a server script (LF) refuses it.
//
// Errors are sticky: after the first failure (the file cannot be created or written, or a server script's text holds
// a character that Windows-1252 has no byte for) every further call does nothing and returns false, and
// errorString() names the file and the cause. Nothing is ever replaced or dropped silently.
class OutputFile {
public:
    enum class LineEnd { CrLf, Lf };

    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the file (closing any file still open) and clears an earlier error.
    bool open(const QString& path, LineEnd lineEnd = LineEnd::CrLf);
    // Text without a line end: the next write continues on the same line.
    bool write(QStringView text);
    // Text followed by the line end.
    bool line(QStringView text = {});
    // Bytes already in Windows-1252, written unchanged.
    bool writeRaw(const QByteArray& bytes) { return writeRaw(bytes.constData(), bytes.size()); }
    bool writeRaw(const char* bytes, qsizetype size);
    // The bytes written since the last flush, for text assembled as bytes straight onto them: what is appended
    // here is written as it stands (writeRaw(nullptr, 0) afterwards lets a full buffer be flushed). Only while the
    // file is open and has not failed.
    QByteArray& pending() { return m_buffer; }
    // The line end of this file as bytes, for text assembled as bytes.
    const QByteArray& lineEndBytes() const { return m_lineEnd; }
    // Flushes and closes; false when that fails or an earlier call failed.
    bool close();
    // With a queue, a file is kept in memory until it is closed and then handed to the queue to be written; an
    // error of the queue (from a file closed earlier) ends the next open. Without one (the default) files are
    // written as they go.
    void setQueue(FileWriteQueue* queue) { m_queue = queue; }

    bool isOpen() const { return m_queued || m_file.isOpen(); }
    bool failed() const { return !m_error.isEmpty(); }
    const QString& errorString() const { return m_error; }
    const QString& path() const { return m_path; }

private:
    bool setError(const QString& message);
    void writeWithReferences(QStringView text);

    ReplacingFile m_file; // without a queue
    QString m_path;
    QString m_error;
    QByteArray m_lineEnd = QByteArrayLiteral("\r\n");
    QByteArray m_buffer;
    FileWriteQueue* m_queue = nullptr;
    bool m_queued = false; // a file is open for the queue
    qsizetype m_lastSize = 0;
    bool m_references = true; // a page: characters Windows-1252 lacks become references
    bool m_inScript = false;  // the text written so far ends inside a SCRIPT element
};

} // namespace zt
