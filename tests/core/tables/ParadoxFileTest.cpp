/*
 * Checks the Paradox table backend against pxlib, using the pxpeer helper program. Tables that
 * pxlib writes are read here and compared cell by cell, and tables written here are dumped back
 * through pxlib. Both sides are turned into lists of text rows, with the field names first, by
 * ourDump and pxDump. show formats each value the way the peer prints it, so a whole table
 * compares with a single equality. Other tests patch header and block bytes through the
 * little-endian helpers and the named offsets. They build broken, reordered, older-layout and
 * other-code-page files, and expect each error to start with the file path.
 */
#include "core/tables/ParadoxFile.h"
#include "support/TestUtil.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using zt::FieldDef;
using zt::FieldList;
using zt::ParadoxFile;
using namespace zt::test;

namespace {

// Header offsets the tests patch (little-endian numbers).
constexpr int kOffHeaderSize = 0x02;
constexpr int kOffFileType = 0x04;
constexpr int kOffBlockSizeCode = 0x05;
constexpr int kOffRecordCount = 0x06;
constexpr int kOffFirstBlock = 0x0E;
constexpr int kOffLastBlock = 0x10;
constexpr int kOffFieldCount = 0x21;
constexpr int kOffEncryption = 0x25;
constexpr int kOffVersion = 0x39;
constexpr int kOffEncryption2 = 0x5C;
constexpr int kOffCodePage = 0x6A;
constexpr int kFieldInfo = 0x78;
// Size of the header at the start of each data block. The tests use its first three 16-bit words
// as next block, previous block and record count.
constexpr int kBlockHeader = 6;

// Reads two bytes, low byte first. Casting to unsigned char keeps bytes of 0x80 and above from
// sign-extending. For example, bytes 0x34 0x12 give 0x1234.
int le16(const QByteArray& b, int at)
{
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

// Stores the low 16 bits of v, low byte first. Higher bits are dropped.
void setLe16(QByteArray& b, int at, int v)
{
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// Stores v as four bytes, lowest first. For example, 0x12345678 becomes 78 56 34 12.
void setLe32(QByteArray& b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Runs pxpeer create with the field list and rows (tab-separated, \N for null).
void pxCreate(const TempFolder& dir, const QString& path, const QString& spec, const QStringList& rows, int keys = 0)
{
    // The input file has the tab-separated field spec on its first line, then one line per row.
    const QString input = dir.file(QStringLiteral("pxpeer-input.txt"));
    writeFile(input, (spec + QLatin1Char('\n') + rows.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    // Runs through /bin/sh so the input file can be fed to pxpeer on standard input by
    // redirection. The number of key fields is the third argument.
    const QString command =
        QStringLiteral("'%1' create '%2' %3 < '%4'").arg(QStringLiteral(ZT_PXPEER_PATH), path).arg(keys).arg(input);
    const ProcessResult r = run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    // A failing ASSERT returns only from this helper, before the input file is removed, and the
    // calling test goes on.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile::remove(input);
}

// Splits CSV text into rows of cells, tracking whether the scan is inside quotes. A doubled quote
// inside quotes yields one quote character, and commas and newlines inside quotes stay in the
// cell. Example: a,"b""c" followed by a newline gives the cells a and b"c. Only rows ended by a
// newline are returned; text after the last newline is dropped.
QList<QStringList> parseCsv(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                cell += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row << cell;
            cell.clear();
        } else if (c == QLatin1Char('\n')) {
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
        } else {
            cell += c;
        }
    }
    return rows;
}

// The table as pxlib reads it: field names, then one row per record.
QList<QStringList> pxDump(const QString& path)
{
    // The first CSV row holds the field names, and each later row holds one record.
    const ProcessResult r = run(QStringLiteral(ZT_PXPEER_PATH), {QStringLiteral("dump"), path});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return parseCsv(r.out);
}

// One value written the way pxpeer dump prints it.
QString show(const QVariant& v)
{
    // An invalid value shows as an empty cell, which is how the expected tables below write a
    // null.
    if (!v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    // The shortest decimal form that reads back as the same double, so 100.0 shows as "100" and
    // 9.99 as "9.99".
    case QMetaType::Double: return QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest);
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
    // Bytes show as hex digits, so a 'Y' field holding 01 ff 00 shows as "01ff00".
    case QMetaType::QByteArray: return QString::fromLatin1(v.toByteArray().toHex());
    default: return v.toString();
    }
}

// The table as this backend reads it, in the same form as pxDump().
QList<QStringList> ourDump(ParadoxFile& table)
{
    QList<QStringList> rows;
    QStringList names;
    for (const FieldDef& f : table.fields())
        names << f.name;
    rows << names;
    // Reads every slot from 0 to slotCount - 1 in slot order, giving one text row per record.
    for (qint64 n = 0; n < table.slotCount(); ++n) {
        const char* raw = table.slot(n);
        QStringList row;
        for (int f = 0; f < table.fields().size(); ++f)
            row << show(table.value(raw, f));
        rows << row;
    }
    return rows;
}

// Uses EXPECT rather than ASSERT so the helper can return the null pointer. Each caller then
// checks it with ASSERT_TRUE.
std::unique_ptr<ParadoxFile> openTable(const QString& path, bool writable = false)
{
    QString error;
    auto table = ParadoxFile::open(path, writable, &error);
    EXPECT_TRUE(table) << error.toStdString();
    return table;
}

// Encodes a row into a blank record; fails the test on a refusal.
QByteArray record(ParadoxFile& table, const QVariantList& values)
{
    // Starts from blankRecord, so fields past the end of values keep their blank contents. A
    // refused value is reported, and the record is still returned.
    QByteArray raw = table.blankRecord();
    for (int f = 0; f < values.size(); ++f)
        EXPECT_TRUE(table.encode(raw, f, values[f])) << table.errorString().toStdString();
    return raw;
}

bool append(ParadoxFile& table, const QVariantList& values)
{
    QByteArray raw = record(table, values);
    // Writing at slotCount, one past the last slot, appends. The empty map carries no memo values.
    return table.write(table.slotCount(), raw, {});
}

const QString kSalesSpec = QStringLiteral("Name:A:20\tPrice:N\tCash:$\tQty:S\tCount:I\tPaid:L\tDay:D");
// The third row is \N in every column, so each field of that record is null.
const QStringList kSalesRows = {
    QStringLiteral("Café €\t12.5\t-7.25\t3\t100000\tT\t2024-02-29"),
    QStringLiteral("Straße\t\\N\t0\t-5\t-100000\tF\t1999-12-31"),
    QStringLiteral("\\N\t\\N\t\\N\t\\N\t\\N\t\\N\t\\N"),
    QStringLiteral("Ümlaut Ä\t0.1\t1234567.89\t32767\t2147483647\tF\t0001-01-01"),
};

// A short, valid pxlib table; for a one-field variant with many records, see manyRows().
QString salesTable(const TempFolder& dir, const QString& name = QStringLiteral("sales.db"))
{
    const QString path = dir.file(name);
    pxCreate(dir, path, kSalesSpec, kSalesRows);
    return path;
}

// Makes rows of two cells, a text and a number. For example, i = 3 gives "row 3" and 21.
QStringList manyRows(int count)
{
    QStringList rows;
    for (int i = 0; i < count; ++i)
        rows << QStringLiteral("row %1\t%2").arg(i).arg(i * 7);
    return rows;
}

} // namespace

TEST(Paradox, ReadsTableWrittenByPxlib)
{
    TempFolder dir;
    const QString path = salesTable(dir);
    auto table = openTable(path);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->codePage().number(), 1252);
    EXPECT_FALSE(table->isKeyed());
    ASSERT_EQ(table->fields().size(), 7);
    EXPECT_EQ(table->fields()[0].type, 'A');
    EXPECT_EQ(table->fields()[0].width, 20);
    EXPECT_EQ(table->fields()[2].kind, zt::FieldKind::Money);
    EXPECT_EQ(table->fields()[6].name, QStringLiteral("Day"));
    ASSERT_EQ(table->slotCount(), 4);

    const char* first = table->slot(0);
    EXPECT_EQ(table->value(first, 0), QVariant(QString::fromUtf8("Café €")));
    EXPECT_EQ(table->value(first, 1), QVariant(12.5));
    EXPECT_EQ(table->value(first, 2), QVariant(-7.25));
    EXPECT_EQ(table->value(first, 3), QVariant(3));
    EXPECT_EQ(table->value(first, 4), QVariant(100000));
    EXPECT_EQ(table->value(first, 5), QVariant(true));
    EXPECT_EQ(table->value(first, 6), QVariant(QDate(2024, 2, 29)));
    // number() reads the numeric value of a field; a Logical field holding true gives 1.0.
    EXPECT_EQ(table->number(first, 1), 12.5);
    EXPECT_EQ(table->number(first, 5), 1.0);

    const char* second = table->slot(1);
    EXPECT_TRUE(table->isNull(second, 1));
    EXPECT_FALSE(table->value(second, 1).isValid());
    EXPECT_EQ(table->value(second, 2), QVariant(0.0)); // a stored zero is not null
    EXPECT_EQ(table->value(second, 5), QVariant(false));
    EXPECT_EQ(table->value(second, 0), QVariant(QString::fromUtf8("Straße")));

    const char* empty = table->slot(2);
    // In the all-null record, every field reports null, reads as an invalid variant, and gives 0.0
    // from number().
    for (int f = 0; f < 7; ++f) {
        EXPECT_TRUE(table->isNull(empty, f)) << f;
        EXPECT_FALSE(table->value(empty, f).isValid()) << f;
        EXPECT_EQ(table->number(empty, f), 0.0) << f;
    }
    EXPECT_EQ(ourDump(*table), pxDump(path));
}

TEST(Paradox, ReadsTheNewerTypesWrittenByPxlib)
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("newer.db"));
    // Nulls are written as \N in every column of the third row. The B field gets the text "bin" in
    // the first row and null in the second.
    pxCreate(dir, path, QStringLiteral("Clock:T\tStamp:@\tAuto:+\tAmount:#:2\tCode:Y:3\tData:B:14"),
             {QStringLiteral("12:30:00.500\t2024-01-02T03:04:05.006\t7\t-12.34\t01ff00\tbin"),
              QStringLiteral("00:00:00.000\t0001-01-01T00:00:00.000\t2147483647\t98765.4\t80\t\\N"),
              QStringLiteral("\\N\t\\N\t\\N\t\\N\t\\N\t\\N")});
    auto table = openTable(path);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->fields()[3].decimals, 2);
    EXPECT_EQ(table->fields()[5].kind, zt::FieldKind::Binary);
    const char* first = table->slot(0);
    EXPECT_EQ(table->value(first, 0), QVariant(QTime(12, 30, 0, 500)));
    // Timestamps come back as UTC date-times with milliseconds.
    EXPECT_EQ(table->value(first, 1), QVariant(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 6), Qt::UTC)));
    EXPECT_EQ(table->value(first, 2), QVariant(7));
    EXPECT_EQ(table->value(first, 3), QVariant(-12.34));
    EXPECT_EQ(table->number(first, 3), -12.34);
    // The 'Y' field of width 3 reads back as exactly three raw bytes, including the zero byte.
    EXPECT_EQ(table->value(first, 4), QVariant(QByteArray("\x01\xff\x00", 3)));
    EXPECT_EQ(table->value(first, 5), QVariant(QByteArray("bin")));
    const char* second = table->slot(1);
    EXPECT_EQ(table->value(second, 0), QVariant(QTime(0, 0))); // midnight is a value, not null
    EXPECT_FALSE(table->isNull(second, 0));
    EXPECT_FALSE(table->value(second, 5).isValid());
    EXPECT_EQ(ourDump(*table), pxDump(path));
}

