#include "core/tables/ParadoxBlob.h"

#include "core/tables/TableFiles.h"

#include <QDir>
#include <QFileInfo>

namespace zt {
namespace {

constexpr qint64 kMbBlockSize = 4096;  // every block is a multiple of this
constexpr char kMbHeaderBlock = 0x00;  // type of the first block
constexpr char kMbSingleBlock = 0x02;  // one blob per block
constexpr char kMbSubAllocated = 0x03; // up to 64 small blobs
constexpr int kSingleHeaderSize = 9;   // type, 4 KB count, length, modification number
constexpr int kGraphicHeaderSize = 17; // the same plus 8 bytes before a graphic
constexpr int kGraphicExtra = 8;
constexpr int kSubPointerTable = 12; // offset of the pointer table in a type 3 block
constexpr int kSubPointerSize = 5;   // data offset / 16, length / 16, modification number, length % 16
constexpr int kSubPointerCount = 64;
constexpr int kSubChunk = 16;
constexpr quint32 kSingleIndex = 0xFF;

quint32 le32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

} // namespace

QString ParadoxBlob::companionPath(const QString& tablePath, QString* reason)
{
    return TableFiles::findCompanion(tablePath, QStringLiteral("mb"), reason);
}

ParadoxBlob::ParadoxBlob(const QString& path) : m_path(path), m_file(path) {}

bool ParadoxBlob::openFile(QString* fault)
{
    if (m_opened)
        return true;
    if (!m_file.open(QIODevice::ReadOnly)) {
        *fault = QStringLiteral("cannot open the memo file %1: %2").arg(m_path, m_file.errorString());
        return false;
    }
    m_size = m_file.size();
    QByteArray head;
    if (m_size < kMbBlockSize || !readAt(0, 1, &head, fault) || head.at(0) != kMbHeaderBlock) {
        *fault = QStringLiteral("the memo file %1 is not a Paradox memo file").arg(m_path);
        m_file.close();
        return false;
    }
    m_opened = true;
    return true;
}

bool ParadoxBlob::readAt(qint64 offset, qint64 length, QByteArray* out, QString* fault)
{
    if (offset < 0 || length < 0 || offset > m_size || length > m_size - offset) {
        *fault = QStringLiteral("a memo reaches past the end of the memo file %1").arg(m_path);
        return false;
    }
    if (!m_file.seek(offset)) {
        *fault = QStringLiteral("cannot read the memo file %1: %2").arg(m_path, m_file.errorString());
        return false;
    }
    *out = m_file.read(length);
    if (out->size() != length) {
        *fault = QStringLiteral("cannot read the memo file %1: %2").arg(m_path, m_file.errorString());
        return false;
    }
    return true;
}

bool ParadoxBlob::read(quint32 reference, quint32 size, bool graphic, QByteArray* out, QString* fault)
{
    if (!openFile(fault))
        return false;
    const qint64 block = reference & 0xFFFFFF00u;
    const quint32 index = reference & 0xFFu;
    const QString bad = QStringLiteral("bad memo reference to offset %1 of the memo file: ").arg(block);
    // The last block may be short of 4 KB (pxlib writes it so); only the bytes used must be there.
    if (block == 0 || block % kMbBlockSize != 0 || block > m_size - kGraphicHeaderSize) {
        *fault = bad + QStringLiteral("no such block");
        return false;
    }
    QByteArray head;
    const qint64 headSize = qMin<qint64>(kSubPointerTable + kSubPointerCount * kSubPointerSize, m_size - block);
    if (!readAt(block, headSize, &head, fault))
        return false;
    const char type = head.at(0);
    if (type == kMbSingleBlock) {
        if (index != kSingleIndex) {
            *fault = bad + QStringLiteral("a single-blob block with pointer index %1").arg(index);
            return false;
        }
        const quint32 stored = le32(head.constData() + 3);
        const int blocks = static_cast<unsigned char>(head.at(1)) | static_cast<unsigned char>(head.at(2)) << 8;
        const int headerSize = graphic ? kGraphicHeaderSize : kSingleHeaderSize;
        const qint64 dataSize = graphic ? qint64(size) - kGraphicExtra : qint64(size);
        if (stored != size || dataSize < 0 || qint64(size) + kSingleHeaderSize > qint64(blocks) * kMbBlockSize) {
            *fault = bad + QStringLiteral("the block holds %1 bytes, the record expects %2").arg(stored).arg(size);
            return false;
        }
        return readAt(block + headerSize, dataSize, out, fault);
    }
    if (type == kMbSubAllocated) {
        if (index >= kSubPointerCount || kSubPointerTable + (index + 1) * kSubPointerSize > head.size()) {
            *fault = bad + QStringLiteral("pointer index %1 out of range").arg(index);
            return false;
        }
        const auto* entry =
            reinterpret_cast<const unsigned char*>(head.constData() + kSubPointerTable + index * kSubPointerSize);
        const int start = entry[0] * kSubChunk;
        const int chunks = entry[1];
        const int lastChunk = entry[4];
        const qint64 stored = qint64(chunks - 1) * kSubChunk + lastChunk;
        if (start == 0 || chunks == 0 || lastChunk == 0 || lastChunk > kSubChunk) {
            *fault = bad + QStringLiteral("pointer %1 is empty").arg(index);
            return false;
        }
        if (stored != size || start + qint64(chunks) * kSubChunk > kMbBlockSize) {
            *fault =
                bad +
                QStringLiteral("pointer %1 holds %2 bytes, the record expects %3").arg(index).arg(stored).arg(size);
            return false;
        }
        return readAt(block + start, size, out, fault);
    }
    *fault = bad + QStringLiteral("block type %1 holds no blob").arg(int(static_cast<unsigned char>(type)));
    return false;
}

} // namespace zt
