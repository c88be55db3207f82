// Corrupt, truncated and foreign dBASE files: each must fail with a message
// that names the file and the fault, and must leave the files as they were.
#include "core/tables/DbfFile.h"
#include "support/TestUtil.h"

#include <QFile>
#include <QtEndian>

#include <functional>

#include <gtest/gtest.h>

using zt::DbfFile;
using zt::test::readFile;
using zt::test::TempFolder;
using zt::test::writeFile;

namespace {

// goods.dbf: 8 fields, so the header is 32 + 8 * 32 + 1 = 289 bytes; records of 80 bytes.
constexpr int kGoodsHeader = 289;
constexpr int kGoodsRecord = 80;
// Each record starts with one deletion-flag byte, followed by the widths of the seven fields
// before NOTES: 1 + 8 + 24 + 10 + 12 + 6 + 1 + 8 = 70. NOTES is 10 wide, so 70 + 10 fills the
// 80-byte record exactly.
constexpr int kGoodsNotes = 1 + 8 + 24 + 10 + 12 + 6 + 1 + 8; // offset of NOTES in a record

// Writes a 16-bit little-endian value over two bytes of the array. The caller must keep at + 2
// within the array's size, because nothing here grows the buffer.
void setU16(QByteArray& b, int at, quint16 v)
{
    qToLittleEndian<quint16>(v, b.data() + at);
}
// This is the 32-bit form of setU16. The tests use it at offset 4 for the record count, and at
// memo offsets for the next free block and the memo length.
void setU32(QByteArray& b, int at, quint32 v)
{
    qToLittleEndian<quint32>(v, b.data() + at);
}
void setPointer(QByteArray& dbf, int record, const QByteArray& pointer)
{
    // Right-justifies the pointer text to 10 characters and puts it over the NOTES bytes of the
    // given record. For example, record 2 lands at 289 + 2 * 80 + 70 = 519. A pointer of exactly
    // 10 characters, such as "9999999999", fills the field with no padding.
    dbf.replace(kGoodsHeader + record * kGoodsRecord + kGoodsNotes, 10, pointer.rightJustified(10, ' '));
}

// Describes one way to damage the fixture. It holds a label for SCOPED_TRACE, an edit of the two
// file images, and a piece of text the error message must contain.
struct Broken {
    const char* name;
    // The edit gets both images. Clearing the memo image means the .dbt is deleted rather than
    // written back empty.
    std::function<void(QByteArray& dbf, QByteArray& dbt)> edit;
    const char* fault;
    // Defaults to false, so the message must start with the .dbf path. Only the cut memo header
    // sets it to true; a missing memo file is still reported against the table.
    bool inMemoFile = false; // the message names the .dbt
};

} // namespace

