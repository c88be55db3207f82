/*
 * Gives a cursor over one table file that was opened under a lock, with a current record, optional
 * key order and one-field range, and an edit buffer. Reads go through one cached record pointer,
 * or through the edit buffer while a row is edited. Visible rows are kept as a vector of file
 * slots (the view), rebuilt lazily when invalidated; when no view is built and streaming() holds,
 * moves walk the file slot by slot instead. Edits start with append or edit, collect values with
 * setValue, and reach the file only in post. post and deleteRow first compare a stat stamp, and
 * during an edit the record bytes, with the state when it was read, and refuse on any difference.
 */
#include "core/tables/Table.h"

#include "core/base/NumberText.h"
#include "core/tables/TableFiles.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

#include <sys/stat.h>

namespace zt {
namespace {

// These kinds are read from the file as a double through number(), so they are compared, sorted
// and range-matched as numbers, not as text; logical fields count among them.
bool isNumericKind(FieldKind kind)
{
    return kind == FieldKind::Number || kind == FieldKind::Money || kind == FieldKind::Integer ||
           kind == FieldKind::Bcd || kind == FieldKind::Logical;
}

} // namespace

// Only takes ownership of the file and the lock; open sets the stamp and moves to the first row
// afterwards.
Table::Table(std::unique_ptr<TableFile> file, Access access, TableLock lock)
    : m_file(std::move(file)), m_access(access), m_lock(std::move(lock))
{
}

Table::~Table() = default;

std::unique_ptr<Table> Table::open(const QString& path, QString* error, Access access)
{
    const QString resolved = TableFiles::resolve(path);
    if (!QFileInfo(resolved).isFile()) {
        if (error)
            *error = QStringLiteral("%1: the table does not exist").arg(path);
        return nullptr;
    }
    // The lock is taken before the file is opened, and is exclusive only for Access::Exclusive;
    // error is passed on to both steps, and either failing returns null.
    std::optional<TableLock> lock = TableLock::acquire(path, resolved, access == Access::Exclusive, error);
    if (!lock)
        return nullptr;
    std::unique_ptr<TableFile> file = TableFiles::open(resolved, access != Access::ReadOnly, error);
    if (!file)
        return nullptr;
    // The stamp is taken after the file was read: a change in between shows as a change at the next write.
    std::unique_ptr<Table> table(new Table(std::move(file), access, std::move(*lock)));
    table->m_stamp = table->stampNow();
    // The result of first is ignored, so an empty table still opens, with no current row and both
    // eof and bof set.
    table->first();
    return table;
}

bool Table::create(const QString& path, const FieldList& fields, QString* error)
{
    return TableFiles::create(path, fields, error);
}

QStringList Table::tableFiles(const QString& path)
{
    return TableFiles::list(path);
}

bool Table::rename(const QString& path, const QString& newPath, QString* error)
{
    return TableFiles::rename(path, newPath, error);
}

namespace {

// Field names compared without regard to case; names are nearly always ASCII, so that case
// is folded by hand and only other text goes through Qt's full comparison.
bool sameName(QStringView a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    const QChar* p = a.data();
    const QChar* q = b.constData();
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = p[i].unicode();
        const char16_t y = q[i].unicode();
        if (x == y)
            continue;
        // At the first differing pair where either character is non-ASCII, the whole strings go to
        // Qt's case-insensitive comparison, which decides the result.
        if (x >= 0x80 || y >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        // Setting bit 0x20 lowercases an ASCII letter, so 'A' (0x41) and 'a' (0x61) both become
        // 0x61; the range check keeps apart non-letters that differ only in that bit, such as '@'
        // (0x40) and '`' (0x60).
        if ((x | 0x20) != (y | 0x20) || (x | 0x20) < u'a' || (x | 0x20) > u'z')
            return false;
    }
    return true;
}

} // namespace

// Stored fields are searched first and win over a calculated column of the same name; calculated
// columns are numbered after the stored fields, so with 5 fields the second one is 6. No match
// gives -1.
int Table::fieldIndex(QStringView name) const
{
    const FieldList& list = m_file->fields();
    for (int i = 0; i < list.size(); ++i) {
        if (sameName(name, list[i].name))
            return i;
    }
    for (size_t k = 0; k < m_calculated.size(); ++k) {
        if (sameName(name, m_calculated[k].name))
            return fieldCount() + static_cast<int>(k);
    }
    return -1;
}

// The new column is numbered after every stored field and every earlier calculated one.
int Table::addCalculatedField(const QString& name, FieldKind kind, Compute compute)
{
    m_calculated.push_back(Calculated{name, kind, std::move(compute)});
    return columnCount() - 1;
}

QString Table::columnName(int column) const
{
    // Stored fields come first, then calculated columns; any other index gives an empty name.
    if (column >= 0 && column < fieldCount())
        return fields()[column].name;
    if (column >= fieldCount() && column < columnCount())
        return m_calculated[static_cast<size_t>(column - fieldCount())].name;
    return {};
}

FieldKind Table::columnKind(int column) const
{
    if (column >= 0 && column < fieldCount())
        return fields()[column].kind;
    if (column >= fieldCount() && column < columnCount())
        return m_calculated[static_cast<size_t>(column - fieldCount())].kind;
    return FieldKind::Text;
}

// Reads every live record in file order, ignoring the order and the range; out is cleared first,
// and on a failed read it keeps the values gathered so far.
bool Table::allNumbers(int field, std::vector<double>* out) const
{
    out->clear();
    if (field < 0 || field >= fieldCount())
        return fail(QStringLiteral("%1: no field number %2").arg(path()).arg(field));
    const qint64 count = m_file->slotCount();
    for (qint64 s = 0; s < count; ++s) {
        const char* raw = fileSlot(s);
        if (!raw)
            return failFromFile();
        if (!m_file->isDeleted(raw))
            out->push_back(m_file->number(raw, field));
    }
    return true;
}

// Records the error but still returns the negative index, so callers must test the index.
int Table::checkedIndex(QStringView name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        fail(QStringLiteral("%1: the table has no field \"%2\"").arg(path(), name.toString()));
    return index;
}

bool Table::fail(const QString& message) const
{
    m_error = message;
    return false;
}

// ---------------------------------------------------------------- order and range

bool Table::setOrder(const QStringList& keyFields)
{
    // The order changes only in Browse state.
    if (m_state != State::Browse)
        return fail(QStringLiteral("%1: cannot change the order while a row is being edited").arg(path()));
    std::vector<int> keys;
    for (const QString& name : keyFields) {
        const int index = fieldIndex(name);
        // Only stored fields can be keys: a calculated column's index is at or past fieldCount and
        // is refused.
        if (index < 0 || index >= fieldCount())
            return fail(QStringLiteral("%1: the table has no field \"%2\" to order by").arg(path(), name));
        keys.push_back(index);
    }
    // The same order again keeps its sorted index: every write through this cursor drops it when it changes.
    if (keys != m_keys)
        m_indexValid = false;
    m_keys = std::move(keys);
    // The view is always rebuilt on next use, since both its order and its contents depend on the
    // keys.
    m_viewValid = false;
    const qint64 slot = m_slot;
    // The cursor stays on the same record when it is still visible in the new order; otherwise it
    // goes to the first row.
    if (slot >= 0 && locateSlot(slot))
        return true;
    first();
    // An empty table leaves no current row after first, yet counts as success because no error was
    // recorded.
    return m_error.isEmpty() || m_slot >= 0 || m_eof;
}

// The range is equality on one stored field, compared as inRange shows, and the cursor moves to
// the first row of the narrowed view.
bool Table::setRange(QStringView field, const QVariant& value)
{
    if (m_state != State::Browse)
        return fail(QStringLiteral("%1: cannot change the range while a row is being edited").arg(path()));
    const int index = fieldIndex(field);
    if (index < 0 || index >= fieldCount())
        return fail(QStringLiteral("%1: the table has no field \"%2\"").arg(path(), field.toString()));
    m_rangeField = index;
    m_rangeValue = value;
    m_viewValid = false;
    return first();
}

void Table::clearRange()
{
    // With no range set, the view and the position are kept as they are.
    if (m_rangeField < 0)
        return;
    m_rangeField = -1;
    m_rangeValue.clear();
    m_viewValid = false;
    // During an edit the position is left alone; in Browse the cursor keeps its record when it can
    // still be found, otherwise it goes to the first row.
    if (m_state == State::Browse && !(m_slot >= 0 && locateSlot(m_slot)))
        first();
}

// Numeric fields compare as exact doubles, so a range value of the text "3" converts to 3.0 and
// matches a stored 3; other fields compare their string exactly, case and spaces included.
bool Table::inRange(const char* raw) const
{
    if (m_rangeField < 0)
        return true;
    const FieldDef& def = m_file->fields()[m_rangeField];
    if (isNumericKind(def.kind))
        return m_file->number(raw, m_rangeField) == m_rangeValue.toDouble();
    return m_file->value(raw, m_rangeField).toString() == m_rangeValue.toString();
}

// Gathers the live slots, and only those in range when useRange is set, then orders them by the
// keys. Key values are read once per row into columns, so the comparator never goes back to the
// file. firstKey receives the first key's value for each row in sorted order; it reads numKeys[0],
// so callers ask for it only when the first key is numeric.
bool Table::collectRows(bool useRange, std::vector<qint64>& view, std::vector<double>* firstKey)
{
    view.clear();
    const qint64 count = m_file->slotCount();
    view.reserve(static_cast<size_t>(count));
    // Key columns, one entry per visible row in file order.
    std::vector<std::vector<double>> numKeys(m_keys.size());
    std::vector<std::vector<QString>> textKeys(m_keys.size());
    for (qint64 s = 0; s < count; ++s) {
        const char* raw = fileSlot(s);
        if (!raw)
            return failFromFile();
        if (m_file->isDeleted(raw) || (useRange && !inRange(raw)))
            continue;
        view.push_back(s);
        for (size_t k = 0; k < m_keys.size(); ++k) {
            const int f = m_keys[k];
            // Each key column is numeric or text by its field's kind, so for every k exactly one
            // of numKeys[k] and textKeys[k] is filled.
            if (isNumericKind(m_file->fields()[f].kind))
                numKeys[k].push_back(m_file->number(raw, f));
            else
                textKeys[k].push_back(m_file->value(raw, f).toString());
        }
    }
    if (m_keys.empty())
        return true;
    std::vector<size_t> perm(view.size());
    std::iota(perm.begin(), perm.end(), size_t{0});
    const auto before = [&](size_t a, size_t b) {
        for (size_t k = 0; k < m_keys.size(); ++k) {
            // The comparator picks the filled vector; with no visible rows no comparison runs, so
            // both being empty does no harm.
            if (!numKeys[k].empty()) {
                if (numKeys[k][a] != numKeys[k][b])
                    return numKeys[k][a] < numKeys[k][b];
            } else {
                // Text sorts case-insensitively, with a case-sensitive tie-break: "Apple" and
                // "apple" tie first, then 'A' (0x41) before 'a' (0x61) puts "Apple" first. Rows
                // equal in every key keep file order, through stable_sort and the final false.
                int c = textKeys[k][a].compare(textKeys[k][b], Qt::CaseInsensitive);
                if (c == 0)
                    c = textKeys[k][a].compare(textKeys[k][b], Qt::CaseSensitive);
                if (c != 0)
                    return c < 0;
            }
        }
        return false;
    };
    // Tables are often stored in the order asked for already (a list's products by category): then nothing moves.
    if (!std::is_sorted(perm.begin(), perm.end(), before))
        std::stable_sort(perm.begin(), perm.end(), before);
    // perm[i] is the position in file order of the i-th sorted row, so sorted[i] is that row's
    // slot.
    std::vector<qint64> sorted(view.size());
    for (size_t i = 0; i < perm.size(); ++i)
        sorted[i] = view[perm[i]];
    view = std::move(sorted);
    if (firstKey) {
        firstKey->resize(perm.size());
        for (size_t i = 0; i < perm.size(); ++i)
            (*firstKey)[i] = numKeys[0][perm[i]];
    }
    return true;
}

bool Table::ensureView()
{
    if (m_viewValid)
        return true;
    std::vector<qint64> view;
    // The sorted index serves when the first key is numeric and either no range is set or the
    // range is on that key; any other range, or a text first key, means a full scan on every
    // rebuild.
    const bool numericFirstKey = !m_keys.empty() && isNumericKind(m_file->fields()[m_keys.front()].kind);
    const bool rangeOnFirstKey = m_rangeField >= 0 && numericFirstKey && m_keys.front() == m_rangeField;
    if (rangeOnFirstKey || (m_rangeField < 0 && numericFirstKey)) {
        // A range on the first key of the order (products of one category) is a slice of
        // the whole table in that order: sorted once, then found by binary search. Without a
        // range the view is the whole of it.
        if (!m_indexValid) {
            // The index holds every live row whatever the range, so a range change keeps it; only
            // writes and a change of keys drop it.
            if (!collectRows(false, m_index, &m_indexKey))
                return false;
            m_indexValid = true;
        }
        if (rangeOnFirstKey) {
            const double value = m_rangeValue.toDouble();
            // With m_indexKey {1, 2, 2, 2, 5} and range value 2, lo is 1 and hi is 4, so the view
            // is m_index[1] to m_index[3], three slots.
            const auto [lo, hi] = std::equal_range(m_indexKey.begin(), m_indexKey.end(), value);
            view.assign(m_index.begin() + (lo - m_indexKey.begin()), m_index.begin() + (hi - m_indexKey.begin()));
        } else {
            view = m_index;
        }
    } else if (!collectRows(true, view, nullptr)) {
        return false;
    }
    m_view = std::move(view);
    m_viewValid = true;
    // The row number is found again from the slot; it is -1 when the current record is not in the
    // new view, while m_slot is kept.
    if (m_slot >= 0) {
        auto it = std::find(m_view.begin(), m_view.end(), m_slot);
        m_row = it == m_view.end() ? -1 : static_cast<qint64>(it - m_view.begin());
    }
    return true;
}

// ---------------------------------------------------------------- navigation

void Table::setCurrent(qint64 slot, qint64 row)
{
    // Any move onto a record clears both end flags.
    m_slot = slot;
    m_row = row;
    m_eof = false;
    m_bof = false;
}

void Table::clearCurrent()
{
    // With no current record both ends count as reached, as for an empty view.
    m_slot = -1;
    m_row = -1;
    m_eof = true;
    m_bof = true;
}

// Tells a failed read (false, error recorded) apart from a deleted record (true, live false).
bool Table::liveAt(qint64 slot, bool* live)
{
    const char* raw = fileSlot(slot);
    if (!raw)
        return failFromFile();
    *live = !m_file->isDeleted(raw);
    return true;
}

bool Table::locateSlot(qint64 slot)
{
    // With no view built and streaming() true, the slot is checked directly in the file and its
    // row number stays -1 until row() builds the view; otherwise it is searched for linearly in
    // the view.
    if (!m_viewValid && streaming()) {
        bool live = false;
        if (slot < 0 || slot >= m_file->slotCount() || !liveAt(slot, &live) || !live)
            return false;
        setCurrent(slot, -1);
        return true;
    }
    if (!ensureView())
        return false;
    auto it = std::find(m_view.begin(), m_view.end(), slot);
    if (it == m_view.end())
        return false;
    setCurrent(slot, it - m_view.begin());
    return true;
}

// Placed at the top of each move; it returns fail from the enclosing method during an edit, so a
// move never discards an edit buffer.
#define ZT_REQUIRE_BROWSE()                                                                                            \
    if (m_state != State::Browse)                                                                                      \
        return fail(QStringLiteral("%1: cannot move while a row is being edited").arg(path()));

bool Table::first()
{
    ZT_REQUIRE_BROWSE()
    m_error.clear();
    // In streaming mode the first live slot is found by scanning from slot 0 without building the
    // view; its row is known to be 0.
    if (!m_viewValid && streaming()) {
        const qint64 count = m_file->slotCount();
        for (qint64 s = 0; s < count; ++s) {
            bool live = false;
            if (!liveAt(s, &live)) {
                clearCurrent();
                return false;
            }
            if (live) {
                setCurrent(s, 0);
                return true;
            }
        }
        clearCurrent();
        return false;
    }
    if (!ensureView()) {
        clearCurrent();
        return false;
    }
    if (m_view.empty()) {
        clearCurrent();
        return false;
    }
    setCurrent(m_view.front(), 0);
    return true;
}

bool Table::last()
{
    ZT_REQUIRE_BROWSE()
    m_error.clear();
    if (!m_viewValid && streaming()) {
        // Scanning back from the last slot finds the last live record, but its row number is
        // unknown without the view, so it is -1.
        for (qint64 s = m_file->slotCount() - 1; s >= 0; --s) {
            bool live = false;
            if (!liveAt(s, &live)) {
                clearCurrent();
                return false;
            }
            if (live) {
                setCurrent(s, -1);
                return true;
            }
        }
        clearCurrent();
        return false;
    }
    if (!ensureView() || m_view.empty()) {
        clearCurrent();
        return false;
    }
    setCurrent(m_view.back(), static_cast<qint64>(m_view.size()) - 1);
    return true;
}

bool Table::next()
{
    ZT_REQUIRE_BROWSE()
    if (m_slot < 0) {
        m_eof = true;
        return false;
    }
    if (!m_viewValid && streaming()) {
        const qint64 count = m_file->slotCount();
        for (qint64 s = m_slot + 1; s < count; ++s) {
            bool live = false;
            if (!liveAt(s, &live))
                return false;
            if (live) {
                // A known row number is carried forward, row 3 becoming 4; an unknown one stays
                // -1.
                setCurrent(s, m_row >= 0 ? m_row + 1 : -1);
                return true;
            }
        }
        // Running off the end keeps the current record and only sets eof.
        m_eof = true;
        return false;
    }
    if (!ensureView())
        return false;
    // A current record that is not in the view (row -1) cannot advance and reports eof.
    if (m_row < 0 || m_row + 1 >= static_cast<qint64>(m_view.size())) {
        m_eof = true;
        return false;
    }
    setCurrent(m_view[static_cast<size_t>(m_row + 1)], m_row + 1);
    return true;
}

bool Table::prior()
{
    ZT_REQUIRE_BROWSE()
    if (m_slot < 0) {
        m_bof = true;
        return false;
    }
    if (!m_viewValid && streaming()) {
        for (qint64 s = m_slot - 1; s >= 0; --s) {
            bool live = false;
            if (!liveAt(s, &live))
                return false;
            if (live) {
                setCurrent(s, m_row > 0 ? m_row - 1 : -1);
                return true;
            }
        }
        m_bof = true;
        return false;
    }
    if (!ensureView())
        return false;
    if (m_row <= 0) {
        m_bof = true;
        return false;
    }
    setCurrent(m_view[static_cast<size_t>(m_row - 1)], m_row - 1);
    return true;
}

// Row numbers are zero-based positions in the view, which is built if needed; a row outside it
// fails without moving.
bool Table::moveTo(qint64 row)
{
    ZT_REQUIRE_BROWSE()
    if (!ensureView())
        return false;
    if (row < 0 || row >= static_cast<qint64>(m_view.size()))
        return fail(QStringLiteral("%1: there is no row %2").arg(path()).arg(row));
    setCurrent(m_view[static_cast<size_t>(row)], row);
    return true;
}

#undef ZT_REQUIRE_BROWSE

// Builds the view, so in streaming mode it reads the whole file; a failed build reports 0 rows and
// keeps the error.
qint64 Table::rowCount()
{
    if (!ensureView())
        return 0;
    return static_cast<qint64>(m_view.size());
}

bool Table::isEmpty()
{
    // A current record in streaming mode proves a row exists without building the view.
    if (!m_viewValid && streaming() && m_slot >= 0)
        return false;
    return rowCount() == 0;
}

qint64 Table::row()
{
    if (m_slot < 0)
        return -1;
    // An unknown row number builds the view; it stays -1 when the record is not in it.
    if (m_row < 0)
        ensureView();
    return m_row;
}

// ---------------------------------------------------------------- values

const char* Table::fileSlot(qint64 slot) const
{
    // The reads of one row's fields ask for the same record again and again: the file is asked once.
    if (slot != m_cachedSlot) {
        // Only the last successful read is cached; a failed read resets the slot to -1 so the next
        // call asks again. Writes call forgetSlot before changing the file.
        m_cachedRaw = m_file->slot(slot);
        m_cachedSlot = m_cachedRaw ? slot : -1;
    }
    return m_cachedRaw;
}

const char* Table::currentRaw() const
{
    // During an insert or edit every read comes from the buffer, so values already set show at
    // once.
    if (m_state != State::Browse)
        return m_buffer.constData();
    if (m_slot < 0)
        return nullptr;
    const char* raw = fileSlot(m_slot);
    if (!raw)
        failFromFile();
    return raw;
}

bool Table::isNull(int field) const
{
    // A calculated column is null when its compute gives an invalid value.
    if (field >= fieldCount() && field < columnCount())
        return !value(field).isValid();
    if (field < 0 || field >= fieldCount())
        return true;
    // A memo set during the edit comes from m_memos, and an invalid value or empty text counts as
    // null.
    if (m_state != State::Browse && m_memos.contains(field))
        return !m_memos.value(field).isValid() || m_memos.value(field).toString().isEmpty();
    const char* raw = currentRaw();
    // With no current record every stored field reads as null.
    return !raw || m_file->isNull(raw, field);
}

QVariant Table::value(int field) const
{
    if (field >= fieldCount() && field < columnCount()) {
        // Calculated columns are computed on demand from this cursor; during an edit they are
        // computed too and see the buffer.
        if (m_state == State::Browse && m_slot < 0)
            return {};
        return m_calculated[static_cast<size_t>(field - fieldCount())].compute(*this);
    }
    if (field < 0 || field >= fieldCount())
        return {};
    if (m_state != State::Browse) {
        auto it = m_memos.constFind(field);
        if (it != m_memos.constEnd())
            return *it;
    }
    const char* raw = currentRaw();
    if (!raw)
        return {};
    // The error is cleared first so a failed read, which leaves a message, can be told from a null
    // field, which is also invalid but leaves none.
    m_file->clearError();
    QVariant v = m_file->value(raw, field);
    if (!v.isValid() && !m_file->errorString().isEmpty())
        failFromFile();
    return v;
}

QString Table::text(int field) const
{
    if (field < 0 || field >= columnCount())
        return {};
    const QVariant v = value(field);
    // Each kind has one text form: logical as T or F, dates as ISO yyyy-MM-dd, times with
    // milliseconds such as 09:05:00.250, binary as lowercase hex; invalid dates and times give
    // empty text.
    switch (columnKind(field)) {
    case FieldKind::Text:
    case FieldKind::Memo: return v.toString();
    case FieldKind::Number:
    case FieldKind::Money:
    case FieldKind::Bcd: return formatPlainNumber(v.toDouble());
    case FieldKind::Integer: return QString::number(v.toLongLong());
    case FieldKind::Logical: return v.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    case FieldKind::Date: return v.isValid() ? v.toDate().toString(Qt::ISODate) : QString();
    case FieldKind::Time: return v.isValid() ? v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")) : QString();
    case FieldKind::Timestamp:
        return v.isValid() ? v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) : QString();
    case FieldKind::Binary: return QString::fromLatin1(v.toByteArray().toHex());
    }
    return v.toString();
}

