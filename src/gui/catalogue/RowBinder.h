#pragma once

#include "core/tables/FieldDef.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace zt {

class Table;

// Inputs bound to the fields of a table's row buffer (the row the caller has appended or put
// into edit state). What the user types goes into the row at once; text the field cannot hold
// (too long, a character outside the table's code page, a number box holding letters, a number
// beyond the field's width or the limit set with limitBy) is not written: the row keeps its old value, the box is
// marked and the reason is offered by problem() until the text is put right.
class RowBinder : public QObject {
    Q_OBJECT
public:
    enum class Kind { Text, Memo, Money, Percent, Whole, Check };

    RowBinder(Table& table, QObject* parent = nullptr);

    // caption names the input in messages ("Code"). Number kinds parse the locale's form;
    // an empty number box stores 0.
    void bindText(QLineEdit* box, const QString& field, const QString& caption, Kind kind = Kind::Text);
    void bindMemo(QPlainTextEdit* box, const QString& field, const QString& caption);
    void bindCheck(QCheckBox* box, const QString& field);
    // The number of a bound box ends up in field (of another table, where the bound row is scratch): numbers it
    // cannot hold are refused at the box, with its limit.
    void limitBy(QLineEdit* box, const FieldDef& field);

    // Shows the row's values in every bound input (money and percentages with two decimals).
    void load();
    // Shows one field's value again in its input.
    void reload(const QString& field);
    // Puts text into a bound text box as if the user had typed it; false (and the old text
    // back in the box) when the row refused it, with the reason in *why.
    bool setText(QLineEdit* box, const QString& text, QString* why);

    // The reason the input's text is not in the row, or empty.
    QString problem(QWidget* input) const;
    // The first input (in binding order) whose text is not in the row, or nullptr.
    QWidget* firstProblem(QString* why) const;

    // Keeps label showing the first problem (in red), empty while there is none.
    void showProblemsIn(QLabel* label);

    // The text a number shows in an input of this kind.
    static QString numberText(double value, Kind kind);

signals:
    // A field took a new value from its input.
    void fieldChanged(const QString& field);
    // An input's problem appeared or went away.
    void problemsChanged();

private:
    struct Binding {
        QWidget* input = nullptr;
        QString field;
        QString caption;
        Kind kind = Kind::Text;
        QString problem;
        std::optional<FieldDef> limit;
    };

    void add(QWidget* input, const QString& field, const QString& caption, Kind kind);
    // Stores text into the binding's field; false with the binding's problem set.
    bool store(Binding& b, const QString& text);
    void showProblem(Binding& b, const QString& problem);
    void show(const Binding& b);
    Binding* find(QWidget* input);
    const Binding* find(QWidget* input) const;

    Table& m_table;
    QList<Binding> m_bindings;
    bool m_loading = false;
};

} // namespace zt
