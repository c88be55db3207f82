// The field value codecs on their own: raw bytes to values and back, without a file.
#include "core/tables/DbfValues.h"
#include "core/tables/ParadoxValues.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zt;

namespace {

// Prints the first n bytes as two-digit lowercase hex pairs separated by spaces, the form in which
// the expected stored bytes below are written.
QByteArray hex(const char* p, int n)
{
    return QByteArray(p, n).toHex(' ');
}

TEST(ParadoxValues, IntegersAndDoublesRoundTripAndSortAsBytes)
{
    // Ascending values: their stored bytes must ascend too, as Paradox compares keys by bytes.
    const qint64 shorts[] = {-32767, -256, -1, 1, 255, 32767};
    const qint64 longs[] = {-2147483647, -65536, -1, 1, 65536, 2147483647};
    // The doubles cross zero through the smallest magnitudes of either sign, so the byte order is
    // checked across the sign change as well as across the exponents.
    const double doubles[] = {-1e300, -2.5, -1e-300, 0.0, 1e-300, 1.0, 2.5, 1e300};
    // Each value goes into a zeroed 8-byte buffer, must read back equal, and its first `bytes`
    // bytes must compare greater, byte by byte, than the previous value's; `before` starts empty
    // and so is less than any value, and each list must therefore be strictly ascending with no
    // duplicates.
    auto check = [](const char* what, const auto& values, int bytes, auto write, auto read) {
        QByteArray before;
        for (const auto v : values) {
            char raw[8] = {};
            write(raw, v);
            EXPECT_EQ(read(raw), v) << what << " " << v;
            const QByteArray now(raw, bytes);
            EXPECT_LT(before, now) << what << " " << v;
            before = now;
        }
    };
    check(
        "S", shorts, 2, [](char* p, qint64 v) { ParadoxValues::writeInt(p, 2, v); },
        [](const char* p) { return ParadoxValues::readInt(p, 2); });
    check(
        "I", longs, 4, [](char* p, qint64 v) { ParadoxValues::writeInt(p, 4, v); },
        [](const char* p) { return ParadoxValues::readInt(p, 4); });
    check(
        "N", doubles, 8, [](char* p, double v) { ParadoxValues::writeDouble(p, v); },
        [](const char* p) { return ParadoxValues::readDouble(p); });

    struct Layout {
        const char* what;
        int bytes;
        qint64 integer;
        double number;
        const char* stored;
    };
    // A few exact stored forms are pinned, so a change of layout that still round-trips and still
    // sorts fails here; only `integer` is used for widths 2 and 4 and only `number` for width 8.
    const Layout layouts[] = {
        {"S 1", 2, 1, 0, "80 01"},
        {"S -1", 2, -1, 0, "7f ff"},
        {"I 256", 4, 256, 0, "80 00 01 00"},
        {"N 1.0", 8, 0, 1.0, "bf f0 00 00 00 00 00 00"},
        {"N -1.0", 8, 0, -1.0, "40 0f ff ff ff ff ff ff"},
    };
    for (const Layout& l : layouts) {
        char raw[8] = {};
        // Width 8 selects the double writer; any other width goes to writeInt with that width.
        if (l.bytes == 8)
            ParadoxValues::writeDouble(raw, l.number);
        else
            ParadoxValues::writeInt(raw, l.bytes, l.integer);
        EXPECT_EQ(hex(raw, l.bytes), QByteArray(l.stored)) << l.what;
    }
}

TEST(ParadoxValues, BcdLogicalsDatesTimesAndStampsRoundTrip)
{
    // `read` is the value expected back once `value` is rounded to `decimals`.
    struct Bcd {
        double value;
        int decimals;
        double read;
    };
    // Worked cases: -12.346 at two decimals reads back as -12.35, -0.001 at two decimals reads
    // back as 0, and 1e29 with no decimals still fits.
    const Bcd bcds[] = {{0, 2, 0}, {12.5, 2, 12.5}, {-12.346, 2, -12.35}, {1e29, 0, 1e29}, {-0.001, 2, 0}};
    for (const Bcd& b : bcds) {
        char raw[ParadoxValues::kBcdSize];
        ASSERT_TRUE(ParadoxValues::writeBcd(raw, b.value, b.decimals)) << b.value;
        EXPECT_DOUBLE_EQ(ParadoxValues::readBcd(raw), b.read) << b.value;
        // The low six bits of the first stored byte hold the decimal count.
        EXPECT_EQ(raw[0] & 0x3F, b.decimals) << b.value;
    }
    char bcd[ParadoxValues::kBcdSize];
    EXPECT_FALSE(ParadoxValues::writeBcd(bcd, 1e31, 2)) << "more whole digits than the field holds";

    // Each logical value is written into a zeroed byte, and both must leave a non-zero byte
    // behind.
    for (const bool v : {false, true}) {
        char raw[1] = {};
        ParadoxValues::writeLogical(raw, v);
        EXPECT_EQ(ParadoxValues::readLogical(raw), v);
        EXPECT_FALSE(ParadoxValues::allZero(raw, 1)) << "false is not null";
    }

    // The range runs from the first day of year 1 to the last of 9999, with a leap day between.
    for (const QDate& date : {QDate(1, 1, 1), QDate(1999, 12, 31), QDate(2024, 2, 29), QDate(9999, 12, 31)}) {
        char raw[4] = {};
        ParadoxValues::writeDate(raw, date);
        EXPECT_EQ(ParadoxValues::readDate(raw), date) << date.toString(Qt::ISODate).toStdString();
    }
    char day1[4] = {};
    ParadoxValues::writeDate(day1, QDate(1, 1, 1));
    EXPECT_EQ(hex(day1, 4), QByteArray("80 00 00 01")) << "1 January 1 is day 1";

    // The times keep their milliseconds, up to the last millisecond of the day.
    for (const QTime& time : {QTime(0, 0, 0, 1), QTime(12, 34, 56, 789), QTime(23, 59, 59, 999)}) {
        char raw[4] = {};
        ParadoxValues::writeTime(raw, time);
        EXPECT_EQ(ParadoxValues::readTime(raw), time);
    }
    char lateTime[4] = {};
    // kMsPerDay is written as a plain 4-byte integer; since it reads as invalid, the largest
    // accepted count is kMsPerDay - 1, which is 23:59:59.999 above.
    ParadoxValues::writeInt(lateTime, 4, ParadoxValues::kMsPerDay);
    EXPECT_FALSE(ParadoxValues::readTime(lateTime).isValid()) << "a day's milliseconds or more are no time";

    // The stamps are UTC, and one carries half a second, so fractions of a second survive the 8
    // bytes.
    for (const QDateTime& stamp : {QDateTime(QDate(1, 1, 1), QTime(0, 0, 1), Qt::UTC),
                                   QDateTime(QDate(2023, 6, 30), QTime(23, 59, 59, 500), Qt::UTC)}) {
        char raw[8] = {};
        ParadoxValues::writeTimestamp(raw, stamp);
        EXPECT_EQ(ParadoxValues::readTimestamp(raw), stamp);
    }
    char negative[8] = {};
    // A stamp shares its 8 bytes with writeDouble, so a negative double is a stamp that
    // readTimestamp must reject.
    ParadoxValues::writeDouble(negative, -1000);
    EXPECT_FALSE(ParadoxValues::readTimestamp(negative).isValid());
}

TEST(DbfValues, FieldTextReadsBackAsWritten)
{
    struct Number {
        double value;
        int decimals;
        const char* text;
    };
    // Worked cases: 2.675 at two decimals prints as "2.68", and 1e15 prints all sixteen digits
    // with no exponent.
    const Number numbers[] = {{0, 0, "0"}, {-3.5, 2, "-3.50"}, {2.675, 2, "2.68"}, {1e15, 0, "1000000000000000"}};
    for (const Number& n : numbers) {
        QByteArray text;
        ASSERT_TRUE(DbfValues::formatNumber(n.value, n.decimals, &text));
        EXPECT_EQ(text, QByteArray(n.text));
        // Leading blanks as in a fixed-width field must be skipped; the value read is compared
        // with the expected text's own value, so "2.68" must read as 2.68, not 2.675.
        const QByteArray padded = text.rightJustified(20, ' ');
        double read = 0;
        ASSERT_TRUE(DbfValues::parseNumber(padded.constData(), int(padded.size()), &read));
        EXPECT_DOUBLE_EQ(read, QByteArray(n.text).toDouble());
    }
    // The decimals are filled with zeros: -42 at three decimals gives "-42.000".
    EXPECT_EQ(DbfValues::formatInteger(-42, 3), QByteArray("-42.000"));
    double none = 0;
    EXPECT_FALSE(DbfValues::parseNumber("      ", 6, &none)) << "blanks are null";

    for (const QDate& date : {QDate(1, 1, 1), QDate(2024, 2, 29), QDate(9999, 12, 31)}) {
        const QByteArray text = DbfValues::formatDate(date);
        EXPECT_EQ(text.size(), DbfValues::kDateWidth);
        EXPECT_EQ(DbfValues::parseDate(text.constData(), int(text.size())), date) << text.constData();
    }
    // A blank inside the eight characters makes the date invalid.
    EXPECT_FALSE(DbfValues::parseDate("2024 229", 8).isValid());

    for (const bool v : {false, true})
        EXPECT_EQ(DbfValues::logicalOf(DbfValues::logicalLetter(v)), v ? 1 : 0);
    EXPECT_EQ(DbfValues::logicalOf('?'), -1);
}

} // namespace
