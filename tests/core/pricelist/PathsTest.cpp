// Paths below the program folder and the lay-out of a new program folder.
#include "core/pricelist/Paths.h"
#include "core/tables/Table.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using zt::Paths;
using zt::test::TempFolder;

TEST(Paths, StoredPathsResolveWithoutRegardToCase)
{
    TempFolder dir;
    QDir().mkpath(dir.file(QStringLiteral("Price Lists/List 1/upload files")));
    zt::test::writeFile(dir.file(QStringLiteral("Price Lists/List 1/PRICELST.DBF")), "x");
    const Paths paths(dir.path());
    const QString root = paths.programDir();
    EXPECT_TRUE(root.endsWith(QLatin1Char('/')));
    const struct {
        const char* stored;
        const char* native;
    } cases[] = {
        {"price lists\\LIST 1\\PriceLst.Dbf", "Price Lists/List 1/PRICELST.DBF"},
        {"Price Lists\\List 1\\Upload Files\\", "Price Lists/List 1/upload files/"},
        // Missing components keep the case given, below the last one that exists.
        {"Price Lists\\List 1\\Upload Files\\tradeacc\\r1.html", "Price Lists/List 1/upload files/tradeacc/r1.html"},
        {"Price Lists/New List/", "Price Lists/New List/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paths.native(QString::fromLatin1(c.stored)), root + QString::fromLatin1(c.native)) << c.stored;
}

TEST(Paths, OnlyANewOrEmptyFolderIsLaidOut)
{
    TempFolder dir;
    QString error;
    const QString fresh = dir.file(QStringLiteral("fresh"));
    ASSERT_TRUE(Paths::prepareProgramFolder(fresh, QStringLiteral(ZT_BUILD_DIR), &error)) << error.toStdString();
    for (const QString& folder : Paths::installedFolders())
        EXPECT_TRUE(QFileInfo(fresh + QLatin1Char('/') + folder).isDir()) << folder.toStdString();
    EXPECT_TRUE(Paths::prepareProgramFolder(fresh, QStringLiteral(ZT_BUILD_DIR), &error)); // a program folder
    // A used program folder lends its templates, not its lists.
    const QString second = dir.file(QStringLiteral("second"));
    zt::test::writeFile(fresh + QStringLiteral("/Price Lists/mine.txt"), "list");
    {
        auto reg = zt::Table::open(fresh + QStringLiteral("/Db-d/Sequences.Dbf"), &error);
        ASSERT_TRUE(reg);
        ASSERT_TRUE(reg->append() && reg->setValue(u"PLNAME", QStringLiteral("Used")) && reg->post());
    }
    ASSERT_TRUE(Paths::layOut(second, fresh, &error)) << error.toStdString();
    auto copied = zt::Table::open(second + QStringLiteral("/Db-d/Sequences.Dbf"), &error);
    ASSERT_TRUE(copied);
    EXPECT_TRUE(copied->isEmpty());
    EXPECT_TRUE(QFileInfo::exists(second + QStringLiteral("/Db-d/Pl3.Dbf")));
    EXPECT_TRUE(QFileInfo(second + QStringLiteral("/Backup Files/Price Lists")).isDir());
    EXPECT_FALSE(QFileInfo::exists(second + QStringLiteral("/Price Lists/mine.txt")));

    const QString busy = dir.file(QStringLiteral("busy"));
    QDir().mkpath(busy);
    zt::test::writeFile(busy + QStringLiteral("/notes.txt"), "mine");
    EXPECT_FALSE(Paths::prepareProgramFolder(busy, QStringLiteral(ZT_BUILD_DIR), &error));
    EXPECT_TRUE(error.contains(busy)) << error.toStdString();
    EXPECT_EQ(QDir(busy).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("notes.txt")});
}
