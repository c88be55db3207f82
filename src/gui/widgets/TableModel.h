#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QList>
#include <QVariant>

class QTableView;

namespace zt {

class Table;
class UserMessages;

// A grid's view of one engine table: the rows as the table's cursor sees them. reload()
// takes the row count; rows are read when the view first asks for them (in blocks, a few
// thousand kept at a time) and kept until the next reload, so a table of any size shows at
// once. Reading puts the table's cursor back where it stood, and nothing is read while the
// table is editing a row (the buffer stays as it is). Columns name stored or calculated fields.
class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        QColor foreground = {}; // invalid: the view's colours
        QColor background = {};
        int decimals = -1; // numbers: fixed decimals, or -1 for the shortest form
    };

    explicit TableModel(QList<Column> columns, QObject* parent = nullptr);

    // The table to show; nullptr shows nothing. Reloads.
    void setTable(Table* table);
    Table* table() const { return m_table; }

    // Forgets the rows read so far and takes the row count again. While the table is
    // editing a row, nothing changes.
    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The column of a field, or -1.
    int columnOf(const QString& field) const;

    // How a value is shown: numbers in the locale's form (with fixed decimals when
    // decimals >= 0), logicals as "Yes" and "No".
    static QString displayText(const QVariant& value, int decimals = -1);

private:
    using Row = QList<QVariant>;
    static constexpr int kBlockRows = 64;
    static constexpr int kKeptBlocks = 64;
    // The block of rows holding row, read when needed; nullptr when it cannot be read now.
    const QList<Row>* block(int row) const;

    QList<Column> m_columns;
    Table* m_table = nullptr;
    QList<int> m_fields;
    int m_rowCount = 0;
    mutable QHash<int, QList<Row>> m_blocks;
    mutable QList<int> m_blockOrder; // oldest first
};

// Puts the table's cursor on the grid's current row (or on its first row when neither has one), unless a row
// of the table is being edited: the windows' operations act on the table's current row.
void followGrid(const QTableView* grid, Table* table);

// Ends the editing of the table's row after its editor closed: accepted saves it, anything else discards it.
// A save the table refuses is shown as an error and the row's changes are discarded. True when saved.
bool finishRowEdit(Table& table, bool accepted, UserMessages& messages);

} // namespace zt
