// Files of the older version: 6-byte reals and the shipping settings "SHTable.Dat".
#include "core/base/Real48.h"
#include "core/pricelist/OldShippingTable.h"
#include "support/TestUtil.h"

#include <QtEndian>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using zt::OldShippingTable;
using zt::Real48;
using zt::test::readFile;
using zt::test::TempFolder;
using zt::test::writeFile;

namespace {

// Turns a spaced hex string such as "81 00 00 00 00 00" into its six raw bytes, so the tables
// below can be written the way toHex(' ') prints them.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// One 6-byte pattern and the double it stands for; in kExact the two must decode and encode to
// each other bit for bit.
struct RealCase {
    const char* bytes;
    double value;
};

// Byte patterns worked out by hand from the layout (exponent, then the fraction
// from byte 1 up to bits 6..0 of byte 5, sign in bit 7 of byte 5).
const RealCase kExact[] = {
    {"00 00 00 00 00 00", 0.0},
    {"81 00 00 00 00 00", 1.0},
    {"81 00 00 00 00 80", -1.0},
    {"80 00 00 00 00 00", 0.5},
    {"82 00 00 00 00 00", 2.0},
    {"82 00 00 00 00 20", 2.5},
    {"81 00 00 00 00 e0", -1.75},
    {"a2 00 00 f9 02 15", 1e10},
    {"94 00 00 00 24 74", 1000000.0},
    {"01 00 00 00 00 00", std::ldexp(1.0, -128)},
    {"ff ff ff ff ff 7f", std::ldexp(2.0 - std::ldexp(1.0, -39), 126)},
};

// Values with fractions a 39-bit fraction cannot hold exactly: nearest pattern.
const RealCase kRounded[] = {
    {"7d cd cc cc cc 4c", 0.1},
    {"87 66 66 66 e6 76", 123.45},
    {"7a 71 3d 0a d7 a3", -0.01},
    {"85 9a 99 99 99 1f", 19.95},
};

// Exponent byte 0x81 gives 2^0, so "81 00 00 00 00 00" is 1.0, 0x80 halves it and 0x82 doubles it;
// in "82 00 00 00 00 20" bit 5 of byte 5 adds 0.25 to the fraction, giving 2 × 1.25 = 2.5, and
// 0x01 gives 2^(1 - 129) = 2^-128.
TEST(Real48, DecodesHandMadePatterns)
{
    for (const RealCase& c : kExact)
        EXPECT_EQ(Real48::decode(hex(c.bytes).constData()), c.value) << c.bytes;
    for (const RealCase& c : kRounded) {
        const double v = Real48::decode(hex(c.bytes).constData());
        // The tolerance is one step of a 39-bit fraction relative to the value; the nearest
        // pattern is at most half a step away, so this bound holds with room to spare.
        EXPECT_NEAR(v, c.value, std::fabs(c.value) * std::ldexp(1.0, -39)) << c.bytes;
        EXPECT_NE(v, c.value) << c.bytes; // the pattern is the nearest, not the double itself
    }
}

// A zero exponent byte makes the value zero even with every fraction bit and the sign bit set, so
// no negative zero and no tiny non-zero value comes out.
TEST(Real48, ExponentZeroIsZeroWhateverTheRestHolds)
{
    EXPECT_EQ(Real48::decode(hex("00 ff ff ff ff ff").constData()), 0.0);
    EXPECT_EQ(Real48::decode(hex("00 00 00 00 00 80").constData()), 0.0);
}

// Encoding the rounded values must choose exactly the hand-made nearest pattern, not merely one
// within the tolerance.
TEST(Real48, EncodesToTheSamePatterns)
{
    for (const RealCase& c : kExact)
        EXPECT_EQ(Real48::encode(c.value).toHex(' '), QByteArray(c.bytes)) << c.bytes;
    for (const RealCase& c : kRounded)
        EXPECT_EQ(Real48::encode(c.value).toHex(' '), QByteArray(c.bytes)) << c.bytes;
    // Negative zero is zero.
    EXPECT_EQ(Real48::encode(-0.0), QByteArray(6, '\0'));
}

// The 2^-40 relative bound is half a step of the 39-bit fraction, so encode must round to the
// nearest pattern rather than cut bits off; all the values lie well inside 2^-128 to 2^127.
TEST(Real48, RoundTripKeeps39BitsOfFraction)
{
    for (double v : {3.14159265358979, -2.71828, 0.3333333333333333, 99.99, 12345.678, 1e-30, -1e30, 7.0 / 3.0}) {
        const QByteArray bytes = Real48::encode(v);
        // The QByteArray form of encode gives exactly kSize bytes on success.
        ASSERT_EQ(bytes.size(), Real48::kSize) << v;
        const double back = Real48::decode(bytes.constData());
        EXPECT_NEAR(back, v, std::fabs(v) * std::ldexp(1.0, -40)) << v;
        // Decoding and encoding again is exact.
        EXPECT_EQ(Real48::encode(back), bytes) << v;
    }
}

// The largest pattern, "ff ff ff ff ff 7f", lies just under 2^127, so ±2^127, infinity and NaN
// have no pattern and encode returns false.
TEST(Real48, RefusesWhatItCannotHoldAndFlushesTinyValues)
{
    char bytes[Real48::kSize] = {1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(Real48::encode(std::ldexp(1.0, 127), bytes));
    EXPECT_FALSE(Real48::encode(-std::ldexp(1.0, 127), bytes));
    EXPECT_FALSE(Real48::encode(std::numeric_limits<double>::infinity(), bytes));
    EXPECT_FALSE(Real48::encode(std::numeric_limits<double>::quiet_NaN(), bytes));
    // A refused value leaves the caller's buffer as it was, here still the bytes 1 to 6.
    EXPECT_EQ(QByteArray(bytes, Real48::kSize), QByteArray("\1\2\3\4\5\6"));
    // 2^-129 is below the smallest pattern, 2^-128 with exponent byte 0x01, so it is written as
    // six zero bytes and still counts as success; the sign of -1e-300 is dropped the same way.
    EXPECT_TRUE(Real48::encode(std::ldexp(1.0, -129), bytes));
    EXPECT_EQ(QByteArray(bytes, Real48::kSize), QByteArray(6, '\0'));
    EXPECT_TRUE(Real48::encode(-1e-300, bytes));
    EXPECT_EQ(QByteArray(bytes, Real48::kSize), QByteArray(6, '\0'));
    // The QByteArray form reports failure by returning an empty array rather than a flag.
    EXPECT_TRUE(Real48::encode(std::numeric_limits<double>::infinity()).isEmpty());
}

// --- SHTable.Dat ---------------------------------------------------------

// A side block set byte by byte at the offsets of the layout, without the writer.
void putSide(QByteArray& data, int at, int grouping, int costMode, int count, const std::array<int, 6>& bounds,
             double costBase, int weight)
{
    // Block offsets: grouping at 0, cost mode at 4, an unused field at 8, the range count at 12,
    // six 32-bit bounds from 16 to 39, then 36 six-byte costs from 40 to 255, and the weight byte
    // at 256.
    char* p = data.data() + at;
    qToLittleEndian<qint32>(grouping, p + 0);
    qToLittleEndian<qint32>(0x7A7A7A7A, p + 8); // unused field: junk must not matter
    qToLittleEndian<qint32>(costMode, p + 4);
    qToLittleEndian<qint32>(count, p + 12);
    for (int k = 0; k < 6; ++k) {
        qToLittleEndian<qint32>(bounds[k], p + 16 + 4 * k);
        // Each cell gets costBase + 10·k + c + 0.25, e.g. 100 + 20 + 3 + 0.25 = 123.25 for range
        // 2, column 3, so a cell read from the wrong offset shows up; quarters are held exactly by
        // Real48.
        for (int c = 0; c < 6; ++c)
            ASSERT_TRUE(Real48::encode(costBase + k * 10 + c + 0.25, p + 40 + (k * 6 + c) * 6));
    }
    // A negative weight writes nothing at 256, for the layout that has no weight byte there.
    if (weight >= 0)
        p[256] = char(weight);
}

// Retail: "Items of the Same Type", fixed costs, three ranges with an open-ended one in
// the middle, weight based. Reseller: grouped, per item, no ranges, not weight based.
QByteArray fullLayout()
{
    // Two 260-byte blocks, retail at 0 and reseller at 260; bytes 257 to 259 of each block are
    // filler after the weight byte.
    QByteArray data(520, '\0');
    putSide(data, 0, 1, 0, 3, {10, 0, 30, 40, 50, 60}, 100, 1);
    putSide(data, 260, 0, 1, 0, {5, 15, 0, 0, 0, 0}, 200, 0);
    // A non-zero filler byte checks that the reader takes the weight flag from byte 256 alone.
    data[257] = 'x'; // filler
    return data;
}

// The earlier layout: the same fields in 256-byte blocks, no weight bytes.
QByteArray shortLayout()
{
    // Two 256-byte blocks, retail at 0 and reseller at 256, so byte 256 holds the reseller
    // grouping here.
    QByteArray data(512, '\0');
    putSide(data, 0, 1, 1, 6, {1, 2, 3, 4, 5, 0}, 100, -1);
    putSide(data, 256, 1, 0, 2, {7, 9, 0, 0, 0, 0}, 200, -1);
    return data;
}

// Writes the bytes to a file of the given name in a fresh temporary folder, expects the read to
// fail and returns its message; the folder is removed when the helper returns.
QString readError(const QByteArray& data, const QString& name = QStringLiteral("SHTable.Dat"))
{
    TempFolder dir;
    const QString path = dir.file(name);
    writeFile(path, data);
    OldShippingTable t;
    QString error;
    EXPECT_FALSE(OldShippingTable::read(path, &t, &error));
    return error;
}

// Like readError but expects success; the table is returned by value, so it outlives the temporary
// file.
OldShippingTable readOk(const QByteArray& data)
{
    TempFolder dir;
    const QString path = dir.file("SHTable.Dat");
    writeFile(path, data);
    OldShippingTable t;
    QString error;
    EXPECT_TRUE(OldShippingTable::read(path, &t, &error)) << error.toStdString();
    return t;
}

TEST(OldShippingTable, ReadsThe520ByteLayout)
{
    // rnShipOpt gives three characters per side, retail first: T or F for weight based, then
    // grouping, then cost mode, so retail (true, 1, 0) and reseller (false, 0, 1) give "T10F01".
    const OldShippingTable t = readOk(fullLayout());
    EXPECT_EQ(t.retail.grouping, 1);
    EXPECT_EQ(t.retail.costMode, 0);
    EXPECT_EQ(t.retail.rangeCount, 3);
    // The bounds come back as stored, including the 0 in the middle, whatever rangeCount says.
    EXPECT_EQ(t.retail.bounds, (std::array<qint32, 6>{10, 0, 30, 40, 50, 60}));
    EXPECT_TRUE(t.retail.weightBased);
    for (int k = 0; k < 6; ++k) {
        for (int c = 0; c < 6; ++c) {
            EXPECT_EQ(t.retail.costs[k][c], 100 + k * 10 + c + 0.25) << k << "," << c;
            EXPECT_EQ(t.reseller.costs[k][c], 200 + k * 10 + c + 0.25) << k << "," << c;
        }
    }
    EXPECT_EQ(t.reseller.grouping, 0);
    EXPECT_EQ(t.reseller.costMode, 1);
    EXPECT_EQ(t.reseller.rangeCount, 0);
    EXPECT_EQ(t.reseller.bounds, (std::array<qint32, 6>{5, 15, 0, 0, 0, 0}));
    EXPECT_FALSE(t.reseller.weightBased);
    EXPECT_EQ(t.rnShipOpt(), "T10F01");
}

TEST(OldShippingTable, ReadsThe512ByteLayoutAsNotWeightBased)
{
    // A 512-byte file is read as the short layout, with the reseller block at 256.
    const OldShippingTable t = readOk(shortLayout());
    EXPECT_EQ(t.retail.rangeCount, 6);
    EXPECT_EQ(t.retail.bounds, (std::array<qint32, 6>{1, 2, 3, 4, 5, 0}));
    // 100 + 50 + 5 + 0.25, the last cost cell, which ends at byte 255 of the first block.
    EXPECT_EQ(t.retail.costs[5][5], 155.25);
    EXPECT_FALSE(t.retail.weightBased);
    // The reseller block starts at 256, where the retail weight byte would be in the longer layout.
    EXPECT_EQ(t.reseller.grouping, 1);
    EXPECT_EQ(t.reseller.costMode, 0);
    EXPECT_EQ(t.reseller.rangeCount, 2);
    EXPECT_EQ(t.reseller.bounds[1], 9);
    EXPECT_EQ(t.reseller.costs[0][0], 200.25);
    EXPECT_FALSE(t.reseller.weightBased);
    // Without weight bytes both sides start with F: retail (1, 1) and reseller (1, 0) give
    // "F11F10".
    EXPECT_EQ(t.rnShipOpt(), "F11F10");
}

TEST(OldShippingTable, AnySizeFrom512ButExactly520IsTheShortLayout)
{
    // Sizes 513, 519, 521, 612 and 4608 all read as the short layout; the trailing bytes are 0x01,
    // so reading any of them as a weight byte, or taking 260-byte blocks, would change rnShipOpt
    // or the reseller count.
    for (int extra : {1, 7, 9, 100, 4096}) {
        const QByteArray data = shortLayout() + QByteArray(extra, '\x01');
        const OldShippingTable t = readOk(data);
        EXPECT_EQ(t.rnShipOpt(), "F11F10") << data.size();
        EXPECT_EQ(t.reseller.rangeCount, 2) << data.size();
    }
}

TEST(OldShippingTable, ShortFileOrDamagedCountsAreErrorsNamingTheFile)
{
    struct Case {
        QByteArray data;
        const char* expected;
    };
    // Range counts of 7 or -1 are refused: 7 goes into the retail count at offset 12, and -1 into
    // the reseller count at 260 + 12.
    QByteArray countTooHigh = fullLayout();
    qToLittleEndian<qint32>(7, countTooHigh.data() + 12);
    QByteArray countNegative = fullLayout();
    qToLittleEndian<qint32>(-1, countNegative.data() + 260 + 12);
    QByteArray shortCount = shortLayout();
    // In the short layout the reseller count sits at 256 + 12.
    qToLittleEndian<qint32>(65536, shortCount.data() + 256 + 12);
    QByteArray grouping = fullLayout();
    // A grouping of 2 (offset 0) or a cost mode of -1 (offset 4) is refused; the message gives
    // grouping first, then cost mode.
    qToLittleEndian<qint32>(2, grouping.data() + 260);
    QByteArray costMode = fullLayout();
    qToLittleEndian<qint32>(-1, costMode.data() + 4);
    // Files under 512 bytes are refused with their size in the message, including a 260-byte
    // prefix of a valid full file.
    const Case cases[] = {
        {QByteArray(), "0 bytes"},
        {QByteArray(511, '\0'), "511 bytes"},
        {fullLayout().left(260), "260 bytes"},
        {countTooHigh, "retail shipping table has 7 ranges"},
        {countNegative, "reseller shipping table has -1 ranges"},
        {shortCount, "reseller shipping table has 65536 ranges"},
        {grouping, "reseller shipping options are 2 and 1"},
        {costMode, "retail shipping options are 1 and -1"},
    };
    for (const Case& c : cases) {
        const QString error = readError(c.data);
        EXPECT_TRUE(error.contains(QLatin1String(c.expected))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String("SHTable.Dat"))) << error.toStdString();
    }
    // An empty file under another name must be named in the message, so the reader reports the
    // path it was given.
    const QString missing = readError({}, "other.dat");
    EXPECT_TRUE(missing.contains("other.dat")) << missing.toStdString();

    // Here no file is written at all, so the read fails on opening and must still name the file.
    TempFolder dir;
    OldShippingTable t;
    QString error;
    EXPECT_FALSE(OldShippingTable::read(dir.file("SHTable.Dat"), &t, &error));
    EXPECT_TRUE(error.contains("SHTable.Dat")) << error.toStdString();
}

TEST(OldShippingTable, WriterGivesTheSameBytesAsTheLayout)
{
    // Reading and then writing the full layout must give the hand-made bytes back, apart from the
    // fields the reader does not keep.
    OldShippingTable t = readOk(fullLayout());
    QByteArray bytes;
    QString error;
    ASSERT_TRUE(t.toBytes(OldShippingTable::Layout::Full, &bytes, &error)) << error.toStdString();
    QByteArray expected = fullLayout();
    qToLittleEndian<qint32>(0, expected.data() + 8); // the writer leaves the unused fields and filler 0
    qToLittleEndian<qint32>(0, expected.data() + 260 + 8);
    expected[257] = 0;
    EXPECT_EQ(bytes.toHex(), expected.toHex());

    const OldShippingTable s = readOk(shortLayout());
    TempFolder dir;
    ASSERT_TRUE(s.write(dir.file("SHTable.Dat"), OldShippingTable::Layout::Short, &error)) << error.toStdString();
    expected = shortLayout();
    qToLittleEndian<qint32>(0, expected.data() + 8);
    qToLittleEndian<qint32>(0, expected.data() + 256 + 8);
    EXPECT_EQ(readFile(dir.file("SHTable.Dat")).toHex(), expected.toHex());

    // The short layout has no room for the weight flags.
    t.retail.weightBased = t.reseller.weightBased = true;
    // Written short and read back, both weight flags come out false: retail (1, 0) and reseller
    // (0, 1) give "F10F01".
    ASSERT_TRUE(t.write(dir.file("Short.Dat"), OldShippingTable::Layout::Short, &error));
    OldShippingTable back;
    ASSERT_TRUE(OldShippingTable::read(dir.file("Short.Dat"), &back, &error)) << error.toStdString();
    EXPECT_EQ(back.rnShipOpt(), "F10F01");

    // Infinity has no Real48 pattern, so one bad cell makes toBytes fail with a message.
    t.reseller.costs[2][3] = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(t.toBytes(OldShippingTable::Layout::Full, &bytes, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(OldShippingTable, ShipOptionsOfDefaultsAndEveryFlag)
{
    // A default table has both weight flags false and both options 0, giving "F00F00"; each later
    // change alters only its own character.
    OldShippingTable t;
    EXPECT_EQ(t.rnShipOpt(), "F00F00");
    t.reseller.weightBased = true;
    t.reseller.costMode = 1;
    EXPECT_EQ(t.rnShipOpt(), "F00T01");
    t.retail.grouping = 1;
    EXPECT_EQ(t.rnShipOpt(), "F10T01");
}

} // namespace
