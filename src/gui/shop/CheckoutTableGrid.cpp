/*
 * Shows a checkout list table in an editable grid with a row of navigator buttons below it.
 * CheckoutTableModel keeps a cached copy of every row, filled by reload(). It writes each cell
 * edit straight back to the table by moving to the row, editing, setting the value and posting.
 * When a step is refused, fail() cancels the pending change and reports the table's error.
 * CheckoutTableGrid owns the model, a QTableView and the navigator, and shows no data until
 * setTable() is called. Buttons are looked up again by object name, so the names built in the
 * constructor and in navButton() must stay in step.
 */
#include "gui/shop/CheckoutTableGrid.h"

#include "core/base/UserMessages.h"
#include "core/tables/Table.h"
#include "gui/widgets/TableModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace zt {

CheckoutTableModel::CheckoutTableModel(QList<Column> columns, UserMessages& messages, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)), m_messages(messages)
{
}

// Each column's field name is resolved to a field index once, here; -1 stands for "no table". A
// column with a negative index shows empty cells and refuses edits.
void CheckoutTableModel::setTable(Table* table)
{
    m_table = table;
    m_fields.clear();
    for (const Column& c : m_columns)
        m_fields.append(table ? table->fieldIndex(c.field) : -1);
    // Reloading here makes the cache match the new table, or leaves it empty when the table is
    // null.
    reload();
}

void CheckoutTableModel::reload()
{
    // The reset brackets the whole rebuild, so attached views drop their old indexes and current
    // row.
    beginResetModel();
    m_rows.clear();
    // Rows are read only while the table is in Browse state; in any other state the model shows
    // zero rows.
    if (m_table && m_table->state() == Table::State::Browse) {
        // The walk moves the table's own current row. Because of this, setData() and deleteRow()
        // move the table to the wanted row again before acting, and appendRow() reads the new
        // row's position before it reloads.
        for (bool ok = m_table->first(); ok && !m_table->atEnd(); ok = m_table->next()) {
            QList<QVariant> row;
            for (int field : m_fields)
                row.append(field >= 0 ? m_table->value(field) : QVariant());
            m_rows.append(row);
        }
    }
    endResetModel();
}

int CheckoutTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CheckoutTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

bool CheckoutTableModel::isLogical(int column) const
{
    // value(column, -1) makes an out-of-range column count as not logical rather than fail.
    const int field = m_fields.value(column, -1);
    return m_table && field >= 0 && m_table->fields().at(field).kind == FieldKind::Logical;
}

QVariant CheckoutTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return {};
    const QVariant& value = m_rows.at(index.row()).at(index.column());
    // A Logical column answers only the check-state and alignment roles. It shows a centred check
    // box and no "true"/"false" text.
    if (isLogical(index.column())) {
        if (role == Qt::CheckStateRole)
            return value.toBool() ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignCenter);
        return {};
    }
    switch (role) {
    case Qt::DisplayRole: return TableModel::displayText(value);
    // A null value is handed to editors as an empty string rather than an invalid variant.
    case Qt::EditRole: return value.isNull() ? QVariant(QString()) : value;
    case Qt::TextAlignmentRole:
        // Strings and nulls are left-aligned; any other type, such as a number, is right-aligned.
        return value.typeId() == QMetaType::QString || value.isNull()
                   ? QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter)
                   : QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    default: return {};
    }
}

// Always returns false, so callers can write "return fail();". The message is read before cancel()
// runs.
bool CheckoutTableModel::fail()
{
    const QString message = m_table->errorString();
    m_table->cancel();
    m_messages.error(message);
    return false;
}

