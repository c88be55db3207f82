#pragma once

#include <QList>
#include <QString>

namespace zt {

// What a field holds, whatever file format stores it.
enum class FieldKind {
    Text,      // dBASE C, Paradox A: fixed width, read back without trailing blanks
    Number,    // dBASE N and F, Paradox N: floating point
    Money,     // Paradox $: floating point shown as money
    Integer,   // Paradox S (16-bit), I (32-bit) and + (auto-increment)
    Logical,   // dBASE L, Paradox L: null reads false
    Date,      // dBASE D, Paradox D
    Time,      // Paradox T
    Timestamp, // Paradox @
    Bcd,       // Paradox #: read as a number
    Memo,      // dBASE M, Paradox M and F: text of any length
    Binary,    // Paradox B, O, G and Y: bytes
};

// One field of a table as the file describes it.
struct FieldDef {
    QString name; // as stored
    char type =
        'C'; // type letter as the format names it (dBASE: C N F L M D; Paradox: A N $ S I L D T @ + # M F B O G Y)
    int width = 0;    // dBASE: field width; Paradox: size in bytes (A, M, F, B, O, G, Y) or digits (#), 0 when fixed
    int decimals = 0; // dBASE N/F: decimals; Paradox #: decimals
    FieldKind kind = FieldKind::Text;

    // A dBASE field; the kind follows from the type letter.
    static FieldDef dbase(const QString& name, char type, int width = 0, int decimals = 0);
    // A Paradox field; width is the size for A, M, F, B, O, G, Y and the digits for #.
    static FieldDef paradox(const QString& name, char type, int width = 0, int decimals = 0);

    // Whether a number field holds value as the table engine writes it: a dBASE N or F field when its digits, sign
    // and point fit the width once rounded to its decimals, a Paradox S, I or + field within its integer range, a #
    // field within its digits; Paradox N and $ fields hold any finite number. False for other kinds.
    bool holdsNumber(double value) const;
    // The largest number a number field holds, or with negative the smallest, in plain digits with all its decimals
    // ("9999999999.99999999", "-999999999.99999999" for N(19,8)); empty when any finite number fits.
    QString numberLimit(bool negative) const;
};

using FieldList = QList<FieldDef>;

} // namespace zt
