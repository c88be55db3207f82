/*
 * Records the values of a form's inputs as a flat list of QVariants, so that two moments can be
 * compared. take walks every descendant widget in findChildren order and adds values for each
 * input it recognises. Equality is plain vector equality, so it relies on that order staying the
 * same. FormChangeWatch stores a new snapshot on each Show event of its form, and changed()
 * compares a fresh take with it.
 */
#include "gui/widgets/FormSnapshot.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace zt {

namespace {

// Larger models (a grid over a whole table) are compared by their row count alone.
constexpr int kMaxModelCells = 20000;

// Adds the row count, then, for small models, the display text and check state of every cell.
// Example: 100 rows by 10 columns is 1,000 cells, giving 1 + 2,000 values. 300 rows by 80 columns
// is 24,000 cells, giving the row count only.
void addModel(std::vector<QVariant>& values, const QAbstractItemModel* model)
{
    if (!model)
        return;
    const int rows = model->rowCount();
    const int columns = model->columnCount();
    values.emplace_back(rows);
    // The product is taken in qint64, so large models cannot overflow it.
    if (qint64(rows) * columns > kMaxModelCells)
        return;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QModelIndex index = model->index(row, column);
            values.push_back(model->data(index, Qt::DisplayRole));
            values.push_back(model->data(index, Qt::CheckStateRole));
        }
    }
}

} // namespace

FormSnapshot FormSnapshot::take(const QWidget* form)
{
    FormSnapshot snapshot;
    std::vector<QVariant>& values = snapshot.m_values;
    for (const QWidget* w : form->findChildren<QWidget*>()) {
        if (w->property("zt_notInput").toBool())
            continue;
        if (const auto* line = qobject_cast<const QLineEdit*>(w)) {
            // A drop-down's own box is read through the drop-down.
            if (!line->isReadOnly() && !qobject_cast<const QComboBox*>(line->parentWidget()))
                values.emplace_back(line->text());
        } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) {
            if (!plain->isReadOnly())
                values.emplace_back(plain->toPlainText());
        } else if (const auto* rich = qobject_cast<const QTextEdit*>(w)) {
            // Read-only editors, such as a HelpPane, hold no user input and add nothing.
            if (!rich->isReadOnly())
                values.emplace_back(rich->toPlainText());
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            if (button->isCheckable())
                values.emplace_back(button->isChecked());
        } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
            values.emplace_back(combo->currentIndex());
            values.emplace_back(combo->currentText());
        } else if (const auto* view = qobject_cast<const QAbstractItemView*>(w)) {
            addModel(values, view->model());
        }
    }
    return snapshot;
}

FormChangeWatch::FormChangeWatch(QWidget* form) : QObject(form), m_form(form)
{
    form->installEventFilter(this);
}

bool FormChangeWatch::changed() const
{
    // Before the first Show no baseline exists, so the form counts as changed.
    return !m_shown || FormSnapshot::take(m_form) != *m_shown;
}

bool FormChangeWatch::eventFilter(QObject* watched, QEvent* event)
{
    // Each showing replaces the baseline. The event is passed on, not consumed.
    if (watched == m_form && event->type() == QEvent::Show)
        m_shown = FormSnapshot::take(m_form);
    return QObject::eventFilter(watched, event);
}

} // namespace zt
