#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QVariant>
#include <QWidget>

class QPushButton;
class QTableView;

namespace zt {

class Table;
class UserMessages;

// An editable grid's view of one checkout list table (personal details, payment or delivery methods). Rows are
// read when reload() is called; an edited cell is written to its row at once (edit, set, post), and a value the
// table refuses is reported and left as it was.
class CheckoutTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;
    };
    CheckoutTableModel(QList<Column> columns, UserMessages& messages, QObject* parent = nullptr);

    void setTable(Table* table);
    Table* table() const { return m_table; }
    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Appends an empty row (Use clear, no name) and returns its row number, or -1 after an error message.
    int appendRow();
    // Deletes a row; false after an error message.
    bool deleteRow(int row);

private:
    bool isLogical(int column) const;
    bool fail();

    QList<Column> m_columns;
    QList<int> m_fields;
    UserMessages& m_messages;
    Table* m_table = nullptr;
    QList<QList<QVariant>> m_rows;
};

// A checkout list table in a grid with a record navigator below it: first, prior, next, last, insert, delete and
// refresh.
class CheckoutTableGrid : public QWidget {
    Q_OBJECT
public:
    CheckoutTableGrid(const QString& name, QList<CheckoutTableModel::Column> columns, UserMessages& messages,
                      QWidget* parent = nullptr);
    void setTable(Table* table);
    CheckoutTableModel* model() const { return m_model; }
    QTableView* grid() const { return m_grid; }
    QWidget* navigator() const { return m_navigator; }
    QPushButton* navButton(const char* role) const; // "First", "Prior", "Next", "Last", "Insert", "Delete", "Refresh"

    void insertRow();
    void deleteRow();

private:
    void moveTo(int row);
    void updateButtons();

    UserMessages& m_messages;
    CheckoutTableModel* m_model;
    QTableView* m_grid;
    QWidget* m_navigator;
};

} // namespace zt
