/*
 * Runs the add, edit and delete sequence for one grid, with each grid's differences passed in as
 * callbacks. add and edit open the row by append or edit, build the editor through the caller's
 * factory and hand both to runEditor, which discards the row or has finishRowEdit save it. remove
 * asks first and then deletes. Every path that reaches the editor or the delete reads the grid
 * again through m_refresh, whatever the outcome.
 */
#include "gui/catalogue/RowEditFlow.h"

#include "core/base/UserMessages.h"
#include "core/tables/Table.h"
#include "gui/widgets/TableModel.h"

#include <QDialog>

#include <utility>

namespace zt {

RowEditFlow::RowEditFlow(UserMessages& messages, std::function<Table*()> table, QTableView* grid,
                         std::function<void()> refresh)
    : m_messages(messages), m_table(std::move(table)), m_grid(grid), m_refresh(std::move(refresh))
{
}

Table* RowEditFlow::currentRow(const QString& nothingMessage) const
{
    Table* t = m_table();
    // A null table, while the list is closed, is treated like an empty one. An empty
    // nothingMessage keeps the refusal silent.
    if (!t || t->isEmpty()) {
        if (!nothingMessage.isEmpty())
            m_messages.error(nothingMessage);
        return nullptr;
    }
    followGrid(m_grid, t);
    return t;
}

bool RowEditFlow::runEditor(Table& table, QDialog& editor, const Step& beforeSave) const
{
    // A rejected editor discards the open row, so the table leaves insert or edit state.
    if (editor.exec() != QDialog::Accepted) {
        table.cancel();
        return false;
    }
    QString error;
    if (beforeSave && !beforeSave(table, &error)) {
        table.cancel();
        m_messages.error(error);
        return false;
    }
    return finishRowEdit(table, true, m_messages);
}

bool RowEditFlow::add(const AddSteps& steps)
{
    Table* t = m_table();
    if (!t)
        return false;
    if (steps.allowed && !steps.allowed(*t))
        return false;
    if (!t->append()) {
        m_messages.error(t->errorString());
        return false;
    }
    if (steps.fillNewRow && !steps.fillNewRow(*t)) {
        // The message is read before cancel(), so the reason shown is the one fillNewRow left.
        const QString message = t->errorString();
        t->cancel();
        m_messages.error(message);
        return false;
    }
    // makeEditor is called without a check, so every AddSteps must set it.
    const std::unique_ptr<QDialog> editor = steps.makeEditor(*t);
    const bool saved = runEditor(*t, *editor, steps.beforeSave);
    m_refresh();
    return saved;
}

bool RowEditFlow::edit(const QString& nothingMessage, const MakeEditor& makeEditor)
{
    Table* t = currentRow(nothingMessage);
    if (!t)
        return false;
    if (!t->edit()) {
        m_messages.error(t->errorString());
        return false;
    }
    const std::unique_ptr<QDialog> editor = makeEditor(*t);
    const bool saved = runEditor(*t, *editor, nullptr);
    m_refresh();
    return saved;
}

bool RowEditFlow::remove(const DeleteSteps& steps)
{
    Table* t = currentRow(steps.nothingMessage);
    if (!t)
        return false;
    if (steps.allowed && !steps.allowed(*t))
        return false;
    if (!m_messages.confirm(steps.question(*t), QStringLiteral("Delete")))
        return false;
    QString error;
    bool deleted = false;
    if (steps.deleteRow) {
        deleted = steps.deleteRow(*t, &error);
    } else {
        deleted = t->deleteRow();
        if (!deleted)
            error = t->errorString();
    }
    if (!deleted)
        m_messages.error(error);
    // The grid is refreshed after a failed delete too, so it matches the table either way.
    m_refresh();
    return deleted;
}

} // namespace zt
