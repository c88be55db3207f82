/*
 * Reads and appends memo texts in a .dbt file of either layout: dBASE III, where a memo runs until
 * the end mark, or dBASE IV, where each memo starts with a signature and a length and the block
 * size comes from the header. open checks the header and maps files of at least one read chunk.
 * read fetches bytes through readThrough, which tries the mapping, then the cached window, then a
 * fresh chunk read. append writes whole blocks after the file's last block, then updates the
 * header's next free block. Failures keep their text, prefixed with the path, in m_error.
 */
#include "core/tables/DbtMemo.h"

#include "core/base/ReplacingFile.h"

#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace zt {
namespace {

// Size of one read-ahead window, and also the file size from which open maps the file.
constexpr qint64 kReadChunk = 64 * 1024;
constexpr unsigned char kDBase4Signature[4] = {0xFF, 0xFF, 0x08, 0x00};
constexpr int kDBase4LengthOffset = 4;

// Succeeds only when all size bytes are read; a short read counts as failure.
bool readAt(QFile& file, qint64 offset, char* data, qint64 size)
{
    return file.seek(offset) && file.read(data, size) == size;
}

} // namespace

bool DbtMemo::readThrough(qint64 offset, char* data, qint64 size)
{
    if (const char* mapped = m_map.at(offset, size)) {
        std::memcpy(data, mapped, size_t(size));
        return true;
    }
    // A request lying wholly inside the window of an earlier read is copied from it; m_windowStart
    // of -1 marks the window as empty.
    if (m_windowStart >= 0 && offset >= m_windowStart && offset + size <= m_windowStart + m_window.size()) {
        std::memcpy(data, m_window.constData() + (offset - m_windowStart), size_t(size));
        return true;
    }
    // Requests larger than a window skip it and are read directly.
    if (size > kReadChunk)
        return readAt(m_file, offset, data, size);
    // Reads a whole chunk from offset when the file holds one, so that nearby requests hit the
    // window. For example, offset 10,000 in a 30,000-byte file fills a 20,000-byte window. Fewer
    // than size bytes left means failure.
    const qint64 length = qMin(kReadChunk, m_fileSize - offset);
    if (length < size)
        return false;
    m_window.resize(length);
    // The window is marked empty before the read, so a failed read leaves no half-filled window
    // looking valid.
    m_windowStart = -1;
    if (!readAt(m_file, offset, m_window.data(), length))
        return false;
    m_windowStart = offset;
    std::memcpy(data, m_window.constData(), size_t(size));
    return true;
}

bool DbtMemo::fail(const QString& fault)
{
    m_error = m_path + QStringLiteral(": ") + fault;
    return false;
}

std::unique_ptr<DbtMemo> DbtMemo::open(const QString& path, Layout layout, bool writable, QString* error)
{
    std::unique_ptr<DbtMemo> memo(new DbtMemo);
    memo->m_path = path;
    memo->m_layout = layout;
    memo->m_file.setFileName(path);
    auto failed = [&](const QString& fault) {
        if (error)
            *error = path + QStringLiteral(": ") + fault;
        return nullptr;
    };
    // Unbuffered, so QFile holds no buffer that could miss what append writes straight to the
    // descriptor.
    const QIODevice::OpenMode mode = (writable ? QIODevice::ReadWrite : QIODevice::ReadOnly) | QIODevice::Unbuffered;
    if (!memo->m_file.open(mode))
        return failed(QStringLiteral("cannot open the memo file: %1").arg(memo->m_file.errorString()));
    char header[kHeaderSize];
    memo->m_fileSize = memo->m_file.size();
    if (memo->m_fileSize < kHeaderSize || !readAt(memo->m_file, 0, header, kHeaderSize))
        return failed(QStringLiteral("the memo file header is cut short"));
    // Only the dBASE IV layout takes its block size from the header; dBASE III keeps m_blockSize
    // as it was initialised.
    if (layout == Layout::DBase4) {
        int size = qFromLittleEndian<quint16>(header + kBlockSizeOffset);
        if (size == 0)
            size = kDBase3BlockSize; // some writers leave it unset and mean the default
        if (size < kMinBlockSize)
            return failed(QStringLiteral("the memo block size %1 is too small").arg(size));
        memo->m_blockSize = size;
    }
    // The result of map is not used: when m_map.at gives no pointer, readThrough falls back to the
    // window and direct reads.
    if (memo->m_fileSize >= kReadChunk)
        memo->m_map.map(int(memo->m_file.handle()), memo->m_fileSize, memo->m_path);
    return memo;
}