// Every damaged table must fail to open, with a message prefixed by the path of the file at fault
// and containing the expected fault text.
TEST(DbfBroken, DamagedTablesDoNotOpen)
{
    const Broken cases[] = {
        {"empty file", [](QByteArray& f, QByteArray&) { f.clear(); }, "the file is empty"},
        {"header cut in the first 32 bytes", [](QByteArray& f, QByteArray&) { f.truncate(20); }, "header is cut short"},
        {"header cut in the descriptors", [](QByteArray& f, QByteArray&) { f.truncate(100); }, "header is cut short"},
        {"Visual FoxPro", [](QByteArray& f, QByteArray&) { f[0] = 0x30; }, "Visual FoxPro"},
        {"FoxPro", [](QByteArray& f, QByteArray&) { f[0] = char(0xF5); }, "(version byte 0xf5, FoxPro)"},
        {"dBASE 7", [](QByteArray& f, QByteArray&) { f[0] = 0x04; }, "dBASE 7"},
        {"text file", [](QByteArray& f, QByteArray&) { f = QByteArray("NAME;PRICE\n").repeated(10); },
         "version byte 0x4e"},
        {"language driver", [](QByteArray& f, QByteArray&) { f[29] = 0x64; }, "language driver 0x64"},
        {"header length too small", [](QByteArray& f, QByteArray&) { setU16(f, 8, 10); },
         "header length 10 is too small"},
        {"header length past the end", [](QByteArray& f, QByteArray&) { setU16(f, 8, 0xFFFF); }, "header is cut short"},
        {"record length too long", [](QByteArray& f, QByteArray&) { setU16(f, 10, 81); },
         "record length 81 does not match"},
        {"record length zero", [](QByteArray& f, QByteArray&) { setU16(f, 10, 0); }, "record length 0 does not match"},
        {"terminator missing", [](QByteArray& f, QByteArray&) { f[kGoodsHeader - 1] = ' '; },
         "field descriptor 9 runs past"},
        {"no terminator in a huge header",
         [](QByteArray& f, QByteArray&) {
             // The header length is set while the first 32 bytes are still in place, so it
             // survives the rebuild on the next line.
             setU16(f, 8, 0xFFFF);
             // After the 32-byte header come 65535 'A' bytes. These are enough bytes for the
             // stated header length, but no descriptor can ever be the 0x0D terminator.
             f = f.left(32) + QByteArray(0xFFFF, 'A');
         },
         "longer than a record can be"},
        {"terminator first", [](QByteArray& f, QByteArray&) { f[32] = 0x0D; }, "no fields"},
        {"more records than bytes", [](QByteArray& f, QByteArray&) { setU32(f, 4, 1000); },
         "shorter than its 1000 records"},
        {"absurd record count", [](QByteArray& f, QByteArray&) { setU32(f, 4, 0xFFFFFFFF); },
         "shorter than its 4294967295"},
        {"records cut short", [](QByteArray& f, QByteArray&) { f.truncate(kGoodsHeader + 2 * kGoodsRecord); },
         "shorter than its 4 records"},
        {"field width zero", [](QByteArray& f, QByteArray&) { f[32 + 16] = 0; }, "field CODE has width 0"},
        {"logical of width 2", [](QByteArray& f, QByteArray&) { f[32 + 5 * 32 + 16] = 2; },
         "field ACTIVE of type L has a bad width 2"},
        {"date of width 9", [](QByteArray& f, QByteArray&) { f[32 + 6 * 32 + 16] = 9; },
         "field ADDED of type D has a bad width 9"},
        {"field without a name", [](QByteArray& f, QByteArray&) { f.replace(32, 11, QByteArray(11, '\0')); },
         "field 1 has no name"},
        {"memo file missing", [](QByteArray&, QByteArray& m) { m.clear(); }, "memo file (.dbt) is missing"},
        {"memo header cut", [](QByteArray&, QByteArray& m) { m.truncate(100); }, "memo file header is cut short", true},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh folder and fresh fixture copies, so one case's damage never
        // reaches the next.
        TempFolder dir;
        const QString path = dir.copyFixture("dbase/goods.dbf");
        const QString dbt = dir.copyFixture("dbase/goods.dbt");
        QByteArray dbf = readFile(path);
        QByteArray memo = readFile(dbt);
        c.edit(dbf, memo);
        writeFile(path, dbf);
        // An empty memo image stands for "no memo file", so the .dbt is removed. Writing an empty
        // file instead would test a different fault.
        if (memo.isEmpty())
            QFile::remove(dbt);
        else
            writeFile(dbt, memo);
        // The open is tried both read-only and writable. The writable open must also refuse, and
        // must not change the files before refusing.
        for (bool writable : {false, true}) {
            QString error;
            EXPECT_EQ(DbfFile::open(path, writable, &error), nullptr);
            // Messages take the form "<path>: <fault>". The path is that of the .dbt only when the
            // fault lies inside the memo file.
            EXPECT_TRUE(error.startsWith((c.inMemoFile ? dbt : path) + ": ")) << error.toStdString();
            EXPECT_TRUE(error.contains(c.fault)) << error.toStdString();
        }
        // Failed opens must leave the table byte for byte as written.
        EXPECT_EQ(readFile(path), dbf);
        // When the .dbt was removed there is nothing to compare. The open must also not have
        // recreated it.
        if (!memo.isEmpty()) {
            EXPECT_EQ(readFile(dbt), memo);
        }
    }
}

// A memo block size below some minimum must fail the open, with an exact message naming the .dbt.
TEST(DbfBroken, DBase4MemoFileWithATinyBlockSize)
{
    TempFolder dir;
    const QString path = dir.copyFixture("dbase/dbase4.dbf");
    const QString dbt = dir.copyFixture("dbase/dbase4.dbt");
    QByteArray memo = readFile(dbt);
    // Offset 20 of this memo header holds the block size read by the open. Setting it to 8
    // triggers the expected message.
    setU16(memo, 20, 8);
    writeFile(dbt, memo);
    QString error;
    EXPECT_EQ(DbfFile::open(path, true, &error), nullptr);
    EXPECT_EQ(error, dbt + ": the memo block size 8 is too small");
}

