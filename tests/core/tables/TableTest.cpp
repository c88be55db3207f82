// The cursor over both formats: order, range, editing, deletion, exclusive use, rename.
#include "core/tables/Table.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include <gtest/gtest.h>

using zt::FieldDef;
using zt::FieldList;
using zt::Table;
using zt::test::TempFolder;

namespace {

struct Format {
    const char* name;
    const char* file;
    FieldList fields;
};

// The same four fields in each format: a code, a category key, a price and a flag.
Format dbaseFormat()
{
    return {"dBASE",
            "Items.Dbf",
            {FieldDef::dbase("CODE", 'C', 10), FieldDef::dbase("CATID", 'N', 10, 0),
             FieldDef::dbase("PRICE", 'N', 12, 2), FieldDef::dbase("FLAG", 'L', 1), FieldDef::dbase("NOTES", 'M', 10)}};
}

Format paradoxFormat()
{
    // Paradox names are in mixed case while the tests address them as CODE, catid or Price, so
    // every lookup here depends on field names matching without regard to case.
    return {"Paradox",
            "Items.db",
            {FieldDef::paradox("Code", 'A', 10), FieldDef::paradox("CatId", 'N'), FieldDef::paradox("Price", '$'),
             FieldDef::paradox("Flag", 'L')}};
}

class TableTest : public ::testing::TestWithParam<Format (*)()> {
protected:
    void SetUp() override
    {
        format = GetParam()();
        path = dir.file(QString::fromLatin1(format.file));
        QString error;
        // The table is created before any test body runs, so each test starts from an existing,
        // empty table at `path`. A failed create aborts the test here.
        ASSERT_TRUE(Table::create(path, format.fields, &error)) << error.toStdString();
    }

    // Uses EXPECT because gtest's ASSERT macros cannot be used in a function returning a value. On
    // failure it returns null and the caller must check before dereferencing.
    std::unique_ptr<Table> open(Table::Access access = Table::Access::Shared)
    {
        QString error;
        auto table = Table::open(path, &error, access);
        EXPECT_TRUE(table) << error.toStdString();
        return table;
    }

    // Appends rows of (code, catid, price, flag).
    void addRows(Table& t, const QList<std::tuple<QString, int, double, bool>>& rows)
    {
        // Each row goes through append, setValue and post, with field names in a different case on
        // each line. An ASSERT failure here only returns from the helper, so the calling test
        // keeps running.
        for (const auto& [code, cat, price, flag] : rows) {
            ASSERT_TRUE(t.append());
            ASSERT_TRUE(t.setValue(u"code", code)) << t.errorString().toStdString();
            ASSERT_TRUE(t.setValue(u"CATID", cat));
            ASSERT_TRUE(t.setValue(u"Price", price));
            ASSERT_TRUE(t.setValue(u"flag", flag));
            ASSERT_TRUE(t.post()) << t.errorString().toStdString();
        }
    }

    QStringList codes(Table& t)
    {
        QStringList out;
        // Walks the rows under the current order and range and leaves the cursor at the end. Tests
        // that read a row afterwards call first() or last() again.
        for (t.first(); !t.atEnd(); t.next())
            out.append(t.text(u"CODE"));
        return out;
    }