TEST(Paradox, TableWrittenHereReadsInPxlib)
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("stock.db"));
    const FieldList fields = {
        FieldDef::paradox(QStringLiteral("Item"), 'A', 12), FieldDef::paradox(QStringLiteral("Price"), '$'),
        FieldDef::paradox(QStringLiteral("Weight"), 'N'),   FieldDef::paradox(QStringLiteral("Qty"), 'S'),
        FieldDef::paradox(QStringLiteral("Ref"), 'I'),      FieldDef::paradox(QStringLiteral("Active"), 'L'),
        FieldDef::paradox(QStringLiteral("Since"), 'D')};
    QString error;
    ASSERT_TRUE(ParadoxFile::create(path, fields, &error)) << error.toStdString();
    // An empty table dumps only the row of field names.
    EXPECT_EQ(pxDump(path).size(), 1); // pxlib opens the empty table

    auto table = openTable(path, true);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->versionId(), 12);
    ASSERT_TRUE(append(*table, {QString::fromUtf8("Crème"), 9.99, 0.5, 7, 42, true, QDate(2023, 1, 31)}));
    ASSERT_TRUE(append(*table, {QString::fromUtf8("€ note"), QVariant(), -1.25, -7, -42, false, QVariant()}));
    ASSERT_TRUE(append(*table, {QStringLiteral("gone"), 1.0, 1.0, 1, 1, true, QDate(2000, 1, 1)}));
    ASSERT_TRUE(
        append(*table, {QString::fromUtf8("Maß"), 100.0, QVariant(), QVariant(), 5, QVariant(), QDate(1, 1, 1)}));

    // Edit slot 1, then remove slot 2; later slots move down.
    QByteArray raw(table->slot(1), table->blankRecord().size());
    ASSERT_TRUE(table->encode(raw, 1, 3.5));
    ASSERT_TRUE(table->encode(raw, 0, QStringLiteral("edited")));
    qint64 written = -1;
    // The optional last argument receives the slot that was written; an edit stays in place at
    // slot 1.
    ASSERT_TRUE(table->write(1, raw, {}, &written));
    EXPECT_EQ(written, 1);
    // Removing slot 2 ("gone") moves "Maß" from slot 3 down to slot 2.
    ASSERT_TRUE(table->remove(2));
    EXPECT_EQ(table->slotCount(), 3);

    // Nulls are empty cells here, and doubles are in show's shortest form, so 100.0 appears as
    // "100".
    const QList<QStringList> expected = {
        {QStringLiteral("Item"), QStringLiteral("Price"), QStringLiteral("Weight"), QStringLiteral("Qty"),
         QStringLiteral("Ref"), QStringLiteral("Active"), QStringLiteral("Since")},
        {QString::fromUtf8("Crème"), QStringLiteral("9.99"), QStringLiteral("0.5"), QStringLiteral("7"),
         QStringLiteral("42"), QStringLiteral("T"), QStringLiteral("2023-01-31")},
        {QStringLiteral("edited"), QStringLiteral("3.5"), QStringLiteral("-1.25"), QStringLiteral("-7"),
         QStringLiteral("-42"), QStringLiteral("F"), QString()},
        {QString::fromUtf8("Maß"), QStringLiteral("100"), QString(), QString(), QStringLiteral("5"), QString(),
         QStringLiteral("0001-01-01")},
    };
    EXPECT_EQ(pxDump(path), expected);
    EXPECT_EQ(ourDump(*table), expected);
    // A second handle opened read-only reads the same rows from the file on disk.
    auto reopened = openTable(path);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(ourDump(*reopened), expected);
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("stock.db")});
}

