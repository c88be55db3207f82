#include "core/tables/ParadoxFile.h"

#include "core/base/ReplacingFile.h"
#include "core/tables/ParadoxValues.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace zt {
namespace {

using namespace ParadoxValues;

// Table header; numbers in the header and in block headers are little-endian.
constexpr int kOffRecordSize = 0x00;       // u16
constexpr int kOffHeaderSize = 0x02;       // u16
constexpr int kOffFileType = 0x04;         // u8: 0 keyed table, 2 unkeyed table, others are index files
constexpr int kOffBlockSizeCode = 0x05;    // u8: data block size in KB
constexpr int kOffRecordCount = 0x06;      // u32
constexpr int kOffNextBlock = 0x0A;        // u16
constexpr int kOffFileBlocks = 0x0C;       // u16
constexpr int kOffFirstBlock = 0x0E;       // u16
constexpr int kOffLastBlock = 0x10;        // u16
constexpr int kOffIndexFieldNumber = 0x15; // u8
constexpr int kOffIndexRoot = 0x1E;        // u16
constexpr int kOffIndexLevels = 0x20;      // u8
constexpr int kOffFieldCount = 0x21;       // u16
constexpr int kOffKeyFields = 0x23;        // u16
constexpr int kOffEncryption = 0x25;       // u32
constexpr int kOffSortOrder = 0x29;        // u8
constexpr int kOffChangeCount1 = 0x2D;     // u8
constexpr int kOffChangeCount2 = 0x2E;     // u8
constexpr int kOffVersion = 0x39;          // u8: file version id, 3 (3.0) .. 12 (7)
constexpr int kOffMaxBlocks = 0x3A;        // u16
constexpr int kOffUnknown3E = 0x3E;        // two bytes, 0x1F 0x0F in every table seen
constexpr int kOffAutoInc = 0x49;          // u32: last value of + fields
constexpr int kOffFirstFreeBlock = 0x4D;   // u16
constexpr int kOffRealHeaderSize = 0x51;   // u16
constexpr int kOffUnknown56 = 0x56;        // 0x20 in tables
constexpr int kBaseHeaderEnd = 0x58;       // where the field list starts in 3.x tables
// Data header of 4.0 and later tables.
constexpr int kOffFileVerId3 = 0x58;  // u16
constexpr int kOffFileVerId4 = 0x5A;  // u16
constexpr int kOffEncryption2 = 0x5C; // u32, used when kOffEncryption holds kEncryptionMoved
constexpr int kOffUpdateTime = 0x60;  // u32
constexpr int kOffHiFieldId = 0x64;   // u16
constexpr int kOffHiFieldInfo = 0x66; // u16
constexpr int kOffCodePage = 0x6A;    // u16: DOS code page number
constexpr int kOffUnknown6C = 0x6C;   // 4 bytes
constexpr int kDataHeaderEnd = 0x78;  // where the field list starts in 4.0 and later tables
constexpr quint32 kEncryptionMoved = 0xFF00FF00u;

constexpr int kFirstVersionWithDataHeader = 5; // 4.0
constexpr int kFirstVersionLongName = 12;      // 7: longer table name
constexpr int kMinVersion = 3;
constexpr int kMaxVersion = 12;
constexpr int kShortTableName = 79;
constexpr int kLongTableName = 261;
constexpr int kPointerSize = 4;
constexpr int kFieldInfoSize = 2; // type code, size
constexpr int kFieldNumberSize = 2;
constexpr char kSortOrderName[] = "ANSIINTL";
constexpr int kSortOrderSize = 9; // with its terminating zero
constexpr int kHeaderGranule = 0x800;
constexpr int kMaxFields = 255;
constexpr int kMaxFieldName = 25;

constexpr unsigned char kTypeKeyed = 0;
constexpr unsigned char kTypeUnkeyed = 2;
constexpr unsigned char kTypeLastIndex = 8;

// Data block: next block, previous block (u16), then the offset of the last
// record (s16; -record size when empty), then the records.
constexpr int kBlockHeaderSize = 6;
constexpr int kMaxBlocks = 0xFFFF;
constexpr int kMaxBlockKb = 32;
constexpr int kWriteBlockKb = 4; // block size of created tables

constexpr int kBlobRefSize = 10; // after the leader: u32 offset|index, u32 length, u16 modification number
constexpr int kMaxWidth = 255;

constexpr int kNewCodePage = 1252;

struct TypeInfo {
    unsigned char code;
    char letter;
    int fixedSize; // 0: the header gives the size
};

constexpr TypeInfo kTypes[] = {
    {0x01, 'A', 0}, {0x02, 'D', 4}, {0x03, 'S', 2}, {0x04, 'I', 4},  {0x05, '$', 8}, {0x06, 'N', 8},
    {0x09, 'L', 1}, {0x0C, 'M', 0}, {0x0D, 'B', 0}, {0x0E, 'F', 0},  {0x0F, 'O', 0}, {0x10, 'G', 0},
    {0x14, 'T', 4}, {0x15, '@', 8}, {0x16, '+', 4}, {0x17, '#', 17}, {0x18, 'Y', 0},
};

const TypeInfo* typeByCode(unsigned char code)
{
    for (const TypeInfo& t : kTypes)
        if (t.code == code)
            return &t;
    return nullptr;
}

const TypeInfo* typeByLetter(char letter)
{
    for (const TypeInfo& t : kTypes)
        if (t.letter == letter)
            return &t;
    return nullptr;
}

bool isBlobType(char letter)
{
    return letter == 'M' || letter == 'F' || letter == 'B' || letter == 'O' || letter == 'G';
}

quint32 le16(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) | quint32(u[1]) << 8;
}

