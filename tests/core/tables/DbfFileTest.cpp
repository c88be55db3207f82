/*
 * These tests drive DbfFile end to end: they create tables, encode values into raw records, write,
 * remove and pack, and read slots back through value(), number() and isNull(). They check exact
 * on-disk bytes, numeric formatting and parsing rules, and the refusals with their "<path>: field
 * X: ..." messages. They also cover handles that share a file while it is appended to, packed, or
 * cut short by another program, and the dBASE 4 memo layout and code pages. Some tests confirm
 * through an external Python peer script that other dBASE readers agree with the files written
 * here.
 */
#include "core/tables/DbfFile.h"
#include "support/TestUtil.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

using zt::DbfFile;
using zt::FieldDef;
using zt::FieldList;
using zt::test::readFile;
using zt::test::TempFolder;
using zt::test::writeFile;

namespace {

// EXPECT rather than ASSERT, so the helper can return and its caller decides whether to stop. A
// failed open returns null and prints the message.
std::unique_ptr<DbfFile> openTable(const QString& path, bool writable = false)
{
    QString error;
    auto table = DbfFile::open(path, writable, &error);
    EXPECT_TRUE(table) << error.toStdString();
    return table;
}

// Returns -1 and records a test failure for an unknown name. Callers then pass -1 on to DbfFile.
int fieldIndex(const DbfFile& t, const QString& name)
{
    for (int i = 0; i < t.fields().size(); ++i) {
        if (t.fields()[i].name == name)
            return i;
    }
    ADD_FAILURE() << "no field " << name.toStdString();
    return -1;
}

int fieldOffset(const DbfFile& t, int field)
{
    // Starts at 1 to skip the deletion flag. For example, PRICE in everyType() sits at 1 + 12 + 20
    // = 33.
    int offset = 1;
    for (int i = 0; i < field; ++i)
        offset += t.fields()[i].width;
    return offset;
}

// Puts a row's values into raw (memo values into memos); fails the test on a refusal.
void encodeRow(DbfFile& t, QByteArray& raw, QMap<int, QVariant>& memos, const QVariantMap& row)
{
    // Memo values are not encoded into the record. They are collected by field index and handed to
    // write(), because encode() refuses memo fields.
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        const int f = fieldIndex(t, it.key());
        if (t.fields()[f].kind == zt::FieldKind::Memo)
            memos.insert(f, it.value());
        else
            EXPECT_TRUE(t.encode(raw, f, it.value())) << t.errorString().toStdString();
    }
}

void appendRow(DbfFile& t, const QVariantMap& row)
{
    // Starting from blankRecord() means every field not named in the row is stored as blanks,
    // which reads back as null or empty.
    QByteArray raw = t.blankRecord();
    QMap<int, QVariant> memos;
    encodeRow(t, raw, memos, row);
    qint64 written = -1;
    // Writing at slotCount() appends. The out-parameter reports the slot actually used, which
    // after this append is the new last slot.
    ASSERT_TRUE(t.write(t.slotCount(), raw, memos, &written)) << t.errorString().toStdString();
    EXPECT_EQ(written, t.slotCount() - 1);
}

void editRow(DbfFile& t, qint64 n, const QVariantMap& changes)
{
    const char* slot = t.slot(n);
    ASSERT_NE(slot, nullptr) << t.errorString().toStdString();
    // Copies the stored bytes so that fields not named in the changes keep their values. An
    // existing memo pointer is kept as well unless NOTES is changed.
    QByteArray raw(slot, t.recordLength());
    QMap<int, QVariant> memos;
    encodeRow(t, raw, memos, changes);
    ASSERT_TRUE(t.write(n, raw, memos)) << t.errorString().toStdString();
}

QVariant valueOf(DbfFile& t, qint64 n, const QString& field)
{
    const char* raw = t.slot(n);
    EXPECT_NE(raw, nullptr) << t.errorString().toStdString();
    return raw ? t.value(raw, fieldIndex(t, field)) : QVariant();
}

QByteArray rawField(DbfFile& t, qint64 n, const QString& field)
{
    const int f = fieldIndex(t, field);
    const char* raw = t.slot(n);
    // Returns the field's bytes exactly as stored, padding included, so tests can check formatting
    // that value() would hide.
    return QByteArray(raw + fieldOffset(t, f), t.fields()[f].width);
}

FieldList everyType()
{
    // Covers each field type the tests use: C, N with and without decimals, F, a one-digit N, L, D
    // and M. Widths are left out for L, D and M, so create() must supply them.
    return {FieldDef::dbase("NAME", 'C', 12),    FieldDef::dbase("BIG", 'N', 20, 0),
            FieldDef::dbase("PRICE", 'N', 8, 2), FieldDef::dbase("RATIO", 'F', 12, 5),
            FieldDef::dbase("TINY", 'N', 1, 0),  FieldDef::dbase("OK", 'L'),
            FieldDef::dbase("DAY", 'D'),         FieldDef::dbase("NOTES", 'M')};
}

std::string str(const QVariant& v)
{
    return v.toString().toStdString();
}

} // namespace

