/*
 * Converts between the raw bytes of Paradox fields and Qt values: big-endian integers with the
 * sign bit flipped, doubles with a sign-dependent bit inversion, packed BCD decimals, logicals,
 * and dates, times and timestamps counted from kJulianDayZero. Each read function undoes the byte
 * layout its write counterpart produces.
 */
#include "core/tables/ParadoxValues.h"

#include <QByteArray>

#include <bit>
#include <cmath>
#include <cstring>

namespace zt::ParadoxValues {
namespace {

// Nibble i of packed BCD: an even i is the high half of byte i/2, an odd i the low half.
int bcdNibble(const char* p, int i)
{
    const auto b = static_cast<unsigned char>(p[i / 2]);
    return i % 2 ? b & 0x0F : b >> 4;
}

} // namespace

bool allZero(const char* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i] != 0)
            return false;
    return true;
}

// Big-endian with the top bit flipped, so the stored bytes sort in numeric order. Example with 2
// bytes: 0x80 0x05 gives 0x8005 ^ 0x8000 = 5; 0x7F 0xFF gives 0xFFFF, top bit set, sign-extended
// to -1.
qint64 readInt(const char* p, int bytes)
{
    quint64 u = 0;
    for (int i = 0; i < bytes; ++i)
        u = u << 8 | static_cast<unsigned char>(p[i]);
    const int bits = bytes * 8;
    u ^= quint64(1) << (bits - 1);
    if (u & (quint64(1) << (bits - 1)))
        u |= ~quint64(0) << bits; // sign-extend
    return static_cast<qint64>(u);
}

void writeInt(char* p, int bytes, qint64 v)
{
    quint64 u = static_cast<quint64>(v) ^ (quint64(1) << (bytes * 8 - 1));
    for (int i = bytes - 1; i >= 0; --i) {
        p[i] = static_cast<char>(u & 0xFF);
        u >>= 8;
    }
}

// Non-negative values are stored with the sign bit set and negatives with every bit inverted; this
// undoes whichever case applies.
double readDouble(const char* p)
{
    quint64 u = 0;
    for (int i = 0; i < 8; ++i)
        u = u << 8 | static_cast<unsigned char>(p[i]);
    if (u & (quint64(1) << 63))
        u &= ~(quint64(1) << 63);
    else
        u = ~u;
    return std::bit_cast<double>(u);
}

void writeDouble(char* p, double v)
{
    quint64 u = std::bit_cast<quint64>(v);
    if (v >= 0)
        u |= quint64(1) << 63;
    else
        u = ~u;
    for (int i = 7; i >= 0; --i) {
        p[i] = static_cast<char>(u & 0xFF);
        u >>= 8;
    }
}

// Byte 0 holds the sign (top bit set means positive) and the decimal count in its low six bits.
// Digits start at nibble 2, and negative values store each digit as 15 minus the digit, which the
// flip undoes.
double readBcd(const char* p)
{
    const auto head = static_cast<unsigned char>(p[0]);
    const bool negative = !(head & 0x80);
    const int decimals = qMin(int(head & 0x3F), kBcdDigits);
    const int flip = negative ? 0x0F : 0;
    QByteArray text;
    if (negative)
        text.append('-');
    for (int i = 2; i < 2 + kBcdDigits; ++i) {
        if (i == 2 + kBcdDigits - decimals)
            text.append('.');
        const int digit = bcdNibble(p, i) ^ flip;
        text.append(static_cast<char>('0' + qMin(digit, 9)));
    }
    return text.toDouble();
}

bool writeBcd(char* p, double v, int decimals)
{
    const QByteArray text = QByteArray::number(std::fabs(v), 'f', decimals);
    const qsizetype point = text.indexOf('.');
    QByteArray whole = point < 0 ? text : text.left(point);
    const QByteArray fraction = point < 0 ? QByteArray() : text.mid(point + 1);
    // Leading zeros are stripped so that only significant integer digits count against the
    // kBcdDigits - decimals limit.
    while (whole.size() > 1 && whole.startsWith('0'))
        whole.remove(0, 1);
    if (whole.size() > kBcdDigits - decimals)
        return false;
    const QByteArray digits = QByteArray(kBcdDigits - decimals - whole.size(), '0') + whole + fraction;
    // A negative value that rounds to all zeros is stored as positive zero.
    const bool negative = v < 0 && digits.count('0') != digits.size();
    const int flip = negative ? 0x0F : 0;
    std::memset(p, 0, kBcdSize);
    p[0] = static_cast<char>((negative ? 0x40 : 0xC0) | decimals);
    for (int i = 0; i < kBcdDigits; ++i) {
        const int nibble = (digits.at(i) - '0') ^ flip;
        const int at = 2 + i;
        auto& b = reinterpret_cast<unsigned char&>(p[at / 2]);
        b = at % 2 ? (b & 0xF0) | nibble : (b & 0x0F) | nibble << 4;
    }
    return true;
}

// Only 0x80 reads as false; any other byte, zero included, reads as true.
bool readLogical(const char* p)
{
    return p[0] != char(0x80);
}

void writeLogical(char* p, bool v)
{
    p[0] = static_cast<char>(v ? 0x81 : 0x80);
}

QDate readDate(const char* p)
{
    return QDate::fromJulianDay(readInt(p, 4) + kJulianDayZero);
}

void writeDate(char* p, const QDate& date)
{
    writeInt(p, 4, date.toJulianDay() - kJulianDayZero);
}

QTime readTime(const char* p)
{
    const qint64 ms = readInt(p, 4);
    // Values outside one day give an invalid QTime.
    if (ms < 0 || ms >= kMsPerDay)
        return {};
    return QTime::fromMSecsSinceStartOfDay(int(ms));
}

void writeTime(char* p, const QTime& time)
{
    writeInt(p, 4, time.msecsSinceStartOfDay());
}

QDateTime readTimestamp(const char* p)
{
    // Rounded to whole milliseconds; negative, non-finite or implausibly large stamps give an
    // invalid QDateTime.
    const double stamp = std::round(readDouble(p));
    if (!std::isfinite(stamp) || stamp < 0 || stamp > 4e15) // beyond the year 100000
        return {};
    const auto ms = static_cast<qint64>(stamp);
    const QDate date = QDate::fromJulianDay(ms / kMsPerDay + kJulianDayZero);
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms % kMsPerDay)), Qt::UTC);
}

void writeTimestamp(char* p, const QDateTime& stamp)
{
    // Converted to UTC first, matching readTimestamp, which returns UTC.
    const QDateTime utc = stamp.toUTC();
    const qint64 days = utc.date().toJulianDay() - kJulianDayZero;
    writeDouble(p, double(days * kMsPerDay + utc.time().msecsSinceStartOfDay()));
}

} // namespace zt::ParadoxValues