bool CheckoutTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_table || !index.isValid() || index.row() >= m_rows.size())
        return false;
    const int field = m_fields.value(index.column(), -1);
    if (field < 0)
        return false;
    QVariant stored = value;
    if (isLogical(index.column())) {
        if (role != Qt::CheckStateRole)
            return false;
        // The check state is turned into a bool: Qt::Checked (2) stores true, while Unchecked (0)
        // or PartiallyChecked (1) store false.
        stored = value.toInt() == Qt::Checked;
    } else if (role != Qt::EditRole) {
        return false;
    }
    // Model row n is the table's row n, because reload() reads the rows in order from first().
    if (!m_table->moveTo(index.row()) || !m_table->edit())
        return fail();
    if (!m_table->setValue(field, stored) || !m_table->post())
        return fail();
    // The cache takes the value read back after post(), not the value typed, so any conversion
    // done by the table shows in the grid.
    m_rows[index.row()][index.column()] = m_table->value(field);
    // Only the one edited cell is signalled; no reset takes place, so the current index and
    // selection stay where they are.
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags CheckoutTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Logical cells are toggled by their check box and never open an editor; all other cells are
    // edited in place.
    return f | (isLogical(index.column()) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

QVariant CheckoutTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section).title;
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return QAbstractTableModel::headerData(section, orientation, role);
}

int CheckoutTableModel::appendRow()
{
    if (!m_table)
        return -1;
    // The comma operator runs fail() for its message and then yields -1.
    if (!m_table->append())
        return fail(), -1;
    for (int column = 0; column < m_columns.size(); ++column) {
        // Logical fields of the new row are set to false, so its check boxes start unchecked
        // rather than null.
        if (isLogical(column) && !m_table->setValue(m_fields.at(column), false))
            return fail(), -1;
    }
    if (!m_table->post())
        return fail(), -1;
    // The position is read before reload(), because the reload walk moves the table's current row.
    const qint64 row = m_table->row();
    reload();
    return int(row);
}

bool CheckoutTableModel::deleteRow(int row)
{
    // The row is checked against the cached rows, which are what the grid shows.
    if (!m_table || row < 0 || row >= m_rows.size())
        return false;
    if (!m_table->moveTo(row) || !m_table->deleteRow())
        return fail();
    reload();
    return true;
}

// Object names come from name: with "NPDet" the panel is "pnlNPDet", the view "grdNPDet", the
// navigator "navNPDet" and the Next button "navNPDetNext". navButton() depends on this pattern.
CheckoutTableGrid::CheckoutTableGrid(const QString& name, QList<CheckoutTableModel::Column> columns,
                                     UserMessages& messages, QWidget* parent)
    : QWidget(parent), m_messages(messages)
{
    setObjectName(QStringLiteral("pnl") + name);
    m_model = new CheckoutTableModel(std::move(columns), messages, this);
    m_grid = new QTableView(this);
    m_grid->setTabKeyNavigation(false); // Tab goes on to the next control, the arrows move in the grid
    m_grid->setObjectName(QStringLiteral("grd") + name);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts on a double click, on the platform edit key (F2) or when any key is typed.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->horizontalHeader()->setHighlightSections(false);

    m_navigator = new QWidget(this);
    m_navigator->setObjectName(QStringLiteral("nav") + name);
    auto* navLayout = new QHBoxLayout(m_navigator);
    navLayout->setContentsMargins(0, 0, 0, 0);
    navLayout->setSpacing(2);
    struct Button {
        const char* role;
        const char* text;
        const char* hint;
    };
    const Button buttons[] = {
        {"First", "|<", "First record"},       {"Prior", "<", "Prior record"},   {"Next", ">", "Next record"},
        {"Last", ">|", "Last record"},         {"Insert", "+", "Insert record"}, {"Delete", "-", "Delete record"},
        {"Refresh", "\u21BB", "Refresh data"},
    };
    for (const Button& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.text), m_navigator);
        button->setObjectName(QStringLiteral("nav") + name + QString::fromLatin1(b.role));
        button->setToolTip(QString::fromLatin1(b.hint));
        // Not auto-default, so pressing Enter in a surrounding dialog does not fire a navigator
        // button.
        button->setAutoDefault(false);
        // Every button gets the same width, measured on "M>|" plus 16 pixels, so the widest label
        // fits.
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("M>|")) + 16);
        navLayout->addWidget(button);
    }
    navLayout->addStretch();
    connect(navButton("First"), &QPushButton::clicked, this, [this] { moveTo(0); });
    connect(navButton("Prior"), &QPushButton::clicked, this,
            [this] { moveTo(qMax(0, m_grid->currentIndex().row() - 1)); });
    connect(navButton("Next"), &QPushButton::clicked, this, [this] { moveTo(m_grid->currentIndex().row() + 1); });
    connect(navButton("Last"), &QPushButton::clicked, this, [this] { moveTo(m_model->rowCount() - 1); });
    connect(navButton("Insert"), &QPushButton::clicked, this, &CheckoutTableGrid::insertRow);
    connect(navButton("Delete"), &QPushButton::clicked, this, &CheckoutTableGrid::deleteRow);
    // The current row number is kept across the reload. For example, row 5 with six rows becomes
    // row 3 if only four rows come back, because moveTo() clamps it.
    connect(navButton("Refresh"), &QPushButton::clicked, this, [this] {
        const int row = m_grid->currentIndex().row();
        m_model->reload();
        moveTo(row);
    });

    // Any change of current row, whether by button, mouse or arrow keys, refreshes the enabled
    // state of the buttons.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { updateButtons(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_navigator);
}

