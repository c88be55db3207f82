#pragma once

#include "core/tables/ParadoxBlob.h"
#include "core/tables/TableFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace zt {

// A Paradox table (.db), versions 3.0 to 7, keyed or unkeyed.
//
// The whole record set is read into memory at open (these tables are small);
// slot n is the n-th record along the chain of data blocks. Memo and BLOB
// fields (M F B O G) are read from their leader in the record or from the
// .mb companion file; such tables cannot be written.
//
// Writing: every write() and remove() rewrites the whole file through a
// temporary file in the same folder (QSaveFile). The rewritten table keeps the
// original header (version, code page, unknown bytes) but is unkeyed (file
// type 2) and the index companions of the same stem (.px, .Xnn, .Ynn, .XGn,
// .YGn, any letter case) are deleted, since they would no longer match. If an
// index file cannot be deleted, the call returns false with a message saying
// so, but the new table is in place and the object holds its records.
// create() writes a Paradox 7 table in code page 1252.
//
// FieldDef of a Paradox field: width is the number of bytes the field takes
// in the record for A, Y and the memo/BLOB types (for M F B O G that is the
// leader plus the 10-byte reference to the .mb file); for # it is 32 (the
// digits a BCD value holds) and decimals is the number of decimal places.
// Fixed-size types report width 0.
class ParadoxFile : public TableFile {
public:
    static std::unique_ptr<ParadoxFile> open(const QString& path, bool writable, QString* error);
    // Creates an empty unkeyed Paradox 7 table (code page 1252). Fails when the
    // file exists already. Types: A N $ S I L D T @ + # Y.
    static bool create(const QString& path, const FieldList& fields, QString* error);

    Format format() const override { return Format::Paradox; }
    qint64 slotCount() const override { return m_recordCount; }
    const char* slot(qint64 n) override;
    bool isDeleted(const char*) const override { return false; }

    bool isNull(const char* raw, int field) const override;
    double number(const char* raw, int field) const override;
    QVariant value(const char* raw, int field) override;

    QByteArray blankRecord() const override { return QByteArray(m_recordSize, '\0'); }
    bool encode(QByteArray& raw, int field, const QVariant& value) override;
    bool checkMemo(int field, const QVariant& value) override;

    bool write(qint64 n, QByteArray& raw, const QMap<int, QVariant>& memos, qint64* written = nullptr) override;
    bool remove(qint64 n) override;
    bool removeRenumbers() const override { return true; }
    bool pack() override { return true; }

    // The file version id from the header (3 = Paradox 3.0 ... 12 = Paradox 7).
    int versionId() const { return m_versionId; }
    bool isKeyed() const { return m_keyed; }

private:
    ParadoxFile() = default;
    bool load(bool writable);
    bool parseHeader(const QByteArray& data);
    bool readBlocks(const QByteArray& data);
    bool checkWritable();
    bool rewrite(const QByteArray& records, qint64 count);
    QByteArray buildFile(const QByteArray& records, qint64 count) const;
    bool removeIndexFiles();
    QString fieldLabel(int field) const;

    QByteArray m_header;  // the header block as read, kept for rewriting
    QList<int> m_offsets; // byte offset of each field in a record
    QList<int> m_sizes;   // bytes of each field in a record
    QByteArray m_records; // all records in chain order
    qint64 m_recordCount = 0;
    int m_recordSize = 0;
    int m_blockSize = 0;
    int m_versionId = 0;
    bool m_keyed = false;
    bool m_writable = false;
    bool m_hasBlobs = false;
    std::unique_ptr<ParadoxBlob> m_blob; // opened on the first memo read
};

} // namespace zt