// Unlike header damage, a bad memo reference or block does not stop the open. Only reading that
// one value fails: value() returns an invalid QVariant and errorString() says why.
TEST(DbfBroken, BadMemosAreErrorsOfTheirValue)
{
    struct Case {
        const char* name;
        const char* table; // fixture stem
        const char* dbtName;
        std::function<void(QByteArray& dbf, QByteArray& dbt)> edit;
        const char* fault;
        // Defaults to true because most of these faults lie in the .dbt. A malformed pointer text
        // is reported against the .dbf.
        bool inMemoFile = true;
    };
    // goods: row 0 points at block 1. dbase4: NAME C(10), QTY N(5), NOTE M(10), header 129, records 26.
    auto dbase4Pointer = [](QByteArray& f, int row, const QByteArray& p) {
        // The offset 16 is 1 deletion byte + NAME 10 + QTY 5, so the NOTE field starts there. The
        // dbase4b64 fixture is edited with the same offsets, so it shares this layout.
        f.replace(129 + row * 26 + 16, 10, p.rightJustified(10, ' '));
    };
    const Case cases[] = {
        {"block beyond the file", "goods", "goods.dbt", [](QByteArray& f, QByteArray&) { setPointer(f, 0, "999"); },
         "memo block 999 lies beyond the end of the file"},
        {"block number past 32 bits", "goods", "goods.dbt",
         [](QByteArray& f, QByteArray&) { setPointer(f, 0, "9999999999"); }, "NOTES holds a bad memo reference", false},
        {"letters in the reference", "goods", "goods.dbt", [](QByteArray& f, QByteArray&) { setPointer(f, 0, "12x4"); },
         "NOTES holds a bad memo reference", false},
        {"no end mark", "goods", "goods.dbt", [](QByteArray&, QByteArray& m) { m.truncate(512 + 20); },
         "memo at block 1 has no end mark"},
        {"block inside the header", "dbase4b64", "dbase4b64.DBT",
         [&](QByteArray& f, QByteArray&) { dbase4Pointer(f, 0, "3"); }, "memo block 3 lies inside the file header"},
        {"length beyond the file", "dbase4", "dbase4.dbt",
         [](QByteArray&, QByteArray& m) { setU32(m, 512 + 4, 100000); },
         "memo at block 1 runs beyond the end of the file"},
        {"length below its own header", "dbase4", "dbase4.dbt",
         [](QByteArray&, QByteArray& m) { setU32(m, 512 + 4, 3); }, "memo block 1 has a bad length 3"},
        {"no memo signature", "dbase4", "dbase4.dbt", [](QByteArray&, QByteArray& m) { m[512] = 'x'; },
         "memo block 1 does not start a memo"},
        {"memo header cut off", "dbase4", "dbase4.dbt",
         [&](QByteArray& f, QByteArray& m) {
             // This removes 508 bytes from the end. For a memo file of 1536 bytes, it leaves 1028
             // bytes: two whole blocks plus 4 bytes of a third.
             m.truncate(m.size() + 4 - 512);
             // This points row 0 at that last partial block, (1028 - 4) / 512 = 2. That block
             // holds only 4 bytes, fewer than a memo block's header needs.
             dbase4Pointer(f, 0, QByteArray::number((m.size() - 4) / 512));
         },
         "is cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const QString path = dir.copyFixture(QString("dbase/") + c.table + ".dbf");
        const QString dbt = dir.copyFixture(QString("dbase/") + c.dbtName);
        QByteArray dbf = readFile(path);
        QByteArray memo = readFile(dbt);
        c.edit(dbf, memo);
        writeFile(path, dbf);
        // Both files are written back even when the edit left one untouched. This makes the later
        // byte comparison cover both files.
        writeFile(dbt, memo);

        QString error;
        // The open is writable, so a writable handle must not alter the files when it meets a bad
        // memo.
        auto t = DbfFile::open(path, true, &error);
        ASSERT_TRUE(t) << error.toStdString();
        // In both fixtures the memo field is the last field. The test relies on that instead of
        // looking the field up by name.
        const int memoField = int(t->fields().size()) - 1;
        const char* raw = t->slot(0);
        ASSERT_TRUE(raw);
        EXPECT_FALSE(t->value(raw, memoField).isValid());
        EXPECT_TRUE(t->errorString().startsWith((c.inMemoFile ? dbt : path) + ": ")) << t->errorString().toStdString();
        EXPECT_TRUE(t->errorString().contains(c.fault)) << t->errorString().toStdString();
        // The rest of the row still reads.
        EXPECT_TRUE(t->value(raw, 0).toString().size() > 0);
        // Reading a bad memo must not change either file.
        EXPECT_EQ(readFile(path), dbf);
        EXPECT_EQ(readFile(dbt), memo);
    }
}