TEST(Paradox, RoundTripsEveryWritableTypeWithExtremes)
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("types.db"));
    const FieldList fields = {
        FieldDef::paradox(QStringLiteral("Text"), 'A', 5),   FieldDef::paradox(QStringLiteral("Num"), 'N'),
        FieldDef::paradox(QStringLiteral("Money"), '$'),     FieldDef::paradox(QStringLiteral("Short"), 'S'),
        FieldDef::paradox(QStringLiteral("Long"), 'I'),      FieldDef::paradox(QStringLiteral("Flag"), 'L'),
        FieldDef::paradox(QStringLiteral("Day"), 'D'),       FieldDef::paradox(QStringLiteral("Clock"), 'T'),
        FieldDef::paradox(QStringLiteral("Stamp"), '@'),     FieldDef::paradox(QStringLiteral("Auto"), '+'),
        FieldDef::paradox(QStringLiteral("Bcd"), '#', 0, 2), FieldDef::paradox(QStringLiteral("Bytes"), 'Y', 3),
    };
    QString error;
    ASSERT_TRUE(ParadoxFile::create(path, fields, &error)) << error.toStdString();
    // Stamp values are UTC, as in the table pxlib wrote.
    const QDateTime stamp(QDate(2024, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);
    // Each row pushes the fields to an edge. Row 0 holds maximum values, row 1 minimum values and
    // the earliest date and time, row 2 zeros and nulls, and row 3 the most negative double and a
    // leading space.
    const QList<QVariantList> rows = {
        {QStringLiteral("abcde"), std::numeric_limits<double>::max(), 0.01, 32767, 2147483647, true,
         QDate(9999, 12, 31), QTime(23, 59, 59, 999), stamp, 2147483647, 12345.67, QByteArray("\x01\x00\xff", 3)},
        {QString::fromUtf8("ÿ€"), -std::numeric_limits<double>::denorm_min(), -0.01, -32767, -2147483647, false,
         QDate(1, 1, 1), QTime(0, 0), QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC), 1, -0.01,
         QByteArray("\x80\0\0", 3)},
        {QVariant(), 0.0, -1e300, 0, 0, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), 0.0, QVariant()},
        {QStringLiteral(" x"), std::numeric_limits<double>::lowest(), QVariant(), QVariant(), QVariant(), QVariant(),
         QDate(1970, 1, 1), QTime(12, 0, 0, 1), QDateTime(QDate(1970, 1, 1), QTime(0, 0, 0, 1), Qt::UTC), QVariant(),
         -99999999.99, QVariant()},
    };
    {
        // The writable handle is closed at the end of this block, before the table is opened again
        // read-only.
        auto table = openTable(path, true);
        ASSERT_TRUE(table);
        for (const QVariantList& row : rows)
            ASSERT_TRUE(append(*table, row)) << table->errorString().toStdString();
    }
    auto table = openTable(path);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->slotCount(), rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const char* raw = table->slot(r);
        for (int f = 0; f < fields.size(); ++f) {
            const QVariant got = table->value(raw, f);
            const QVariant& want = rows[r][f];
            if (!want.isValid()) {
                EXPECT_FALSE(got.isValid()) << r << "," << f;
                continue;
            }
            // A whole number given for a field whose kind is not Integer is expected back as a
            // double of the same value.
            if (want.typeId() == QMetaType::Int && fields[f].kind != zt::FieldKind::Integer)
                EXPECT_EQ(got, QVariant(want.toDouble())) << r << "," << f;
            else
                EXPECT_EQ(got, want) << r << "," << f << " got " << show(got).toStdString();
        }
    }
    // A zero stored in a number field is a value, not null.
    EXPECT_FALSE(table->isNull(table->slot(2), 1));
    // pxlib reads every type the same way.
    EXPECT_EQ(ourDump(*table), pxDump(path));
}