quint32 le32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

void putLe16(char* p, quint32 v)
{
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>((v >> 8) & 0xFF);
}

void putLe32(char* p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool isIntegerType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong: return true;
    default: return false;
    }
}

bool isNumberType(const QVariant& v)
{
    return isIntegerType(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

QString prefixed(const QString& path, const QString& fault)
{
    return path + QStringLiteral(": ") + fault;
}

} // namespace

std::unique_ptr<ParadoxFile> ParadoxFile::open(const QString& path, bool writable, QString* error)
{
    std::unique_ptr<ParadoxFile> file(new ParadoxFile);
    file->m_path = path;
    if (!file->load(writable)) {
        if (error)
            *error = file->m_error;
        return nullptr;
    }
    return file;
}

bool ParadoxFile::load(bool writable)
{
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(prefixed(m_path, QStringLiteral("cannot open the table: %1").arg(f.errorString())));
    if (writable && !QFileInfo(m_path).isWritable())
        return fail(prefixed(m_path, QStringLiteral("the table is read-only")));
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return fail(prefixed(m_path, QStringLiteral("cannot read the table: %1").arg(f.errorString())));
    if (!parseHeader(data) || !readBlocks(data))
        return false;
    m_writable = writable;
    return true;
}

bool ParadoxFile::parseHeader(const QByteArray& data)
{
    auto bad = [this](const QString& fault) { return fail(prefixed(m_path, fault)); };
    if (data.isEmpty())
        return bad(QStringLiteral("the file is empty, not a Paradox table"));
    if (data.size() < kBaseHeaderEnd)
        return bad(QStringLiteral("the file is too short for a Paradox table header"));
    const char* h = data.constData();
    const auto fileType = static_cast<unsigned char>(h[kOffFileType]);
    if (fileType != kTypeKeyed && fileType != kTypeUnkeyed) {
        if (fileType <= kTypeLastIndex)
            return bad(QStringLiteral("this is a Paradox index file (type %1), not a table").arg(fileType));
        return bad(QStringLiteral("unknown Paradox file type %1").arg(fileType));
    }
    m_keyed = fileType == kTypeKeyed;
    m_versionId = static_cast<unsigned char>(h[kOffVersion]);
    if (m_versionId < kMinVersion || m_versionId > kMaxVersion)
        return bad(QStringLiteral("unsupported Paradox file version id %1").arg(m_versionId));
    const bool dataHeader = m_versionId >= kFirstVersionWithDataHeader;
    if (dataHeader && data.size() < kDataHeaderEnd)
        return bad(QStringLiteral("the file is too short for a Paradox table header"));

    quint32 encryption = le32(h + kOffEncryption);
    if (dataHeader && encryption == kEncryptionMoved)
        encryption = le32(h + kOffEncryption2);
    if (encryption != 0)
        return bad(QStringLiteral("the table is encrypted (password protected)"));

    const int headerSize = int(le16(h + kOffHeaderSize));
    m_recordSize = int(le16(h + kOffRecordSize));
    const int blockKb = static_cast<unsigned char>(h[kOffBlockSizeCode]);
    const int fieldCount = int(le16(h + kOffFieldCount));
    if (blockKb < 1 || blockKb > kMaxBlockKb)
        return bad(QStringLiteral("bad data block size code %1").arg(blockKb));
    m_blockSize = blockKb * 1024;
    if (fieldCount < 1 || fieldCount > kMaxFields)
        return bad(QStringLiteral("bad field count %1").arg(fieldCount));

    const int fieldInfo = dataHeader ? kDataHeaderEnd : kBaseHeaderEnd;
    const int tableNameSize = m_versionId >= kFirstVersionLongName ? kLongTableName : kShortTableName;
    const int namesStart =
        fieldInfo + fieldCount * kFieldInfoSize + kPointerSize + fieldCount * kPointerSize + tableNameSize;
    if (headerSize < namesStart + fieldCount)
        return bad(QStringLiteral("header size %1 is too small for %2 fields").arg(headerSize).arg(fieldCount));
    if (headerSize > data.size())
        return bad(
            QStringLiteral("header size %1 is larger than the file (%2 bytes)").arg(headerSize).arg(data.size()));

    int codePage = 0;
    if (dataHeader)
        codePage = int(le16(h + kOffCodePage));
    if (codePage == 0)
        codePage = kNewCodePage;
    m_codePage = CodePage::byNumber(codePage);
    if (!m_codePage) {
        m_codePage = &CodePage::windows1252();
        return bad(QStringLiteral("unsupported code page %1").arg(codePage));
    }

    m_fields.clear();
    m_offsets.clear();
    m_sizes.clear();
    m_hasBlobs = false;
    int nameAt = namesStart;
    int offset = 0;
    for (int i = 0; i < fieldCount; ++i) {
        const auto code = static_cast<unsigned char>(h[fieldInfo + i * kFieldInfoSize]);
        const int sizeByte = static_cast<unsigned char>(h[fieldInfo + i * kFieldInfoSize + 1]);
        const TypeInfo* type = typeByCode(code);
        if (!type)
            return bad(
                QStringLiteral("field %1 has unknown type code 0x%2").arg(i + 1).arg(code, 2, 16, QLatin1Char('0')));
        const char* nameEnd = static_cast<const char*>(std::memchr(h + nameAt, 0, headerSize - nameAt));
        if (!nameEnd)
            return bad(QStringLiteral("the name of field %1 runs past the header").arg(i + 1));
        const QString name = m_codePage->decode(h + nameAt, nameEnd - (h + nameAt));
        nameAt = int(nameEnd - h) + 1;

        int size = type->fixedSize;
        FieldDef def;
        if (type->letter == '#') {
            if (sizeByte > kBcdDigits)
                return bad(QStringLiteral("field \"%1\" has %2 decimal places, more than a BCD number holds")
                               .arg(name)
                               .arg(sizeByte));
            def = FieldDef::paradox(name, '#', kBcdDigits, sizeByte);
        } else if (size == 0) {
            size = sizeByte;
            const int least = isBlobType(type->letter) ? kBlobRefSize : 1;
            if (size < least)
                return bad(
                    QStringLiteral("field \"%1\" of type %2 has bad size %3").arg(name).arg(type->letter).arg(size));
            def = FieldDef::paradox(name, type->letter, size);
        } else {
            if (sizeByte != size)
                return bad(QStringLiteral("field \"%1\" of type %2 has size %3 instead of %4")
                               .arg(name)
                               .arg(type->letter)
                               .arg(sizeByte)
                               .arg(size));
            def = FieldDef::paradox(name, type->letter);
        }
        if (isBlobType(type->letter))
            m_hasBlobs = true;
        m_fields.append(def);
        m_offsets.append(offset);
        m_sizes.append(size);
        offset += size;
    }
    if (offset != m_recordSize)
        return bad(QStringLiteral("record size %1 does not match the fields (%2 bytes)").arg(m_recordSize).arg(offset));
    if (m_recordSize + kBlockHeaderSize > m_blockSize)
        return bad(QStringLiteral("records of %1 bytes do not fit in data blocks of %2 bytes")
                       .arg(m_recordSize)
                       .arg(m_blockSize));
    m_header = data.left(headerSize);
    return true;
}

bool ParadoxFile::readBlocks(const QByteArray& data)
{
    auto bad = [this](const QString& fault) { return fail(prefixed(m_path, fault)); };
    const char* h = data.constData();
    const qint64 headerSize = m_header.size();
    const qint64 physicalBlocks = (data.size() - headerSize) / m_blockSize;
    const qint64 declared = le32(h + kOffRecordCount);
    const int perBlock = (m_blockSize - kBlockHeaderSize) / m_recordSize;
    if (declared > physicalBlocks * perBlock)
        return bad(QStringLiteral("the header counts %1 records, more than the file can hold").arg(declared));

    QByteArray records;
    records.reserve(declared * m_recordSize);
    QList<bool> visited(physicalBlocks + 1, false);
    qint64 count = 0;
    qint64 block = le16(h + kOffFirstBlock);
    while (block != 0) {
        if (block > physicalBlocks)
            return bad(QStringLiteral("data block %1 lies outside the file").arg(block));
        if (visited[block])
            return bad(QStringLiteral("the chain of data blocks loops back to block %1").arg(block));
        visited[block] = true;
        const char* b = h + headerSize + (block - 1) * m_blockSize;
        const int lastOffset = static_cast<qint16>(le16(b + 4));
        if (lastOffset < -m_recordSize || lastOffset % m_recordSize != 0 || lastOffset / m_recordSize + 1 > perBlock)
            return bad(QStringLiteral("data block %1 has a bad record count").arg(block));
        const int inBlock = lastOffset / m_recordSize + 1;
        if (count + inBlock > declared)
            return bad(QStringLiteral("the data blocks hold more records than the %1 the header counts").arg(declared));
        records.append(b + kBlockHeaderSize, qsizetype(inBlock) * m_recordSize);
        count += inBlock;
        block = le16(b);
    }
    if (count != declared)
        return bad(QStringLiteral("the header counts %1 records, the data blocks hold %2").arg(declared).arg(count));
    m_records = records;
    m_recordCount = count;
    return true;
}

QString ParadoxFile::fieldLabel(int field) const
{
    return QStringLiteral("field \"%1\"").arg(m_fields[field].name);
}

const char* ParadoxFile::slot(qint64 n)
{
    if (n < 0 || n >= m_recordCount) {
        fail(prefixed(m_path, QStringLiteral("there is no record %1").arg(n)));
        return nullptr;
    }
    return m_records.constData() + n * m_recordSize;
}

bool ParadoxFile::isNull(const char* raw, int field) const
{
    return allZero(raw + m_offsets[field], m_sizes[field]);
}

double ParadoxFile::number(const char* raw, int field) const
{
    const char* p = raw + m_offsets[field];
    const int size = m_sizes[field];
    if (allZero(p, size))
        return 0;
    switch (m_fields[field].type) {
    case 'N':
    case '$': return readDouble(p);
    case 'S': return double(readInt(p, 2));
    case 'I':
    case '+': return double(readInt(p, 4));
    case '#': return readBcd(p);
    case 'L': return p[0] == char(0x80) ? 0 : 1;
    default: return 0;
    }
}

QVariant ParadoxFile::value(const char* raw, int field)
{
    const FieldDef& def = m_fields[field];
    const char* p = raw + m_offsets[field];
    const int size = m_sizes[field];
    if (allZero(p, size))
        return {};
    switch (def.type) {
    case 'A': {
        const char* end = static_cast<const char*>(std::memchr(p, 0, size));
        qsizetype length = end ? end - p : size;
        while (length > 0 && p[length - 1] == ' ')
            --length;
        if (end == p)
            return {};
        return m_codePage->decode(p, length);
    }
    case 'N':
    case '$': return readDouble(p);
    case 'S': return int(readInt(p, 2));
    case 'I':
    case '+': return int(readInt(p, 4));
    case 'L': return readLogical(p);
    case '#': return readBcd(p);
    case 'D': {
        const QDate date = readDate(p);
        return date.isValid() ? QVariant(date) : QVariant();
    }
    case 'T': {
        const QTime time = readTime(p);
        return time.isValid() ? QVariant(time) : QVariant();
    }
    case '@': {
        const QDateTime stamp = readTimestamp(p);
        return stamp.isValid() ? QVariant(stamp) : QVariant();
    }
    case 'Y': return QByteArray(p, size);
    default: break;
    }

    // Memo and BLOB: a leader with the first bytes, then the reference to the .mb file.
    const int leader = size - kBlobRefSize;
    const quint32 reference = le32(p + leader);
    const quint32 length = le32(p + leader + 4);
    QByteArray bytes;
    if (length == 0)
        return {};
    if (length <= quint32(leader)) {
        bytes = QByteArray(p, length);
    } else {
        if (!m_blob) {
            QString reason;
            const QString mb = ParadoxBlob::companionPath(m_path, &reason);
            if (mb.isEmpty()) {
                fail(prefixed(
                    m_path,
                    reason.isEmpty()
                        ? QStringLiteral("%1 refers to the memo file (.mb), which is missing").arg(fieldLabel(field))
                        : QStringLiteral("%1 refers to the memo file (.mb), which cannot be looked "
                                         "for: %2")
                              .arg(fieldLabel(field), reason)));
                return {};
            }
            m_blob = std::make_unique<ParadoxBlob>(mb);
        }
        QString fault;
        if (!m_blob->read(reference, length, def.type == 'G', &bytes, &fault)) {
            fail(prefixed(m_path, fieldLabel(field) + QStringLiteral(": ") + fault));
            return {};
        }
    }
    if (def.kind == FieldKind::Memo)
        return m_codePage->decode(bytes);
    return bytes;
}

bool ParadoxFile::encode(QByteArray& raw, int field, const QVariant& value)
{
    auto refuse = [&](const QString& why) {
        return fail(prefixed(m_path, fieldLabel(field) + QStringLiteral(": ") + why));
    };
    if (field < 0 || field >= m_fields.size())
        return fail(prefixed(m_path, QStringLiteral("there is no field %1").arg(field)));
    if (raw.size() != m_recordSize)
        return fail(prefixed(
            m_path,
            QStringLiteral("a record of %1 bytes, the table's records have %2").arg(raw.size()).arg(m_recordSize)));
    const FieldDef& def = m_fields[field];
    const int size = m_sizes[field];
    if (isBlobType(def.type))
        return refuse(QStringLiteral("memo and BLOB values are not stored by encode()"));
    char buffer[kMaxWidth];
    std::memset(buffer, 0, sizeof buffer);
    auto store = [&] {
        std::memcpy(raw.data() + m_offsets[field], buffer, size);
        return true;
    };
    if (!value.isValid() || value.isNull())
        return store();
    const QString typeName = QString::fromLatin1(value.typeName());

    switch (def.type) {
    case 'A': {
        if (value.typeId() != QMetaType::QString)
            return refuse(QStringLiteral("text expected, not %1").arg(typeName));
        const QString text = value.toString();
        if (text.contains(QChar(0)))
            return refuse(QStringLiteral("the text contains a zero character"));
        QByteArray bytes;
        QChar badChar;
        if (!m_codePage->encode(text, bytes, &badChar))
            return refuse(m_codePage->checkText(text));
        if (bytes.size() > size)
            return refuse(QStringLiteral("the text has %1 characters, the field holds %2").arg(bytes.size()).arg(size));
        std::memcpy(buffer, bytes.constData(), bytes.size());
        return store();
    }
    case 'N':
    case '$':
    case '#': {
        if (!isNumberType(value))
            return refuse(QStringLiteral("a number expected, not %1").arg(typeName));
        const double v = value.toDouble();
        if (!std::isfinite(v))
            return refuse(QStringLiteral("the number is not finite"));
        if (def.type == '#') {
            if (!writeBcd(buffer, v, def.decimals))
                return refuse(QStringLiteral("%1 has more digits than the field holds").arg(v));
        } else {
            writeDouble(buffer, v);
        }
        return store();
    }
    case 'S':
    case 'I':
    case '+': {
        qint64 v = 0;
        if (isIntegerType(value) && value.typeId() != QMetaType::ULongLong) {
            v = value.toLongLong();
        } else if (value.typeId() == QMetaType::ULongLong) {
            if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
                return refuse(QStringLiteral("%1 is out of the field's range").arg(value.toULongLong()));
            v = qint64(value.toULongLong());
        } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            const double d = value.toDouble();
            if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9e15)
                return refuse(QStringLiteral("%1 is not a whole number in the field's range").arg(d));
            v = qint64(d);
        } else {
            return refuse(QStringLiteral("a whole number expected, not %1").arg(typeName));
        }
        // The smallest value of the type would be stored as all zeros, which means null.
        const int bytes = def.type == 'S' ? 2 : 4;
        const qint64 limit = (qint64(1) << (bytes * 8 - 1)) - 1;
        if (v < -limit || v > limit)
            return refuse(QStringLiteral("%1 is out of the range %2 to %3").arg(v).arg(-limit).arg(limit));
        writeInt(buffer, bytes, v);
        return store();
    }
    case 'L':
        if (value.typeId() != QMetaType::Bool)
            return refuse(QStringLiteral("true or false expected, not %1").arg(typeName));
        writeLogical(buffer, value.toBool());
        return store();
    case 'D': {
        if (value.typeId() != QMetaType::QDate)
            return refuse(QStringLiteral("a date expected, not %1").arg(typeName));
        const QDate date = value.toDate();
        if (!date.isValid() || date.year() < 1 || date.year() > 9999)
            return refuse(QStringLiteral("the date is outside the years 1 to 9999"));
        writeDate(buffer, date);
        return store();
    }
    case 'T': {
        if (value.typeId() != QMetaType::QTime)
            return refuse(QStringLiteral("a time expected, not %1").arg(typeName));
        const QTime time = value.toTime();
        if (!time.isValid())
            return refuse(QStringLiteral("the time is not valid"));
        writeTime(buffer, time);
        return store();
    }
    case '@': {
        if (value.typeId() != QMetaType::QDateTime)
            return refuse(QStringLiteral("a date and time expected, not %1").arg(typeName));
        const QDateTime stamp = value.toDateTime().toUTC();
        if (!stamp.isValid() || stamp.date().year() < 1 || stamp.date().year() > 9999)
            return refuse(QStringLiteral("the date is outside the years 1 to 9999"));
        writeTimestamp(buffer, stamp);
        return store();
    }
    case 'Y': {
        if (value.typeId() != QMetaType::QByteArray)
            return refuse(QStringLiteral("bytes expected, not %1").arg(typeName));
        const QByteArray bytes = value.toByteArray();
        if (bytes.size() > size)
            return refuse(QStringLiteral("%1 bytes, the field holds %2").arg(bytes.size()).arg(size));
        std::memcpy(buffer, bytes.constData(), bytes.size());
        return store();
    }
    default: break;
    }
    return refuse(QStringLiteral("type %1 cannot be written").arg(def.type));
}

