// Start-up of the desktop program: the registry and the program folder it needs.
#include "support/UiTestSupport.h"

#include "core/pricelist/Paths.h"
#include "core/tables/Table.h"
#include "gui/manager/ProgramStart.h"
#include "support/OldListBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>

#include <unistd.h>

using namespace zt;
using zt::test::ProgramFolder;
using zt::test::TempFolder;

namespace {

// A laid-out folder whose store the program itself opens (openProgramFolder).
class UiStartupTest : public ::testing::Test {
protected:
    // Fails the test before it starts if the program folder could not be laid out. The folder's
    // store stays closed so that openProgramFolder opens the registry itself.
    void SetUp() override { ASSERT_TRUE(folder.ok()) << folder.error().toStdString(); }
    // The registry table's path inside the folder. The tests below delete this file, overwrite it
    // or check that it is unchanged.
    QString registry() const { return folder.native(QStringLiteral("Db-d\\Sequences.Dbf")); }
    ProgramFolder folder{ProgramFolder::Store::Closed};
};

TEST_F(UiStartupTest, AnEmptyRegistryOpensWithoutAMessage)
{
    QString error;
    // A freshly laid-out folder has an empty registry, which must open with a non-null result
    // rather than be reported as a problem.
    auto data = openProgramFolder(folder.paths(), &error);
    ASSERT_NE(data, nullptr) << error.toStdString();
    EXPECT_TRUE(data->registry()->isEmpty());
}

TEST_F(UiStartupTest, AMissingRegistryIsNamed)
{
    // The removal must succeed, which shows the file was there to begin with.
    ASSERT_TRUE(QFile::remove(registry()));
    QString error;
    EXPECT_EQ(openProgramFolder(folder.paths(), &error), nullptr);
    // The message names the missing file with the platform's own separators, so the path is
    // compared in that form.
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(registry()))) << error.toStdString();
    // Opening must not quietly create a new, empty registry in place of the missing one.
    EXPECT_FALSE(QFile::exists(registry()));
}

TEST_F(UiStartupTest, ACorruptRegistryIsNamedAndLeftAsItIs)
{
    // The explicit length of 27 writes the whole run: the leading byte plus 26 characters.
    const QByteArray garbage("\x03this is not a table at all", 27);
    zt::test::writeFile(registry(), garbage);
    QString error;
    EXPECT_EQ(openProgramFolder(folder.paths(), &error), nullptr);
    // A case-insensitive match only asks that the message name the table.
    EXPECT_TRUE(error.contains(QStringLiteral("Sequences"), Qt::CaseInsensitive)) << error.toStdString();
    // The file must be unchanged, byte for byte, after the failed open.
    EXPECT_EQ(zt::test::readFile(registry()), garbage);
}

TEST_F(UiStartupTest, AFolderThatCannotBeWrittenIsRefused)
{
    // File permissions do not stop the superuser from writing, so the refusal could not happen.
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser may write anywhere";
    const QString db = folder.native(QStringLiteral("Db-d"));
    // Owner read and execute only: the folder can still be listed and entered but not written.
    ASSERT_TRUE(QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QString error;
    EXPECT_EQ(openProgramFolder(folder.paths(), &error), nullptr);
    // Write permission is given back before the message check, so the folder is writable again
    // whatever that check finds.
    QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(error.contains(QStringLiteral("cannot write"))) << error.toStdString();
}

// What the program does before it opens the registry: a folder of the older version gets the
// installed folders, and its lists come into the registry as the program starts.
TEST(UiStartupFolderTest, AFolderOfTheOlderVersionStartsWithItsLists)
{
    TempFolder dir;
    const QString old = dir.file(QStringLiteral("old"));
    QString error;
    ASSERT_TRUE(zt::test::OldListBuilder::writeListsConfig(old, {QStringLiteral("Shop")}, &error));
    ASSERT_TRUE(
        zt::test::OldListBuilder::writeSettingsConfig(old, {{QStringLiteral("Upg"), QStringLiteral("1e")}}, &error));
    // Copies the installed folders from the build directory into the folder of the older version
    // before it is opened.
    ASSERT_TRUE(Paths::prepareProgramFolder(old, QStringLiteral(ZT_BUILD_DIR), &error)) << error.toStdString();
    auto data = openProgramFolder(Paths(old), &error);
    ASSERT_NE(data, nullptr) << error.toStdString();
    // One list was written, so exactly one registry row must exist. Its UGVERSION comes from the
    // old settings' Upg value, "1e".
    ASSERT_EQ(data->registry()->rowCount(), 1);
    // Moves to the only row before its fields are read.
    data->registry()->first();
    EXPECT_EQ(data->registry()->text(u"PLNAME"), QStringLiteral("Shop"));
    EXPECT_EQ(data->registry()->text(u"UGVERSION"), QStringLiteral("1e"));

    // A folder holding something else is still refused, and left as it was.
    const QString other = dir.file(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other));
    zt::test::writeFile(other + QStringLiteral("/notes.txt"), "mine");
    EXPECT_FALSE(Paths::prepareProgramFolder(other, QStringLiteral(ZT_BUILD_DIR), &error));
    // Hidden entries are listed too, so the refused folder must not gain even a hidden file.
    EXPECT_EQ(QDir(other).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("notes.txt")});
}

} // namespace