TEST(Paradox, EncodeRefusesWhatTheFieldCannotHold)
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("refuse.db"));
    const FieldList fields = {
        FieldDef::paradox(QStringLiteral("Name"), 'A', 4), FieldDef::paradox(QStringLiteral("Small"), 'S'),
        FieldDef::paradox(QStringLiteral("Big"), 'I'),     FieldDef::paradox(QStringLiteral("Price"), 'N'),
        FieldDef::paradox(QStringLiteral("Ok"), 'L'),      FieldDef::paradox(QStringLiteral("When"), 'D'),
        FieldDef::paradox(QStringLiteral("Code"), 'Y', 2), FieldDef::paradox(QStringLiteral("Amount"), '#', 0, 2)};
    ASSERT_TRUE(ParadoxFile::create(path, fields, nullptr));
    auto table = openTable(path, true);
    ASSERT_TRUE(table);
    struct Case {
        int field;
        QVariant value;
        const char* reason;
    };
    // Each case is a field index, a value that field must refuse, and text the error must contain.
    // Both ends of the whole-number ranges are refused, including -32768 and -2147483648.
    const QList<Case> cases = {
        {0, QStringLiteral("toolong"), "characters"},
        {0, QString::fromUtf8("Ő"), "(Windows-1252) character set"},
        {0, 5, "text expected"},
        {0, QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")), "zero character"},
        {1, 32768, "range"},
        {1, -32768, "range"},
        {1, QStringLiteral("12"), "whole number expected"},
        {1, 1.5, "whole number"},
        {2, qint64(2147483648LL), "range"},
        {2, qint64(-2147483648LL), "range"},
        {3, QStringLiteral("1.5"), "number expected"},
        {3, std::nan(""), "not finite"},
        {3, std::numeric_limits<double>::infinity(), "not finite"},
        {4, 1, "true or false"},
        {5, QDateTime::currentDateTime(), "date expected"},
        {5, QDate(-1, 1, 1), "years"},
        {6, QByteArray("abc"), "holds 2"},
        {6, QStringLiteral("ab"), "bytes expected"},
        {7, 1e31, "digits"},
    };
    for (const Case& c : cases) {
        // Every case starts from a record whose Name already holds "keep". This shows that a
        // refused encode leaves all of raw untouched, not only the target field.
        QByteArray raw = table->blankRecord();
        ASSERT_TRUE(table->encode(raw, 0, QStringLiteral("keep")));
        const QByteArray before = raw;
        EXPECT_FALSE(table->encode(raw, c.field, c.value)) << c.reason;
        const QString error = table->errorString();
        // Each error has the form "path: ..." and names the field in double quotes.
        EXPECT_TRUE(error.startsWith(path + QStringLiteral(": "))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("\"%1\"").arg(fields[c.field].name))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
        EXPECT_EQ(raw, before) << c.reason;
    }
}