bool DbtMemo::createEmpty(const QString& path, QString* error)
{
    QByteArray header(kHeaderSize, '\0');
    // The next free block starts at 1, and the rest of the header is zeros.
    qToLittleEndian<quint32>(1, header.data() + kNextFreeOffset);
    QString reason;
    // writeWhole reports failure with a non-empty result, and the reason arrives in reason.
    if (!ReplacingFile::writeWhole(path, header, ReplacingFile::Sync::Now, &reason).isEmpty()) {
        if (error)
            *error = path + QStringLiteral(": cannot write the memo file: ") + reason;
        return false;
    }
    return true;
}

bool DbtMemo::read(quint32 block, QByteArray* bytes)
{
    bytes->clear();
    // For example, block 3 with 512-byte blocks starts at byte 1536.
    const qint64 offset = qint64(block) * m_blockSize;
    // A memo another program appended since this handle last looked lies beyond the size it knows.
    if (offset >= m_fileSize)
        m_fileSize = qMax(m_fileSize, m_file.size());
    const qint64 fileSize = m_fileSize;
    if (offset < kHeaderSize)
        return fail(QStringLiteral("memo block %1 lies inside the file header").arg(block));
    if (offset >= fileSize)
        return fail(QStringLiteral("memo block %1 lies beyond the end of the file").arg(block));

    if (m_layout == Layout::DBase4) {
        char head[kDBase4MemoHeader];
        if (fileSize - offset < kDBase4MemoHeader || !readThrough(offset, head, kDBase4MemoHeader))
            return fail(QStringLiteral("memo block %1 is cut short").arg(block));
        // A dBASE IV memo begins with the signature and a little-endian length that includes this
        // memo header, so the text is that length minus the header.
        if (std::memcmp(head, kDBase4Signature, sizeof kDBase4Signature) != 0)
            return fail(QStringLiteral("memo block %1 does not start a memo").arg(block));
        const quint32 length = qFromLittleEndian<quint32>(head + kDBase4LengthOffset);
        if (length < kDBase4MemoHeader)
            return fail(QStringLiteral("memo block %1 has a bad length %2").arg(block).arg(length));
        if (qint64(length) > fileSize - offset)
            return fail(QStringLiteral("memo at block %1 runs beyond the end of the file").arg(block));
        bytes->resize(length - kDBase4MemoHeader);
        if (!readThrough(offset + kDBase4MemoHeader, bytes->data(), bytes->size())) {
            bytes->clear();
            return fail(QStringLiteral("cannot read memo block %1").arg(block));
        }
        return true;
    }

    // dBASE III: read on until the end mark, in chunks that start at one block
    // (most memos are short) and grow. Each chunk is bounded by the file size.
    qint64 at = offset;
    // Chunks double from one block up to a read chunk. With 512-byte blocks they run 512, 1024,
    // 2048 and so on, up to 64 KiB.
    qint64 chunk = m_blockSize;
    while (at < fileSize) {
        const qint64 size = qMin(chunk, fileSize - at);
        chunk = qMin(chunk * 2, kReadChunk);
        const qsizetype start = bytes->size();
        bytes->resize(start + size);
        if (!readThrough(at, bytes->data() + start, size)) {
            bytes->clear();
            return fail(QStringLiteral("cannot read memo block %1").arg(block));
        }
        const void* end = std::memchr(bytes->constData() + start, kEndMark, size);
        if (end) {
            // The text stops before the first end mark and does not include it.
            bytes->truncate(static_cast<const char*>(end) - bytes->constData());
            return true;
        }
        at += size;
    }
    bytes->clear();
    return fail(QStringLiteral("memo at block %1 has no end mark").arg(block));
}

