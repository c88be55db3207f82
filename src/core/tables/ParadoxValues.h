#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtGlobal>

namespace zt {

// Field values of Paradox records as the bytes of a field hold them. Numbers are stored
// so that they sort as bytes: integers big-endian with the sign bit flipped, doubles
// big-endian with positive ones' sign bit set and negative ones inverted, BCD with the
// digits of negative numbers inverted. A field of all zero bytes is null. Pure functions
// on raw bytes; ParadoxFile places the fields in records and the records in blocks.
namespace ParadoxValues {

inline constexpr int kBcdSize = 17;
inline constexpr int kBcdDigits = 32;
inline constexpr qint64 kJulianDayZero = 1721425; // Julian day of the day before 1 January 1
inline constexpr qint64 kMsPerDay = 86400000;

// True when every byte is zero: the field is null.
bool allZero(const char* p, int n);

// Integers of 2 (S) or 4 (I, +) bytes.
qint64 readInt(const char* p, int bytes);
void writeInt(char* p, int bytes, qint64 v);

// Doubles (N, $, and the @ time stamp), 8 bytes.
double readDouble(const char* p);
void writeDouble(char* p, double v);

// BCD (#): byte 0 holds the sign (0x80 positive) and the decimal places; nibbles 2 to 33
// hold 32 digits, the last `decimals` of them after the point.
double readBcd(const char* p);
// False, writing nothing, when the whole part has more digits than the field holds.
bool writeBcd(char* p, double v, int decimals);

// Logical (L): 0x80 false, anything else true; written as 0x80 and 0x81.
bool readLogical(const char* p);
void writeLogical(char* p, bool v);

// Date (D): days since 1 January 1, counting that day as 1. Invalid when out of range.
QDate readDate(const char* p);
void writeDate(char* p, const QDate& date);

// Time (T): milliseconds since midnight. Invalid when out of range.
QTime readTime(const char* p);
void writeTime(char* p, const QTime& time);

// Time stamp (@): milliseconds since the start of 1 January 1 as a double, UTC. Invalid
// when not a time of the years 0 to 100000.
QDateTime readTimestamp(const char* p);
// The stamp as UTC; its date must be valid.
void writeTimestamp(char* p, const QDateTime& stamp);

} // namespace ParadoxValues
} // namespace zt