double Table::number(int field) const
{
    if (field >= fieldCount() && field < columnCount())
        return value(field).toDouble();
    if (field < 0 || field >= fieldCount())
        return 0;
    const FieldKind kind = m_file->fields()[field].kind;
    // Numeric kinds come straight from the record; other kinds parse their trimmed text, so " 12.5
    // " gives 12.5 and "abc" gives 0.
    if (isNumericKind(kind)) {
        const char* raw = currentRaw();
        return raw ? m_file->number(raw, field) : 0;
    }
    bool ok = false;
    const double d = value(field).toString().trimmed().toDouble(&ok);
    return ok ? d : 0;
}

qint64 Table::integer(int field) const
{
    const double d = number(field);
    // NaN and infinities give 0, and values beyond about ±9.2e18 clamp to the qint64 limits before
    // llround could overflow; inside the range halves round away from zero, 2.5 to 3 and -2.5 to
    // -3.
    if (!std::isfinite(d))
        return 0;
    if (d >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (d <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return std::llround(d);
}

bool Table::logical(int field) const
{
    if (field < 0 || field >= columnCount())
        return false;
    if (field < fieldCount() && m_file->fields()[field].kind == FieldKind::Logical) {
        // A stored logical straight from the record, without making a value of it.
        const char* raw = currentRaw();
        return raw && m_file->number(raw, field) != 0;
    }
    // A calculated logical column uses its value's bool; any other kind is true when its number is
    // non-zero.
    if (columnKind(field) == FieldKind::Logical)
        return value(field).toBool();
    return number(field) != 0;
}

// ---------------------------------------------------------------- editing

bool Table::append()
{
    if (m_access == Access::ReadOnly)
        return fail(QStringLiteral("%1: the table is open read-only").arg(path()));
    if (m_state != State::Browse)
        return fail(QStringLiteral("%1: a row is being edited already").arg(path()));
    // An insert starts from the file's blank record and nothing is written until post; m_original
    // stays empty because no record exists yet to compare against.
    m_buffer = m_file->blankRecord();
    m_original.clear();
    m_memos.clear();
    m_state = State::Insert;
    return true;
}

bool Table::edit()
{
    if (m_access == Access::ReadOnly)
        return fail(QStringLiteral("%1: the table is open read-only").arg(path()));
    if (m_state != State::Browse)
        return fail(QStringLiteral("%1: a row is being edited already").arg(path()));
    if (m_slot < 0)
        return fail(QStringLiteral("%1: there is no current row to edit").arg(path()));
    const char* raw = fileSlot(m_slot);
    if (!raw)
        return failFromFile();
    // The copy is one record long, taken from the blank record's size, and m_original keeps it for
    // the on-disk check and for keysChanged.
    m_buffer = QByteArray(raw, m_file->blankRecord().size());
    m_original = m_buffer;
    m_memos.clear();
    m_state = State::Edit;
    return true;
}

bool Table::setValue(int field, const QVariant& value)
{
    if (m_state == State::Browse)
        return fail(QStringLiteral("%1: the table is not being edited").arg(path()));
    if (field < 0 || field >= fieldCount())
        return fail(QStringLiteral("%1: no field number %2").arg(path()).arg(field));
    if (m_file->fields()[field].kind == FieldKind::Memo) {
        // Memo values are checked now but held in m_memos and handed to the file on write, not
        // encoded into the buffer.
        if (!m_file->checkMemo(field, value))
            return failFromFile();
        m_memos.insert(field, value);
        return true;
    }
    if (!m_file->encode(m_buffer, field, value))
        return failFromFile();
    return true;
}

bool Table::setValue(QStringView name, const QVariant& value)
{
    // A calculated column's name resolves here but is then refused by the index check in setValue
    // by number.
    const int index = fieldIndex(name);
    if (index < 0)
        return fail(QStringLiteral("%1: the table has no field \"%2\"").arg(path(), name.toString()));
    return setValue(index, value);
}

// Compares the record as the edit began with the buffer on every order key and on the range field,
// as numbers for numeric kinds; any difference means the row may move or leave the view.
bool Table::keysChanged(const QByteArray& before) const
{
    auto differs = [&](int f) {
        if (isNumericKind(m_file->fields()[f].kind))
            return m_file->number(before.constData(), f) != m_file->number(m_buffer.constData(), f);
        return m_file->value(before.constData(), f) != m_file->value(m_buffer.constData(), f);
    };
    for (int f : m_keys) {
        if (differs(f))
            return true;
    }
    return m_rangeField >= 0 && differs(m_rangeField);
}

bool Table::post()
{
    if (m_state == State::Browse)
        return fail(QStringLiteral("%1: the table is not being edited").arg(path()));
    std::shared_ptr<void> guard;
    // The guard token lives in guard until post returns, and the on-disk check runs before
    // anything is written; a conflict drops the edit, as unchangedOnDisk shows.
    if (!guardWrite(&guard) || !unchangedOnDisk())
        return false;
    const bool inserting = m_state == State::Insert;
    // An insert aims one past the last slot; the file reports in written where the record went.
    const qint64 target = inserting ? m_file->slotCount() : m_slot;
    qint64 written = -1;
    forgetSlot();
    if (!m_file->write(target, m_buffer, m_memos, &written))
        return failFromFile();
    m_stamp = stampNow();
    m_indexValid = false;
    m_state = State::Browse;
    m_memos.clear();
    // A streamed view gains an appended record at its end when it landed on the target slot; any
    // other insert, or an edit that changed a key or the range field, rebuilds the view on next
    // use, while other edits keep it.
    if (m_viewValid) {
        if (inserting && streaming() && written == target)
            m_view.push_back(written);
        else if (inserting || keysChanged(m_original))
            m_viewValid = false;
    }
    m_buffer.clear();
    m_original.clear();
    m_error.clear();
    // The cursor moves onto the written record when it is visible.
    if (!locateSlot(written))
        first(); // the row left the range
    return true;
}

void Table::cancel()
{
    // Drops the edit without touching the file; the position stays as it was.
    m_state = State::Browse;
    m_buffer.clear();
    m_original.clear();
    m_memos.clear();
}

bool Table::deleteRow()
{
    if (m_access == Access::ReadOnly)
        return fail(QStringLiteral("%1: the table is open read-only").arg(path()));
    if (m_state != State::Browse)
        return fail(QStringLiteral("%1: cannot delete while a row is being edited").arg(path()));
    if (m_slot < 0)
        return fail(QStringLiteral("%1: there is no current row to delete").arg(path()));
    std::shared_ptr<void> guard;
    // The view is built first because the row number is needed to close the gap.
    if (!guardWrite(&guard) || !unchangedOnDisk() || !ensureView())
        return false;
    const qint64 removed = m_slot;
    const qint64 rowAt = m_row;
    if (rowAt < 0)
        return fail(QStringLiteral("%1: the current row is not in view").arg(path()));
    forgetSlot();
    if (!m_file->remove(removed))
        return failFromFile();
    m_stamp = stampNow();
    m_indexValid = false;
    m_view.erase(m_view.begin() + rowAt);
    // When removal shifts later records down, every slot past the removed one drops by one:
    // removing slot 4 turns 5 and 7 into 4 and 6.
    if (m_file->removeRenumbers()) {
        for (qint64& s : m_view) {
            if (s > removed)
                --s;
        }
    }
    // The cursor keeps the same row number, which now holds the next record, or goes to the new
    // last row when the removed one was last.
    if (m_view.empty())
        clearCurrent();
    else if (rowAt < static_cast<qint64>(m_view.size()))
        setCurrent(m_view[static_cast<size_t>(rowAt)], rowAt);
    else
        setCurrent(m_view.back(), static_cast<qint64>(m_view.size()) - 1);
    return true;
}

bool Table::guardWrite(std::shared_ptr<void>* token)
{
    // Without a guard every write goes ahead; with one, a null token is a refusal and the guard's
    // message becomes the error.
    if (!m_writeGuard)
        return true;
    QString refusal;
    *token = m_writeGuard(&refusal);
    return *token || fail(refusal);
}

Table::FileStamp Table::stampNow() const
{
    // A failed stat gives a default stamp. Device and inode are always taken, but size and
    // modification time in nanoseconds only for Paradox files, so other formats show a change only
    // when the file is replaced.
    FileStamp stamp;
    struct stat st {};
    if (::stat(QFile::encodeName(m_file->path()).constData(), &st) != 0)
        return stamp;
    stamp.device = quint64(st.st_dev);
    stamp.inode = quint64(st.st_ino);
    if (m_file->format() == TableFile::Format::Paradox) {
        stamp.size = qint64(st.st_size);
        stamp.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    return stamp;
}

bool Table::unchangedOnDisk()
{
    m_changedOnDisk = false;
    // The stamp is compared first; during an edit an unchanged stamp still needs the record itself
    // compared, since that is what is written in place.
    bool changed = stampNow() != m_stamp;
    if (!changed && m_state == State::Edit) {
        // A record is written in place: compare what the file holds now with what the edit began from.
        QByteArray now;
        if (!m_file->readRecordNow(m_slot, &now))
            return failFromFile();
        changed = now != m_original;
    }
    if (!changed)
        return true;
    const QString message = QStringLiteral("%1: another program changed this row or table since it was read here; "
                                           "the change was not saved, and the table has been read again")
                                .arg(path());
    const qint64 slot = m_slot;
    // A changed stamp means the file changed, so it is opened again; otherwise only this record
    // differs, so the edit is dropped, every cache is forgotten and the cursor goes back to the
    // same slot or to the first row.
    if (stampNow() != m_stamp) {
        reopen();
    } else {
        cancel();
        m_file->forgetReadAhead();
        forgetSlot();
        m_viewValid = false;
        m_indexValid = false;
        if (!locateSlot(slot))
            first();
    }
    // This flag lets callers tell this refusal apart from other failures.
    m_changedOnDisk = true;
    return fail(message);
}

bool Table::pack()
{
    // Packing may change slot numbers, so afterwards the cache, view and index are dropped and the
    // cursor goes to the first row.
    if (m_access != Access::Exclusive)
        return fail(QStringLiteral("%1: the table must be open exclusively to be packed").arg(path()));
    if (m_state != State::Browse)
        return fail(QStringLiteral("%1: cannot pack while a row is being edited").arg(path()));
    forgetSlot();
    if (!m_file->pack())
        return failFromFile();
    m_stamp = stampNow();
    m_viewValid = false;
    m_indexValid = false;
    first();
    return true;
}

bool Table::reopen()
{
    cancel();
    const QString path = this->path();
    const QString resolved = TableFiles::resolve(path);
    QString error;
    // This table's own lock goes first, or an exclusive open would conflict with itself.
    m_lock = TableLock();
    std::optional<TableLock> lock = TableLock::acquire(path, resolved, m_access == Access::Exclusive, &error);
    if (!lock)
        return fail(error);
    std::unique_ptr<TableFile> file = TableFiles::open(resolved, m_access != Access::ReadOnly, &error);
    if (!file)
        return fail(error);
    // The new file must have the same field names and kinds in the same order; when they differ,
    // the old file stays in use and the call fails.
    const FieldList& before = m_file->fields();
    const FieldList& after = file->fields();
    bool same = after.size() == before.size();
    for (qsizetype i = 0; same && i < before.size(); ++i)
        same = after[i].name == before[i].name && after[i].kind == before[i].kind;
    if (!same)
        return fail(QStringLiteral("%1: the table's fields changed").arg(path));
    forgetSlot();
    m_file = std::move(file);
    m_lock = std::move(*lock);
    m_stamp = stampNow();
    m_viewValid = false;
    m_indexValid = false;
    // The position is cleared before first, so a failed first leaves no stale row.
    clearCurrent();
    first();
    return m_error.isEmpty();
}

} // namespace zt