TEST(DbfFile, RoundTripsEveryTypeWithNullsAndExtremes)
{
    TempFolder dir;
    const QString path = dir.file("every.dbf");
    QString error;
    // Because the list has a memo field, create() must also make the .dbt beside the table.
    ASSERT_TRUE(DbfFile::create(path, everyType(), &error)) << error.toStdString();
    ASSERT_TRUE(QFileInfo::exists(dir.file("every.dbt")));

    const QString longMemo = QString::fromUtf8("Zeile é € ß\r\n").repeated(800); // spans many blocks
    const QList<QVariantMap> rows = {
        {{"NAME", QString::fromUtf8("Ünïcödé €ß12")},
         {"BIG", 1e19},
         {"PRICE", -9999.99},
         {"RATIO", 0.00001},
         {"TINY", 9},
         {"OK", true},
         {"DAY", QDate(1, 1, 1)},
         {"NOTES", longMemo}},
        {{"NAME", QString()},
         {"BIG", QVariant()},
         {"PRICE", QVariant()},
         {"RATIO", QVariant()},
         {"TINY", QVariant()},
         {"OK", QVariant()},
         {"DAY", QVariant()},
         {"NOTES", QVariant()}},
        {{"NAME", QString("  lead")},
         {"BIG", qint64(-999999999999999999)},
         {"PRICE", 0.005},
         {"RATIO", -123.45678},
         {"TINY", 0},
         {"OK", false},
         {"DAY", QDate(9999, 12, 31)},
         {"NOTES", QString("x")}},
    };
    {
        // This scope closes the writable handle before the table is reopened read-only, so the
        // reads below come from the files and not from the writer's state.
        auto t = openTable(path, true);
        ASSERT_TRUE(t);
        for (const QVariantMap& row : rows)
            appendRow(*t, row);
    }
    auto t = openTable(path);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->slotCount(), 3);
    // Expected version for a table with a memo file. The table made without memos later in this
    // file expects 0x03.
    EXPECT_EQ(t->version(), 0x83);

    EXPECT_EQ(str(valueOf(*t, 0, "NAME")), "Ünïcödé €ß12");
    // 1e19 needs all 20 digits of BIG, with no room for a sign or blank.
    EXPECT_EQ(rawField(*t, 0, "BIG"), QByteArray("10000000000000000000"));
    EXPECT_EQ(valueOf(*t, 0, "BIG").toDouble(), 1e19);
    EXPECT_EQ(valueOf(*t, 0, "PRICE").toDouble(), -9999.99);
    EXPECT_EQ(rawField(*t, 0, "RATIO"), QByteArray("     0.00001"));
    EXPECT_EQ(valueOf(*t, 0, "TINY").toDouble(), 9.0);
    EXPECT_EQ(valueOf(*t, 0, "OK"), QVariant(true));
    EXPECT_EQ(valueOf(*t, 0, "DAY").toDate(), QDate(1, 1, 1));
    EXPECT_EQ(valueOf(*t, 0, "NOTES").toString(), longMemo);

    // Null: blanks on disk, text and memo read empty, the rest read null.
    EXPECT_EQ(QByteArray(t->slot(1), t->recordLength()), t->blankRecord());
    EXPECT_EQ(valueOf(*t, 1, "NAME"), QVariant(QString()));
    EXPECT_EQ(valueOf(*t, 1, "NOTES"), QVariant(QString()));
    for (const char* name : {"BIG", "PRICE", "RATIO", "TINY", "OK", "DAY"}) {
        const int f = fieldIndex(*t, name);
        EXPECT_TRUE(t->isNull(t->slot(1), f)) << name;
        EXPECT_FALSE(t->value(t->slot(1), f).isValid()) << name;
        // number() gives 0.0 for a null of any of these types; only isNull() tells the two apart.
        EXPECT_EQ(t->number(t->slot(1), f), 0.0) << name;
    }

    EXPECT_EQ(str(valueOf(*t, 2, "NAME")), "  lead"); // leading blanks are kept
    EXPECT_EQ(rawField(*t, 2, "BIG"), QByteArray(" -999999999999999999"));
    // 0.005 at two decimals rounds half away from zero to 0.01, right-justified in width 8.
    EXPECT_EQ(rawField(*t, 2, "PRICE"), QByteArray("    0.01"));
    EXPECT_EQ(valueOf(*t, 2, "RATIO").toDouble(), -123.45678);
    EXPECT_EQ(valueOf(*t, 2, "TINY").toDouble(), 0.0);
    // A stored 0 is a value, not a null, even though number() returns 0.0 for both.
    EXPECT_FALSE(t->isNull(t->slot(2), fieldIndex(*t, "TINY")));
    EXPECT_EQ(valueOf(*t, 2, "OK"), QVariant(false));
    // number() on a logical field gives 1.0 for true.
    EXPECT_EQ(t->number(t->slot(0), fieldIndex(*t, "OK")), 1.0);
    EXPECT_EQ(valueOf(*t, 2, "DAY").toDate(), QDate(9999, 12, 31));
    EXPECT_EQ(valueOf(*t, 2, "NOTES").toString(), QString("x"));
}

TEST(DbfFile, FormatsNumbersRoundingHalfAwayFromZero)
{
    struct Case {
        double value;
        int width, decimals;
        // A null pointer means encode() must refuse the value.
        const char* stored; // nullptr: refused
    };
    const Case cases[] = {
        {2.675, 8, 2, "    2.68"}, // shortest form 2.675 rounds up, not to the double below it
        {0.125, 8, 2, "    0.13"}, // an exact tie goes away from zero
        {-0.125, 8, 2, "   -0.13"},
        {-0.001, 8, 2, "    0.00"}, // no minus sign on a rounded zero
        {999.995, 7, 2, "1000.00"}, // the carry runs through every digit
        {999.995, 6, 2, nullptr},   // ... and then no longer fits
        {-99.5, 4, 0, "-100"},
        {-99.5, 3, 0, nullptr},
        {12345.0, 5, 0, "12345"},
        {123456.0, 5, 0, nullptr},
        {1.5, 1, 0, "2"},
        {1e300, 20, 0, nullptr},
        {1e-300, 10, 4, "    0.0000"},
        {std::numeric_limits<double>::quiet_NaN(), 10, 2, nullptr},
        {std::numeric_limits<double>::infinity(), 10, 2, nullptr},
        {-std::numeric_limits<double>::infinity(), 10, 2, nullptr},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        // Each case recreates the one-field table so that the width and decimals match the case.
        const QString path = dir.file("n.dbf");
        QFile::remove(path);
        ASSERT_TRUE(DbfFile::create(path, {FieldDef::dbase("N", 'N', c.width, c.decimals)}, nullptr));
        auto t = openTable(path, true);
        QByteArray raw = t->blankRecord();
        // The value is passed as a double, so integer-looking cases take the same path as
        // fractions.
        const bool ok = t->encode(raw, 0, c.value);
        const std::string label = std::to_string(c.value) + " in " + std::to_string(c.width);
        if (!c.stored) {
            EXPECT_FALSE(ok) << label;
            EXPECT_TRUE(t->errorString().startsWith(path + ": field N: ")) << t->errorString().toStdString();
            EXPECT_EQ(raw, t->blankRecord()) << label; // a refusal leaves the record alone
            continue;
        }
        ASSERT_TRUE(ok) << label << ": " << t->errorString().toStdString();
        // The record has one field, so everything after the deletion flag is that field.
        EXPECT_EQ(raw.mid(1), QByteArray(c.stored)) << label;
    }
}