    TempFolder dir;
    Format format;
    QString path;
};

TEST_P(TableTest, RowsReadBackAfterReopenWithFieldNamesInAnyCase)
{
    {
        // The inner block closes the table before it is opened again, so the values below are read
        // back from the files, not from memory.
        auto t = open();
        EXPECT_TRUE(t->isEmpty());
        EXPECT_TRUE(t->atEnd());
        addRows(*t, {{"A1", 1, 12.5, true}, {"B2", 2, 0.05, false}});
        ASSERT_TRUE(t->append());
        ASSERT_TRUE(t->setValue(u"CODE", QStringLiteral("C3"))); // everything else stays null
        ASSERT_TRUE(t->post());
    }
    auto t = open();
    ASSERT_EQ(t->rowCount(), 3);
    EXPECT_EQ(codes(*t), (QStringList{"A1", "B2", "C3"}));
    t->first();
    EXPECT_EQ(t->number(u"price"), 12.5);
    EXPECT_EQ(t->integer(u"CatID"), 1);
    EXPECT_TRUE(t->logical(u"FLAG"));
    // row() counts from zero: with three rows, last() gives 2.
    t->last();
    EXPECT_EQ(t->row(), 2);
    // A null numeric field reads as 0 through number() and "0" through text(), and a null logical
    // field reads as false.
    EXPECT_TRUE(t->isNull(u"Price"));
    EXPECT_EQ(t->number(u"Price"), 0);
    EXPECT_FALSE(t->logical(u"Flag"));
    EXPECT_EQ(t->text(u"Price"), "0");
    EXPECT_EQ(t->fieldIndex(u"nosuch"), -1);
}

TEST_P(TableTest, OrderAndRangeFollowEdits)
{
    auto t = open();
    addRows(*t,
            {{"p1", 2, 1, false}, {"p2", 1, 1, false}, {"p3", 2, 1, false}, {"p4", 1, 1, false}, {"p5", 3, 1, false}});
    // Order by CATID gives cat 1 (p2, p4), then cat 2 (p1, p3), then cat 3 (p5).
    ASSERT_TRUE(t->setOrder({"catid"}));
    EXPECT_EQ(codes(*t), (QStringList{"p2", "p4", "p1", "p3", "p5"})); // ties keep file order

    // The range keeps only the rows whose ordering key equals 2, and rowCount then counts only
    // those rows.
    ASSERT_TRUE(t->setRange(u"CATID", 2));
    EXPECT_EQ(codes(*t), (QStringList{"p1", "p3"}));
    EXPECT_EQ(t->rowCount(), 2);

    // A new row of the range appears in it; an edited key leaves it.
    addRows(*t, {{"p6", 2, 1, false}});
    // After post the cursor is on the new row, which falls inside the range.
    EXPECT_EQ(t->text(u"CODE"), "p6");
    EXPECT_EQ(codes(*t), (QStringList{"p1", "p3", "p6"}));
    t->first();
    ASSERT_TRUE(t->edit());
    ASSERT_TRUE(t->setValue(u"CATID", 3));
    ASSERT_TRUE(t->post());
    // p1 now has CATID 3, so it leaves the cat-2 range as soon as it is posted.
    EXPECT_EQ(codes(*t), (QStringList{"p3", "p6"}));

    t->clearRange();
    // Without the range, p1 now sorts with p5 under cat 3, and comes before it by file order.
    EXPECT_EQ(codes(*t), (QStringList{"p2", "p4", "p3", "p6", "p1", "p5"}));
    ASSERT_TRUE(t->setOrder({}));
    // An empty order list returns to file order, in which the edited p1 stays first.
    EXPECT_EQ(codes(*t), (QStringList{"p1", "p2", "p3", "p4", "p5", "p6"}));
    EXPECT_FALSE(t->setOrder({"nosuch"}));
}

TEST_P(TableTest, CancelLeavesTheRowAndRefusalsKeepTheBuffer)
{
    auto t = open();
    addRows(*t, {{"keep", 1, 9.99, true}});
    ASSERT_TRUE(t->edit());
    ASSERT_TRUE(t->setValue(u"CODE", QStringLiteral("changed")));
    EXPECT_EQ(t->text(u"CODE"), "changed");
    EXPECT_FALSE(t->next()); // no moving while editing
    t->cancel();
    EXPECT_EQ(t->text(u"CODE"), "keep");

    ASSERT_TRUE(t->edit());
    // The 20-character value exceeds the width of ten and is refused, and the error message names
    // the field.
    EXPECT_FALSE(t->setValue(u"CODE", QStringLiteral("far too long for ten")));
    EXPECT_TRUE(t->errorString().contains(QStringLiteral("CODE"), Qt::CaseInsensitive))
        << t->errorString().toStdString();
    EXPECT_FALSE(t->setValue(u"CODE", QString::fromUtf8("\u0151"))); // not in Windows-1252
    // Refused values leave the edit buffer as it was.
    EXPECT_EQ(t->text(u"CODE"), "keep");
    // Six characters, with é and € both encodable, so the value fits the field.
    ASSERT_TRUE(t->setValue(u"CODE", QString::fromUtf8("Café €")));
    ASSERT_TRUE(t->post());
    t.reset();
    t = open();
    EXPECT_EQ(t->text(u"CODE"), QString::fromUtf8("Café €"));
    // Editing rewrites the row in place and adds none.
    EXPECT_EQ(t->rowCount(), 1);
}

TEST_P(TableTest, DeleteMovesToTheNextRowAndStaysDeleted)
{
    {
        auto t = open();
        addRows(*t, {{"a", 1, 1, false}, {"b", 1, 1, false}, {"c", 1, 1, false}});
        t->first();
        t->next();
        // Deleting "b" at row 1 moves the cursor to "c", which now occupies row 1.
        ASSERT_TRUE(t->deleteRow());
        EXPECT_EQ(t->text(u"CODE"), "c");
        EXPECT_EQ(t->row(), 1);
        ASSERT_TRUE(t->deleteRow()); // the last row: the cursor falls back to the new last row
        EXPECT_EQ(t->text(u"CODE"), "a");
        EXPECT_EQ(t->rowCount(), 1);
        addRows(*t, {{"d", 1, 1, false}});
    }
    auto t = open(Table::Access::Exclusive);
    // Deleted rows stay hidden after reopening, even before pack.
    EXPECT_EQ(codes(*t), (QStringList{"a", "d"}));
    ASSERT_TRUE(t->pack()) << t->errorString().toStdString();
    EXPECT_EQ(codes(*t), (QStringList{"a", "d"}));
    t->first();
    ASSERT_TRUE(t->deleteRow());
    ASSERT_TRUE(t->deleteRow());
    EXPECT_TRUE(t->isEmpty());
    EXPECT_TRUE(t->atEnd());
    // With no rows left, deleteRow fails.
    EXPECT_FALSE(t->deleteRow());
}

TEST_P(TableTest, ExclusiveUseShutsOutOtherOpens)
{
    QString error;
    {
        auto shared = open();
        // A shared open blocks an exclusive one, and the error message includes the path.
        EXPECT_FALSE(Table::open(path, &error, Table::Access::Exclusive));
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_FALSE(shared->pack()); // pack needs exclusive use
        // Read-only and shared opens can coexist.
        auto second = open(Table::Access::ReadOnly);
        EXPECT_TRUE(second);
    }
    {
        auto exclusive = open(Table::Access::Exclusive);
        ASSERT_TRUE(exclusive);
        error.clear();
        // An exclusive holder shuts out even read-only opens, and rename is refused while the
        // table is in use.
        EXPECT_FALSE(Table::open(path, &error, Table::Access::ReadOnly));
        EXPECT_TRUE(error.contains(QStringLiteral("exclusive"))) << error.toStdString();
        EXPECT_FALSE(Table::rename(path, dir.file(QStringLiteral("Other.x")), &error));
    }
    // Destroying the handles at the end of each block released their locks.
    EXPECT_TRUE(open(Table::Access::Exclusive));
}

TEST_P(TableTest, ReadOnlyRefusesEdits)
{
    auto t = open(Table::Access::ReadOnly);
    EXPECT_FALSE(t->append());
    EXPECT_FALSE(t->edit());
}

TEST_P(TableTest, RenameTakesEveryCompanionFile)
{
    // Gives "Items" for both formats.
    const QString stem = QFileInfo(path).completeBaseName();
    // Same stem with another suffix, so it is a companion. ItemsOther.dbf only shares a prefix and
    // is not one.
    zt::test::writeFile(dir.file(stem + QStringLiteral(".Xtra")), "companion");
    zt::test::writeFile(dir.file(stem + QStringLiteral("Other.dbf")), "not a companion");
    const QStringList before = Table::tableFiles(path);
    ASSERT_GE(before.size(), 2);

    const QString target = dir.file(QStringLiteral("Renamed") + QLatin1Char('.') + QFileInfo(path).suffix());
    QString error;
    ASSERT_TRUE(Table::rename(path, target, &error)) << error.toStdString();
    EXPECT_TRUE(Table::tableFiles(path).isEmpty());
    const QStringList after = Table::tableFiles(target);
    EXPECT_EQ(after.size(), before.size());
    // The companion keeps its own suffix under the new stem.
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("Renamed.Xtra"))));
    EXPECT_TRUE(QFileInfo::exists(dir.file(stem + QStringLiteral("Other.dbf"))));
    EXPECT_TRUE(Table::open(target, &error));

    // A target that exists stops the rename before any file moves.
    zt::test::writeFile(dir.file(QStringLiteral("Third.XTRA")), "in the way");
    // Renaming to "third" would move Renamed.Xtra onto Third.XTRA. The clash is found although the
    // case differs and the target's suffix is unrelated.
    EXPECT_FALSE(Table::rename(target, dir.file(QStringLiteral("third.any")), &error));
    EXPECT_EQ(Table::tableFiles(target).size(), before.size());
}