TEST(Paradox, BrokenFilesGiveErrorsNamingTheFile)
{
    TempFolder dir;
    const QString goodPath = dir.file(QStringLiteral("good.db"));
    // 300 rows are enough for the data to span several blocks, so the cases can break the block
    // chain.
    pxCreate(dir, goodPath, QStringLiteral("Name:A:10\tValue:I"), manyRows(300));
    const QByteArray good = readFile(goodPath);
    const int headerSize = le16(good, kOffHeaderSize);
    // The byte at kOffBlockSizeCode gives the block size in KiB, so a code of 2 means 2048 bytes.
    const int blockSize = good[kOffBlockSizeCode] * 1024;
    ASSERT_GE((good.size() - headerSize) / blockSize, 3); // the chain has several blocks
    // Blocks are numbered from 1 and follow the header, so block(1) is at headerSize and block(3)
    // is at headerSize + 2 * blockSize.
    auto block = [&](int n) { return headerSize + (n - 1) * blockSize; };

    struct Case {
        const char* name;
        std::function<void(QByteArray&)> edit;
        const char* fault;
    };
    // Each case is a byte edit applied to the good file, and text the open error must contain.
    // Field info entries are two bytes each, type then size, so kFieldInfo + 3 is the size byte of
    // the second field, Value.
    const QList<Case> cases = {
        {"empty", [](QByteArray& b) { b.clear(); }, "empty"},
        {"header cut short", [](QByteArray& b) { b.truncate(0x40); }, "too short"},
        {"cut inside the field names", [&](QByteArray& b) { b.truncate(0x120); }, "larger than the file"},
        {"header size too small", [](QByteArray& b) { setLe16(b, kOffHeaderSize, 0x100); }, "too small"},
        {"record size does not fit", [](QByteArray& b) { setLe16(b, 0, 15); }, "record size"},
        {"field type out of range", [](QByteArray& b) { b[kFieldInfo] = char(0x30); }, "unknown type"},
        {"fixed field with wrong size", [](QByteArray& b) { b[kFieldInfo + 3] = 2; }, "size"},
        {"too many fields", [](QByteArray& b) { setLe16(b, kOffFieldCount, 300); }, "field count"},
        {"index file", [](QByteArray& b) { b[kOffFileType] = 1; }, "index file"},
        {"unknown file type", [](QByteArray& b) { b[kOffFileType] = 40; }, "file type"},
        {"version too old", [](QByteArray& b) { b[kOffVersion] = 2; }, "version"},
        {"encrypted", [](QByteArray& b) { setLe32(b, kOffEncryption2, 0x12345678); }, "encrypted"},
        {"encrypted 3.x style", [](QByteArray& b) { setLe32(b, kOffEncryption, 0x1234); }, "encrypted"},
        {"unsupported code page", [](QByteArray& b) { setLe16(b, kOffCodePage, 1251); }, "code page 1251"},
        {"block size code zero", [](QByteArray& b) { b[kOffBlockSizeCode] = 0; }, "block size"},
        {"first block outside the file", [](QByteArray& b) { setLe16(b, kOffFirstBlock, 9); }, "outside the file"},
        {"next block outside the file", [&](QByteArray& b) { setLe16(b, block(1), 500); }, "outside the file"},
        {"chain loops", [&](QByteArray& b) { setLe16(b, block(2), 1); }, "loops"},
        {"chain points at itself", [&](QByteArray& b) { setLe16(b, block(1), 1); }, "loops"},
        {"record count too high", [](QByteArray& b) { setLe32(b, kOffRecordCount, 301); }, "301"},
        {"record count too low", [](QByteArray& b) { setLe32(b, kOffRecordCount, 299); }, "299"},
        {"huge record count", [](QByteArray& b) { setLe32(b, kOffRecordCount, 0xFFFFFFF0u); }, "more than the file"},
        {"block with a bad record count", [&](QByteArray& b) { setLe16(b, block(1) + 4, 7); }, "bad record count"},
        {"block claims too many records", [&](QByteArray& b) { setLe16(b, block(1) + 4, 0x7FF0 - 0x7FF0 % 14); },
         "bad record count"},
        {"data cut inside a block", [&](QByteArray& b) { b.truncate(block(3) + 100); }, "more than the file can hold"},
        {"last block cut short",
         [&](QByteArray& b) {
             // The data is cut inside block 3 as in the previous case. The record count is lowered
             // to 290, so it no longer exceeds what the file holds. The case must then fail on
             // block 2's link to the cut block 3, reported as outside the file.
             b.truncate(block(3) + 100);
             setLe32(b, kOffRecordCount, 290);
             setLe16(b, block(2), 3);
         },
         "outside the file"},
    };
    for (const Case& c : cases) {
        QByteArray bytes = good;
        c.edit(bytes);
        const QString path = dir.file(QStringLiteral("broken.db"));
        writeFile(path, bytes);
        QString error;
        // The file is opened for writing, yet every failed open must leave its bytes unchanged.
        EXPECT_FALSE(ParadoxFile::open(path, true, &error)) << c.name;
        EXPECT_TRUE(error.startsWith(path + QStringLiteral(": "))) << c.name << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.fault))) << c.name << ": " << error.toStdString();
        EXPECT_EQ(readFile(path), bytes) << c.name;
    }
    QString error;
    // A missing file gives an error prefixed with the path as well.
    EXPECT_FALSE(ParadoxFile::open(dir.file(QStringLiteral("missing.db")), false, &error));
    EXPECT_TRUE(error.startsWith(dir.file(QStringLiteral("missing.db")) + QStringLiteral(": ")));
}