TEST(DbfFile, EncodeRefusesWhatTheFieldCannotHold)
{
    TempFolder dir;
    const QString path = dir.file("refuse.dbf");
    ASSERT_TRUE(DbfFile::create(path, everyType(), nullptr));
    auto t = openTable(path, true);
    ASSERT_TRUE(t);
    struct Case {
        const char* field;
        QVariant value;
        const char* fault;
    };
    const Case cases[] = {
        {"NAME", QString("thirteen char"), "13 characters do not fit in width 12"},
        {"NAME", QString::fromUtf8("Kő"), "U+0151"},
        {"NAME", QString::fromUtf8("\U0001F600"),
         "the character \"\U0001F600\" (U+1F600) cannot be stored: the file holds only the letters and signs of the "
         "Western European (Windows-1252) character set"},
        {"NAME", 12, "expects text"},
        {"PRICE", QString("12"), "expects a number"},
        {"PRICE", true, "expects a number"},
        {"PRICE", 123456.0, "does not fit in width 8"},
        {"TINY", -1, "-1 does not fit in width 1"},
        {"BIG", qint64(std::numeric_limits<qint64>::min()), nullptr}, // 20 characters: fits
        {"PRICE", std::nan(""), "not a finite number"},
        {"OK", 1, "expects true or false"},
        {"OK", QString("T"), "expects true or false"},
        {"DAY", QString("20240101"), "expects a date"},
        {"DAY", QDateTime(QDate(2024, 1, 1), QTime(1, 2)), "expects a date"},
        {"DAY", QDate(-5, 1, 1), "year -5"},
        {"NOTES", QString("memo"), "stored through write()"},
    };
    for (const Case& c : cases) {
        QByteArray raw = t->blankRecord();
        if (!c.fault) {
            EXPECT_TRUE(t->encode(raw, fieldIndex(*t, c.field), c.value)) << t->errorString().toStdString();
            continue;
        }
        EXPECT_FALSE(t->encode(raw, fieldIndex(*t, c.field), c.value)) << c.field << " " << c.fault;
        const QString expected = path + ": field " + c.field + ": ";
        EXPECT_TRUE(t->errorString().startsWith(expected)) << t->errorString().toStdString();
        EXPECT_TRUE(t->errorString().contains(QString::fromUtf8(c.fault))) << t->errorString().toStdString();
        // A refused value leaves the record exactly as it was.
        EXPECT_EQ(raw, t->blankRecord());
    }

    // Memos: checked by checkMemo() and refused by write() before anything is written.
    const int notes = fieldIndex(*t, "NOTES");
    EXPECT_TRUE(t->checkMemo(notes, QString::fromUtf8("fine € text\r\n")));
    EXPECT_TRUE(t->checkMemo(notes, QVariant()));
    // checkMemo() refuses fields that are not memos.
    EXPECT_FALSE(t->checkMemo(fieldIndex(*t, "NAME"), QString("x")));
    const QList<QPair<QVariant, QString>> memoCases = {
        {QString("end\x1Amark"), "U+001A"}, {QString::fromUtf8("Kő"), "U+0151"}, {QByteArray("x"), "expects text"}};
    const QByteArray dbtBefore = readFile(dir.file("refuse.dbt"));
    for (const auto& [value, fault] : memoCases) {
        EXPECT_FALSE(t->checkMemo(notes, value));
        EXPECT_TRUE(t->errorString().startsWith(path + ": field NOTES: ")) << t->errorString().toStdString();
        EXPECT_TRUE(t->errorString().contains(fault)) << t->errorString().toStdString();
        QByteArray raw = t->blankRecord();
        // Slot 0 is the append position of this empty table. The refusal must happen before the
        // record is appended and before the .dbt grows, which the two checks after the loop
        // confirm.
        EXPECT_FALSE(t->write(0, raw, {{notes, value}}));
    }
    EXPECT_EQ(t->slotCount(), 0);
    EXPECT_EQ(readFile(dir.file("refuse.dbt")), dbtBefore);
}

TEST(DbfFile, NumberReadsExactlyLikeStrtod)
{
    TempFolder dir;
    const QString path = dir.file("num.dbf");
    ASSERT_TRUE(DbfFile::create(path, {FieldDef::dbase("F", 'F', 20, 0)}, nullptr));
    auto t = openTable(path, true);
    ASSERT_TRUE(t);

    // These texts cover a leading plus sign, no digits before or after the point, leading zeros,
    // exponents, and values beyond double precision. They also include trailing blanks and
    // negative zero, each compared with strtod.
    QStringList texts = {"0.1",
                         "-0.3",
                         "  +7.25",
                         "1.",
                         ".5",
                         "-.5",
                         "000123.4500",
                         "-0.00000000000000001",
                         "1234567890.123456789",
                         "12345678901234567890",
                         "1.5E+3",
                         "-2e-5",
                         "9007199254740993",
                         "0.100000000000000006",
                         "42   ",
                         "-0"};
    // Random decimals of every length around the 15-digit fast path.
    QRandomGenerator rng(20240229);
    for (int i = 0; i < 4000; ++i) {
        // Makes 1 to 18 digits. A point placed at index digits is skipped, so some texts are plain
        // integers.
        const int digits = 1 + int(rng.bounded(18));
        QString s;
        for (int k = 0; k < digits; ++k)
            s += QChar('0' + int(rng.bounded(10)));
        const int point = int(rng.bounded(digits + 1));
        if (point < digits)
            s.insert(point, '.');
        if (rng.bounded(2))
            s.prepend('-');
        texts << s;
    }
    for (const QString& text : texts) {
        const QByteArray bytes = text.toLatin1();
        ASSERT_LE(bytes.size(), 20) << bytes.constData();
        QByteArray raw = t->blankRecord();
        // Numbers are right-justified in the 20-byte field after the deletion flag. For example,
        // "0.1" lands at offset 18.
        raw.replace(1 + 20 - bytes.size(), bytes.size(), bytes);
        const double expected = std::strtod(bytes.constData(), nullptr);
        ASSERT_EQ(t->number(raw.constData(), 0), expected) << bytes.constData();
        // A separate sign-bit check is needed because -0.0 == 0.0 would pass the equality check
        // even when the sign is lost.
        ASSERT_EQ(std::signbit(t->number(raw.constData(), 0)), std::signbit(expected)) << bytes.constData();
        ASSERT_EQ(t->value(raw.constData(), 0).toDouble(), expected) << bytes.constData();
    }
    // Not numbers: null, and 0 from number().
    for (const char* text : {"", "-", ".", "***", "1,5", "1.2.3", "12a", "nan", "inf", "- 1", "0x10"}) {
        QByteArray raw = t->blankRecord();
        // These texts are left-justified with blanks after them, and "" leaves the field all
        // blanks.
        raw.replace(1, int(strlen(text)), text);
        EXPECT_TRUE(t->isNull(raw.constData(), 0)) << text;
        EXPECT_EQ(t->number(raw.constData(), 0), 0.0) << text;
        EXPECT_FALSE(t->value(raw.constData(), 0).isValid()) << text;
    }
}

