#pragma once

#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QTableView;

namespace zt {

class Table;
class UserMessages;

// The add, edit and delete sequence of one grid of rows: the guard against an empty table, the
// table's cursor put on the grid's current row, the new or edited row opened, the editor run
// modally, the row saved or discarded when the editor closes, the errors reported, and the grid
// read again. The grids differ only in the steps handed in: which editor, what a new row is
// given first, what must hold before a row may go, and the question asked.
class RowEditFlow {
public:
    // Runs once the table's row is open for editing; returns the editor to run on it.
    using MakeEditor = std::function<std::unique_ptr<QDialog>(Table&)>;
    // A step that may fail; on failure it leaves its reason in *error.
    using Step = std::function<bool(Table&, QString* error)>;
    // A condition that may refuse; a refusal has shown its own message.
    using Check = std::function<bool(Table&)>;

    struct AddSteps {
        Check allowed;         // asked before the row is appended
        Check fillNewRow;      // gives the appended row its first values (errors from the table)
        MakeEditor makeEditor; // the editor of the new row
        Step beforeSave;       // runs on an accepted row before it is saved
    };

    struct DeleteSteps {
        QString nothingMessage;                  // when the table is empty (none when empty)
        Check allowed;                           // asked before the question
        std::function<QString(Table&)> question; // the "Really delete ...?" text, answered "Delete" or Cancel
        Step deleteRow;                          // deletes the row (the table's own delete when empty)
    };

    // `table` gives the grid's table (null while the list is closed), `grid` shows it, and
    // `refresh` reads the grid again after a row was saved, discarded or deleted.
    RowEditFlow(UserMessages& messages, std::function<Table*()> table, QTableView* grid, std::function<void()> refresh);

    // The table with its cursor on the grid's current row; null after showing `nothingMessage`
    // (nothing when it is empty) when there is no row.
    Table* currentRow(const QString& nothingMessage) const;

    // Appends a row and runs its editor; the identifier or other values a saved row needs are
    // set by beforeSave. True when the row was saved.
    bool add(const AddSteps& steps);
    // Puts the current row into edit state and runs its editor. True when the row was saved.
    bool edit(const QString& nothingMessage, const MakeEditor& makeEditor);
    // Asks, then deletes the current row. True when a row was deleted.
    bool remove(const DeleteSteps& steps);

    // Runs an editor on the row put into insert or edit state: saves it when accepted (after
    // beforeSave), discards it otherwise; a row that cannot be saved is reported and discarded.
    // True when the row was saved.
    bool runEditor(Table& table, QDialog& editor, const Step& beforeSave) const;

private:
    UserMessages& m_messages;
    std::function<Table*()> m_table;
    QTableView* m_grid;
    std::function<void()> m_refresh;
};

} // namespace zt
