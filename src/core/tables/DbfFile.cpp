/*
 * Reads and writes dBASE III and IV tables (.dbf), with their memo files (.dbt) when a field needs
 * one. open calls load, which parses and checks the header and field descriptors against the file
 * size, opens the memo file and maps large files. Records are reached as raw byte slots, either in
 * mapped memory or in a window of read records, and single fields are decoded from a slot by
 * value, number and isNull. A write builds a raw record with encode and hands memo texts to write,
 * which stores the memos, then the record, then the header count. Every change passes through
 * beforeWrite first. pack rewrites the file without deleted records and reloads it; create writes
 * a new empty table.
 */
#include "core/tables/DbfFile.h"

#include "core/base/ReplacingFile.h"
#include "core/tables/DbfValues.h"
#include "core/tables/TableFiles.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <unistd.h>
#endif

namespace zt {
namespace {

using namespace DbfValues;

constexpr int kMaxFields = 255;
// The record length is stored in a 16-bit header field.
constexpr int kMaxRecordLength = 0xFFFF;
constexpr int kMaxTextWidth = 254;
constexpr int kMaxNumberWidth = 20;
constexpr int kLogicalWidth = 1;
// The language driver byte that create writes; codePageForDriver reads it back as code page 1252.
constexpr unsigned char kLanguage1252 = 0x03;

// Used only to name a version byte that load rejects in its message.
QString versionName(unsigned char v)
{
    switch (v) {
    case 0x02:
    case 0xFB: return QStringLiteral("FoxBASE");
    case 0x30:
    case 0x31:
    case 0x32: return QStringLiteral("Visual FoxPro");
    case 0xF5:
    case 0xE5: return QStringLiteral("FoxPro");
    case 0x04:
    case 0x8C: return QStringLiteral("dBASE 7");
    default: return QStringLiteral("unknown");
    }
}

// Gives nullptr for any other driver byte, which load refuses.
const CodePage* codePageForDriver(unsigned char driver)
{
    switch (driver) {
    case 0x01: return CodePage::byNumber(437);
    case 0x02: return CodePage::byNumber(850);
    case 0x00:
    case 0x03:
    case 0x57:
    case 0x58:
    case 0x59: return CodePage::byNumber(1252);
    default: return nullptr;
    }
}

QByteArray todayBytes()
{
    const QDate today = QDate::currentDate();
    QByteArray b(3, '\0');
    // The header keeps the year as years since 1900 in one byte, so it is clamped to 0..255.
    b[0] = char(qBound(0, today.year() - 1900, 255));
    b[1] = char(today.month());
    b[2] = char(today.day());
    return b;
}

} // namespace

std::unique_ptr<DbfFile> DbfFile::open(const QString& path, bool writable, QString* error)
{
    std::unique_ptr<DbfFile> table(new DbfFile);
    table->m_path = path;
    // On failure the message recorded by load goes to error, and the half-read table is discarded.
    if (!table->load(writable)) {
        if (error)
            *error = table->m_error;
        return nullptr;
    }
    return table;
}

// Every piece of state is reset first, so load can run again on the same object, as pack does
// after replacing the file.
bool DbfFile::load(bool writable)
{
    m_writable = writable;
    m_map.unmap();
    m_fields.clear();
    m_offsets.clear();
    m_memo.reset();
    m_window.clear();
    m_windowFirst = m_windowCount = 0;
    m_lastSlot = -1;
    m_count = 0;
    if (m_file.isOpen())
        m_file.close();

    m_file.setFileName(m_path);
    // Unbuffered, so no QFile buffer sits beside the direct reads and writes that readAt and
    // writeAt make on the handle.
    const QIODevice::OpenMode mode = (writable ? QIODevice::ReadWrite : QIODevice::ReadOnly) | QIODevice::Unbuffered;
    if (!m_file.open(mode))
        return fault(QStringLiteral("cannot open the table: %1").arg(m_file.errorString()));
    const qint64 size = m_file.size();
    if (size == 0)
        return fault(QStringLiteral("the file is empty"));
    char head[kHeaderSize];
    if (size < kHeaderSize || m_file.read(head, kHeaderSize) != kHeaderSize)
        return fault(QStringLiteral("the header is cut short"));

    const auto version = static_cast<unsigned char>(head[kVersionOffset]);
    if (version != 0x03 && version != 0x83 && version != 0x8B && version != 0x8E)
        return fault(QStringLiteral("not a dBASE III or IV table (version byte 0x%1, %2)")
                         .arg(version, 2, 16, QLatin1Char('0'))
                         .arg(versionName(version)));
    m_version = version;
    m_count = qFromLittleEndian<quint32>(head + kCountOffset);
    m_headerLength = qFromLittleEndian<quint16>(head + kHeaderLengthOffset);
    m_recordLength = qFromLittleEndian<quint16>(head + kRecordLengthOffset);
    m_indexFlag = head[kIndexFlagOffset] != 0;
    m_headerDate = QByteArray(head + kDateOffset, 3);

    const auto driver = static_cast<unsigned char>(head[kLanguageOffset]);
    m_codePage = codePageForDriver(driver);
    // The code page is set even on failure, so m_codePage is never null after load.
    if (!m_codePage) {
        m_codePage = &CodePage::windows1252();
        return fault(QStringLiteral("unsupported language driver 0x%1").arg(driver, 2, 16, QLatin1Char('0')));
    }

    // The fixed header plus at least the terminator byte.
    if (m_headerLength < kHeaderSize + 1)
        return fault(QStringLiteral("the header length %1 is too small").arg(m_headerLength));
    if (m_headerLength > size)
        return fault(QStringLiteral("the header is cut short (%1 bytes of %2)").arg(size).arg(m_headerLength));
    QByteArray header(m_headerLength, Qt::Uninitialized);
    if (!m_file.seek(0) || m_file.read(header.data(), m_headerLength) != m_headerLength)
        return fault(QStringLiteral("cannot read the header: %1").arg(m_file.errorString()));

    int pos = kHeaderSize;
    int offset = 1; // the deletion flag comes first
    bool hasMemo = false;
    while (true) {
        if (pos >= m_headerLength)
            return fault(QStringLiteral("the field descriptors have no terminator"));
        if (header[pos] == kTerminator)
            break;
        if (pos + kDescriptorSize > m_headerLength)
            return fault(QStringLiteral("field descriptor %1 runs past the header length %2")
                             .arg(m_fields.size() + 1)
                             .arg(m_headerLength));
        const char* d = header.constData() + pos;
        // A name filling all kNameSize bytes has no terminating zero, hence the bounded length.
        const int nameLength = int(qstrnlen(d, kNameSize));
        const QString name = QString::fromLatin1(d, nameLength).trimmed();
        const char type = d[kTypeOffset];
        const int width = static_cast<unsigned char>(d[kWidthOffset]);
        const int decimals = static_cast<unsigned char>(d[kDecimalsOffset]);
        const int number = m_fields.size() + 1;
        if (name.isEmpty())
            return fault(QStringLiteral("field %1 has no name").arg(number));
        if (width == 0)
            return fault(QStringLiteral("field %1 has width 0").arg(name));
        if ((type == 'L' && width != kLogicalWidth) || (type == 'D' && width != kDateWidth) ||
            (type == 'M' && width > kMemoWidth))
            return fault(
                QStringLiteral("field %1 of type %2 has a bad width %3").arg(name).arg(QLatin1Char(type)).arg(width));
        // Decimals count only for N and F fields; any other type gets 0.
        FieldDef def = FieldDef::dbase(name, type, width, (type == 'N' || type == 'F') ? decimals : 0);
        hasMemo = hasMemo || def.kind == FieldKind::Memo;
        m_fields.append(def);
        m_offsets.push_back(offset);
        offset += width;
        // Checked after each field, so the running offset never passes what a 16-bit record length
        // can hold.
        if (offset > kMaxRecordLength)
            return fault(QStringLiteral("the fields are longer than a record can be"));
        pos += kDescriptorSize;
    }
    if (m_fields.isEmpty())
        return fault(QStringLiteral("the table has no fields"));
    // Fields of width 10 and 8 need a record length of 19, with the deletion flag byte included.
    if (offset != m_recordLength)
        return fault(
            QStringLiteral("the record length %1 does not match the fields (%2)").arg(m_recordLength).arg(offset));
    // Bytes beyond the last record, such as the end mark, are allowed; fewer than the count claims
    // are not.
    if (qint64(m_headerLength) + m_count * m_recordLength > size)
        return fault(QStringLiteral("the file is shorter than its %1 records").arg(m_count));

    if (hasMemo) {
        QString reason;
        const QString memoPath = TableFiles::findCompanion(m_path, QStringLiteral("dbt"), &reason);
        // An empty path with a reason means the search failed; an empty path without one means
        // there is no .dbt.
        if (memoPath.isEmpty() && !reason.isEmpty())
            return fault(QStringLiteral("cannot look for the memo file (.dbt): %1").arg(reason));
        if (memoPath.isEmpty())
            return fault(QStringLiteral("the memo file (.dbt) is missing"));
        // Version bytes 0x8B and 0x8E select the dBASE IV memo layout; the others allowed here
        // select dBASE III.
        const auto layout = (version == 0x8B || version == 0x8E) ? DbtMemo::Layout::DBase4 : DbtMemo::Layout::DBase3;
        QString error;
        m_memo = DbtMemo::open(memoPath, layout, writable, &error);
        if (!m_memo)
            return fail(error);
    }
    // Records are read where they lie when the system can map the file; a table of a few records is not worth it.
    if (size >= kWindowBytes)
        m_map.map(int(m_file.handle()), size, m_path);
    return true;
}

// A pointer into the window holds only until the next slot call that reads a new window, since the
// buffer is reused and resized.
const char* DbfFile::slot(qint64 n)
{
    if (n < 0 || n >= m_count) {
        fault(QStringLiteral("record slot %1 does not exist").arg(n));
        return nullptr;
    }
    if (const char* mapped = m_map.at(m_headerLength + n * m_recordLength, m_recordLength)) {
#if defined(__GNUC__)
        // Scans go record by record; a record some way ahead is asked for now, so that it is in the cache by the
        // time the scan gets there (a hint only: nothing is read that is not mapped).
        __builtin_prefetch(mapped + kPrefetchRecords * m_recordLength);
#endif
        return mapped; // writes through the file show here too
    }
    // A slot already in the window is served without reading.
    if (n >= m_windowFirst && n < m_windowFirst + m_windowCount) {
        m_lastSlot = n;
        return m_window.constData() + (n - m_windowFirst) * m_recordLength;
    }

    // A scan (the slot next to the last one read) gets the large window; a
    // jump reads a small one, so that visiting single records stays cheap.
    const bool scanning = n == m_lastSlot + 1 || n == m_lastSlot - 1;
    // Records per window, at least one even when a record is longer than the window.
    const qint64 per = qMax<qint64>(1, (scanning ? kWindowBytes : kJumpBytes) / m_recordLength);
    qint64 first = n;
    // Going backwards, n ends the window: with 100 per window, n 250 after 251 reads slots 151 to
    // 250.
    if (n == m_lastSlot - 1)
        first = qMax<qint64>(0, n - per + 1); // scanning backwards
    const qint64 count = qMin(per, m_count - first);
    const qint64 bytes = count * m_recordLength;
    m_window.resize(bytes);
    // Cleared before the read, so a failed read leaves an empty window rather than old slot
    // numbers on new bytes.
    m_windowCount = 0;
    if (!readAt(m_headerLength + first * m_recordLength, m_window.data(), bytes)) {
        fault(QStringLiteral("cannot read record %1: the file is shorter than its records").arg(n + 1));
        return nullptr;
    }
    m_windowFirst = first;
    m_windowCount = count;
    m_lastSlot = n;
    return m_window.constData() + (n - first) * m_recordLength;
}

// Always takes the current bytes from the map or the file, bypassing the window.
bool DbfFile::readRecordNow(qint64 n, QByteArray* out)
{
    if (n < 0 || n >= m_count)
        return fault(QStringLiteral("record slot %1 does not exist").arg(n));
    out->resize(m_recordLength);
    if (const char* mapped = m_map.at(m_headerLength + n * m_recordLength, m_recordLength)) {
        std::memcpy(out->data(), mapped, size_t(m_recordLength));
        return true;
    }
    if (!readAt(m_headerLength + n * m_recordLength, out->data(), m_recordLength))
        return fault(QStringLiteral("cannot read record %1: the file is shorter than its records").arg(n + 1));
    return true;
}

// Writes go to the file through writeAt, so a window copy of the record is brought up to date
// here.
void DbfFile::patchWindow(qint64 n, const char* raw)
{
    if (n >= m_windowFirst && n < m_windowFirst + m_windowCount)
        std::memcpy(m_window.data() + (n - m_windowFirst) * m_recordLength, raw, m_recordLength);
}

// Numbers, logicals and dates that do not parse, blanks included, are null; text, memo and other
// fields never are.
bool DbfFile::isNull(const char* raw, int field) const
{
    const FieldDef& f = m_fields[field];
    const char* p = raw + m_offsets[field];
    switch (f.kind) {
    case FieldKind::Number: {
        double v;
        return !parseNumber(p, f.width, &v);
    }
    case FieldKind::Logical: return logicalOf(*p) < 0;
    case FieldKind::Date: return !parseDate(p, f.width).isValid();
    default: return false;
    }
}

double DbfFile::number(const char* raw, int field) const
{
    const FieldDef& f = m_fields[field];
    const char* p = raw + m_offsets[field];
    if (f.kind == FieldKind::Number) {
        double v = 0;
        return parseNumber(p, f.width, &v) ? v : 0.0;
    }
    if (f.kind == FieldKind::Logical)
        return logicalOf(*p) == 1 ? 1.0 : 0.0;
    return 0.0;
}

bool DbfFile::readMemoPointer(const char* raw, int field, quint32* block)
{
    const FieldDef& f = m_fields[field];
    const char* p = raw + m_offsets[field];
    const char* end = p + f.width;
    // Blanks are trimmed at both ends, so an all-blank field gives block 0, meaning no memo.
    while (p < end && isBlank(*p))
        ++p;
    while (end > p && isBlank(end[-1]))
        --end;
    quint64 n = 0;
    for (; p < end; ++p) {
        // The bound is checked before each multiply, which keeps n within 64 bits.
        if (*p < '0' || *p > '9' || n > 0xFFFFFFFFULL)
            return fault(QStringLiteral("field %1 holds a bad memo reference").arg(f.name));
        n = n * 10 + quint64(*p - '0');
    }
    if (n > 0xFFFFFFFFULL)
        return fault(QStringLiteral("field %1 holds a bad memo reference").arg(f.name));
    *block = quint32(n);
    return true;
}

QVariant DbfFile::value(const char* raw, int field)
{
    const FieldDef& f = m_fields[field];
    const char* p = raw + m_offsets[field];
    switch (f.kind) {
    case FieldKind::Text: {
        const int n = trimmedLength(p, f.width);
        // Plain ASCII reads the same in every code page, and Qt converts it fastest.
        return isAscii(p, n) ? QString::fromLatin1(p, n) : m_codePage->decode(p, n);
    }
    case FieldKind::Number: {
        double v;
        return parseNumber(p, f.width, &v) ? QVariant(v) : QVariant();
    }
    case FieldKind::Logical: {
        const int b = logicalOf(*p);
        return b < 0 ? QVariant() : QVariant(b == 1);
    }
    case FieldKind::Date: {
        const QDate d = parseDate(p, f.width);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldKind::Memo: {
        quint32 block = 0;
        if (!readMemoPointer(raw, field, &block))
            return {};
        // Block 0 is an empty memo and is not looked up in the .dbt.
        if (block == 0)
            return QString();
        QByteArray bytes;
        if (!m_memo->read(block, &bytes)) {
            fail(m_memo->errorString() + QStringLiteral(" (field %1)").arg(f.name));
            return {};
        }
        return m_codePage->decode(bytes);
    }
    // Other kinds come back as the field's raw bytes at full width.
    default: return QByteArray(p, f.width);
    }
}

QByteArray DbfFile::blankRecord() const
{
    // All spaces, the deletion flag included, and every field blank, which reads as null.
    return QByteArray(m_recordLength, ' ');
}

bool DbfFile::failField(int field, const QString& fault)
{
    return this->fault(QStringLiteral("field %1: %2").arg(m_fields[field].name, fault));
}

bool DbfFile::encode(QByteArray& raw, int field, const QVariant& value)
{
    if (field < 0 || field >= m_fields.size())
        return fault(QStringLiteral("there is no field %1").arg(field));
    if (raw.size() != m_recordLength)
        return fault(QStringLiteral("a record must be %1 bytes, not %2").arg(m_recordLength).arg(raw.size()));
    const FieldDef& f = m_fields[field];
    char* p = raw.data() + m_offsets[field];
    // An invalid QVariant blanks the field, which reads back as null or empty.
    if (!value.isValid()) {
        std::memset(p, ' ', f.width);
        return true;
    }
    const int type = value.metaType().id();
    auto wrongType = [&](const char* wanted) {
        return failField(field, QStringLiteral("expects %1, not a value of type %2")
                                    .arg(QLatin1String(wanted), QLatin1String(value.metaType().name())));
    };
    QByteArray text;
    switch (f.kind) {
    case FieldKind::Text: {
        if (type != QMetaType::QString)
            return wrongType("text");
        const QString s = value.toString();
        QChar bad;
        if (!m_codePage->encode(s, text, &bad))
            return failField(field, m_codePage->checkText(s));
        if (text.size() > f.width)
            return failField(field,
                             QStringLiteral("%1 characters do not fit in width %2").arg(text.size()).arg(f.width));
        // Text is padded with spaces on the right to the field width.
        text.append(QByteArray(f.width - text.size(), ' '));
        break;
    }
    case FieldKind::Number: {
        bool ok = true;
        // An unsigned 64-bit value beyond the qint64 range takes the double path below.
        if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt ||
            (type == QMetaType::ULongLong && value.toULongLong() <= quint64(std::numeric_limits<qint64>::max()))) {
            text = formatInteger(value.toLongLong(), f.decimals);
        } else if (type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::ULongLong) {
            ok = formatNumber(value.toDouble(), f.decimals, &text);
        } else {
            return wrongType("a number");
        }
        if (!ok)
            return failField(field, QStringLiteral("%1 is not a finite number").arg(value.toDouble()));
        if (text.size() > f.width)
            return failField(field, QStringLiteral("%1 does not fit in width %2 with %3 decimals")
                                        .arg(QString::fromLatin1(text))
                                        .arg(f.width)
                                        .arg(f.decimals));
        // Numbers are right-justified with leading spaces.
        text.prepend(QByteArray(f.width - text.size(), ' '));
        break;
    }
    case FieldKind::Logical:
        if (type != QMetaType::Bool)
            return wrongType("true or false");
        text = QByteArray(1, logicalLetter(value.toBool()));
        break;
    case FieldKind::Date: {
        if (type != QMetaType::QDate)
            return wrongType("a date");
        const QDate d = value.toDate();
        if (!d.isValid()) {
            // A null QDate is stored as blanks, the empty date.
            text = QByteArray(kDateWidth, ' ');
            break;
        }
        if (d.year() < 1 || d.year() > 9999)
            return failField(field, QStringLiteral("the year %1 cannot be stored").arg(d.year()));
        text = formatDate(d);
        break;
    }
    // Memo fields hold block numbers that only write assigns, after appending the text to the
    // .dbt.
    case FieldKind::Memo: return failField(field, QStringLiteral("memo text is stored through write()"));
    default:
        if (type != QMetaType::QByteArray)
            return wrongType("bytes");
        text = value.toByteArray();
        if (text.size() > f.width)
            return failField(field, QStringLiteral("%1 bytes do not fit in width %2").arg(text.size()).arg(f.width));
        text.append(QByteArray(f.width - text.size(), ' '));
        break;
    }
    std::memcpy(p, text.constData(), f.width);
    return true;
}

// Every memo is checked before write changes anything, so a bad value fails with the file
// untouched.
bool DbfFile::checkMemo(int field, const QVariant& value)
{
    if (field < 0 || field >= m_fields.size())
        return fault(QStringLiteral("there is no field %1").arg(field));
    if (m_fields[field].kind != FieldKind::Memo)
        return failField(field, QStringLiteral("is not a memo field"));
    if (!value.isValid())
        return true;
    if (value.metaType().id() != QMetaType::QString)
        return failField(
            field, QStringLiteral("expects text, not a value of type %1").arg(QLatin1String(value.metaType().name())));
    QByteArray bytes;
    const QString s = value.toString();
    if (!m_codePage->encode(s, bytes))
        return failField(field, m_codePage->checkText(s));
    // Depends on the memo layout.
    if (m_memo && !m_memo->canStore(bytes))
        return failField(field, QStringLiteral("the memo file of this table cannot hold the character U+001A"));
    return true;
}

bool DbfFile::readAt(qint64 offset, char* data, qint64 size)
{
#ifdef Q_OS_UNIX
    // One system call per read; the scans and single-record visits both depend on it.
    const int fd = m_file.handle();
    // pread leaves the file position alone. An interrupted call is retried, and end of file (0
    // bytes) fails the read.
    for (qint64 done = 0; done < size;) {
        const ssize_t r = ::pread(fd, data + done, size_t(size - done), off_t(offset + done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        done += r;
    }
    return true;
#else
    return m_file.seek(offset) && m_file.read(data, size) == size;
#endif
}

bool DbfFile::writeAt(qint64 offset, const char* data, qint64 size)
{
#ifdef Q_OS_UNIX
    const int fd = m_file.handle();
    for (qint64 done = 0; done < size;) {
        const ssize_t r = ::pwrite(fd, data + done, size_t(size - done), off_t(offset + done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return fault(QStringLiteral("cannot write: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        done += r;
    }
    return true;
#else
    if (!m_file.seek(offset) || m_file.write(data, size) != size)
        return fault(QStringLiteral("cannot write: %1").arg(m_file.errorString()));
    return true;
#endif
}

const QByteArray& DbfFile::today()
{
    // The calendar is asked at most once a minute: a post should not pay for it.
    const std::time_t now = std::time(nullptr);
    // The date is also read again if the clock has gone back.
    if (m_today.isEmpty() || now < m_todayChecked || now - m_todayChecked >= 60) {
        m_today = todayBytes();
        m_todayChecked = now;
    }
    return m_today;
}

bool DbfFile::updateHeaderDate(bool force)
{
    const QByteArray today = this->today();
    // Without force the header is written only when the date changed, so writes on the same day
    // touch only their record.
    if (!force && today == m_headerDate)
        return true;
    if (!writeAt(kDateOffset, today.constData(), today.size()))
        return false;
    m_headerDate = today;
    return true;
}

bool DbfFile::beforeWrite()
{
    if (!m_writable)
        return fault(QStringLiteral("the table is open read-only"));
    // With no production index flag there is nothing to clear.
    if (!m_indexFlag)
        return true;
    // The production index (.mdx) is kept by dBASE IV, not by this program: once
    // a record changes here it would point at stale keys, so the flag goes and
    // the index with it. dBASE rebuilds it when asked.
    const char zero = 0;
    if (!writeAt(kIndexFlagOffset, &zero, 1))
        return false;
    m_indexFlag = false;
    const QString mdx = TableFiles::findCompanion(m_path, QStringLiteral("mdx"));
    if (!mdx.isEmpty() && !QFile::remove(mdx))
        return fault(QStringLiteral("cannot remove the stale index %1").arg(mdx));
    return true;
}

bool DbfFile::write(qint64 n, QByteArray& raw, const QMap<int, QVariant>& memos, qint64* written)
{
    if (raw.size() != m_recordLength)
        return fault(QStringLiteral("a record must be %1 bytes, not %2").arg(m_recordLength).arg(raw.size()));
    // n equal to the count appends a new record.
    if (n < 0 || n > m_count)
        return fault(QStringLiteral("record slot %1 does not exist").arg(n));
    // The count is a 32-bit header field.
    if (n == m_count && m_count >= 0xFFFFFFFFLL)
        return fault(QStringLiteral("the table is full"));
    for (auto it = memos.cbegin(); it != memos.cend(); ++it) {
        if (!checkMemo(it.key(), it.value()))
            return false;
    }
    if (!beforeWrite())
        return false;
    // Another program may have appended records since this handle read the count (under the lock of the folder the
    // table belongs to, the header is the truth): a new record goes after them rather than over them.
    if (n == m_count) {
        char count[4];
        if (readAt(kCountOffset, count, sizeof count)) {
            const qint64 stored = qFromLittleEndian<quint32>(count);
            // A larger stored count is taken only when the file really holds those records.
            if (stored > m_count && m_headerLength + stored * m_recordLength <= m_file.size())
                n = m_count = stored;
        }
    }

    // Memos first: a record never points at a memo that is not there yet.
    for (auto it = memos.cbegin(); it != memos.cend(); ++it) {
        const FieldDef& f = m_fields[it.key()];
        char* p = raw.data() + m_offsets[it.key()];
        QByteArray bytes;
        // Encoding was already checked by checkMemo above.
        m_codePage->encode(it.value().toString(), bytes);
        // An empty text blanks the pointer instead of using a block.
        if (bytes.isEmpty()) {
            std::memset(p, ' ', f.width);
            continue;
        }
        quint32 block = 0;
        if (!m_memo->append(bytes, &block))
            return fail(m_memo->errorString());
        const QByteArray digits = QByteArray::number(block);
        if (digits.size() > f.width)
            return failField(it.key(), QStringLiteral("memo block %1 does not fit in the field").arg(block));
        // Right-justified: block 17 in a field of width 10 becomes eight spaces then "17".
        std::memcpy(p, digits.rightJustified(f.width, ' ').constData(), f.width);
    }

    const qint64 offset = m_headerLength + n * m_recordLength;
    if (n < m_count) {
        if (!writeAt(offset, raw.constData(), m_recordLength) || !updateHeaderDate(false))
            return false;
    } else {
        // The record and the end mark first, then the count: until the count is
        // written, the table still opens with its old records.
        QByteArray tail = raw;
        tail.append(kEof);
        // A record that does not fit (a full disk) is taken out again, the end mark it wrote over put back: the file
        // stays as it was.
        const qint64 oldSize = m_file.size();
        char oldEnd = 0;
        // The byte at the new record's position, normally the end mark, is kept so it can be put
        // back.
        const bool hadEnd = oldSize > offset && readAt(offset, &oldEnd, 1);
        if (!writeAt(offset, tail.constData(), tail.size())) {
            if (::ftruncate(m_file.handle(), off_t(oldSize)) == 0 && hadEnd)
                (void)::pwrite(m_file.handle(), &oldEnd, 1, off_t(offset));
            return false;
        }
        // The date and count are written with one call, relying on the count's four bytes
        // following the three date bytes.
        char head[7];
        const QByteArray today = this->today();
        std::memcpy(head, today.constData(), 3);
        qToLittleEndian<quint32>(quint32(m_count + 1), head + 3);
        if (!writeAt(kDateOffset, head, sizeof head))
            return false;
        m_headerDate = today;
        ++m_count;
    }
    // For an append this does nothing, since n is outside the window.
    patchWindow(n, raw.constData());
    if (written)
        *written = n;
    return true;
}

// Only the deletion flag is set; the record stays in the file until pack.
bool DbfFile::remove(qint64 n)
{
    if (n < 0 || n >= m_count)
        return fault(QStringLiteral("record slot %1 does not exist").arg(n));
    if (!beforeWrite())
        return false;
    if (!writeAt(m_headerLength + n * m_recordLength, &kDeleted, 1) || !updateHeaderDate(false))
        return false;
    // The flag is copied into the window so slot shows the deletion at once.
    if (n >= m_windowFirst && n < m_windowFirst + m_windowCount)
        m_window[(n - m_windowFirst) * m_recordLength] = kDeleted;
    return true;
}

bool DbfFile::pack()
{
    if (!beforeWrite())
        return false;
    QByteArray header(m_headerLength, Qt::Uninitialized);
    if (!m_file.seek(0) || m_file.read(header.data(), m_headerLength) != m_headerLength)
        return fault(QStringLiteral("cannot read the header: %1").arg(m_file.errorString()));

    // A table without deleted records and without bytes beyond its last record (but the end mark) is packed
    // already: it is left as it is rather than written anew.
    const qint64 per = qMax<qint64>(1, kWindowBytes / m_recordLength);
    QByteArray chunk;
    bool anyDeleted = false;
    // The scan stops at the first deleted record found.
    for (qint64 first = 0; first < m_count && !anyDeleted; first += per) {
        const qint64 count = qMin(per, m_count - first);
        const qint64 offset = m_headerLength + first * m_recordLength;
        const char* records = m_map.at(offset, count * m_recordLength);
        if (!records) {
            chunk.resize(count * m_recordLength);
            if (!readAt(offset, chunk.data(), chunk.size()))
                return fault(
                    QStringLiteral("cannot read record %1: the file is shorter than its records").arg(first + 1));
            records = chunk.constData();
        }
        for (qint64 i = 0; i < count && !anyDeleted; ++i) {
#if defined(__GNUC__)
            if (i + kPrefetchRecords < count)
                __builtin_prefetch(records + (i + kPrefetchRecords) * m_recordLength);
#endif
            anyDeleted = records[i * m_recordLength] == kDeleted;
        }
    }
    const qint64 records = m_headerLength + m_count * m_recordLength;
    const qint64 size = m_file.size();
    // Equal size or one end mark more counts as packed. beforeWrite has still run, so the index
    // flag may already be cleared.
    if (!anyDeleted && (size == records || size == records + 1))
        return true;

    ReplacingFile out;
    if (!out.open(m_path))
        return fault(QStringLiteral("cannot write a packed copy: %1").arg(out.reason()));
    // The header goes first with the old count and is rewritten at the end;
    // the new file only replaces the old one on commit anyway.
    if (!out.write(header))
        return fault(QStringLiteral("cannot write a packed copy: %1").arg(out.reason()));

    QByteArray kept;
    qint64 keptCount = 0;
    // The second pass reads through readAt and keeps only live records, chunk by chunk.
    for (qint64 first = 0; first < m_count; first += per) {
        const qint64 count = qMin(per, m_count - first);
        chunk.resize(count * m_recordLength);
        if (!readAt(m_headerLength + first * m_recordLength, chunk.data(), chunk.size()))
            return fault(QStringLiteral("cannot read record %1: the file is shorter than its records").arg(first + 1));
        kept.clear();
        for (qint64 i = 0; i < count; ++i) {
            const char* rec = chunk.constData() + i * m_recordLength;
            if (rec[0] != kDeleted) {
                kept.append(rec, m_recordLength);
                ++keptCount;
            }
        }
        if (!out.write(kept))
            return fault(QStringLiteral("cannot write a packed copy: %1").arg(out.reason()));
    }
    if (!out.write(&kEof, 1))
        return fault(QStringLiteral("cannot write a packed copy: %1").arg(out.reason()));
    const QByteArray today = todayBytes();
    std::memcpy(header.data() + kDateOffset, today.constData(), 3);
    qToLittleEndian<quint32>(quint32(keptCount), header.data() + kCountOffset);
    // Only the fixed header part is rewritten, now holding the kept count and today's date.
    if (!out.writeAt(0, header.left(kHeaderSize)))
        return fault(QStringLiteral("cannot write a packed copy: %1").arg(out.reason()));
    if (!out.commit())
        return fault(QStringLiteral("cannot replace the table with its packed copy: %1").arg(out.reason()));
    // Reloading makes the count, map and window match the new file.
    return load(m_writable);
}

bool DbfFile::create(const QString& path, const FieldList& fields, QString* error)
{
    auto failed = [&](const QString& fault) {
        if (error)
            *error = path + QStringLiteral(": ") + fault;
        return false;
    };
    if (fields.isEmpty())
        return failed(QStringLiteral("a table needs at least one field"));
    if (fields.size() > kMaxFields)
        return failed(QStringLiteral("a table can have at most %1 fields").arg(kMaxFields));

    // The fixed header, one descriptor per field and the terminator byte: 3 fields need
    // kHeaderSize + 3 × kDescriptorSize + 1.
    const int headerLength = kHeaderSize + kDescriptorSize * int(fields.size()) + 1;
    QByteArray header(headerLength, '\0');
    int recordLength = 1;
    bool hasMemo = false;
    QSet<QString> names;
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDef& f = fields[i];
        // Names are upper-cased before the checks, so "Name" and "NAME" count as the same name.
        const QString name = f.name.toUpper();
        bool nameOk = !name.isEmpty() && name.size() <= kMaxNameLength && name[0] >= QLatin1Char('A') &&
                      name[0] <= QLatin1Char('Z');
        for (QChar c : name) {
            nameOk = nameOk && ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                                (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_'));
        }
        if (!nameOk)
            return failed(
                QStringLiteral("the field name \"%1\" is not 1 to %2 letters, digits or _ starting with a letter")
                    .arg(f.name)
                    .arg(kMaxNameLength));
        if (names.contains(name))
            return failed(QStringLiteral("the field name %1 is used twice").arg(name));
        names.insert(name);

        int width = f.width;
        int decimals = 0;
        auto badWidth = [&] {
            return failed(QStringLiteral("field %1 of type %2 cannot have width %3 and %4 decimals")
                              .arg(name)
                              .arg(QLatin1Char(f.type))
                              .arg(f.width)
                              .arg(f.decimals));
        };
        switch (f.type) {
        case 'C':
            if (width < 1 || width > kMaxTextWidth)
                return badWidth();
            break;
        case 'N':
        case 'F':
            // Decimals must be fewer than the width: width 5 allows at most 4.
            if (width < 1 || width > kMaxNumberWidth || f.decimals < 0 || f.decimals >= width)
                return badWidth();
            decimals = f.decimals;
            break;
        case 'L':
            // Width 0 takes the type's fixed width for logical, date and memo fields.
            width = width == 0 ? kLogicalWidth : width;
            if (width != kLogicalWidth)
                return badWidth();
            break;
        case 'D':
            width = width == 0 ? kDateWidth : width;
            if (width != kDateWidth)
                return badWidth();
            break;
        case 'M':
            width = width == 0 ? kMemoWidth : width;
            if (width != kMemoWidth)
                return badWidth();
            hasMemo = true;
            break;
        default:
            return failed(QStringLiteral("field %1 has the type %2, which a dBASE III table cannot hold")
                              .arg(name)
                              .arg(QLatin1Char(f.type)));
        }
        char* d = header.data() + kHeaderSize + i * kDescriptorSize;
        const QByteArray latin = name.toLatin1();
        std::memcpy(d, latin.constData(), latin.size());
        d[kTypeOffset] = f.type;
        d[kWidthOffset] = char(width);
        d[kDecimalsOffset] = char(decimals);
        recordLength += width;
    }
    if (recordLength > kMaxRecordLength)
        return failed(QStringLiteral("the record length %1 is too long").arg(recordLength));

    // 0x83 marks a table with memos, read back with the dBASE III memo layout.
    header[kVersionOffset] = char(hasMemo ? 0x83 : 0x03);
    const QByteArray today = todayBytes();
    std::memcpy(header.data() + kDateOffset, today.constData(), 3);
    qToLittleEndian<quint32>(0, header.data() + kCountOffset);
    qToLittleEndian<quint16>(quint16(headerLength), header.data() + kHeaderLengthOffset);
    qToLittleEndian<quint16>(quint16(recordLength), header.data() + kRecordLengthOffset);
    header[kLanguageOffset] = char(kLanguage1252);
    // The header ends with the terminator, followed directly by the end mark, since there are no
    // records.
    header[headerLength - 1] = kTerminator;
    header.append(kEof);

    if (hasMemo) {
        // An existing .dbt companion keeps its name; otherwise one is named beside the table.
        QString memoPath = TableFiles::findCompanion(path, QStringLiteral("dbt"));
        if (memoPath.isEmpty()) {
            // The memo file's extension takes the data file's letter case, letter by letter
            // ("Pl3.Dbf" gets "Pl3.Dbt"): tools on case-sensitive file systems look for that name.
            const QFileInfo info(path);
            const QString suffix = info.suffix();
            QString memoSuffix = QStringLiteral("dbt");
            for (int i = 0; i < memoSuffix.size() && i < suffix.size(); ++i) {
                if (suffix.at(i).isUpper())
                    memoSuffix[i] = memoSuffix.at(i).toUpper();
            }
            memoPath = info.dir().filePath(info.completeBaseName() + QLatin1Char('.') + memoSuffix);
        }
        // The memo file is made before the table, so no table refers to a memo file that is not
        // there.
        if (!DbtMemo::createEmpty(memoPath, error))
            return false;
    }
    QString reason;
    // writeWhole returns an empty string on success.
    if (!ReplacingFile::writeWhole(path, header, ReplacingFile::Sync::Now, &reason).isEmpty())
        return failed(QStringLiteral("cannot write the table: %1").arg(reason));
    return true;
}

} // namespace zt