TEST(DbfFile, ReadsLogicalsDatesAndTextAsStored)
{
    TempFolder dir;
    const QString path = dir.file("raw.dbf");
    ASSERT_TRUE(DbfFile::create(
        path, {FieldDef::dbase("L", 'L'), FieldDef::dbase("D", 'D'), FieldDef::dbase("C", 'C', 4)}, nullptr));
    auto t = openTable(path);
    const QList<QPair<char, QVariant>> logicals = {{'T', true},       {'t', true},       {'Y', true},      {'y', true},
                                                   {'F', false},      {'f', false},      {'N', false},     {'n', false},
                                                   {'?', QVariant()}, {' ', QVariant()}, {'x', QVariant()}};
    for (const auto& [c, expected] : logicals) {
        QByteArray raw = t->blankRecord();
        // L is the first field, so its single byte is at offset 1.
        raw[1] = c;
        EXPECT_EQ(t->value(raw.constData(), 0), expected) << c;
        // Only the eight listed letters count as values. Every other byte reads as null.
        EXPECT_EQ(t->isNull(raw.constData(), 0), !expected.isValid()) << c;
    }
    const QList<QPair<QByteArray, QDate>> dates = {{"20240229", QDate(2024, 2, 29)},
                                                   {"20230229", QDate()},
                                                   {"00000000", QDate()},
                                                   {"2024 101", QDate()},
                                                   {"19991301", QDate()},
                                                   {"        ", QDate()}};
    for (const auto& [text, expected] : dates) {
        QByteArray raw = t->blankRecord();
        // D follows the one-byte L, so its eight bytes start at offset 2. Impossible dates read as
        // null: 2023-02-29, month 13, and an embedded blank.
        raw.replace(2, 8, text);
        EXPECT_EQ(t->value(raw.constData(), 1), expected.isValid() ? QVariant(expected) : QVariant()) << text.data();
    }
    QByteArray raw = t->blankRecord();
    // C follows D at offset 2 + 8 = 10.
    raw.replace(10, 4, QByteArray("a\0\0\0", 4)); // some writers pad with NUL
    EXPECT_EQ(t->value(raw.constData(), 2), QVariant(QString("a")));
}

TEST(DbfFile, CreateRefusesBadFields)
{
    struct Case {
        FieldList fields;
        const char* fault;
    };
    // Cases refuse a name longer than 10 characters, a blank or leading digit, a non-ASCII letter,
    // and a duplicate that differs only in case. They also refuse widths outside each type's
    // range, decimals that leave no room, and an unknown type.
    const Case cases[] = {
        {{}, "at least one field"},
        {{FieldDef::dbase("ELEVENCHARS", 'C', 5)}, "ELEVENCHARS"},
        {{FieldDef::dbase("TWO WORDS", 'C', 5)}, "TWO WORDS"},
        {{FieldDef::dbase("1ST", 'C', 5)}, "1ST"},
        {{FieldDef::dbase(QString::fromUtf8("MÄRZ"), 'C', 5)}, "MÄRZ"},
        {{FieldDef::dbase("A", 'C', 5), FieldDef::dbase("a", 'N', 5)}, "used twice"},
        {{FieldDef::dbase("C", 'C', 0)}, "width 0"},
        {{FieldDef::dbase("C", 'C', 255)}, "width 255"},
        {{FieldDef::dbase("N", 'N', 21)}, "width 21"},
        {{FieldDef::dbase("N", 'N', 5, 5)}, "5 decimals"},
        {{FieldDef::dbase("F", 'F', 0)}, "width 0"},
        {{FieldDef::dbase("L", 'L', 2)}, "width 2"},
        {{FieldDef::dbase("D", 'D', 6)}, "width 6"},
        {{FieldDef::dbase("M", 'M', 4)}, "width 4"},
        {{FieldDef::dbase("B", 'B', 10)}, "type B"},
    };
    TempFolder dir;
    const QString path = dir.file("bad.dbf");
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(DbfFile::create(path, c.fields, &error)) << c.fault;
        EXPECT_TRUE(error.startsWith(path + ": ")) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.fault))) << error.toStdString();
        // A refused create leaves no file behind.
        EXPECT_FALSE(QFileInfo::exists(path));
    }
    // Names are stored in upper case; widths of L, D and M may be left out.
    ASSERT_TRUE(DbfFile::create(path,
                                {FieldDef::dbase("name_1", 'C', 254), FieldDef::dbase("n", 'N', 20, 19),
                                 FieldDef::dbase("l", 'L'), FieldDef::dbase("d", 'D', 8)},
                                nullptr));
    auto t = openTable(path);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->fields()[0].name, QString("NAME_1"));
    EXPECT_EQ(t->fields()[1].decimals, 19);
    // The expected record length is 1 + 254 + 20 + 1 + 8 = 284: L and D take widths 1 and 8.
    EXPECT_EQ(t->recordLength(), 1 + 254 + 20 + 1 + 8);
    EXPECT_EQ(t->version(), 0x03);
    // With no memo field, no memo file is attached.
    EXPECT_EQ(t->memo(), nullptr);
    const QByteArray bytes = readFile(path);
    // The file is a 32-byte header, four 32-byte descriptors, the descriptor terminator, and one
    // end-of-file byte. That is 162 bytes, with no records.
    EXPECT_EQ(bytes.size(), 32 + 4 * 32 + 1 + 1);
    EXPECT_EQ(bytes.at(29), char(0x03));
    EXPECT_EQ(bytes.back(), char(0x1A));
}

