/*
 * Ties input widgets to fields of a table's current row. Each bind call records a Binding and
 * connects the widget's edit signal, so typed text goes through store(). store() checks width,
 * number form and limit, then calls setValue, marks or clears the box's problem and emits
 * fieldChanged. load() and reload() write row values into the widgets with m_loading set, so the
 * memo and check handlers ignore that echo. showProblem() keeps one problem per binding and emits
 * problemsChanged; firstProblem() and showProblemsIn() report the first visible one.
 */
#include "gui/catalogue/RowBinder.h"

#include "core/tables/Table.h"
#include "gui/widgets/NumberLimit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>

#include <cmath>

namespace zt {

namespace {

// The reason part of a table engine message ("...: field CODE: the character ...").
QString engineReason(const QString& message, const QString& field)
{
    // For field "CODE" and message "write failed: field CODE: too long" the result is "too long";
    // without the marker the whole message is returned.
    const QString marker = QStringLiteral("field ") + field + QStringLiteral(": ");
    const int at = message.indexOf(marker, 0, Qt::CaseInsensitive);
    return at < 0 ? message : message.mid(at + marker.size());
}

bool parseNumber(const QString& typed, double* value)
{
    // Accepts an optional trailing "%" and surrounding spaces; an empty entry counts as 0. For
    // example, " 12,5 % " in a comma-decimal locale gives 12.5.
    QString text = typed.trimmed();
    if (text.endsWith(QLatin1Char('%')))
        text.chop(1);
    text = text.trimmed();
    if (text.isEmpty()) {
        *value = 0;
        return true;
    }
    bool ok = false;
    *value = QLocale().toDouble(text, &ok);
    if (!ok)
        *value = QLocale::c().toDouble(text, &ok);
    // Infinite and NaN results are refused even when parsing succeeds.
    return ok && std::isfinite(*value);
}

} // namespace

RowBinder::RowBinder(Table& table, QObject* parent) : QObject(parent), m_table(table) {}

void RowBinder::add(QWidget* input, const QString& field, const QString& caption, Kind kind)
{
    Binding b;
    b.input = input;
    b.field = field;
    b.caption = caption;
    b.kind = kind;
    m_bindings.append(b);
}

void RowBinder::bindText(QLineEdit* box, const QString& field, const QString& caption, Kind kind)
{
    add(box, field, caption, kind);
    // textEdited fires only on user edits and not on setText, so this handler needs no m_loading
    // check.
    connect(box, &QLineEdit::textEdited, this, [this, box](const QString& text) {
        if (Binding* b = find(box))
            store(*b, text);
    });
}

void RowBinder::bindMemo(QPlainTextEdit* box, const QString& field, const QString& caption)
{
    add(box, field, caption, Kind::Memo);
    connect(box, &QPlainTextEdit::textChanged, this, [this, box] {
        if (m_loading)
            return;
        if (Binding* b = find(box))
            store(*b, box->toPlainText());
    });
}

void RowBinder::limitBy(QLineEdit* box, const FieldDef& field)
{
    if (Binding* b = find(box))
        b->limit = field;
}

void RowBinder::bindCheck(QCheckBox* box, const QString& field)
{
    // The check box's own text serves as its caption.
    add(box, field, box->text(), Kind::Check);
    connect(box, &QCheckBox::toggled, this, [this, box](bool on) {
        if (m_loading)
            return;
        Binding* b = find(box);
        if (!b)
            return;
        // When the row refuses the value, the box is set back to the row's value with m_loading
        // set, so the revert does not run this handler again.
        if (m_table.setValue(b->field, on)) {
            emit fieldChanged(b->field);
        } else {
            m_loading = true;
            box->setChecked(m_table.logical(b->field));
            m_loading = false;
        }
    });
}

QString RowBinder::numberText(double value, Kind kind)
{
    // Money and Percent show two decimals (3.14159 becomes "3.14"); Whole is rounded (2.5 becomes
    // "3"); other kinds use the shortest exact form.
    switch (kind) {
    case Kind::Money:
    case Kind::Percent: return QLocale().toString(value, 'f', 2);
    case Kind::Whole: return QLocale().toString(static_cast<qint64>(std::llround(value)));
    default: return QLocale().toString(value, 'g', QLocale::FloatingPointShortest);
    }
}

void RowBinder::show(const Binding& b)
{
    m_loading = true;
    switch (b.kind) {
    case Kind::Text: static_cast<QLineEdit*>(b.input)->setText(m_table.text(b.field)); break;
    case Kind::Memo: static_cast<QPlainTextEdit*>(b.input)->setPlainText(m_table.text(b.field)); break;
    case Kind::Check: static_cast<QCheckBox*>(b.input)->setChecked(m_table.logical(b.field)); break;
    default:
        static_cast<QLineEdit*>(b.input)->setText(numberText(m_table.number(b.field), b.kind));
        // Puts the cursor at the start so that the beginning of a long number stays in view.
        static_cast<QLineEdit*>(b.input)->setCursorPosition(0);
        break;
    }
    m_loading = false;
}

void RowBinder::load()
{
    for (Binding& b : m_bindings) {
        show(b);
        // Loading clears every mark, since each box now shows what the row holds.
        showProblem(b, QString());
    }
}

void RowBinder::reload(const QString& field)
{
    for (Binding& b : m_bindings) {
        // Field names are matched regardless of case, and every binding of that field is
        // refreshed.
        if (b.field.compare(field, Qt::CaseInsensitive) == 0) {
            show(b);
            showProblem(b, QString());
        }
    }
}

bool RowBinder::setText(QLineEdit* box, const QString& text, QString* why)
{
    Binding* b = find(box);
    if (!b)
        return false;
    // On refusal the reason goes to *why, and the box is restored to the row's value with its mark
    // cleared, so a refused call leaves no marked box behind.
    if (!store(*b, text)) {
        if (why)
            *why = b->problem;
        show(*b);
        showProblem(*b, QString());
        return false;
    }
    m_loading = true;
    box->setText(text);
    m_loading = false;
    return true;
}

bool RowBinder::store(Binding& b, const QString& text)
{
    QVariant value;
    const int field = m_table.fieldIndex(b.field);
    switch (b.kind) {
    case Kind::Text:
    case Kind::Memo: {
        // The field definition is used only when the index is in range; an unknown field skips the
        // width check.
        const FieldDef* def = field >= 0 && field < m_table.fieldCount() ? &m_table.fields().at(field) : nullptr;
        // Only single-line text is checked against the width: with a width of 10, a 12-character
        // entry is refused and Memo is never cut off here.
        if (b.kind == Kind::Text && def && def->width > 0 && text.size() > def->width) {
            showProblem(b, QStringLiteral("%1 can hold at most %2 characters; this text has %3.")
                               .arg(b.caption)
                               .arg(def->width)
                               .arg(text.size()));
            return false;
        }
        value = text;
        break;
    }
    case Kind::Money:
    case Kind::Percent:
    case Kind::Whole: {
        double number = 0;
        if (!parseNumber(text, &number)) {
            showProblem(b, QStringLiteral("%1: \"%2\" is not a number.").arg(b.caption, text.trimmed()));
            return false;
        }
        if (b.kind == Kind::Whole) {
            // Whole numbers must have no fraction and fit in 32 bits: "2.5" and "3000000000" are
            // both refused.
            if (number != std::floor(number) || std::fabs(number) > 2147483647.0) {
                showProblem(b, QStringLiteral("%1: \"%2\" is not a whole number.").arg(b.caption, text.trimmed()));
                return false;
            }
            value = static_cast<qint64>(number);
        } else {
            value = number;
        }
        // The limit of the field the number ends up in, in words, before the row takes it.
        const FieldDef* limit = b.limit                                      ? &*b.limit
                                : field >= 0 && field < m_table.fieldCount() ? &m_table.fields().at(field)
                                                                             : nullptr;
        if (limit) {
            // The limit is checked with 0 decimals for Whole and 2 for Money and Percent.
            const QString problem = numberLimitProblem(b.caption, *limit, number, b.kind == Kind::Whole ? 0 : 2);
            if (!problem.isEmpty()) {
                showProblem(b, problem);
                return false;
            }
        }
        break;
    }
    // Through store(), a check value is on only for the exact text "true".
    case Kind::Check: value = text == QLatin1String("true"); break;
    }
    // The engine's message is trimmed to its reason for this field before it is shown.
    if (!m_table.setValue(field, value)) {
        showProblem(b, QStringLiteral("%1: %2.").arg(b.caption, engineReason(m_table.errorString(), b.field)));
        return false;
    }
    showProblem(b, QString());
    emit fieldChanged(b.field);
    return true;
}

void RowBinder::showProblem(Binding& b, const QString& problem)
{
    // An unchanged problem neither restyles the box nor emits problemsChanged.
    if (b.problem == problem)
        return;
    b.problem = problem;
    // A marked box: red frame and the reason as its tool tip.
    b.input->setStyleSheet(problem.isEmpty() ? QString() : QStringLiteral("border: 2px solid #c00000;"));
    b.input->setToolTip(problem);
    emit problemsChanged();
}

QString RowBinder::problem(QWidget* input) const
{
    const Binding* b = find(input);
    return b ? b->problem : QString();
}

QWidget* RowBinder::firstProblem(QString* why) const
{
    for (const Binding& b : m_bindings) {
        // Boxes hidden within their window, such as those on a hidden panel, are skipped, so their
        // problems are not reported here.
        if (!b.problem.isEmpty() && b.input->isVisibleTo(b.input->window())) {
            if (why)
                *why = b.problem;
            return b.input;
        }
    }
    return nullptr;
}

void RowBinder::showProblemsIn(QLabel* label)
{
    label->setStyleSheet(QStringLiteral("color: #c00000;"));
    label->setWordWrap(true);
    // The label always shows the first visible problem, and is emptied once none is left.
    connect(this, &RowBinder::problemsChanged, label, [this, label] {
        QString why;
        firstProblem(&why);
        label->setText(why);
    });
}

// A linear search: if a widget is bound twice, its first binding is the one used.
RowBinder::Binding* RowBinder::find(QWidget* input)
{
    for (Binding& b : m_bindings) {
        if (b.input == input)
            return &b;
    }
    return nullptr;
}

const RowBinder::Binding* RowBinder::find(QWidget* input) const
{
    for (const Binding& b : m_bindings) {
        if (b.input == input)
            return &b;
    }
    return nullptr;
}

} // namespace zt
