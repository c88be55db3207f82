/*
 * Ties line edits and check boxes of an editor dialog to named fields of a table's current row.
 * load() shows the row's values, and store() checks and writes them. Number boxes share one parser
 * (parseNumber), one limit check (limitProblem) and one formatter (numberText), so the live red
 * frame, the check in store() and the text shown all agree. Bindings keep the order they were
 * added in, and store() relies on that order to pair each binding with its checked value.
 */
#include "gui/catalogue/RowFields.h"

#include "core/base/UserMessages.h"
#include "core/tables/Table.h"
#include "gui/widgets/NumberLimit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>

#include <cmath>

namespace zt {

void RowFields::addBox(QLineEdit* box, const QString& field, const QString& caption, Kind kind)
{
    const int index = m_table.fieldIndex(field);
    // The bounds check covers a field index outside the table, such as a negative one. A width of
    // 0 leaves the box unlimited.
    if (kind == Kind::Text && index >= 0 && index < m_table.fieldCount() && m_table.fields().at(index).width > 0)
        box->setMaxLength(m_table.fields().at(index).width);
    if (kind != Kind::Text && index >= 0 && index < m_table.fieldCount()) {
        // A number the field cannot hold is marked as it is typed: red frame, the limit as tool tip.
        const FieldDef def = m_table.fields().at(index);
        QObject::connect(box, &QLineEdit::textChanged, box, [box, caption, kind, def](const QString& text) {
            const QString problem = limitProblem(text, caption, kind, def);
            box->setStyleSheet(problem.isEmpty() ? QString() : QStringLiteral("border: 2px solid #c00000;"));
            box->setToolTip(problem);
        });
    }
    m_bindings.append({box, field, caption, kind, false});
}

void RowFields::addCheck(QCheckBox* box, const QString& field)
{
    // The kind is only a placeholder; check bindings are recognised by their flag.
    m_bindings.append({box, field, QString(), Kind::Text, true});
}

void RowFields::load()
{
    for (const Binding& b : m_bindings) {
        if (b.check) {
            static_cast<QCheckBox*>(b.widget)->setChecked(m_table.logical(b.field));
            continue;
        }
        auto* box = static_cast<QLineEdit*>(b.widget);
        // A null number shows as an empty box, which store() turns back into a null value for
        // every number kind except Positive.
        if (b.kind == Kind::Text)
            box->setText(m_table.text(b.field));
        else
            box->setText(m_table.isNull(b.field) ? QString() : numberText(m_table.number(b.field), b.kind));
    }
}

bool RowFields::refuse(QWidget* widget, const QString& message)
{
    m_messages.error(message);
    widget->setFocus();
    if (auto* box = qobject_cast<QLineEdit*>(widget))
        box->selectAll();
    // Always false, so a caller can refuse and return in one statement.
    return false;
}

bool RowFields::store()
{
    // Check every box before the first value goes into the row.
    QList<QVariant> values;
    for (const Binding& b : m_bindings) {
        if (b.check) {
            values.append(static_cast<QCheckBox*>(b.widget)->isChecked());
            continue;
        }
        const QString text = static_cast<QLineEdit*>(b.widget)->text();
        if (b.kind == Kind::Text) {
            values.append(text);
            continue;
        }
        const QString trimmed = text.trimmed();
        // A blank Positive box goes on to parseNumber, which cannot read an empty string, so it is
        // refused as not a valid number.
        if (trimmed.isEmpty() && b.kind != Kind::Positive) {
            values.append(QVariant());
            continue;
        }
        double number = 0;
        if (!parseNumber(trimmed, &number))
            return refuse(b.widget, QStringLiteral("\"%1\" is not a valid number for %2").arg(text, b.caption));
        // The 9.0e15 bound lies below 2^53, so the double holds the value exactly and the qint64
        // conversion below loses nothing. Example: "2.5" and "1e16" are both refused.
        if (b.kind == Kind::Whole && (number != std::floor(number) || std::fabs(number) > 9.0e15))
            return refuse(b.widget, QStringLiteral("\"%1\" is not a valid whole number for %2").arg(text, b.caption));
        if (b.kind == Kind::Positive && !(number > 0))
            return refuse(b.widget, QStringLiteral("%1 must be a number above 0").arg(b.caption));
        const int index = m_table.fieldIndex(b.field);
        if (index >= 0 && index < m_table.fieldCount()) {
            const QString problem = limitProblem(trimmed, b.caption, b.kind, m_table.fields().at(index));
            if (!problem.isEmpty())
                return refuse(b.widget, problem);
        }
        // Each binding that passes appends exactly one value, so values[i] belongs to
        // m_bindings[i] in the write loop.
        values.append(b.kind == Kind::Whole ? QVariant(static_cast<qint64>(number)) : QVariant(number));
    }
    for (int i = 0; i < m_bindings.size(); ++i) {
        const Binding& b = m_bindings.at(i);
        // setValue can still refuse a value the checks let through. Fields written before that one
        // stay in the row, and the failing box gets the focus.
        if (!m_table.setValue(b.field, values.at(i))) {
            const QString reason = m_table.errorString();
            return refuse(b.widget, b.caption.isEmpty() ? reason : b.caption + QStringLiteral(": ") + reason);
        }
    }
    return true;
}

bool RowFields::parseNumber(const QString& text, double* out)
{
    bool ok = false;
    double value = QLocale().toDouble(text, &ok);
    if (!ok)
        value = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return false;
    *out = value;
    return true;
}

QString RowFields::limitProblem(const QString& text, const QString& caption, Kind kind, const FieldDef& field)
{
    double number = 0;
    // Text that is no number gives no limit problem; store() reports it as an invalid number
    // instead.
    if (kind == Kind::Text || !parseNumber(text.trimmed(), &number))
        return QString();
    return numberLimitProblem(caption, field, number, kind == Kind::Whole ? 0 : 2);
}

QString RowFields::numberText(double value, Kind kind)
{
    QLocale locale;
    // Leaving out group separators lets the shown text parse back through parseNumber. Example:
    // 1234.5 as TwoPlaces shows "1234.50", not "1,234.50", in a locale with a decimal point.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    if (kind == Kind::TwoPlaces)
        return locale.toString(value, 'f', 2);
    return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace zt
