#pragma once

#include <QByteArray>
#include <QDate>

namespace zt {

// Field values of dBASE records as the bytes of a field hold them: text padded with
// blanks, numbers and dates as digits, logicals as one letter. Pure functions on raw
// bytes; DbfFile places the fields in records and the records in the file.
namespace DbfValues {

inline constexpr int kDateWidth = 8;

// A blank of padding: a space or a zero byte.
bool isBlank(char c);
// Length of the text without trailing blanks.
int trimmedLength(const char* p, int n);
// True when no byte has the high bit set.
bool isAscii(const char* p, int n);

// Parses a number field (N, F): blanks around, an optional sign, digits with an optional
// point, or an exponent. False for blanks or text that is not a number (a null field).
bool parseNumber(const char* p, int width, double* out);
// A number of `decimals` decimals as the field's digits (not yet padded to its width);
// whole numbers given as integers are written exactly. False when the value is not finite.
bool formatNumber(double value, int decimals, QByteArray* out);
QByteArray formatInteger(qint64 value, int decimals);

// A logical field's letter: 1 for T t Y y, 0 for F f N n, -1 (null) for anything else.
int logicalOf(char c);
char logicalLetter(bool value);

// A date field: YYYYMMDD; an invalid date (a null field) when the width or a digit is wrong.
QDate parseDate(const char* p, int width);
// The eight digits of a date of the years 1 to 9999.
QByteArray formatDate(const QDate& date);

} // namespace DbfValues
} // namespace zt