TEST_P(TableTest, OpenMatchesTheFileNameWithoutRegardToCase)
{
    QString error;
    // Only the file name is upper-cased; the directory part is kept as it is.
    const QString other = QFileInfo(path).dir().filePath(QFileInfo(path).fileName().toUpper());
    EXPECT_TRUE(Table::open(other, &error)) << error.toStdString();
    EXPECT_FALSE(Table::create(path, format.fields, &error)); // never replaces a table
    EXPECT_FALSE(Table::open(dir.file(QStringLiteral("missing.dbf")), &error));
    // The error names the file that could not be found.
    EXPECT_TRUE(error.contains(QStringLiteral("missing.dbf")));
}

TEST_P(TableTest, ReopenReadsANewVersionPutInPlaceWithOrderRangeAndLock)
{
    auto t = open(Table::Access::Exclusive);
    addRows(*t, {{"p1", 2, 1, false}, {"p2", 1, 1, false}});
    // The calculated value is CATID times two, so a cat-2 row gives 4.
    t->addCalculatedField(QStringLiteral("Twice"), zt::FieldKind::Number,
                          [](const Table& row) { return row.number(u"CATID") * 2; });
    ASSERT_TRUE(t->setOrder({"CATID"}));
    ASSERT_TRUE(t->setRange(u"CATID", 2));

    // A new version written beside the table and renamed over its files.
    const QString copy = dir.file(QStringLiteral("New.") + QFileInfo(path).suffix());
    // Copies every file of the table to the stem "New", keeping each suffix.
    for (const QString& file : Table::tableFiles(path))
        ASSERT_TRUE(QFile::copy(file, dir.file(QStringLiteral("New.") + QFileInfo(file).suffix())));
    {
        QString error;
        // The copy is a separate set of files, so the exclusive lock held by `t` does not block
        // it.
        auto next = Table::open(copy, &error, Table::Access::Exclusive);
        ASSERT_TRUE(next) << error.toStdString();
        addRows(*next, {{"p3", 2, 1, false}, {"p0", 2, 1, false}});
    }
    // std::rename replaces the files underneath the open table without going through Table.
    for (const QString& file : Table::tableFiles(copy))
        ASSERT_TRUE(std::rename(QFile::encodeName(file).constData(),
                                QFile::encodeName(dir.file(QFileInfo(path).completeBaseName() + QLatin1Char('.') +
                                                           QFileInfo(file).suffix()))
                                    .constData()) == 0);
    EXPECT_EQ(codes(*t), (QStringList{"p1"})); // still the old version

    ASSERT_TRUE(t->reopen()) << t->errorString().toStdString();
    // Reopening applies the order, the range and the calculated field again: the cat-2 rows in
    // file order are p1, p3, p0.
    EXPECT_EQ(codes(*t), (QStringList{"p1", "p3", "p0"}));
    EXPECT_EQ(t->number(t->fieldIndex(u"Twice")), 4);
    t->clearRange();
    // With the range cleared, p2 (cat 1) sorts first.
    EXPECT_EQ(codes(*t), (QStringList{"p2", "p1", "p3", "p0"}));
    QString error;
    EXPECT_FALSE(Table::open(path, &error)) << "the reopened table keeps its exclusive use";
}