TEST(DbfFile, WritesTouchOnlyTheirRecord)
{
    TempFolder dir;
    const QString path = dir.copyFixture("dbase/goods.dbf");
    dir.copyFixture("dbase/goods.dbt");
    auto t = openTable(path, true);
    ASSERT_TRUE(t);
    const QByteArray before = readFile(path);
    const QByteArray dbtBefore = readFile(dir.file("goods.dbt"));
    const int headerLength = 32 + 8 * 32 + 1;
    const int recordLength = t->recordLength();

    editRow(*t, 1, {{"NAME", QString("neu")}, {"PRICE", 1.5}});
    ASSERT_TRUE(t->remove(3));
    QByteArray after = readFile(path);
    ASSERT_EQ(after.size(), before.size());
    // Bytes 1-3 (the date) may change; apart from them only records 1 and 3 do.
    for (int i = 0; i < after.size(); ++i) {
        // Allowed changes are header bytes 1 to 3, all of record 1, and only the first byte of
        // record 3. That byte is record 3's deletion flag, which remove() sets.
        const bool allowed = (i >= 1 && i <= 3) ||
                             (i >= headerLength + recordLength && i < headerLength + 2 * recordLength) ||
                             i == headerLength + 3 * recordLength;
        if (!allowed) {
            ASSERT_EQ(after[i], before[i]) << "byte " << i;
        }
    }
    EXPECT_EQ(after[headerLength + 3 * recordLength], '*');
    EXPECT_EQ(readFile(dir.file("goods.dbt")), dbtBefore);

    // The slot reads what was written (the read-ahead window is kept current).
    EXPECT_EQ(valueOf(*t, 1, "NAME"), QVariant(QString("neu")));
    // Row 1's NOTES was blank in the fixture and the edit did not name it, so it stays empty.
    EXPECT_EQ(valueOf(*t, 1, "NOTES"), QVariant(QString()));
    EXPECT_TRUE(t->isDeleted(t->slot(3)));

    // A new memo is appended and the .dbt header's next free block follows it.
    editRow(*t, 0, {{"NOTES", QString("changed\r\nmemo")}});
    const QByteArray dbt = readFile(dir.file("goods.dbt"));
    // Apart from its first four bytes, the old .dbt must be an unchanged prefix of the new one.
    // The new memo is only appended after it.
    EXPECT_EQ(dbt.left(dbtBefore.size()), dbtBefore.mid(4).prepend(dbt.left(4)));
    const quint32 next = qFromLittleEndian<quint32>(dbt.constData());
    // The first four bytes hold the next free block. Times 512 it equals the file size, so the new
    // memo was padded to whole blocks.
    EXPECT_EQ(qint64(next) * 512, dbt.size());
    EXPECT_EQ(valueOf(*t, 0, "NOTES"), QVariant(QString("changed\r\nmemo")));
    // ...and python3-dbf appending after it keeps both memos whole.
    auto peer =
        zt::test::runPythonPeer("dbfpeer.py", {"append", path, R"({"rows": [{"code": "P", "notes": "from python"}]})"});
    ASSERT_EQ(peer.exitCode, 0) << peer.err.toStdString();
    auto again = openTable(path);
    EXPECT_EQ(valueOf(*again, 0, "NOTES"), QVariant(QString("changed\r\nmemo")));
    EXPECT_EQ(valueOf(*again, 4, "NOTES"), QVariant(QString("from python")));
}

TEST(DbfFile, KilledAppendOpensWithTheOldRows)
{
    TempFolder dir;
    const QString path = dir.copyFixture("dbase/goods.dbf");
    dir.copyFixture("dbase/goods.dbt");
    const QByteArray before = readFile(path);
    {
        auto t = openTable(path, true);
        appendRow(*t, {{"CODE", QString("E-500")}, {"NOTES", QString("half done")}});
    }
    // Put back the old count: the state after the record was written but before the header was.
    QByteArray cut = readFile(path);
    ASSERT_GT(cut.size(), before.size());
    // Offset 4 holds the record count. Restoring the old count leaves the appended record's bytes
    // in the file but uncounted.
    cut.replace(4, 4, before.mid(4, 4));
    writeFile(path, cut);

    auto t = openTable(path, true);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->slotCount(), 4);
    EXPECT_EQ(valueOf(*t, 3, "CODE"), QVariant(QString("D-400")));
    // Bytes past the counted records are not served as a slot.
    EXPECT_EQ(t->slot(4), nullptr);
    // python3-dbf goes by the count too (dbfread reads on to the 0x1A, which the cut append overwrote).
    auto peer = zt::test::runPythonPeer("dbfpeer.py", {"dumpall", path});
    ASSERT_EQ(peer.exitCode, 0) << peer.err.toStdString();
    EXPECT_TRUE(peer.out.contains("D-400"));
    EXPECT_FALSE(peer.out.contains("E-500"));

    // The next append takes the slot over.
    appendRow(*t, {{"CODE", QString("F-600")}});
    t = openTable(path);
    EXPECT_EQ(t->slotCount(), 5);
    EXPECT_EQ(valueOf(*t, 4, "CODE"), QVariant(QString("F-600")));
    EXPECT_EQ(valueOf(*t, 4, "NOTES"), QVariant(QString()));
}