bool ParadoxFile::checkMemo(int field, const QVariant&)
{
    if (field < 0 || field >= m_fields.size() || !isBlobType(m_fields[field].type))
        return fail(prefixed(m_path, QStringLiteral("field %1 is not a memo field").arg(field)));
    return fail(prefixed(m_path, fieldLabel(field) +
                                     QStringLiteral(": memo and BLOB fields of Paradox tables cannot be written")));
}

bool ParadoxFile::checkWritable()
{
    if (!m_writable)
        return fail(prefixed(m_path, QStringLiteral("the table is open read-only")));
    if (m_hasBlobs)
        return fail(prefixed(m_path, QStringLiteral("Paradox tables with memo or BLOB fields cannot be written")));
    return true;
}

bool ParadoxFile::write(qint64 n, QByteArray& raw, const QMap<int, QVariant>& memos, qint64* written)
{
    if (!checkWritable())
        return false;
    if (!memos.isEmpty())
        return fail(prefixed(m_path, QStringLiteral("Paradox tables with memo or BLOB fields cannot be written")));
    if (raw.size() != m_recordSize)
        return fail(prefixed(
            m_path,
            QStringLiteral("a record of %1 bytes, the table's records have %2").arg(raw.size()).arg(m_recordSize)));
    if (n < 0 || n > m_recordCount)
        return fail(prefixed(m_path, QStringLiteral("there is no record %1").arg(n)));
    QByteArray records = m_records;
    if (n == m_recordCount)
        records.append(raw);
    else
        records.replace(n * m_recordSize, m_recordSize, raw);
    const qint64 count = n == m_recordCount ? m_recordCount + 1 : m_recordCount;
    if (!rewrite(records, count))
        return false;
    if (written)
        *written = n;
    return true;
}

