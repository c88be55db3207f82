/*
 * Serves one engine table to Qt views from a snapshot rather than from the live cursor. reload()
 * walks the table's cursor from first() to atEnd(), copies the fields named by the columns into
 * m_rows, then puts the cursor back. data() and headerData() answer only from that snapshot and
 * the column settings, with displayText() formatting the values. setTable() reloads at once, but
 * after any later change to the table the caller must call reload() itself, or the grid keeps
 * showing the old rows.
 */
#include "app/ui/TableModel.h"

#include "store/Table.h"

#include <QLocale>

namespace zt {

TableModel::TableModel(QList<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

// Passing nullptr still reloads, which empties the snapshot, so the view shows no rows.
void TableModel::setTable(Table* table)
{
    m_table = table;
    reload();
}

void TableModel::reload()
{
    // Returns before beginResetModel(), so the view keeps the rows it already had and the row
    // being edited is neither read nor moved away from.
    if (m_table && m_table->state() != Table::State::Browse)
        return;
    beginResetModel();
    m_rows.clear();
    if (m_table) {
        QList<int> fields;
        // Field indices are looked up once per reload rather than once per cell. A column whose
        // field the table lacks gets -1 here and later an invalid QVariant, which displays as an
        // empty cell.
        for (const Column& c : m_columns)
            fields.append(m_table->fieldIndex(c.field));
        // The cursor is saved because the loop below moves it to the end.
        const qint64 saved = m_table->row();
        // first() returns false on an empty table, so the loop ends before reading anything and
        // m_rows stays empty.
        for (bool ok = m_table->first(); ok && !m_table->atEnd(); ok = m_table->next()) {
            QList<QVariant> row;
            row.reserve(fields.size());
            for (int field : fields)
                row.append(field >= 0 ? m_table->value(field) : QVariant());
            m_rows.append(row);
        }
        // The saved row is restored only if it still exists in the new snapshot. Otherwise the
        // cursor goes to the first row; for example, a saved row of 5 with only 3 rows read, or a
        // saved row of -1.
        if (saved >= 0 && saved < m_rows.size())
            m_table->moveTo(saved);
        else
            m_table->first();
    }
    endResetModel();
}

int TableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent gets 0 rows, so the model stays flat and no cell has children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int TableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QString TableModel::displayText(const QVariant& value)
{
    // Null and invalid values both show as an empty string, not as "0" or "No".
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    case QMetaType::Double:
    // FloatingPointShortest prints only the digits the value needs, so 2.5 shows as "2.5" rather
    // than "2.50000", in the current locale's form (for example "2,5" where the comma is the
    // decimal mark).
    case QMetaType::Float: return QLocale().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    // The locale adds group separators, so 100000 shows as "100,000" in an English locale.
    case QMetaType::ULongLong: return QLocale().toString(value.toLongLong());
    default: return value.toString();
    }
}

QVariant TableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return {};
    const Column& column = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
    // The tooltip repeats the formatted cell text, so a value cut off by a narrow column can still
    // be read in full.
    case Qt::ToolTipRole: return displayText(m_rows.at(index.row()).at(index.column()));
    // Editors get the raw stored value, not the formatted text, so they never have to parse "Yes"
    // or locale digits back.
    case Qt::EditRole: return m_rows.at(index.row()).at(index.column());
    case Qt::TextAlignmentRole: return QVariant::fromValue(column.alignment);
    case Qt::ForegroundRole: return column.foreground.isValid() ? QVariant(column.foreground) : QVariant();
    case Qt::BackgroundRole: return column.background.isValid() ? QVariant(column.background) : QVariant();
    default: return {};
    }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections fall back to the base class, which numbers the
    // rows.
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
        // Matching ignores case, so "catid" finds a column declared as "CATID".
        if (m_columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace zt
