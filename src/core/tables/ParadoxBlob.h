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
    // The companion of a table: same folder and stem, extension .mb in any
    // letter case. Empty when there is none.
    static QString companionPath(const QString& tablePath);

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
