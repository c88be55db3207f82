// Paths below the program folder and the lay-out of a new program folder.
#include "core/pricelist/Paths.h"
#include "core/tables/Table.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using zt::Paths;
using zt::test::TempFolder;

// native() turns a stored, backslash-separated path into one under programDir(), matching each
// existing component without regard to case and taking the case found on disk, e.g. "price
// lists\LIST 1\PriceLst.Dbf" becomes "Price Lists/List 1/PRICELST.DBF".
TEST(Paths, StoredPathsResolveWithoutRegardToCase)
{
    TempFolder dir;
    QDir().mkpath(dir.file(QStringLiteral("Price Lists/List 1/upload files")));
    zt::test::writeFile(dir.file(QStringLiteral("Price Lists/List 1/PRICELST.DBF")), "x");
    const Paths paths(dir.path());
    const QString root = paths.programDir();
    // programDir() ends in a slash, so a resolved path is that folder followed directly by the
    // relative part.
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
    // A trailing backslash comes back as a trailing slash, and forward slashes in a stored path
    // are taken as they are.
    for (const auto& c : cases)
        EXPECT_EQ(paths.native(QString::fromLatin1(c.stored)), root + QString::fromLatin1(c.native)) << c.stored;
}

TEST(Paths, OnlyANewOrEmptyFolderIsLaidOut)
{
    TempFolder dir;
    QString error;
    const QString fresh = dir.file(QStringLiteral("fresh"));
    // A folder that does not exist yet is made into a program folder holding every installed
    // folder; a second call on it succeeds because it already is one.
    ASSERT_TRUE(Paths::prepareProgramFolder(fresh, QStringLiteral(ZT_BUILD_DIR), &error)) << error.toStdString();
    for (const QString& folder : Paths::installedFolders())
        EXPECT_TRUE(QFileInfo(fresh + QLatin1Char('/') + folder).isDir()) << folder.toStdString();
    EXPECT_TRUE(Paths::prepareProgramFolder(fresh, QStringLiteral(ZT_BUILD_DIR), &error)); // a program folder
    // A used program folder lends its templates, not its lists.
    const QString second = dir.file(QStringLiteral("second"));
    zt::test::writeFile(fresh + QStringLiteral("/Price Lists/mine.txt"), "list");
    {
        // The braces end the table's life before layOut copies the folder; the row added here must
        // not reach the copy.
        auto reg = zt::Table::open(fresh + QStringLiteral("/Db-d/Sequences.Dbf"), &error);
        ASSERT_TRUE(reg);
        ASSERT_TRUE(reg->append() && reg->setValue(u"PLNAME", QStringLiteral("Used")) && reg->post());
    }
    // Copying from a used program folder brings over the templates such as Pl3.Dbf and the folder
    // tree, gives an empty registry and leaves behind files the user put in Price Lists.
    ASSERT_TRUE(Paths::layOut(second, fresh, &error)) << error.toStdString();
    auto copied = zt::Table::open(second + QStringLiteral("/Db-d/Sequences.Dbf"), &error);
    ASSERT_TRUE(copied);
    EXPECT_TRUE(copied->isEmpty());
    EXPECT_TRUE(QFileInfo::exists(second + QStringLiteral("/Db-d/Pl3.Dbf")));
    EXPECT_TRUE(QFileInfo(second + QStringLiteral("/Backup Files/Price Lists")).isDir());
    EXPECT_FALSE(QFileInfo::exists(second + QStringLiteral("/Price Lists/mine.txt")));

    // A non-empty folder that is not a program folder is refused, the error names it, and nothing
    // is added to it.
    const QString busy = dir.file(QStringLiteral("busy"));
    QDir().mkpath(busy);
    zt::test::writeFile(busy + QStringLiteral("/notes.txt"), "mine");
    EXPECT_FALSE(Paths::prepareProgramFolder(busy, QStringLiteral(ZT_BUILD_DIR), &error));
    EXPECT_TRUE(error.contains(busy)) << error.toStdString();
    EXPECT_EQ(QDir(busy).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("notes.txt")});
}

