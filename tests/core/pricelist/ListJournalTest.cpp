// The commit journal of a list's tables: a commit, and recovery from every point where a
// process could have died during one.
#include "core/pricelist/ListJournal.h"
#include "core/pricelist/ListLock.h"
#include "core/pricelist/ListSchema.h"
#include "core/tables/Table.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace zt;

namespace {

using namespace ListSchema;

// A list folder with a product table (dBASE with memo file, and a stale index file), a
// range table (Paradox) and a single file that the change removes.
class ListJournalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list = dir.file(QStringLiteral("List"));
        ASSERT_TRUE(QDir().mkpath(list));
        QString error;
        ASSERT_TRUE(Table::create(path(kProducts), fields(ListTable::Products), &error)) << error.toStdString();
        ASSERT_TRUE(Table::create(path(kRanges), fields(ListTable::RetailShipping), &error)) << error.toStdString();
        write(path(kProducts), path(kRanges), {"OLD-1", "OLD-2"}, 5);
        zt::test::writeFile(path(QStringLiteral("PriceLst.Mdx")), "stale index");
        zt::test::writeFile(path(QStringLiteral("SHTable.Dat")), "old shipping");
        oldState = state();
    }

    QString path(const QString& name) const { return QDir(list).filePath(name); }

    // Adds products (code, with a description) and one range to the tables at these paths.
    static void write(const QString& products, const QString& ranges, const QStringList& codes, int rangeTo)
    {
        QString error;
        auto prod = Table::open(products, &error);
        ASSERT_TRUE(prod) << error.toStdString();
        for (const QString& code : codes)
            ASSERT_TRUE(prod->append() && prod->setValue(u"CODE", code) &&
                        prod->setValue(u"PDESC", QStringLiteral("about ") + code) && prod->post())
                << prod->errorString().toStdString();
        auto range = Table::open(ranges, &error);
        ASSERT_TRUE(range) << error.toStdString();
        ASSERT_TRUE(range->append() && range->setValue(u"RangeTo", rangeTo) && range->post())
            << range->errorString().toStdString();
    }

    // The list as a reader sees it: its files, the products with descriptions, the ranges.
    QStringList state() const
    {
        QStringList out = QDir(list).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        out.removeOne(ListLock::FileName); // the lock's file, left by recovery: not part of the list
        QString error;
        auto prod = Table::open(path(kProducts), &error, Table::Access::ReadOnly);
        if (!prod)
            return out << error;
        for (bool more = prod->first(); more && !prod->atEnd(); more = prod->next())
            out << prod->text(u"CODE") + QLatin1Char('=') + prod->text(u"PDESC");
        auto range = Table::open(path(kRanges), &error, Table::Access::ReadOnly);
        if (!range)
            return out << error;
        for (bool more = range->first(); more && !range->atEnd(); more = range->next())
            out << range->text(u"RangeTo");
        return out;
    }

    // Stages new versions of both tables and the removal of the shipping file.
    void stage(ListJournal& journal)
    {
        QString error;
        ASSERT_TRUE(journal.begin(&error)) << error.toStdString();
        ASSERT_TRUE(journal.stageCopy(kProducts, &error)) << error.toStdString();
        ASSERT_TRUE(journal.stageCopy(kRanges, &error)) << error.toStdString();
        QFile::remove(journal.staged(QStringLiteral("PriceLst.Mdx"))); // as a first write drops it
        write(journal.staged(kProducts), journal.staged(kRanges), {"NEW-3"}, 9);
        journal.replaceTable(kProducts);
        journal.replaceTable(kRanges);
        journal.removeFile(QStringLiteral("SHTable.Dat"));
    }

    static const QStringList& newState()
    {
        static const QStringList s{"NShip.db",
                                   "PriceLst.Dbf",
                                   "PriceLst.Dbt",
                                   "OLD-1=about OLD-1",
                                   "OLD-2=about OLD-2",
                                   "NEW-3=about NEW-3",
                                   "5",
                                   "9"};
        return s;
    }

    const QString kProducts = QStringLiteral("PriceLst.Dbf");
    const QString kRanges = QStringLiteral("NShip.db");
    zt::test::TempFolder dir;
    QString list;
    QStringList oldState;
};

TEST_F(ListJournalTest, CommitPutsTheNewVersionsInPlaceAndLeavesNothingBehind)
{
    ASSERT_EQ(oldState, (QStringList{"NShip.db", "PriceLst.Dbf", "PriceLst.Dbt", "PriceLst.Mdx", "SHTable.Dat",
                                     "OLD-1=about OLD-1", "OLD-2=about OLD-2", "5"}));
    {
        ListJournal journal(list);
        stage(journal);
        // Staging leaves the list's own files alone.
        EXPECT_EQ(state(), QStringList{ListJournal::stagingFolderName()} + oldState);
        QString error;
        ASSERT_TRUE(journal.commit(&error)) << error.toStdString();
        EXPECT_TRUE(journal.decided());
    }
    EXPECT_EQ(state(), newState());
}

