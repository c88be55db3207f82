#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QVariant>

namespace zt {

class Table;

// A grid's view of one engine table: the rows as the table's cursor sees them, read when
// reload() is called and kept until the next reload, so that painting never moves the
// table's cursor or disturbs a row being edited. Columns name stored or calculated fields.
class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        QColor foreground = {}; // invalid: the view's colours
        QColor background = {};
    };

    explicit TableModel(QList<Column> columns, QObject* parent = nullptr);

    // The table to show; nullptr shows nothing. Reloads.
    void setTable(Table* table);
    Table* table() const { return m_table; }

    // Reads every row again and puts the table's cursor back on the row it stood on. While
    // the table is editing a row, nothing is read (the buffer stays as it is).
    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The column of a field, or -1.
    int columnOf(const QString& field) const;

    // How a value is shown: numbers in the locale's form, logicals as "Yes" and "No".
    static QString displayText(const QVariant& value);

private:
    QList<Column> m_columns;
    Table* m_table = nullptr;
    QList<QList<QVariant>> m_rows;
};

} // namespace zt