// A newer installation replaces the copies a program folder still has unchanged, and keeps what
// was changed there (New edits the tax-region template) and the registry.
TEST(Paths, ANewerInstalledSetReplacesOnlyUnchangedCopies)
{
    TempFolder dir;
    QString error;
    const QString installed = dir.file(QStringLiteral("installed"));
    const QString program = dir.file(QStringLiteral("program"));
    // installed is laid out from the build, then program from installed, so both start with the
    // same copies.
    ASSERT_TRUE(Paths::layOut(installed, QStringLiteral(ZT_BUILD_DIR), &error)) << error.toStdString();
    ASSERT_TRUE(Paths::layOut(program, installed, &error)) << error.toStdString();
    const auto at = [](const QString& root, const char* name) { return root + QLatin1Char('/') + QLatin1String(name); };
    {
        auto reg = zt::Table::open(at(program, "Db-d/Sequences.Dbf"), &error);
        ASSERT_TRUE(reg);
        ASSERT_TRUE(reg->append() && reg->setValue(u"PLNAME", QStringLiteral("Mine")) && reg->post());
    }
    // TaxRegions.db is a template changed in the program folder, so a newer installed copy must
    // not overwrite it.
    zt::test::writeFile(at(program, "Db-d/TaxRegions.db"), "edited here");

    // The newer set: a changed table (both of its files), template, help page, and a new page.
    for (const char* name : {"Db-d/Pl3.Dbf", "Db-d/Pl3.Dbt", "Db-d/TaxRegions.db", "Help Files/hlp0400.html"})
        zt::test::writeFile(at(installed, name), QByteArray("newer ") + name);
    // A file that only the newer set has is copied in as well.
    zt::test::writeFile(at(installed, "Help Files/new.rtf"), "{\\rtf1 new}");
    // Pl2.Dbf stays the same in installed, so its program copy must still match it afterwards.
    const QByteArray unchanged = zt::test::readFile(at(installed, "Db-d/Pl2.Dbf"));

    // Only copies still equal to what was installed before are replaced; the edited template keeps
    // its text and the registry keeps its one row.
    ASSERT_TRUE(Paths::prepareProgramFolder(program, installed, &error)) << error.toStdString();
    for (const char* name : {"Db-d/Pl3.Dbf", "Db-d/Pl3.Dbt", "Help Files/hlp0400.html", "Help Files/new.rtf"})
        EXPECT_EQ(zt::test::readFile(at(program, name)), zt::test::readFile(at(installed, name))) << name;
    EXPECT_EQ(zt::test::readFile(at(program, "Db-d/TaxRegions.db")), "edited here");
    EXPECT_EQ(zt::test::readFile(at(program, "Db-d/Pl2.Dbf")), unchanged);
    auto reg = zt::Table::open(at(program, "Db-d/Sequences.Dbf"), &error);
    ASSERT_TRUE(reg);
    EXPECT_EQ(reg->rowCount(), 1);

    // A copy changed here stays changed through later installations too.
    zt::test::writeFile(at(installed, "Db-d/TaxRegions.db"), "newer still");
    // The program copy differs from both installed versions, so it is kept once more.
    ASSERT_TRUE(Paths::prepareProgramFolder(program, installed, &error)) << error.toStdString();
    EXPECT_EQ(zt::test::readFile(at(program, "Db-d/TaxRegions.db")), "edited here");
}

// A first start killed while it copied the installed files is finished by the next one.
TEST(Paths, ALayOutCutShortIsFinishedNextTime)
{
    // Removing every Sequences.* file and Pl3.Dbf stands for a lay-out stopped part way;
    // prepareProgramFolder must copy back what is missing rather than refuse the non-empty folder.
    TempFolder dir;
    QString error;
    const QString program = dir.file(QStringLiteral("program"));
    ASSERT_TRUE(Paths::layOut(program, QStringLiteral(ZT_BUILD_DIR), &error)) << error.toStdString();
    for (const QString& f : QDir(program + QStringLiteral("/Db-d")).entryList({QStringLiteral("Sequences.*")}))
        ASSERT_TRUE(QFile::remove(program + QStringLiteral("/Db-d/") + f));
    ASSERT_TRUE(QFile::remove(program + QStringLiteral("/Db-d/Pl3.Dbf")));

    ASSERT_TRUE(Paths::prepareProgramFolder(program, QStringLiteral(ZT_BUILD_DIR), &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(program + QStringLiteral("/Db-d/Sequences.Dbf")));
    EXPECT_TRUE(QFileInfo::exists(program + QStringLiteral("/Db-d/Pl3.Dbf")));
}
