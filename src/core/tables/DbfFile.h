#pragma once

#include "core/tables/DbtMemo.h"
#include "core/tables/FileMapping.h"
#include "core/tables/TableFile.h"

#include <QFile>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace zt {

// A dBASE III+ or IV table (.dbf) with its optional .dbt memo file.
//
// Layout: a 32-byte header, one 32-byte descriptor per field, 0x0D, then the
// records (a deletion flag byte, ' ' or '*', followed by the fields as text),
// then 0x1A. The header's record count is the truth: bytes past the last
// counted record (say, from an append that was cut off) are ignored.
//
// Value conventions on top of TableFile's:
//   C: never null; blanks read as an empty string, trailing blanks dropped.
//   M: never null; no memo reads as an empty string.
//   N, F: blanks (or text that is not a number) read as null.
//   L: T t Y y / F f N n; '?' or blank is null.  D: YYYYMMDD; blank is null.
//   other type letters: the raw bytes (QByteArray), never null.
//
// Reads come from a read-only mapping of the file where the system can map it
// (records appended since fall back to reading); otherwise through a
// read-ahead window so that scanning a table costs a few large reads. Writes
// touch only the record (and header bytes) concerned.
class DbfFile : public TableFile {
public:
    static constexpr int kHeaderSize = 32;
    static constexpr int kDescriptorSize = 32;
    static constexpr int kVersionOffset = 0;
    static constexpr int kDateOffset = 1; // YY (since 1900), MM, DD
    static constexpr int kCountOffset = 4;
    static constexpr int kHeaderLengthOffset = 8;
    static constexpr int kRecordLengthOffset = 10;
    static constexpr int kIndexFlagOffset = 28;
    static constexpr int kLanguageOffset = 29;
    static constexpr int kNameSize = 11;
    static constexpr int kTypeOffset = 11;
    static constexpr int kWidthOffset = 16;
    static constexpr int kDecimalsOffset = 17;
    static constexpr char kTerminator = 0x0D;
    static constexpr char kEof = 0x1A;
    static constexpr char kDeleted = '*';
    static constexpr int kMaxNameLength = 10;
    static constexpr int kMemoWidth = 10;
    static constexpr qint64 kWindowBytes = 256 * 1024; // read-ahead of a scan
    static constexpr qint64 kJumpBytes = 4 * 1024;     // read around a slot reached by a jump
    static constexpr int kPrefetchRecords = 6;         // how far ahead a mapped scan asks for records

    static std::unique_ptr<DbfFile> open(const QString& path, bool writable, QString* error);
    // Writes an empty dBASE III+ table (code page 1252), with an empty .dbt when
    // there are memo fields. Names are stored in upper case.
    static bool create(const QString& path, const FieldList& fields, QString* error);

    Format format() const override { return Format::DBase; }
    qint64 slotCount() const override { return m_count; }
    const char* slot(qint64 n) override;
    bool isDeleted(const char* raw) const override { return raw[0] == kDeleted; }
    bool isNull(const char* raw, int field) const override;
    double number(const char* raw, int field) const override;
    QVariant value(const char* raw, int field) override;
    QByteArray blankRecord() const override;
    bool encode(QByteArray& raw, int field, const QVariant& value) override;
    bool checkMemo(int field, const QVariant& value) override;
    bool write(qint64 n, QByteArray& raw, const QMap<int, QVariant>& memos, qint64* written = nullptr) override;
    bool remove(qint64 n) override;
    bool removeRenumbers() const override { return false; }
    bool pack() override;

    // The version byte (0x03, 0x83, 0x8B or 0x8E).
    int version() const { return m_version; }
    int recordLength() const { return m_recordLength; }
    // The memo file, or nullptr when the table has no memo fields.
    const DbtMemo* memo() const { return m_memo.get(); }

    void forgetReadAhead() override
    {
        m_windowCount = 0;
        m_lastSlot = -1;
    }
    bool readRecordNow(qint64 n, QByteArray* out) override;

private:
    DbfFile() = default;
    bool load(bool writable);
    bool failField(int field, const QString& fault);
    bool fault(const QString& message) { return fail(m_path + QStringLiteral(": ") + message); }
    bool readMemoPointer(const char* raw, int field, quint32* block);
    bool beforeWrite();
    bool readAt(qint64 offset, char* data, qint64 size);
    bool writeAt(qint64 offset, const char* data, qint64 size);
    const QByteArray& today();
    bool updateHeaderDate(bool force);
    void patchWindow(qint64 n, const char* raw);

    QFile m_file;
    bool m_writable = false;
    int m_version = 0;
    int m_recordLength = 0;
    int m_headerLength = 0;
    qint64 m_count = 0;
    bool m_indexFlag = false;
    QByteArray m_headerDate; // the three date bytes as last written
    QByteArray m_today;      // today's date bytes, and when they were taken
    qint64 m_todayChecked = 0;
    std::vector<int> m_offsets; // of each field within a record
    std::unique_ptr<DbtMemo> m_memo;

    FileMapping m_map;   // the records as they lie in the file, where the system can map it
    QByteArray m_window; // records m_windowFirst .. m_windowFirst + m_windowCount - 1
    qint64 m_windowFirst = 0;
    qint64 m_windowCount = 0;
    qint64 m_lastSlot = -1; // the slot last served, to tell scans from jumps
};

} // namespace zt
