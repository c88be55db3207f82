/*
 * Shows an engine table in a Qt item model without reading it all at once. reload() resets the
 * model and takes only the row count and each column's field index. data() asks block() for the
 * block of 64 rows holding the wanted row; block() walks the table's cursor over those rows,
 * copies their values and puts the cursor back where it stood. At most 64 blocks are kept, and the
 * oldest one read is dropped first; all of them are dropped at the next reload. followGrid and
 * finishRowEdit keep a view and a row editor in step with the table's cursor and editing state.
 */
#include "gui/widgets/TableModel.h"

#include "core/base/UserMessages.h"

#include <QTableView>

#include "core/tables/Table.h"

#include <QLocale>

#include <algorithm>

namespace zt {

TableModel::TableModel(QList<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

void TableModel::setTable(Table* table)
{
    m_table = table;
    reload();
}

void TableModel::reload()
{
    // While a row is being edited nothing is reset, so the cached blocks, field indexes and count
    // stay as they were; with no table the model is still reset to empty.
    if (m_table && m_table->state() != Table::State::Browse)
        return;
    beginResetModel();
    m_blocks.clear();
    m_blockOrder.clear();
    m_fields.clear();
    m_rowCount = 0;
    if (m_table) {
        // The index may be negative for a field the table lacks; block() then gives that column an
        // empty value instead of reading it.
        for (const Column& c : m_columns)
            m_fields.append(m_table->fieldIndex(c.field));
        m_rowCount = static_cast<int>(m_table->rowCount());
        // A cursor that sits on no row is put on the first one, so the operations that act on the
        // current row have a row to act on.
        if (m_table->row() < 0 && m_rowCount > 0)
            m_table->first();
    }
    endResetModel();
}

const QList<TableModel::Row>* TableModel::block(int row) const
{
    // Example: row 130 falls in block 2, which covers rows 128 to 191.
    const int number = row / kBlockRows;
    auto found = m_blocks.constFind(number);
    if (found != m_blocks.constEnd())
        return &found.value();
    // Reading moves the cursor, so with no table or a table that is not browsing the result is
    // nullptr and nothing is cached; data() then returns an empty value.
    if (!m_table || m_table->state() != Table::State::Browse)
        return nullptr;
    // Read the block, then put the cursor back on its row (or past the end, as it stood).
    const qint64 saved = m_table->row();
    // Being past the end is saved apart from the row because it is restored by last() then next(),
    // not by moveTo().
    const bool wasAtEnd = m_table->atEnd();
    QList<Row> rows;
    const int firstRow = number * kBlockRows;
    // The last block can be short: with 150 rows, block 2 holds rows 128 to 149 and reserves room
    // for 22.
    const int lastRow = std::min(m_rowCount, firstRow + kBlockRows);
    rows.reserve(lastRow - firstRow);
    for (int r = firstRow; r < lastRow; ++r) {
        Row values;
        values.reserve(m_fields.size());
        // A row the cursor cannot reach gives empty values in every column, so the row keeps its
        // place in the block.
        const bool there = m_table->moveTo(r);
        for (int field : m_fields)
            values.append(there && field >= 0 ? m_table->value(field) : QVariant());
        rows.append(values);
    }
    if (saved >= 0)
        m_table->moveTo(saved);
    if (wasAtEnd && m_table->last())
        m_table->next();
    // A block found in the cache is not moved to the back of m_blockOrder, so blocks are dropped
    // in the order they were read, not the order they were last used.
    if (m_blockOrder.size() >= kKeptBlocks)
        m_blocks.remove(m_blockOrder.takeFirst());
    m_blockOrder.append(number);
    return &m_blocks.insert(number, rows).value();
}

int TableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int TableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QString TableModel::displayText(const QVariant& value, int decimals)
{
    // Null and invalid values show as empty text in both the display and the tooltip roles.
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    case QMetaType::Double:
    case QMetaType::Float:
        // With decimals 2, 3.14159 becomes "3.14" in the C locale; with -1 it gets the shortest
        // form that reads back as the same number, "3.14159".
        if (decimals >= 0)
            return QLocale().toString(value.toDouble(), 'f', decimals);
        return QLocale().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Integers follow the column's decimals too, so 5 with decimals 2 shows as "5.00".
        if (decimals >= 0)
            return QLocale().toString(value.toDouble(), 'f', decimals);
        return QLocale().toString(value.toLongLong());
    default: return value.toString();
    }
}

QVariant TableModel::data(const QModelIndex& index, int role) const
{
    // Out-of-range indexes are refused before block() runs, so no read is attempted for them.
    if (!index.isValid() || index.row() >= m_rowCount || index.column() >= m_columns.size())
        return {};
    const Column& column = m_columns.at(index.column());
    // Only the display, tooltip and edit roles call this lambda, so the alignment and colour roles
    // never touch the table.
    auto value = [&]() -> QVariant {
        const QList<Row>* rows = block(index.row());
        if (!rows)
            return {};
        // The remainder is the position inside the block: row 130 is entry 2 of block 2.
        return rows->at(index.row() % kBlockRows).at(index.column());
    };
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return displayText(value(), column.decimals);
    case Qt::EditRole: return value();
    // Alignment and colours come from the column, the same for every row.
    case Qt::TextAlignmentRole: return QVariant::fromValue(column.alignment);
    case Qt::ForegroundRole: return column.foreground.isValid() ? QVariant(column.foreground) : QVariant();
    case Qt::BackgroundRole: return column.background.isValid() ? QVariant(column.background) : QVariant();
    default: return {};
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections get the base class's answer.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns.at(section).title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns.at(section).alignment);
    return {};
}

int TableModel::columnOf(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        // Matched without regard to case; when two columns name the same field, the first one
        // wins.
        if (m_columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void followGrid(const QTableView* grid, Table* table)
{
    // The cursor only moves while the table is browsing, the same rule block() keeps.
    if (!table || table->state() != Table::State::Browse)
        return;
    const QModelIndex current = grid->currentIndex();
    // A current row beyond the table's row count is not followed; then the cursor goes to the
    // first row, and only if it is on no row and the table has rows.
    if (current.isValid() && current.row() < table->rowCount())
        table->moveTo(current.row());
    else if (table->row() < 0 && !table->isEmpty())
        table->first();
}

bool finishRowEdit(Table& table, bool accepted, UserMessages& messages)
{
    if (!accepted) {
        table.cancel();
        return false;
    }
    if (table.post())
        return true;
    // The message is read before cancel(), so the error shown is the one the post gave.
    const QString message = table.errorString();
    table.cancel();
    messages.error(message);
    return false;
}

} // namespace zt