TEST(Paradox, ReadsKeyedTableAndRewritesItUnkeyedWithoutIndexFiles)
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("keyed.db"));
    // The last argument makes one key field, so pxlib writes a keyed table.
    pxCreate(dir, path, QStringLiteral("Code:A:6\tValue:I"),
             {QStringLiteral("A1\t10"), QStringLiteral("B2\t20"), QStringLiteral("C3\t30")}, 1);
    // Files named after the table with a .PX, .Xnn, .Ynn, .XGn or .YGn extension, in any letter
    // case, must be removed by the rewrite. other.px, keyed.val and keyed.x2 must stay.
    const QStringList companions = {QStringLiteral("keyed.PX"), QStringLiteral("KEYED.X02"),
                                    QStringLiteral("keyed.y02"), QStringLiteral("Keyed.XG0"),
                                    QStringLiteral("keyed.YG1")};
    const QStringList others = {QStringLiteral("other.px"), QStringLiteral("keyed.val"), QStringLiteral("keyed.x2")};
    for (const QString& name : companions + others)
        writeFile(dir.file(name), "index");

    auto table = openTable(path, true);
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->isKeyed());
    EXPECT_EQ(ourDump(*table), pxDump(path));
    const QByteArray before = readFile(path);

    QByteArray raw(table->slot(1), table->blankRecord().size());
    ASSERT_TRUE(table->encode(raw, 1, 22));
    // Writing a keyed table rewrites it unkeyed: the file type byte becomes 2, and the key field
    // count at 0x23 becomes 0.
    ASSERT_TRUE(table->write(1, raw, {}));
    EXPECT_FALSE(table->isKeyed());

    const QByteArray after = readFile(path);
    EXPECT_EQ(after[kOffFileType], char(2));
    EXPECT_EQ(le16(after, 0x23), 0); // no key fields
    // Bytes of the header this backend does not interpret are kept.
    EXPECT_EQ(after.mid(0x78, le16(after, kOffHeaderSize) - 0x78),
              before.mid(0x78, le16(before, kOffHeaderSize) - 0x78));
    for (const QString& name : companions)
        EXPECT_FALSE(QFileInfo::exists(dir.file(name))) << name.toStdString();
    for (const QString& name : others)
        EXPECT_TRUE(QFileInfo::exists(dir.file(name))) << name.toStdString();
    const QList<QStringList> dump = pxDump(path);
    ASSERT_EQ(dump.size(), 4);
    // The dump's row 0 holds the field names, so dump[2] is slot 1, the edited record.
    EXPECT_EQ(dump[2], (QStringList{QStringLiteral("B2"), QStringLiteral("22")}));
    EXPECT_EQ(ourDump(*table), dump);
}

TEST(Paradox, FollowsTheBlockChainNotThePhysicalOrder)
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("chain.db"));
    pxCreate(dir, path, QStringLiteral("Name:A:10\tValue:I"), manyRows(300));
    auto original = openTable(path);
    ASSERT_TRUE(original);
    const QList<QStringList> inOrder = ourDump(*original);
    ASSERT_EQ(inOrder, pxDump(path));

    // Swap the contents of physical blocks 1 and 2 and relink: first 2 -> 1 -> 3.
    QByteArray bytes = readFile(path);
    const int headerSize = le16(bytes, kOffHeaderSize);
    const int blockSize = bytes[kOffBlockSizeCode] * 1024;
    // This test depends on exactly three blocks, which the 300 rows of manyRows give in a pxlib
    // table.
    ASSERT_EQ((bytes.size() - headerSize) / blockSize, 3);
    auto at = [&](int n) { return headerSize + (n - 1) * blockSize; };
    const QByteArray one = bytes.mid(at(1), blockSize);
    const QByteArray two = bytes.mid(at(2), blockSize);
    bytes.replace(at(1), blockSize, two);
    bytes.replace(at(2), blockSize, one);
    setLe16(bytes, at(2), 1);     // block 2 (first records): next 1
    setLe16(bytes, at(2) + 2, 0); // prev none
    setLe16(bytes, at(1), 3);     // block 1 (middle records): next 3
    // Each block header holds next at +0 and previous at +2; these three writes make the previous
    // links match the new order 2, 1, 3.
    setLe16(bytes, at(1) + 2, 2);
    setLe16(bytes, at(3) + 2, 1);
    setLe16(bytes, kOffFirstBlock, 2);
    setLe16(bytes, kOffLastBlock, 3);
    writeFile(path, bytes);

    auto table = openTable(path, true);
    ASSERT_TRUE(table);
    EXPECT_EQ(ourDump(*table), inOrder);
    EXPECT_EQ(pxDump(path), inOrder);

    // A rewrite lays the blocks out in order again.
    ASSERT_TRUE(table->remove(0));
    QList<QStringList> expected = inOrder;
    expected.removeAt(1);
    EXPECT_EQ(pxDump(path), expected);
    EXPECT_EQ(le16(readFile(path), kOffFirstBlock), 1);
}