TEST(DbfFile, PackRewritesOnlyWhatHasSomethingToRemove)
{
    TempFolder dir;
    const QString path = dir.copyFixture("dbase/goods.dbf");
    dir.copyFixture("dbase/goods.dbt");
    // The fixture holds a deleted record: the first pack removes it.
    ASSERT_TRUE(openTable(path, true)->pack());
    const QByteArray packed = readFile(path);
    ASSERT_EQ(openTable(path)->slotCount(), 3);
    // Nothing deleted: the file stays byte for byte.
    ASSERT_TRUE(openTable(path, true)->pack());
    EXPECT_EQ(readFile(path), packed);

    // Bytes of a cut append beyond the counted records go.
    {
        auto t = openTable(path, true);
        appendRow(*t, {{"CODE", QString("E-500")}});
    }
    QByteArray cut = readFile(path);
    // Restores the count from before the append, leaving one uncounted record at the end of the
    // file.
    cut.replace(4, 4, packed.mid(4, 4));
    writeFile(path, cut);
    auto t = openTable(path, true);
    // Nothing is marked deleted here, but the uncounted bytes are still something to remove, so
    // this pack truncates the file.
    ASSERT_TRUE(t->pack());
    EXPECT_EQ(readFile(path).size(), packed.size());

    // A deleted record goes.
    ASSERT_TRUE(t->remove(1));
    ASSERT_TRUE(t->pack());
    EXPECT_EQ(t->slotCount(), 2);
    EXPECT_EQ(readFile(path).size(), packed.size() - t->recordLength());
}

TEST(DbfFile, FirstWriteDropsTheProductionIndex)
{
    TempFolder dir;
    const QString path = dir.copyFixture("dbase/dbase4.dbf");
    dir.copyFixture("dbase/dbase4.dbt");
    QByteArray bytes = readFile(path);
    // Byte 28 is set to 1 so that the table points at a production index. The .mdx is named in
    // mixed case, so the lookup must match the file name regardless of case.
    bytes[28] = 1;
    writeFile(path, bytes);
    const QString mdx = dir.file("DBASE4.Mdx");
    writeFile(mdx, "index");

    {
        // Reading, even through a writable handle, leaves both alone.
        auto t = openTable(path, true);
        ASSERT_TRUE(t);
        EXPECT_EQ(valueOf(*t, 0, "NAME"), QVariant(QString("Apfel")));
    }
    EXPECT_TRUE(QFileInfo::exists(mdx));
    EXPECT_EQ(readFile(path), bytes);

    auto t = openTable(path, true);
    ASSERT_TRUE(t->remove(1));
    EXPECT_FALSE(QFileInfo::exists(mdx));
    // The first write both deletes the .mdx and clears byte 28, so no index is left that disagrees
    // with the data.
    EXPECT_EQ(readFile(path).at(28), 0);
    // By now the flag is clear and the .mdx is gone, and the write must still succeed.
    ASSERT_TRUE(t->remove(2)); // nothing left to drop
    EXPECT_TRUE(openTable(path));
}

TEST(DbfFile, ReadOnlyHandleRefusesWrites)
{
    TempFolder dir;
    const QString path = dir.copyFixture("dbase/goods.dbf");
    dir.copyFixture("dbase/goods.dbt");
    const QByteArray before = readFile(path);
    auto t = openTable(path, false);
    QByteArray raw = t->blankRecord();
    EXPECT_FALSE(t->write(0, raw, {}));
    EXPECT_TRUE(t->errorString().startsWith(path + ": ")) << t->errorString().toStdString();
    EXPECT_FALSE(t->remove(0));
    EXPECT_FALSE(t->pack());
    // Slot 7 lies past the append position of this four-record table.
    EXPECT_FALSE(t->write(7, raw, {})); // beyond the end
    QByteArray shortRaw("x");
    // A raw record shorter than recordLength() is refused.
    EXPECT_FALSE(t->write(0, shortRaw, {}));
    EXPECT_EQ(readFile(path), before);
}

TEST(DbfFile, ScansForwardAndBackwardAcrossReadWindows)
{
    TempFolder dir;
    const QString path = dir.file("big.dbf");
    ASSERT_TRUE(DbfFile::create(path, {FieldDef::dbase("ID", 'N', 8, 0), FieldDef::dbase("PAD", 'C', 200)}, nullptr));
    // Each record is 1 + 8 + 200 = 209 bytes, so 3000 rows come to about 627,000 bytes.
    const int rows = 3000; // ~600 KB: three windows
    {
        auto t = openTable(path, true);
        for (int i = 0; i < rows; ++i)
            appendRow(*t, {{"ID", i}, {"PAD", QString::number(i)}});
    }
    auto t = openTable(path, true);
    ASSERT_EQ(t->slotCount(), rows);
    // Reading backwards makes each window move in the direction opposite to its read-ahead.
    for (int i = rows - 1; i >= 0; --i)
        ASSERT_EQ(t->number(t->slot(i), 0), double(i));
    for (int i = 0; i < rows; ++i)
        ASSERT_EQ(t->number(t->slot(i), 0), double(i));
    // These jumps cross window edges in both directions and reach both ends of the table.
    for (int i : {2999, 0, 1500, 1499, 1501, 17})
        ASSERT_EQ(valueOf(*t, i, "PAD"), QVariant(QString::number(i)));
    editRow(*t, 1499, {{"ID", -1}});
    // After an edit the slot must show the new bytes and not a stale window.
    EXPECT_EQ(t->number(t->slot(1499), 0), -1.0);
    EXPECT_EQ(t->slot(rows), nullptr);
    // Slots out of range, including negative ones, give null and set errorString() rather than
    // failing.
    EXPECT_EQ(t->slot(-1), nullptr);
    EXPECT_TRUE(t->errorString().startsWith(path + ": ")) << t->errorString().toStdString();
}

