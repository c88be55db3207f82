#pragma once

#include <QList>
#include <QString>

class QCheckBox;
class QLineEdit;
class QWidget;

namespace zt {

struct FieldDef;
class Table;
class UserMessages;

// The boxes of a dialog that edits the row buffer of a table (the row the caller has
// appended or put into edit state and posts or cancels on the dialog's result). load() shows
// the row's values; store() writes every box into the buffer when the dialog is accepted. A
// box the field cannot take (a number box holding letters or a number beyond the field's
// width, text too long or outside the table's code page) stops store() with a message naming
// the box, which gets the focus; the dialog stays open and the stored row keeps its values
// until the user puts it right. A number box marks a number its field cannot hold as it is
// typed, with the field's limit as its tool tip.
class RowFields {
public:
    enum class Kind {
        Text,
        Number,    // any number, shown in its shortest form
        TwoPlaces, // a number shown with two decimals (rates, money)
        Whole,     // a whole number
        Positive,  // a number above 0
    };

    RowFields(Table& table, UserMessages& messages) : m_table(table), m_messages(messages) {}

    // caption names the box in messages. Text boxes take at most the field's width.
    void addBox(QLineEdit* box, const QString& field, const QString& caption, Kind kind);
    void addCheck(QCheckBox* box, const QString& field);

    void load();
    bool store();

    // A number box's text as a number: the locale's form, or the plain form with a point.
    static bool parseNumber(const QString& text, double* out);
    static QString numberText(double value, Kind kind);
    // Why the number typed into a box of this kind cannot go into field (its limit in words); empty when it can,
    // or when the text is no number at all.
    static QString limitProblem(const QString& text, const QString& caption, Kind kind, const FieldDef& field);

private:
    struct Binding {
        QWidget* widget;
        QString field;
        QString caption;
        Kind kind;
        bool check;
    };
    bool refuse(QWidget* widget, const QString& message);

    Table& m_table;
    UserMessages& m_messages;
    QList<Binding> m_bindings;
};

} // namespace zt