QPushButton* CheckoutTableGrid::navButton(const char* role) const
{
    // mid(3) strips the "pnl" of the panel's object name. findChild() returns null for a role not
    // built in the constructor.
    return m_navigator->findChild<QPushButton*>(QStringLiteral("nav") + objectName().mid(3) +
                                                QString::fromLatin1(role));
}

void CheckoutTableGrid::setTable(Table* table)
{
    m_model->setTable(table);
    // Every column but the last is sized to its contents; the last one stretches to fill the view.
    for (int column = 0; column < m_model->columnCount() - 1; ++column)
        m_grid->resizeColumnToContents(column);
    moveTo(0);
}

void CheckoutTableGrid::moveTo(int row)
{
    // With no rows there is nothing to select; the buttons are only updated, which disables all of
    // them except Insert and Refresh.
    if (m_model->rowCount() == 0) {
        updateButtons();
        return;
    }
    // The row is clamped to the cached rows: 7 with five rows becomes 4, and -1 becomes 0.
    row = qBound(0, row, m_model->rowCount() - 1);
    // The current column is kept; with no current index (-1) column 0 is used.
    const int column = qMax(0, m_grid->currentIndex().column());
    m_grid->setCurrentIndex(m_model->index(row, column));
    updateButtons();
}

void CheckoutTableGrid::updateButtons()
{
    // When rows exist but none is current (-1), First and Prior are disabled and Next and Last are
    // enabled. Insert and Refresh are never disabled here.
    const int row = m_grid->currentIndex().row();
    const int count = m_model->rowCount();
    navButton("First")->setEnabled(count > 0 && row > 0);
    navButton("Prior")->setEnabled(count > 0 && row > 0);
    navButton("Next")->setEnabled(count > 0 && row < count - 1);
    navButton("Last")->setEnabled(count > 0 && row < count - 1);
    navButton("Delete")->setEnabled(count > 0);
}

void CheckoutTableGrid::insertRow()
{
    const int row = m_model->appendRow();
    // Moves to the position the table reported after posting the new row.
    if (row >= 0)
        moveTo(row);
}

void CheckoutTableGrid::deleteRow()
{
    const int row = m_grid->currentIndex().row();
    if (row < 0 || !m_messages.confirm(QStringLiteral("Delete record?"), QStringLiteral("Delete")))
        return;
    // Moving to the same row makes the following record current. When the last row was deleted,
    // the clamp in moveTo() selects the new last row.
    if (m_model->deleteRow(row))
        moveTo(row);
}

} // namespace zt