TEST(DbfFile, LargeTablesReadTheirLatestBytesAfterWritesAppendsAndPacks)
{
    // Tables this large are read where they lie in the file: what another handle writes, rows appended after the
    // open and a pack that replaces the file must all read as they now are.
    TempFolder dir;
    const QString path = dir.file("big.dbf");
    ASSERT_TRUE(DbfFile::create(path, {FieldDef::dbase("ID", 'N', 8, 0), FieldDef::dbase("PAD", 'C', 200)}, nullptr));
    auto writer = openTable(path, true);
    const int rows = 2000; // ~400 KB
    for (int i = 0; i < rows; ++i)
        appendRow(*writer, {{"ID", i}, {"PAD", QString::number(i)}});
    // Reopened so that the open sees a table already large, which takes the path for large tables.
    writer = openTable(path, true);
    auto reader = openTable(path, false);
    ASSERT_EQ(reader->number(reader->slot(700), 0), 700.0);
    editRow(*writer, 700, {{"ID", -7}});
    // A separate read-only handle sees the writer's edit at once.
    EXPECT_EQ(reader->number(reader->slot(700), 0), -7.0);
    EXPECT_EQ(writer->number(writer->slot(700), 0), -7.0);
    for (int i = rows; i < rows + 50; ++i)
        appendRow(*writer, {{"ID", i}, {"PAD", QString::number(i)}});
    for (int i = rows - 5; i < rows + 50; ++i)
        ASSERT_EQ(valueOf(*writer, i, "PAD"), QVariant(QString::number(i))) << i;
    ASSERT_TRUE(writer->remove(0));
    ASSERT_TRUE(writer->pack());
    // 2000 + 50 rows less the one removed leaves 2049. The slots shift down, so slot 0 holds ID 1
    // and slot 2048 holds ID 2049.
    ASSERT_EQ(writer->slotCount(), rows + 49);
    EXPECT_EQ(writer->number(writer->slot(0), 0), 1.0);
    EXPECT_EQ(writer->number(writer->slot(rows + 48), 0), double(rows + 49));
    // The reader's slot 1 still holds ID 1 from the file it opened, where row 0 was ID 0, and not
    // the packed file's ID 2.
    EXPECT_EQ(reader->number(reader->slot(1), 0), 1.0); // the old handle still reads the file it opened
}

TEST(DbfFile, MemosReadThroughTheWindowWhileTheFileGrows)
{
    TempFolder dir;
    const QString path = dir.file("memos.dbf");
    ASSERT_TRUE(DbfFile::create(path, {FieldDef::dbase("ID", 'N', 8, 0), FieldDef::dbase("NOTE", 'M', 10)}, nullptr));
    // Memos of many sizes, one larger than a read window, each read back at once and all read again in both
    // directions: a window must never serve bytes that an append has changed.
    const auto note = [](int i) {
        // Row 40's memo has 100,000 characters. The others have 1 + (i * 397) % 3000 characters,
        // so row 1 gets 398 'b's. The lengths vary widely across rows.
        return i == 40 ? QString(100000, QLatin1Char('w')) : QString(1 + (i * 397) % 3000, QLatin1Char('a' + i % 26));
    };
    auto t = openTable(path, true);
    const int rows = 120;
    for (int i = 0; i < rows; ++i) {
        appendRow(*t, {{"ID", i}, {"NOTE", note(i)}});
        ASSERT_EQ(valueOf(*t, i, "NOTE"), QVariant(note(i))) << i;
        // Rereading an earlier row after each append checks that a window filled before the memo
        // file grew is not reused.
        ASSERT_EQ(valueOf(*t, i / 2, "NOTE"), QVariant(note(i / 2))) << i;
    }
    for (int i = rows - 1; i >= 0; --i)
        ASSERT_EQ(valueOf(*t, i, "NOTE"), QVariant(note(i))) << i;
    auto again = openTable(path, false);
    for (int i = 0; i < rows; ++i)
        ASSERT_EQ(valueOf(*again, i, "NOTE"), QVariant(note(i))) << i;
}