TEST(Paradox, ReadsMemosFromTheRecordAndTheMbFile)
{
    // The memo fixture is written by pxlib (pxpeer create): a memo that fits the
    // 10-byte leader, one in a sub-allocated block (type 3) and one over 2 KB in
    // a block of its own (type 2). pxlib leaves its last block short of 4 KB; the
    // test pads it as Paradox would. pxlib 0.6.8 cannot open .mb files, so the
    // values are checked against those given to its writer. The companion is
    // renamed to upper case to check the case-insensitive lookup.
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("notes.db"));
    const QString medium = QString::fromUtf8("Crème brûlée, ").repeated(10);
    // The text uses backslash-n, which the peer writer turns into a line break; hence the replace
    // in the comparison below. Each line is 20 characters once converted, so 150 lines make 3000
    // characters.
    const QString longText = QStringLiteral("line of a long memo\\n").repeated(150);
    pxCreate(dir, path, QStringLiteral("Id:S\tNote:M:20"),
             {QStringLiteral("1\tshort"), QStringLiteral("2\t") + medium, QStringLiteral("3\t") + longText,
              QStringLiteral("4\t\\N")});
    QByteArray mb = readFile(dir.file(QStringLiteral("notes.mb")));
    // Pads the file up to the next multiple of 4096. For example, a 9000-byte file gets 3288 zero
    // bytes and grows to 12288.
    ASSERT_EQ(mb.size() / 4096, 2); // header, sub-allocated block, then the start of the long memo's block
    mb.append(QByteArray(4096 - mb.size() % 4096, '\0'));
    writeFile(dir.file(QStringLiteral("notes.MB")), mb);
    QFile::remove(dir.file(QStringLiteral("notes.mb")));

    auto table = openTable(path, true);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->fields()[1].kind, zt::FieldKind::Memo);
    EXPECT_EQ(table->fields()[1].width, 20);
    EXPECT_EQ(table->value(table->slot(0), 1), QVariant(QStringLiteral("short")));
    EXPECT_EQ(table->value(table->slot(1), 1), QVariant(medium));
    // The long memo must come back in full across its own block, not cut at the first 4 KB.
    EXPECT_EQ(table->value(table->slot(2), 1).toString(),
              QString(longText).replace(QStringLiteral("\\n"), QStringLiteral("\n")));
    EXPECT_FALSE(table->value(table->slot(3), 1).isValid());
    EXPECT_TRUE(table->errorString().isEmpty()) << table->errorString().toStdString();
    const QList<QStringList> peer = pxDump(path);
    ASSERT_EQ(peer.size(), 5);
    EXPECT_EQ(peer[1][1], QStringLiteral("short"));
    // The peer prints "<mb>" for a memo kept in the .mb file rather than its text.
    EXPECT_EQ(peer[2][1], QStringLiteral("<mb>"));
    EXPECT_EQ(peer[4][1], QString());

    // Tables with memo fields are not written.
    QByteArray raw = table->blankRecord();
    // Even with a record whose memo is null, write() refuses a table that has a memo field.
    EXPECT_FALSE(table->write(table->slotCount(), raw, {}));
    EXPECT_TRUE(table->errorString().contains(QStringLiteral("memo")));
    EXPECT_FALSE(table->checkMemo(1, QStringLiteral("x")));
    EXPECT_TRUE(table->errorString().startsWith(path + QStringLiteral(": ")));

    // Bad references: a memo pointing at the header block, at a missing pointer, and past the file.
    const int recordSize = table->blankRecord().size();
    // Id takes the first 2 bytes of the record and the 10-byte memo leader follows, so the 4-byte
    // reference patched below starts at byte 12.
    const int leaderEnd = 2 + 10;
    for (const quint32 reference : {0x00000000u, 0x000010FEu, 0x00F00000u}) {
        QByteArray bad(table->slot(1), recordSize);
        setLe32(bad, leaderEnd, reference);
        // The error is cleared before each read so each check sees only that reference's message.
        table->clearError();
        EXPECT_FALSE(table->value(bad.constData(), 1).isValid()) << reference;
        EXPECT_TRUE(table->errorString().startsWith(path + QStringLiteral(": "))) << table->errorString().toStdString();
        EXPECT_TRUE(table->errorString().contains(QStringLiteral("Note"))) << table->errorString().toStdString();
    }
    // Without the .mb file the long memos cannot be read, the short one still can.
    QFile::remove(dir.file(QStringLiteral("notes.MB")));
    auto orphan = openTable(path);
    ASSERT_TRUE(orphan);
    EXPECT_EQ(orphan->value(orphan->slot(0), 1), QVariant(QStringLiteral("short")));
    // The medium memo lives in the .mb file, so without it the read fails and the error says the
    // file is missing.
    EXPECT_FALSE(orphan->value(orphan->slot(1), 1).isValid());
    EXPECT_TRUE(orphan->errorString().contains(QStringLiteral("missing"))) << orphan->errorString().toStdString();
}

TEST(Paradox, CodePageFromTheHeaderIsReadAndKeptOnRewrite)
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("dos.db"));
    pxCreate(dir, path, QStringLiteral("Name:A:8"), {QStringLiteral("x")});
    for (const int codePage : {850, 437}) {
        QByteArray bytes = readFile(path);
        setLe16(bytes, kOffCodePage, codePage);
        // The first record starts right after the first block's header.
        const int record = le16(bytes, kOffHeaderSize) + kBlockHeader;
        bytes[record] = char(0x82); // é in both DOS code pages
        writeFile(path, bytes);

        auto table = openTable(path, true);
        ASSERT_TRUE(table);
        EXPECT_EQ(table->codePage().number(), codePage);
        EXPECT_EQ(table->value(table->slot(0), 0), QVariant(QString::fromUtf8("é")));
        // Appending goes through the header's DOS code page. The table must stay readable by
        // pxlib, and its code page must not change.
        ASSERT_TRUE(append(*table, {QString::fromUtf8("Ç ü")}));
        QByteArray raw = table->blankRecord();
        // The refusal leaves raw unwritten and the table untouched.
        EXPECT_FALSE(table->encode(raw, 0, QString::fromUtf8("€"))); // not in the DOS pages
        const QByteArray after = readFile(path);
        EXPECT_EQ(le16(after, kOffCodePage), codePage);
        // The only field is 8 bytes wide, so the second record starts 8 bytes after the first. Its
        // first three bytes are the encoding of "Ç ü" in this code page.
        EXPECT_EQ(after.mid(record + 8, 3), QByteArray("\x80 \x81"));
        const QList<QStringList> dump = pxDump(path);
        ASSERT_EQ(dump.size(), 3);
        EXPECT_EQ(dump[1][0], QString::fromUtf8("é"));
        EXPECT_EQ(dump[2][0], QString::fromUtf8("Ç ü"));
        // Start again from one record for the next code page.
        QFile::remove(path);
        pxCreate(dir, path, QStringLiteral("Name:A:8"), {QStringLiteral("x")});
    }
}

