#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace zt {

// Reader of the .mb file that holds the memo and BLOB data of a Paradox table.
// The file is a 4 KB header block followed by blocks of 4 KB multiples:
// single-blob blocks (type 2) and sub-allocated blocks (type 3) holding up to
// 64 small blobs behind a table of 5-byte pointers.
class ParadoxBlob {
public:
    // The .mb file beside a Paradox table, in any letter case; empty when there is none, or when the folder
    // cannot be read (then *reason, when given, says why).
    static QString companionPath(const QString& tablePath, QString* reason = nullptr);

    explicit ParadoxBlob(const QString& path);
    const QString& path() const { return m_path; }

    // Reads the blob of `size` bytes at `reference` (block offset in the upper
    // 24 bits, pointer index or 0xFF in the low byte). Graphic blobs (type G)
    // carry 8 extra bytes before the data in a single-blob block, which are dropped.
    // On failure returns false and sets *fault to a message without the path.
    bool read(quint32 reference, quint32 size, bool graphic, QByteArray* out, QString* fault);

private:
    bool openFile(QString* fault);
    bool readAt(qint64 offset, qint64 length, QByteArray* out, QString* fault);

    QString m_path;
    QFile m_file;
    qint64 m_size = 0;
    bool m_opened = false;
};

} // namespace zt
