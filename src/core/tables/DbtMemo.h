#pragma once

#include "core/tables/FileMapping.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

namespace zt {

// The .dbt memo file of a dBASE table. Memos live in fixed-size blocks and a
// record points at the first block of its memo. Block 0 is the file header,
// whose first four bytes hold the next free block.
//
// Two layouts exist:
//   dBASE III: 512-byte blocks; the text runs until 0x1A 0x1A (a lone 0x1A
//              is accepted as the end too), so the text cannot hold 0x1A.
//   dBASE IV:  block size in the header; each memo starts FF FF 08 00 and a
//              32-bit length that counts those 8 bytes, then the bytes.
// New memos are always appended; the blocks of a replaced memo stay unused.
class DbtMemo {
public:
    enum class Layout { DBase3, DBase4 };

    static constexpr int kHeaderSize = 512;
    static constexpr int kDBase3BlockSize = 512;
    static constexpr int kNextFreeOffset = 0;
    static constexpr int kBlockSizeOffset = 20; // dBASE IV: 16-bit block size
    static constexpr int kDBase4MemoHeader = 8; // FF FF 08 00 + 32-bit length
    static constexpr int kMinBlockSize = 32;
    static constexpr char kEndMark = 0x1A;

    // Opens the memo file; on failure returns nullptr and sets *error to "path: fault".
    static std::unique_ptr<DbtMemo> open(const QString& path, Layout layout, bool writable, QString* error);
    // Writes an empty memo file of the dBASE III layout (replacing any file of that name).
    static bool createEmpty(const QString& path, QString* error);

    const QString& path() const { return m_path; }
    Layout layout() const { return m_layout; }
    int blockSize() const { return m_blockSize; }
    const QString& errorString() const { return m_error; }

    // Reads the memo that starts at block. The bytes are returned as stored.
    bool read(quint32 block, QByteArray* bytes);
    // Whether these bytes can be stored in this layout (dBASE III: no 0x1A).
    bool canStore(const QByteArray& bytes) const;
    // Appends a memo and updates the next free block in the header; *block is where it starts.
    bool append(const QByteArray& bytes, quint32* block);

private:
    DbtMemo() = default;
    bool fail(const QString& fault);
    // Reads size bytes at offset through a window of the file, so that reading the memos of a table in order
    // takes one read of the file per window rather than a few per memo.
    bool readThrough(qint64 offset, char* data, qint64 size);

    QString m_path;
    QFile m_file;
    Layout m_layout = Layout::DBase3;
    int m_blockSize = kDBase3BlockSize;
    // The file's size as this handle knows it (read at open, grown by appends), and the window of bytes last read.
    qint64 m_fileSize = 0;
    FileMapping m_map; // the file as it stood when opened, where the system can map it
    qint64 m_windowStart = -1;
    QByteArray m_window;
    QString m_error;
};

} // namespace zt