bool DbtMemo::canStore(const QByteArray& bytes) const
{
    // A dBASE III memo ends at its first end mark, so a text containing that byte would read back
    // cut short.
    return m_layout == Layout::DBase4 || !bytes.contains(kEndMark);
}

bool DbtMemo::append(const QByteArray& bytes, quint32* block)
{
    if (!canStore(bytes))
        return fail(QStringLiteral("a memo of this file cannot hold the character 0x1A"));
    QByteArray data;
    if (m_layout == Layout::DBase4) {
        data.reserve(bytes.size() + kDBase4MemoHeader);
        data.append(reinterpret_cast<const char*>(kDBase4Signature), sizeof kDBase4Signature);
        char length[4];
        qToLittleEndian<quint32>(quint32(bytes.size() + kDBase4MemoHeader), length);
        data.append(length, 4);
        data.append(bytes);
    } else {
        data.reserve(bytes.size() + 2);
        data.append(bytes);
        // Two end marks close a dBASE III memo. read stops at the first of them.
        data.append(kEndMark).append(kEndMark);
    }
    // Whole blocks keep the next memo aligned.
    const qint64 padded = (data.size() + m_blockSize - 1) / m_blockSize * m_blockSize;
    // Pads with zero bytes up to a whole number of blocks. For example, 700 bytes in 512-byte
    // blocks become 1024, with 324 zeros added.
    data.append(QByteArray(padded - data.size(), '\0'));

    // Append after the last block in the file. The header's next free block is
    // not trusted for the position: a stale or absurd value must not make a gap
    // or overwrite a memo that is in use.
    m_windowStart = -1; // what the window holds may change
    const qint64 fileSize = m_file.size();
    m_fileSize = fileSize;
    // The file size is rounded up to a whole block, and the result never falls inside the header.
    // For example, a 1500-byte file with 512-byte blocks puts the memo at block 3.
    const qint64 first =
        qMax<qint64>((fileSize + m_blockSize - 1) / m_blockSize, (kHeaderSize + m_blockSize - 1) / m_blockSize);
    const qint64 next = first + padded / m_blockSize;
    // The next free block must fit in ten digits, the width of a memo field, and in the header's
    // 32 bits.
    if (next > 9999999999LL || next > 0xFFFFFFFFLL)
        return fail(QStringLiteral("the memo file is full"));
    // Written straight to the file, so that a failure keeps the system's reason (a short write through QFile
    // loses it).
    const int fd = m_file.handle();
    for (qint64 done = 0; done < data.size();) {
        // pwrite may write less than asked, so the loop carries on from done; a call cut short by
        // a signal is retried.
        const ssize_t n =
            ::pwrite(fd, data.constData() + done, size_t(data.size() - done), off_t(first * m_blockSize + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // What part of the memo went in is cut off again: the file stays as it was.
            const QString reason = qt_error_string(n == 0 ? ENOSPC : errno);
            m_file.resize(fileSize);
            m_fileSize = m_file.size();
            return fail(QStringLiteral("cannot write a memo: %1").arg(reason));
        }
        done += n;
    }
    // The header is written only after all the data, so a failed data write leaves the header as
    // it was.
    m_fileSize = first * m_blockSize + data.size();
    char header[4];
    qToLittleEndian<quint32>(quint32(next), header);
    if (!m_file.seek(kNextFreeOffset) || m_file.write(header, 4) != 4)
        return fail(QStringLiteral("cannot update the memo file header: %1").arg(m_file.errorString()));
    *block = quint32(first);
    return true;
}

} // namespace zt