TEST(Paradox, ReadsAndWritesAParadox3Table)
{
    // pxlib writes only 4.0 and later layouts: turn one of its tables into the
    // 3.x layout by hand (field list at 0x58, 79-byte table name, no code page).
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("old.db"));
    pxCreate(dir, path, kSalesSpec, kSalesRows);
    QByteArray bytes = readFile(path);
    // n is the field count; the size of the field lists that are moved is derived from it.
    const int n = le16(bytes, kOffFieldCount);
    const int headerSize = le16(bytes, kOffHeaderSize);
    const int lists = n * 2 + 4 + n * 4;
    // The new header keeps the first 0x58 bytes, then moves the field lists to 0x58. It keeps 79
    // bytes of the name area, then jumps to kFieldInfo + lists + 261 and keeps the rest up to
    // headerSize. The header is now shorter, and the padding below restores headerSize, so the
    // data blocks keep their offsets.
    QByteArray header = bytes.left(0x58) + bytes.mid(kFieldInfo, lists) + bytes.mid(kFieldInfo + lists, 79) +
                        bytes.mid(kFieldInfo + lists + 261, headerSize - (kFieldInfo + lists + 261));
    header.append(QByteArray(headerSize - header.size(), '\0'));
    header[kOffVersion] = 3;
    // A nonzero value at kOffEncryption makes the open report an encrypted table, as the
    // broken-file cases show.
    setLe32(header, kOffEncryption, 0);
    bytes.replace(0, headerSize, header);
    writeFile(path, bytes);

    auto table = openTable(path, true);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->versionId(), 3);
    EXPECT_EQ(table->codePage().number(), 1252);
    const QList<QStringList> before = pxDump(path);
    ASSERT_EQ(before.size(), 5);
    EXPECT_EQ(ourDump(*table), before);
    ASSERT_TRUE(table->remove(0));
    QList<QStringList> expected = before;
    expected.removeAt(1);
    EXPECT_EQ(pxDump(path), expected);
    // The rewrite after the removal keeps the version byte at 3, so the old layout is written
    // back.
    EXPECT_EQ(readFile(path)[kOffVersion], char(3));
}

TEST(Paradox, RefusesWritesItCannotMake)
{
    TempFolder dir;
    const QString path = salesTable(dir);
    const QByteArray before = readFile(path);
    auto table = openTable(path, false);
    ASSERT_TRUE(table);
    QByteArray raw = table->blankRecord();
    // Both the write and the remove on a read-only handle are refused, and the error says
    // read-only.
    EXPECT_FALSE(table->write(0, raw, {}));
    EXPECT_TRUE(table->errorString().contains(QStringLiteral("read-only")));
    EXPECT_FALSE(table->remove(0));

    auto writable = openTable(path, true);
    ASSERT_TRUE(writable);
    // slotCount is 4 here, so slot 9 is past the append position and remove(4) is past the last
    // slot.
    EXPECT_FALSE(writable->write(9, raw, {}));
    EXPECT_FALSE(writable->remove(4));
    QByteArray shortRecord("x");
    EXPECT_FALSE(writable->write(0, shortRecord, {}));
    EXPECT_EQ(readFile(path), before);

    struct Case {
        FieldList fields;
        const char* fault;
    };
    // Each case is a field list that create must refuse, and text the error must contain. No file
    // may be left at the new path.
    const QList<Case> cases = {
        {{}, "fields"},
        {{FieldDef::paradox(QStringLiteral("Note"), 'M', 20)}, "cannot be created"},
        {{FieldDef::paradox(QStringLiteral("Name"), 'A', 0)}, "width"},
        {{FieldDef::paradox(QStringLiteral("Name"), 'A', 256)}, "width"},
        {{FieldDef::paradox(QStringLiteral("A name longer than 25 chars"), 'S')}, "field name"},
        {{FieldDef::paradox(QString::fromUtf8("Őr"), 'S')}, "field name"},
        {{FieldDef::paradox(QStringLiteral("Qty"), 'S'), FieldDef::paradox(QStringLiteral("QTY"), 'I')}, "twice"},
        {{FieldDef::paradox(QStringLiteral("Sum"), '#', 0, 33)}, "decimal"},
        {{FieldDef::paradox(QStringLiteral("X"), 'Q')}, "cannot be created"},
    };
    for (const Case& c : cases) {
        const QString newPath = dir.file(QStringLiteral("new.db"));
        QString error;
        EXPECT_FALSE(ParadoxFile::create(newPath, c.fields, &error)) << c.fault;
        EXPECT_TRUE(error.startsWith(newPath + QStringLiteral(": "))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.fault))) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(newPath));
    }
    QString error;
    // create does not overwrite an existing table; the file keeps its bytes.
    EXPECT_FALSE(ParadoxFile::create(path, {FieldDef::paradox(QStringLiteral("X"), 'S')}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("exists")));
    EXPECT_EQ(readFile(path), before);
}