bool ParadoxFile::remove(qint64 n)
{
    if (!checkWritable())
        return false;
    if (n < 0 || n >= m_recordCount)
        return fail(prefixed(m_path, QStringLiteral("there is no record %1").arg(n)));
    QByteArray records = m_records;
    records.remove(n * m_recordSize, m_recordSize);
    return rewrite(records, m_recordCount - 1);
}

QByteArray ParadoxFile::buildFile(const QByteArray& records, qint64 count) const
{
    const int perBlock = (m_blockSize - kBlockHeaderSize) / m_recordSize;
    const qint64 blocks = (count + perBlock - 1) / perBlock;
    QByteArray file = m_header;
    char* h = file.data();
    h[kOffFileType] = static_cast<char>(kTypeUnkeyed);
    putLe32(h + kOffRecordCount, quint32(count));
    putLe16(h + kOffNextBlock, quint32(blocks));
    putLe16(h + kOffFileBlocks, quint32(blocks));
    putLe16(h + kOffFirstBlock, blocks > 0 ? 1 : 0);
    putLe16(h + kOffLastBlock, quint32(blocks));
    putLe16(h + kOffMaxBlocks, quint32(blocks));
    putLe16(h + kOffFirstFreeBlock, 0);
    // An unkeyed table has no primary index.
    h[kOffIndexFieldNumber] = 0;
    putLe16(h + kOffIndexRoot, 0);
    h[kOffIndexLevels] = 0;
    putLe16(h + kOffKeyFields, 0);

    // The header keeps the last value handed out to + fields.
    quint32 autoInc = le32(h + kOffAutoInc);
    for (int f = 0; f < m_fields.size(); ++f) {
        if (m_fields[f].type != '+')
            continue;
        for (qint64 r = 0; r < count; ++r) {
            const char* p = records.constData() + r * m_recordSize + m_offsets[f];
            if (!allZero(p, 4) && readInt(p, 4) > qint64(autoInc))
                autoInc = quint32(readInt(p, 4));
        }
    }
    putLe32(h + kOffAutoInc, autoInc);

    file.reserve(file.size() + blocks * m_blockSize);
    for (qint64 b = 0; b < blocks; ++b) {
        const qint64 first = b * perBlock;
        const int inBlock = int(qMin<qint64>(perBlock, count - first));
        char head[kBlockHeaderSize];
        putLe16(head, b + 1 < blocks ? quint32(b + 2) : 0);
        putLe16(head + 2, quint32(b));
        putLe16(head + 4, quint32((inBlock - 1) * m_recordSize) & 0xFFFF);
        file.append(head, kBlockHeaderSize);
        file.append(records.constData() + first * m_recordSize, qsizetype(inBlock) * m_recordSize);
        file.append(QByteArray(m_blockSize - kBlockHeaderSize - inBlock * m_recordSize, '\0'));
    }
    return file;
}