INSTANTIATE_TEST_SUITE_P(Formats, TableTest, ::testing::Values(&dbaseFormat, &paradoxFormat),
                         [](const auto& p) { return std::string(p.param().name); });

TEST_P(TableTest, AWriteOverWhatAnotherProgramChangedSinceItWasReadIsRefusedAndTheRowReadAgain)
{
    auto setUp = open();
    addRows(*setUp, {{"A1", 1, 12.5, true}, {"B2", 2, 3.0, false}});
    // Closes the handle that wrote the rows, so both opens below read the same stored state.
    setUp.reset();
    // Two programs with the same table open: `mine` begins an edit, `theirs` changes the same row meanwhile.
    auto mine = open();
    auto theirs = open();
    // `mine` reads row A1 into its buffer before `theirs` writes to it.
    ASSERT_TRUE(mine->first() && mine->edit() && mine->setValue(u"PRICE", 20.0));
    ASSERT_TRUE(theirs->first() && theirs->edit() && theirs->setValue(u"CODE", QStringLiteral("A1-theirs")));
    ASSERT_TRUE(theirs->post()) << theirs->errorString().toStdString();

    // The stored row no longer matches what `mine` read, so its post is refused.
    EXPECT_FALSE(mine->post());
    EXPECT_TRUE(mine->changedOnDisk());
    EXPECT_TRUE(mine->errorString().contains(QStringLiteral("another program changed this row")))
        << mine->errorString().toStdString();
    // The edit is dropped and the cursor is back in browse state.
    EXPECT_EQ(mine->state(), Table::State::Browse);
    // The row is read again: their change shows, mine is gone, and a new edit from there is saved.
    ASSERT_TRUE(mine->first());
    EXPECT_EQ(mine->text(u"CODE"), QStringLiteral("A1-theirs"));
    // The 20.0 that `mine` set was discarded, so the old price of 12.5 shows.
    EXPECT_EQ(mine->number(u"PRICE"), 12.5);
    ASSERT_TRUE(mine->edit() && mine->setValue(u"PRICE", 20.0));
    EXPECT_TRUE(mine->post()) << mine->errorString().toStdString();
    // A successful post clears the changed-on-disk flag.
    EXPECT_FALSE(mine->changedOnDisk());
    mine.reset();
    theirs.reset();

    auto after = open();
    ASSERT_TRUE(after->first());
    EXPECT_EQ(after->text(u"CODE"), QStringLiteral("A1-theirs"));
    EXPECT_EQ(after->number(u"PRICE"), 20.0);
    EXPECT_EQ(codes(*after), (QStringList{"A1-theirs", "B2"}));
}

// Not parameterized, because only the dBASE field list has a memo field.
TEST(Table, MemoEditsThroughTheRowBuffer)
{
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("Memo.dbf"));
    QString error;
    ASSERT_TRUE(Table::create(path, dbaseFormat().fields, &error)) << error.toStdString();
    auto t = Table::open(path, &error);
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->append());
    // The CR LF pair inside the memo is stored and read back unchanged.
    ASSERT_TRUE(t->setValue(u"notes", QStringLiteral("line one\r\nline two")));
    EXPECT_EQ(t->text(u"NOTES"), "line one\r\nline two");
    ASSERT_TRUE(t->post());
    ASSERT_TRUE(t->edit());
    ASSERT_TRUE(t->setValue(u"NOTES", QStringLiteral("replaced")));
    t->cancel();
    // Cancel brings back the posted memo text, not the text set during the edit.
    EXPECT_EQ(t->text(u"NOTES"), "line one\r\nline two");
    t.reset();
    t = Table::open(path, &error);
    // After the reopen the cursor is on the first row and shows the posted memo.
    EXPECT_EQ(t->text(u"NOTES"), "line one\r\nline two");
}

} // namespace
