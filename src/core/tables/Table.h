#pragma once

#include "core/tables/TableFile.h"
#include "core/tables/TableLock.h"

#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace zt {

// A cursor over one dBASE or Paradox table: navigation in file order or in an
// order computed from key fields, an optional range (the rows whose field
// equals a value, as for products under a category), field access by name
// without regard to case, and editing through a row buffer (append or edit,
// then post or cancel).
//
// Errors: a call that fails returns false and leaves the message, which names
// the file, in errorString(). Nothing is written by a failed call.
class Table {
public:
    enum class State { Browse, Edit, Insert };
    enum class Access {
        Shared,    // read and write; others may open the table too, but not exclusively
        Exclusive, // read and write; no other open of the table while this one lasts
        ReadOnly,  // read only; shares like Shared
    };

    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Opens a table; the format follows from the extension (.dbf dBASE, .db Paradox,
    // in any letter case). The last path component is matched without regard to case.
    static std::unique_ptr<Table> open(const QString& path, QString* error, Access access = Access::Shared);
    // The file-level operations of TableFiles, kept here for the callers of the cursor:
    // creates an empty table (dBASE III+ or Paradox, Windows-1252). Refuses to replace an existing table.
    static bool create(const QString& path, const FieldList& fields, QString* error);
    // Every file of the table at path: the stem followed by a dot and any extension, in any letter case.
    static QStringList tableFiles(const QString& path);
    // Renames a table with all its files to the stem of newPath (in the same or another folder),
    // keeping each file's extension. Refuses when the table is open or a target file exists.
    static bool rename(const QString& path, const QString& newPath, QString* error);

    QString path() const { return m_file->path(); }
    TableFile::Format format() const { return m_file->format(); }
    Access access() const { return m_access; }
    const FieldList& fields() const { return m_file->fields(); }
    int fieldCount() const { return static_cast<int>(m_file->fields().size()); }
    // Index of the field with this name, without regard to case; -1 when there is none.
    // Calculated fields come after the stored ones: fieldCount() .. columnCount()-1.
    int fieldIndex(QStringView name) const;

    // Calculated fields: not stored, computed from the current row (or the row buffer)
    // each time one is read. value() of a calculated field returns what compute gives.
    using Compute = std::function<QVariant(const Table&)>;
    int addCalculatedField(const QString& name, FieldKind kind, Compute compute);
    int columnCount() const { return fieldCount() + static_cast<int>(m_calculated.size()); }
    QString columnName(int column) const;
    FieldKind columnKind(int column) const;

    // The values of a numeric field over every live row of the table, whatever the
    // order and range; the cursor does not move.
    bool allNumbers(int field, std::vector<double>* out) const;
    const QString& errorString() const { return m_error; }

    // Order of the rows: by the given key fields (ascending, ties in file order),
    // or file order when empty. Keeps the cursor on its record where it can.
    bool setOrder(const QStringList& keyFields);
    // Shows only the rows whose field equals value (numbers compared as numbers).
    bool setRange(QStringView field, const QVariant& value);
    void clearRange();

    // Navigation. Rows are numbered 0 .. rowCount()-1 in the current order.
    // atEnd() is true after next() past the last row and on an empty table;
    // atStart() after prior() before the first row and on an empty table.
    bool first();
    bool next();
    bool prior();
    bool last();
    bool moveTo(qint64 row);
    bool atEnd() const { return m_eof; }
    bool atStart() const { return m_bof; }
    qint64 rowCount();
    bool isEmpty();
    // The current row's number, or -1 when there is no current row.
    qint64 row();
    // The current row's slot in the file (its record number, from 0), or -1.
    qint64 slot() const { return m_slot; }
    // The number of record slots in the file, deleted ones included: every slot() is below it.
    qint64 slotCount() const { return m_file->slotCount(); }

    // Values of the current row (of the row buffer while editing). A null numeric
    // field reads 0, a null text field the empty string, a null logical false.
    bool isNull(int field) const;
    QVariant value(int field) const;
    QString text(int field) const;
    double number(int field) const;
    qint64 integer(int field) const;
    double money(int field) const { return number(field); }
    bool logical(int field) const;

    bool isNull(QStringView name) const { return isNull(checkedIndex(name)); }
    QVariant value(QStringView name) const { return value(checkedIndex(name)); }
    QString text(QStringView name) const { return text(checkedIndex(name)); }
    double number(QStringView name) const { return number(checkedIndex(name)); }
    qint64 integer(QStringView name) const { return integer(checkedIndex(name)); }
    double money(QStringView name) const { return number(checkedIndex(name)); }
    bool logical(QStringView name) const { return logical(checkedIndex(name)); }

    // Editing.
    State state() const { return m_state; }
    bool append();
    bool edit();
    // Sets a field of the row buffer; refuses what the field cannot hold.
    bool setValue(int field, const QVariant& value);
    bool setValue(QStringView name, const QVariant& value);
    // Writes the row buffer; the cursor then stands on the written row.
    bool post();
    void cancel();
    // Deletes the current row; the cursor moves to the row after it (or the new last row).
    bool deleteRow();
    // post() and deleteRow() refuse to write over what another program wrote since this cursor read it: a
    // record changed since edit() read it, or a file replaced (a pack, a Paradox write) or, for Paradox, written
    // at all. The edit is then dropped, the table read again, and this is true until the next write.
    bool changedOnDisk() const { return m_changedOnDisk; }
    // Removes deleted rows from the file. Needs exclusive use.
    bool pack();
    // Opens the table's files again from the same path, for when they were replaced on disk
    // by a new version of the same fields: the calculated fields, order and range stay, an
    // edit in progress is dropped and the cursor goes to the first row.
    bool reopen();
    // A step that post() and deleteRow() take before they write: it returns a token kept for the write (say, a
    // lock of the folder the table belongs to), or nullptr with *error to refuse the write.
    using WriteGuard = std::function<std::shared_ptr<void>(QString* error)>;
    void setWriteGuard(WriteGuard guard) { m_writeGuard = std::move(guard); }

private:
    Table(std::unique_ptr<TableFile> file, Access access, TableLock lock);

    int checkedIndex(QStringView name) const;
    bool fail(const QString& message) const;
    bool failFromFile() const { return fail(m_file->errorString()); }
    const char* currentRaw() const;
    bool ensureView();
    bool collectRows(bool useRange, std::vector<qint64>& view, std::vector<double>* firstKey);
    bool streaming() const { return m_keys.empty() && m_rangeField < 0; }
    bool inRange(const char* raw) const;
    bool liveAt(qint64 slot, bool* live);
    void setCurrent(qint64 slot, qint64 row);
    void clearCurrent();
    bool locateSlot(qint64 slot);
    bool keysChanged(const QByteArray& before) const;
    bool guardWrite(std::shared_ptr<void>* token);
    // What identifies the file's content from outside: its device and inode, and for Paradox (which is written
    // whole) its size and modification time.
    struct FileStamp {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = -1;
        qint64 modified = 0;
        bool operator==(const FileStamp&) const = default;
    };
    FileStamp stampNow() const;
    // Under the write guard: false, after reading the table again, when another program changed it under us.
    bool unchangedOnDisk();
    const char* fileSlot(qint64 slot) const;
    void forgetSlot() const { m_cachedSlot = -1; }

    struct Calculated {
        QString name;
        FieldKind kind;
        Compute compute;
    };

    std::unique_ptr<TableFile> m_file;
    std::vector<Calculated> m_calculated;
    Access m_access;
    TableLock m_lock;
    WriteGuard m_writeGuard;
    FileStamp m_stamp;
    bool m_changedOnDisk = false;
    mutable QString m_error;

    std::vector<int> m_keys; // key field indexes; empty = file order
    int m_rangeField = -1;
    QVariant m_rangeValue;

    // Slots of the visible rows in order; built on demand.
    std::vector<qint64> m_view;
    bool m_viewValid = false;
    // Every live row in the order, with the first key's values, for ranges on that key.
    std::vector<qint64> m_index;
    std::vector<double> m_indexKey;
    bool m_indexValid = false;

    qint64 m_slot = -1;
    qint64 m_row = -1; // -1: none or not yet known (file order, view not built)
    bool m_eof = true;
    bool m_bof = true;

    State m_state = State::Browse;
    QByteArray m_buffer;
    QByteArray m_original;
    QMap<int, QVariant> m_memos;
    // The record last read from the file and its slot (-1: none); forgotten on every write.
    mutable qint64 m_cachedSlot = -1;
    mutable const char* m_cachedRaw = nullptr;
};

} // namespace zt
