#pragma once

#include "core/base/CodePage.h"
#include "core/tables/FieldDef.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

#include <memory>

namespace zt {

// Storage of one table in one file format: the record layout, reading and
// writing records, and the memo companion file. Table (the cursor callers use)
// sits on top and adds order, range, editing state and locking.
//
// Records are addressed by slot: 0 .. slotCount()-1 in file order.
// Values are exchanged as QVariant:
//   Text, Memo -> QString; Number, Money, Bcd -> double; Integer -> int;
//   Logical -> bool; Date -> QDate; Time -> QTime; Timestamp -> QDateTime (UTC);
//   Binary -> QByteArray; a null field -> an invalid QVariant.
// Every failing call returns false (or nullptr) and leaves a message naming
// the file and the fault in errorString().
class TableFile {
public:
    enum class Format { DBase, Paradox };

    virtual ~TableFile() = default;

    virtual Format format() const = 0;
    const QString& path() const { return m_path; }
    const FieldList& fields() const { return m_fields; }
    const CodePage& codePage() const { return *m_codePage; }
    const QString& errorString() const { return m_error; }
    void clearError() { m_error.clear(); }

    // Number of record slots in the file, deleted dBASE records included.
    virtual qint64 slotCount() const = 0;
    // Raw bytes of a record; valid until the next call on this object.
    virtual const char* slot(qint64 n) = 0;
    // Forgets records read ahead, so that the next slot() reads what the file holds now.
    virtual void forgetReadAhead() {}
    // The record as the file holds it now, past any records read ahead.
    virtual bool readRecordNow(qint64 n, QByteArray* out)
    {
        const char* raw = slot(n);
        if (!raw)
            return false;
        *out = QByteArray(raw, blankRecord().size());
        return true;
    }
    // dBASE: the record carries the deletion mark. Paradox records are never marked.
    virtual bool isDeleted(const char* raw) const = 0;

    virtual bool isNull(const char* raw, int field) const = 0;
    // Fast numeric read: Number, Money, Integer, Bcd and Logical (1/0); 0 when null or not numeric.
    virtual double number(const char* raw, int field) const = 0;
    // Full read of one field; memos are fetched from the memo file.
    // A failure to read a memo sets errorString() and returns an invalid QVariant.
    virtual QVariant value(const char* raw, int field) = 0;

    // A record with every field null (dBASE: blank, not deleted).
    virtual QByteArray blankRecord() const = 0;
    // Stores a value into a raw record. Not for memo fields (see write()).
    // Refuses, with a clear message, what the field cannot hold: text too long
    // or with characters outside the code page, a number too wide, a wrong type.
    virtual bool encode(QByteArray& raw, int field, const QVariant& value) = 0;
    // Checks that a memo value can be stored, without storing it.
    virtual bool checkMemo(int field, const QVariant& value) = 0;

    // Writes a record to slot n, or appends it when n == slotCount().
    // memos holds new values of memo fields (field index -> value); they are
    // stored first and their references put into raw, then the record is written.
    // dBASE writes the record in place; Paradox rewrites the file through a
    // temporary file. On success *written (if given) is the slot written.
    virtual bool write(qint64 n, QByteArray& raw, const QMap<int, QVariant>& memos, qint64* written = nullptr) = 0;
    // dBASE: sets the deletion mark (the record stays until pack).
    // Paradox: removes the record; later slots move down by one.
    virtual bool remove(qint64 n) = 0;
    // True when remove() renumbers later slots.
    virtual bool removeRenumbers() const = 0;
    // Removes deleted records (dBASE) through a temporary file. Paradox: no-op.
    virtual bool pack() = 0;

protected:
    bool fail(const QString& message)
    {
        m_error = message;
        return false;
    }

    QString m_path;
    FieldList m_fields;
    const CodePage* m_codePage = &CodePage::windows1252();
    QString m_error;
};

} // namespace zt