TEST(DbfFile, AnAppendGoesAfterRowsAnotherHandleAppended)
{
    TempFolder dir;
    const QString path = dir.file("shared.dbf");
    ASSERT_TRUE(DbfFile::create(path, {FieldDef::dbase("ID", 'N', 8, 0)}, nullptr));
    auto window = openTable(path, true);
    // This handle now counts one record.
    appendRow(*window, {{"ID", 1}});
    {
        auto other = openTable(path, true);
        appendRow(*other, {{"ID", 2}});
        appendRow(*other, {{"ID", 3}});
    }
    QByteArray raw = window->blankRecord();
    ASSERT_TRUE(window->encode(raw, 0, 4));
    qint64 written = -1;
    // The handle still counts one record, but the file holds three. The append must go to slot 3,
    // after the other handle's rows, not overwrite slot 1.
    ASSERT_TRUE(window->write(window->slotCount(), raw, {}, &written)) << window->errorString().toStdString();
    EXPECT_EQ(written, 3);
    auto reader = openTable(path);
    ASSERT_EQ(reader->slotCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(valueOf(*reader, i, "ID"), QVariant(double(i + 1))) << i;
}

TEST(DbfFile, AFileCutShortUnderAnOpenTableGivesErrorsNotACrash)
{
    // Both files large enough to be read where they lie; then another program cuts them short. Reading past the
    // new ends must fail with a message, not touch bytes that are gone.
    TempFolder dir;
    const QString path = dir.file("cut.dbf");
    ASSERT_TRUE(DbfFile::create(
        path, {FieldDef::dbase("ID", 'N', 8, 0), FieldDef::dbase("PAD", 'C', 200), FieldDef::dbase("NOTE", 'M', 10)},
        nullptr));
    const int rows = 2000; // ~420 KB of records, ~100 KB of memos
    {
        auto writer = openTable(path, true);
        for (int i = 0; i < rows; ++i) {
            QVariantMap row{{"ID", i}, {"PAD", QString::number(i)}};
            if (i % 10 == 0)
                row.insert("NOTE", QStringLiteral("note %1").arg(i));
            appendRow(*writer, row);
        }
    }
    const QString memoPath = dir.file("cut.dbt");
    auto reader = openTable(path);
    ASSERT_EQ(valueOf(*reader, 1500, "NOTE"), QVariant(QStringLiteral("note 1500")));

    // Header for three fields: 32 + 3 * 32 + 1 = 129 bytes.
    const qint64 header = 32 + 3 * 32 + 1;
    // Cuts the table to its first 100 records while the reader is open.
    ASSERT_TRUE(QFile::resize(path, header + 100 * reader->recordLength()));
    // Slot 1500 now lies past the end of the file, so it must give null and report the table as
    // shorter.
    EXPECT_EQ(reader->slot(1500), nullptr);
    EXPECT_TRUE(reader->errorString().contains(QStringLiteral("shorter"))) << reader->errorString().toStdString();
    EXPECT_EQ(valueOf(*reader, 50, "ID"), QVariant(50.0)); // what is left still reads

    // Cuts the memo file to 1024 bytes. Row 90 holds the tenth memo written, whose block lies past
    // that point.
    ASSERT_TRUE(QFile::resize(memoPath, 1024));
    const char* raw = reader->slot(90);
    ASSERT_NE(raw, nullptr) << reader->errorString().toStdString();
    // The row itself still reads; only its memo fails, and the message names the .dbt.
    EXPECT_FALSE(reader->value(raw, 2).isValid());
    EXPECT_TRUE(reader->errorString().contains(QStringLiteral("cut.dbt"))) << reader->errorString().toStdString();
}

TEST(DbfFile, ReadsDBase4TablesAndAppendsInTheirLayout)
{
    for (const QString stem : {"dbase4", "dbase4b64"}) {
        SCOPED_TRACE(stem.toStdString());
        TempFolder dir;
        const QString path = dir.copyFixture("dbase/" + stem + ".dbf");
        // The dbase4b64 fixture's memo file has an upper-case .DBT extension, so it must still be
        // found.
        const QString dbt = dir.copyFixture("dbase/" + stem + (stem == "dbase4" ? ".dbt" : ".DBT"));
        auto t = openTable(path, true);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->version(), 0x8B);
        EXPECT_EQ(t->codePage().number(), 1252);
        ASSERT_TRUE(t->memo());
        // The two fixtures differ in memo block size, 512 and 64, which is read from the memo
        // file.
        EXPECT_EQ(t->memo()->blockSize(), stem == "dbase4" ? 512 : 64);
        ASSERT_EQ(t->slotCount(), 4);
        EXPECT_EQ(valueOf(*t, 0, "NOTE"), QVariant(QString::fromUtf8("Grün\r\nund süß")));
        EXPECT_EQ(valueOf(*t, 1, "NOTE"), QVariant(QString()));
        EXPECT_FALSE(valueOf(*t, 1, "QTY").isValid());
        EXPECT_EQ(valueOf(*t, 2, "NOTE"), QVariant(QString("a\x1A"
                                                           "b")));
        EXPECT_EQ(valueOf(*t, 2, "QTY"), QVariant(-2.0));
        EXPECT_TRUE(t->isDeleted(t->slot(3)));
        EXPECT_EQ(valueOf(*t, 3, "NOTE"), QVariant(QString("weg")));

        // This layout has a length: 0x1A is fine in a memo.
        const QString text = QString::fromUtf8("neu\x1A € ").repeated(20);
        appendRow(*t, {{"NAME", QString("Mango")}, {"NOTE", text}});
        const QByteArray memo = readFile(dbt);
        const int blockSize = t->memo()->blockSize();
        // The appended memo is padded to a whole block.
        EXPECT_EQ(memo.size() % blockSize, 0);
        const quint32 next = qFromLittleEndian<quint32>(memo.constData());
        EXPECT_EQ(qint64(next) * blockSize, memo.size());
        const quint32 block = rawField(*t, 4, "NOTE").trimmed().toUInt();
        const QByteArray head = memo.mid(qint64(block) * blockSize, 8);
        // The first eight bytes of each memo block are a fixed four-byte signature followed by a
        // 32-bit length. That length counts those eight bytes as well as the text.
        EXPECT_EQ(head.left(4), QByteArray("\xFF\xFF\x08\x00", 4));
        // The text is 7 characters × 20 = 140. In code page 1252 each character is one byte, so
        // the stored length is 148.
        EXPECT_EQ(qFromLittleEndian<quint32>(head.constData() + 4), quint32(text.size() + 8));
        t = openTable(path);
        EXPECT_EQ(valueOf(*t, 4, "NOTE"), QVariant(text));
        EXPECT_EQ(valueOf(*t, 0, "NOTE"), QVariant(QString::fromUtf8("Grün\r\nund süß")));
    }
}

TEST(DbfFile, CodePageFollowsTheLanguageDriver)
{
    TempFolder dir;
    const QString path = dir.file("cp.dbf");
    ASSERT_TRUE(DbfFile::create(path, {FieldDef::dbase("C", 'C', 2)}, nullptr));
    {
        auto t = openTable(path, true);
        QByteArray raw = t->blankRecord();
        // Stores two raw bytes. Their meaning depends on the code page chosen by the language
        // driver at byte 29.
        raw.replace(1, 2, "\x82\xE1");
        ASSERT_TRUE(t->write(0, raw, {}));
    }
    QByteArray bytes = readFile(path);
    const QList<QPair<char, QString>> drivers = {{0x00, QString::fromUtf8("‚á")}, {0x03, QString::fromUtf8("‚á")},
                                                 {0x57, QString::fromUtf8("‚á")}, {0x58, QString::fromUtf8("‚á")},
                                                 {0x59, QString::fromUtf8("‚á")}, {0x01, QString::fromUtf8("éß")},
                                                 {0x02, QString::fromUtf8("éß")}};
    for (const auto& [driver, text] : drivers) {
        // The test rewrites only the language driver byte and reopens, so the same two bytes are
        // decoded under each driver in turn.
        bytes[29] = driver;
        writeFile(path, bytes);
        auto t = openTable(path, true);
        ASSERT_TRUE(t) << int(driver);
        EXPECT_EQ(valueOf(*t, 0, "C"), QVariant(text)) << int(driver);
        QByteArray raw = t->blankRecord();
        // The euro sign must encode under driver 0 and every driver above 0x02 listed here.
        // Drivers 0x01 and 0x02, which read the bytes as other characters, must refuse it.
        EXPECT_EQ(t->encode(raw, 0, QString::fromUtf8("€")), driver > 0x02 || driver == 0) << int(driver);
    }
}