TEST_F(ListJournalTest, AChangeThatIsNotCommittedLeavesTheListAsItWas)
{
    {
        ListJournal journal(list);
        stage(journal);
    }
    EXPECT_EQ(state(), oldState);
}

TEST_F(ListJournalTest, RecoveryAfterAStopAtAnyPointGivesTheOldOrTheNewList)
{
    // A fresh list for each stopping point, until the commit runs through.
    for (int stopAt = 0;; ++stopAt) {
        SCOPED_TRACE(stopAt);
        QDir(list).removeRecursively();
        SetUp();
        bool decided = false;
        bool done = false;
        {
            ListJournal journal(list);
            stage(journal);
            journal.setStopHook([stopAt](int operation) { return operation < stopAt; });
            QString error;
            done = journal.commit(&error);
            decided = journal.decided();
            EXPECT_TRUE(done || error.endsWith("the change was stopped")) << error.toStdString();
        }
        // Only a decided change leaves a journal.
        EXPECT_FALSE(QFileInfo::exists(path(ListJournal::journalName())) && !decided);
        QString error;
        ASSERT_TRUE(recoverList(list, &error)) << error.toStdString();
        EXPECT_EQ(state(), decided ? newState() : oldState);
        // Recovering again changes nothing.
        ASSERT_TRUE(recoverList(list, &error)) << error.toStdString();
        EXPECT_EQ(state(), decided ? newState() : oldState);
        if (done)
            break;
        ASSERT_LT(stopAt, 100) << "the commit never finished";
    }
}

TEST_F(ListJournalTest, ADamagedJournalIsNotCarriedOut)
{
    const char* const journals[] = {
        "",
        "zantrove list journal 1\nremove\tPriceLst.Dbf\n",             // cut short: no end line
        "zantrove list journal 3\nremove\tPriceLst.Dbf\nend\n",        // unknown version
        "zantrove list journal 2\nrmdir\t..%2FPrice Lists\nend\n",     // outside, once unescaped
        "zantrove list journal 1\nremove\t../PriceLst.Dbf\nend\n",     // outside the list folder
        "zantrove list journal 1\nmove\tA\tPriceLst.Dbf\nend\n",       // unknown step
        "zantrove list journal 1\nmkdir\tA\nend\n",                    // a step version 1 did not have
        "zantrove list journal 1\nrename\tMISSING\tPriceLst.x\nend\n", // nothing to put in place
    };
    for (const char* text : journals) {
        SCOPED_TRACE(text);
        zt::test::writeFile(path(ListJournal::journalName()), text);
        QString error;
        EXPECT_FALSE(recoverList(list, &error));
        EXPECT_FALSE(error.isEmpty());
        QFile::remove(path(ListJournal::journalName()));
        EXPECT_EQ(state(), oldState);
    }
}

TEST_F(ListJournalTest, AnyFileNameAndSubFolderSurviveTheJournal)
{
    // Names with a tab, a line feed, a percent sign and a folder on the way, put in place by recovery from the
    // journal alone; an old folder and file go.
    const QStringList names{QStringLiteral("a\tb.txt"), QStringLiteral("line\nfeed %41.txt"),
                            QStringLiteral("image files/new/p 1.jpg")};
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("old"))));
    zt::test::writeFile(path(QStringLiteral("old/gone.txt")), "old");
    ListJournal journal(list);
    QString error;
    ASSERT_TRUE(journal.begin(&error)) << error.toStdString();
    for (const QString& name : names) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(journal.staged(name)).path()));
        zt::test::writeFile(journal.staged(name), name.toUtf8());
        journal.placeStaged(name);
    }
    journal.removeFile(QStringLiteral("old/gone.txt"));
    journal.removeFolder(QStringLiteral("old"));
    journal.makeFolder(QStringLiteral("html inserts"));
    journal.setStopHook([&journal](int) { return !journal.decided(); });
    EXPECT_FALSE(journal.commit(&error));
    ASSERT_TRUE(journal.decided());
    ASSERT_TRUE(recoverList(list, &error)) << error.toStdString();
    for (const QString& name : names)
        EXPECT_EQ(zt::test::readFile(path(name)), name.toUtf8()) << name.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("old"))));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("html inserts"))).isDir());
    EXPECT_FALSE(hasUnfinishedChange(list));
}

} // namespace