bool ParadoxFile::rewrite(const QByteArray& records, qint64 count)
{
    const int perBlock = (m_blockSize - kBlockHeaderSize) / m_recordSize;
    if ((count + perBlock - 1) / perBlock > kMaxBlocks)
        return fail(prefixed(
            m_path, QStringLiteral("the table cannot hold more than %1 records").arg(qint64(kMaxBlocks) * perBlock)));
    const QByteArray bytes = buildFile(records, count);
    QString reason;
    if (!ReplacingFile::writeWhole(m_path, bytes, ReplacingFile::Sync::Now, &reason).isEmpty())
        return fail(prefixed(m_path, QStringLiteral("cannot write the table: %1").arg(reason)));
    m_records = records;
    m_recordCount = count;
    m_header = bytes.left(m_header.size());
    m_keyed = false;
    return removeIndexFiles();
}

bool ParadoxFile::removeIndexFiles()
{
    static const QRegularExpression indexSuffix(QStringLiteral("^(px|[xy][0-9a-f]{2}|[xy]g[0-9a-f])$"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QFileInfo table(m_path);
    const QString stem = table.completeBaseName();
    QDir dir = table.dir();
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
    QStringList left;
    for (const QString& name : names) {
        const QFileInfo info(dir.filePath(name));
        if (info.completeBaseName().compare(stem, Qt::CaseInsensitive) != 0 ||
            !indexSuffix.match(info.suffix()).hasMatch())
            continue;
        if (!QFile::remove(info.filePath()))
            left.append(name);
    }
    if (!left.isEmpty())
        return fail(prefixed(m_path, QStringLiteral("the table was written, but its old index files %1 could not be "
                                                    "removed")
                                         .arg(left.join(QStringLiteral(", ")))));
    return true;
}

bool ParadoxFile::create(const QString& path, const FieldList& fields, QString* error)
{
    auto refuse = [&](const QString& fault) {
        if (error)
            *error = prefixed(path, fault);
        return false;
    };
    if (QFileInfo::exists(path))
        return refuse(QStringLiteral("the file exists already"));
    if (fields.isEmpty() || fields.size() > kMaxFields)
        return refuse(QStringLiteral("a table needs 1 to %1 fields").arg(kMaxFields));
    const CodePage& cp = *CodePage::byNumber(kNewCodePage);
    QList<QByteArray> names;
    QList<QPair<unsigned char, int>> infos; // type code, size byte
    int recordSize = 0;
    for (const FieldDef& f : fields) {
        const QString label = QStringLiteral("field \"%1\"").arg(f.name);
        QByteArray name;
        if (f.name.isEmpty() || f.name.contains(QChar(0)) || !cp.encode(f.name, name) || name.size() > kMaxFieldName)
            return refuse(label + QStringLiteral(": a field name needs 1 to %1 characters of code page %2")
                                      .arg(kMaxFieldName)
                                      .arg(kNewCodePage));
        for (const QByteArray& other : names)
            if (cp.decode(other).compare(f.name, Qt::CaseInsensitive) == 0)
                return refuse(label + QStringLiteral(": the name is used twice"));
        const TypeInfo* type = typeByLetter(f.type);
        if (!type || isBlobType(f.type))
            return refuse(label +
                          QStringLiteral(": type %1 cannot be created (A N $ S I L D T @ + # Y can)").arg(f.type));
        int size = type->fixedSize;
        int sizeByte = size;
        if (f.type == '#') {
            if (f.decimals < 0 || f.decimals > kBcdDigits)
                return refuse(label + QStringLiteral(": a BCD field has 0 to %1 decimal places").arg(kBcdDigits));
            sizeByte = f.decimals;
        } else if (size == 0) {
            if (f.width < 1 || f.width > kMaxWidth)
                return refuse(label + QStringLiteral(": width %1 is not within 1 to %2").arg(f.width).arg(kMaxWidth));
            size = sizeByte = f.width;
        }
        names.append(name);
        infos.append({type->code, sizeByte});
        recordSize += size;
    }
    int blockKb = kWriteBlockKb;
    while (blockKb < kMaxBlockKb && recordSize + kBlockHeaderSize > blockKb * 1024)
        blockKb *= 2;
    if (recordSize + kBlockHeaderSize > blockKb * 1024)
        return refuse(QStringLiteral("records of %1 bytes are too long for a Paradox table").arg(recordSize));

    const int n = int(fields.size());
    int nameBytes = 0;
    for (const QByteArray& name : names)
        nameBytes += int(name.size()) + 1;
    const int afterNames =
        kDataHeaderEnd + n * kFieldInfoSize + kPointerSize + n * kPointerSize + kLongTableName + nameBytes;
    const int realEnd = afterNames + n * kFieldNumberSize + kSortOrderSize;
    const int headerSize = (realEnd / kHeaderGranule + 1) * kHeaderGranule;

    QByteArray header(headerSize, '\0');
    char* h = header.data();
    putLe16(h + kOffRecordSize, quint32(recordSize));
    putLe16(h + kOffHeaderSize, quint32(headerSize));
    h[kOffFileType] = static_cast<char>(kTypeUnkeyed);
    h[kOffBlockSizeCode] = static_cast<char>(blockKb);
    putLe16(h + kOffFieldCount, quint32(n));
    putLe32(h + kOffEncryption, kEncryptionMoved);
    h[kOffSortOrder] = 0x62;
    h[kOffChangeCount1] = 2;
    h[kOffChangeCount2] = 1;
    h[kOffVersion] = static_cast<char>(kFirstVersionLongName);
    h[kOffUnknown3E] = 0x1F;
    h[kOffUnknown3E + 1] = 0x0F;
    putLe16(h + kOffRealHeaderSize, quint32(realEnd));
    h[kOffUnknown56] = 0x20;
    putLe16(h + kOffFileVerId3, 0x010C);
    putLe16(h + kOffFileVerId4, 0x010C);
    putLe32(h + kOffEncryption2, 0);
    putLe32(h + kOffUpdateTime, quint32(QDateTime::currentSecsSinceEpoch()));
    putLe16(h + kOffHiFieldId, quint32(n + 1));
    putLe16(h + kOffHiFieldInfo,
            quint32(0x20 + n * (kFieldInfoSize + kPointerSize) + kPointerSize + kLongTableName + nameBytes));
    putLe16(h + kOffCodePage, kNewCodePage);
    h[kOffUnknown6C] = 0x01;
    h[kOffUnknown6C + 1] = 0x01;
    putLe16(h + kOffUnknown6C + 2, quint32(0x18 + n * (kFieldInfoSize + kPointerSize + kFieldNumberSize) +
                                           kPointerSize + kLongTableName + nameBytes + 8));

    int at = kDataHeaderEnd;
    for (const auto& info : infos) {
        h[at++] = static_cast<char>(info.first);
        h[at++] = static_cast<char>(info.second);
    }
    at += kPointerSize + n * kPointerSize; // run-time pointers, left zero
    QByteArray tableName;
    cp.encode(QFileInfo(path).fileName(), tableName);
    tableName = tableName.left(kLongTableName - 1);
    std::memcpy(h + at, tableName.constData(), tableName.size());
    at += kLongTableName;
    for (const QByteArray& name : names) {
        std::memcpy(h + at, name.constData(), name.size());
        at += int(name.size()) + 1;
    }
    for (int i = 0; i < n; ++i, at += kFieldNumberSize)
        putLe16(h + at, quint32(i + 1));
    std::memcpy(h + at, kSortOrderName, sizeof kSortOrderName);

    QString reason;
    if (!ReplacingFile::writeWhole(path, header, ReplacingFile::Sync::Now, &reason).isEmpty())
        return refuse(QStringLiteral("cannot create the table: %1").arg(reason));
    return true;
}

} // namespace zt
