// zantrove-cli lists, new, prices, backup and restore on a fresh program folder.
#include "core/pricelist/ListSchema.h"
#include "core/tables/Table.h"
#include "support/OldListBuilder.h"
#include "support/TestUtil.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

using zt::test::ProcessResult;
using zt::test::TempFolder;

namespace {

// Fixture whose program folder is a "Shop" subfolder of a fresh temporary folder; it does not
// exist until the first command lays it out.
class ListCommands : public ::testing::Test {
protected:
    // The arguments are taken by value so the pair can be prepended in place; prepending the path
    // first and then the flag gives "--program-dir <path>" at the front.
    ProcessResult cli(QStringList args)
    {
        args.prepend(programDir());
        args.prepend(QStringLiteral("--program-dir"));
        return zt::test::run(QStringLiteral(ZT_CLI_PATH), args);
    }
    QString programDir() const { return dir.file(QStringLiteral("Shop")); }
    QString out(const ProcessResult& r) const { return QString::fromUtf8(r.out); }

    TempFolder dir;
};

TEST_F(ListCommands, NewListsPricesAndBackUpInAFreshFolder)
{
    // A new folder is laid out from the installed files.
    auto r = cli({QStringLiteral("lists")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // A fresh folder lists only the CSV header, and the same run creates the registry table
    // Sequences.Dbf in Db-d.
    EXPECT_EQ(out(r), "Name,PriceList Path,Calc Method\n");
    EXPECT_TRUE(QFileInfo::exists(programDir() + QStringLiteral("/Db-d/Sequences.Dbf")));

    r = cli({QStringLiteral("new"), QStringLiteral("Main Shop")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // new prints the new list's folder relative to the program folder; the first list takes
    // Default.
    EXPECT_EQ(out(r), "Price Lists\\Default\\\n");
    r = cli({QStringLiteral("new"), QStringLiteral("Trade, \"B\""), QStringLiteral("--empty"),
             QStringLiteral("--calc-method"), QStringLiteral("3"), QStringLiteral("--regional-tax")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The second list takes "List 1"; --empty is why its prices later hold only a header.
    EXPECT_EQ(out(r), "Price Lists\\List 1\\\n");
    r = cli({QStringLiteral("lists")});
    // The name with a comma and quotes comes back CSV-quoted with its quotes doubled; the method
    // column reads "Tax on Buy" for the default list and "Tax on (Buy + MarkUp)" for calc method
    // 3.
    EXPECT_EQ(out(r), "Name,PriceList Path,Calc Method\n"
                      "Main Shop,Price Lists\\Default\\,MarkUp on Buy - Tax on Buy\n"
                      "\"Trade, \"\"B\"\"\",Price Lists\\List 1\\,MarkUp on Buy - Tax on (Buy + MarkUp)\n");

    r = cli({QStringLiteral("prices"), QStringLiteral("Main Shop")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = out(r).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.first(), "CODE,PRODUCT,CATID,RealTaxRate,ActualNMarkUpRate,ActualRMarkUpRate,NTaxAmount,"
                             "RTaxAmount,NPriceEx,RPriceEx,NPriceInc,RPriceInc");
    // Header plus more than four product rows.
    ASSERT_GT(lines.size(), 5); // the sample catalogue
    // Every line is consistent: price ex tax = buy + mark-up, inc = ex + tax under method 1.
    for (const QString& line : lines.mid(1)) {
        const QStringList cells = line.split(QLatin1Char(','));
        ASSERT_GE(cells.size(), 12) << line.toStdString();
        // Cells are counted from the end, so commas inside a product name, which add cells in
        // front, do not shift the twelve numeric columns: n(6) is NTaxAmount, n(8) NPriceEx, n(10)
        // NPriceInc; e.g. ex 12 and tax 1 must give inc 13.
        const auto n = [&](int i) { return cells[cells.size() - 12 + i].toDouble(); };
        EXPECT_NEAR(n(10), n(8) + n(6), 1e-5) << line.toStdString();
        EXPECT_NEAR(n(11), n(9) + n(7), 1e-5) << line.toStdString();
    }
    // A list can also be named by its folder with forward slashes and no trailing separator.
    r = cli({QStringLiteral("prices"), QStringLiteral("Price Lists/List 1")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(out(r).count(QLatin1Char('\n')), 1); // the empty list: the header only

    // backup takes the Windows-style folder path with its trailing backslash.
    r = cli({QStringLiteral("backup"), QStringLiteral("Price Lists\\Default\\")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString backups = programDir() + QStringLiteral("/Backup Files/Price Lists/Default");
    const QStringList archives = QDir(backups).entryList({QStringLiteral("*.zip")}, QDir::Files);
    ASSERT_EQ(archives.size(), 1);
    // The report is compared whole, blank line included, and ends with the full path of the only
    // archive in the backup folder.
    EXPECT_EQ(out(r), QStringLiteral("BackUp of Price-List Completed\n\nSaved as %1/%2\n").arg(backups, archives[0]));

    // The tables the commands wrote open in the peers.
    const auto peer = zt::test::runPythonPeer(
        QStringLiteral("dbfpeer.py"), {QStringLiteral("dump"), programDir() + QStringLiteral("/Db-d/Sequences.Dbf")});
    // The registry, dumped by a separate reader, must hold the new list's name.
    ASSERT_EQ(peer.exitCode, 0) << peer.err.toStdString();
    EXPECT_TRUE(peer.out.contains("Main Shop"));
    const auto px =
        zt::test::run(QStringLiteral(ZT_PXPEER_PATH),
                      {QStringLiteral("dump"), programDir() + QStringLiteral("/Price Lists/Default/NShip.db")});
    EXPECT_EQ(px.exitCode, 0) << px.err.toStdString();
    // The list's NShip.db must dump with this header row when read by a separate reader program.
    EXPECT_TRUE(px.out.startsWith("RangeTo,OField,A,B,C,D,E,F\n"));
}

TEST_F(ListCommands, RestoreListsTheBackupsAndPutsTheChosenOneBack)
{
    ASSERT_EQ(cli({QStringLiteral("new"), QStringLiteral("Main Shop")}).exitCode, 0);
    // The bytes of Default.If2 after this run are what the restore below must bring back.
    ASSERT_EQ(cli({QStringLiteral("prices"), QStringLiteral("Main Shop")}).exitCode, 0); // opened: its Default.If2
    const QString list = programDir() + QStringLiteral("/Price Lists/Default/");
    const QByteArray shopTexts = zt::test::readFile(list + QStringLiteral("Default.If2"));
    auto r = cli({QStringLiteral("restore"), QStringLiteral("Main Shop")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // With no backup yet, restore without a backup name lists only the header.
    EXPECT_EQ(out(r), "Backup,Date,Size\n");
    ASSERT_EQ(cli({QStringLiteral("backup"), QStringLiteral("Main Shop")}).exitCode, 0);
    // Changing the shop texts after the backup makes the restore visible.
    zt::test::writeFile(list + QStringLiteral("Default.If2"), "[Shop]\r\nPTitle=Changed\r\n");

    r = cli({QStringLiteral("restore"), QStringLiteral("Main Shop")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList lines = out(r).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Header plus one row: archive file name, date, size.
    ASSERT_EQ(lines.size(), 2);
    const QStringList cells = lines[1].split(QLatin1Char(','));
    ASSERT_EQ(cells.size(), 3);
    const QFileInfo archive(programDir() + QStringLiteral("/Backup Files/Price Lists/Default/") + cells[0]);
    EXPECT_TRUE(archive.isFile()) << cells[0].toStdString();
    // The size column is the archive's size in bytes.
    EXPECT_EQ(cells[2].toLongLong(), archive.size());
    EXPECT_TRUE(QDateTime::fromString(cells[1], QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid())
        << cells[1].toStdString();

    // A backup that is not there is named in one line; the list stays.
    r = cli({QStringLiteral("restore"), QStringLiteral("Main Shop"), QStringLiteral("1999-01-01_00-00-00")});
    // A name matching no backup ends with status 1 and one line on stderr.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("has no backup \"1999-01-01_00-00-00\"")) << r.err.toStdString();

    // The first cell of the listing is the name restore accepts.
    r = cli({QStringLiteral("restore"), QStringLiteral("Main Shop"), cells[0]});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(out(r).startsWith(QStringLiteral("Price-List Restored from the Backup of "))) << r.out.toStdString();
    EXPECT_EQ(zt::test::readFile(list + QStringLiteral("Default.If2")), shopTexts);
    // The changed list went into a backup of its own first, which is now the newest.
    r = cli({QStringLiteral("restore"), QStringLiteral("Main Shop")});
    lines = out(r).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    // The listing puts the newest first, so the earlier backup is now third, behind the safety
    // backup.
    EXPECT_TRUE(lines[2].startsWith(cells[0] + QLatin1Char(','))) << lines[2].toStdString();
}

TEST_F(ListCommands, AFailedFlushOfABackupIsAnErrorAndARestoreStopsBeforeTheList)
{
    ASSERT_EQ(cli({QStringLiteral("new"), QStringLiteral("Main Shop")}).exitCode, 0);
    ASSERT_EQ(cli({QStringLiteral("backup"), QStringLiteral("Main Shop")}).exitCode, 0);
    const QDir backups(programDir() + QStringLiteral("/Backup Files/Price Lists/Default"));
    const QString saved = backups.entryList({QStringLiteral("*.zip")}, QDir::Files).first();
    const QString list = programDir() + QStringLiteral("/Price Lists/Default/");
    zt::test::writeFile(list + QStringLiteral("Default.If2"), "[Shop]\r\nPTitle=Changed\r\n");
    // The disk loses the archive's write (fsync fails with EIO), then the folder's entry of it.
    for (const char* failing : {".zip.part-", "/Backup Files/Price Lists/Default$"}) {
        SCOPED_TRACE(failing);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LD_PRELOAD is set in the environment passed to the child runs only, so the test process
        // keeps its own fsync.
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ZT_FSYNCFAIL_PATH));
        env.insert(QStringLiteral("ZT_FAIL_FSYNC"), QString::fromLatin1(failing));
        // Under AddressSanitizer the preloaded library comes before its runtime, which it must be told is fine.
        QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        // The option is appended with ':' to any existing ASAN_OPTIONS, keeping the options the
        // environment already sets.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("verify_asan_link_order=0"));
        const QStringList base{QStringLiteral("--program-dir"), programDir()};
        auto r = zt::test::run(QStringLiteral(ZT_CLI_PATH), base + QStringList{"backup", "Main Shop"}, env);
        EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("Error - BackUp Not Completed: ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("Input/output error")) << r.err.toStdString();
        // A failed backup leaves no partial or new archive: only the earlier one is in the folder.
        EXPECT_EQ(backups.entryList(QDir::Files), QStringList{saved});

        // A restore whose safety backup did not reach the disk changes nothing.
        r = zt::test::run(QStringLiteral(ZT_CLI_PATH), base + QStringList{"restore", "Main Shop", saved}, env);
        EXPECT_EQ(r.exitCode, 1) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains("Error - Restore Not Completed: ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("Input/output error")) << r.err.toStdString();
        // The list keeps the changed text and no safety archive stays behind.
        EXPECT_EQ(zt::test::readFile(list + QStringLiteral("Default.If2")), "[Shop]\r\nPTitle=Changed\r\n");
        EXPECT_EQ(backups.entryList(QDir::Files), QStringList{saved});
    }
}

TEST_F(ListCommands, AReadOnlyProgramFolderServesTheReadingCommands)
{
    // mount needs root, so the test is skipped otherwise.
    if (::geteuid() != 0)
        GTEST_SKIP() << "a read-only mount needs root";
    ASSERT_EQ(cli({QStringLiteral("new"), QStringLiteral("Main Shop")}).exitCode, 0);
    const ProcessResult prices = cli({QStringLiteral("prices"), QStringLiteral("Main Shop")});
    ASSERT_EQ(prices.exitCode, 0) << prices.err.toStdString();
    // The same folder again, read-only.
    const QString readOnly = dir.file(QStringLiteral("ReadOnly"));
    ASSERT_TRUE(QDir().mkpath(readOnly));
    const QByteArray from = QFile::encodeName(programDir());
    const QByteArray to = QFile::encodeName(readOnly);
    // The bind mount shows the same folder at a second path; the remount below makes only that
    // view read-only, leaving the original writable.
    if (::mount(from.constData(), to.constData(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "no bind mount here";
    const bool remounted = ::mount(nullptr, to.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    const auto run = [&](const QStringList& args) {
        return zt::test::run(QStringLiteral(ZT_CLI_PATH), QStringList{"--program-dir", readOnly} + args);
    };
    // If the remount failed, the checks are skipped but the bind mount is still removed before the
    // assertion fails.
    if (remounted) {
        const ProcessResult lists = run({QStringLiteral("lists")});
        EXPECT_EQ(lists.exitCode, 0) << lists.err.toStdString();
        EXPECT_TRUE(lists.out.contains("Main Shop,")) << lists.out.toStdString();
        const ProcessResult again = run({QStringLiteral("prices"), QStringLiteral("Main Shop")});
        EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
        // The prices output must match the writable run byte for byte.
        EXPECT_EQ(again.out, prices.out);
        // A writer is refused on one line.
        const ProcessResult made = run({QStringLiteral("new"), QStringLiteral("Other")});
        EXPECT_EQ(made.exitCode, 1);
        EXPECT_EQ(made.err.count('\n'), 1) << made.err.toStdString();
    }
    ::umount2(to.constData(), MNT_DETACH);
    // Checked only after unmounting, so a failed remount does not leave the bind mount behind.
    ASSERT_TRUE(remounted);
}

TEST_F(ListCommands, AnOldListNeedsTheOptionMethodAndErrorsAreOneLine)
{
    // The first run lays out the program folder, so Db-d exists before the old files are written.
    ASSERT_EQ(cli({QStringLiteral("lists")}).exitCode, 0);
    QString error;
    // Old configuration files name one list "Old"; the builder then writes an older-layout list
    // with one category and one product into Default.
    ASSERT_TRUE(zt::test::OldListBuilder::writeListsConfig(programDir(), {QStringLiteral("Old")}, &error));
    ASSERT_TRUE(zt::test::OldListBuilder::writeSettingsConfig(programDir(),
                                                              {{QStringLiteral("Upg"), QStringLiteral("1e")}}, &error));
    zt::test::OldListBuilder builder(programDir() + QStringLiteral("/Price Lists/Default"));
    builder.addCategory({{"CATEGORY", "Tools"}})
        .addProduct({{"CODE", "H1"}, {"CATEGORY", "Tools"}, {"BUYPRICE", 10.0}, {"TAXRATE", 1.1}, {"NORMALMU", 2.0}});
    ASSERT_TRUE(builder.write(&error)) << error.toStdString();
    // The registry is empty, so the next start imports the old list.
    for (const QString& f : QDir(programDir() + QStringLiteral("/Db-d")).entryList({QStringLiteral("Sequences.*")}))
        QFile::remove(programDir() + QStringLiteral("/Db-d/") + f);
    // Every Sequences.* file is removed, not only the .Dbf, before a registry with the current
    // fields and no rows is created.
    ASSERT_TRUE(zt::Table::create(programDir() + QStringLiteral("/Db-d/Sequences.Dbf"),
                                  zt::ListSchema::registryFields(), &error));

    const QByteArray before = zt::test::readFile(programDir() + QStringLiteral("/Price Lists/Default/PriceLst.Dbf"));
    auto r = cli({QStringLiteral("prices"), QStringLiteral("Old")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("--option-method")) << r.err.toStdString();
    EXPECT_EQ(r.err.count('\n'), 1);
    // The refused run leaves the old products table byte for byte as it was.
    EXPECT_EQ(zt::test::readFile(programDir() + QStringLiteral("/Price Lists/Default/PriceLst.Dbf")), before);

    r = cli({QStringLiteral("prices"), QStringLiteral("Old"), QStringLiteral("--option-method"), QStringLiteral("1")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Buy 10, tax rate 10 and normal mark-up 20 give NPriceEx 12 (10 + 20%), tax 1 each (10% of
    // buy under method 1), NPriceInc 13 and RPriceInc 11.
    EXPECT_EQ(out(r).split(QLatin1Char('\n')).value(1), "H1,,0,10,20,0,1,1,12,10,13,11");

    // An unknown list, new without a name, and calc method 9 must each give status 1 and a single
    // stderr line.
    for (const QStringList& bad :
         {QStringList{QStringLiteral("prices"), QStringLiteral("Nobody")}, QStringList{QStringLiteral("new")},
          QStringList{QStringLiteral("new"), QStringLiteral("X"), QStringLiteral("--calc-method"),
                      QStringLiteral("9")}}) {
        r = cli(bad);
        EXPECT_EQ(r.exitCode, 1) << bad.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    }
}

} // namespace

TEST_F(ListCommands, ListNamesAreUniqueAndASharedOldNameIsNotGuessed)
{
    auto r = cli({QStringLiteral("new"), QStringLiteral("Main Shop")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Names are compared trimmed and ignoring case, and the error quotes the trimmed name as
    // typed.
    r = cli({QStringLiteral("new"), QStringLiteral("  main shop ")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(r.err).trimmed(),
              QStringLiteral("zantrove-cli: A price list named \"main shop\" already exists: choose another name"));
    r = cli({QStringLiteral("new"), QStringLiteral("Trade")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    // Two lists of an older program that share a name: the look-up asks for the folder.
    QString error;
    // The last registry row, "Trade", is renamed "Main Shop", so two rows share one name.
    auto reg = zt::Table::open(programDir() + QStringLiteral("/Db-d/Sequences.Dbf"), &error);
    ASSERT_TRUE(reg) << error.toStdString();
    ASSERT_TRUE(reg->last() && reg->edit());
    ASSERT_TRUE(reg->setValue(u"PLNAME", QStringLiteral("Main Shop")));
    ASSERT_TRUE(reg->post()) << reg->errorString().toStdString();
    // Closing the registry here releases it before the next command opens it.
    reg.reset();
    r = cli({QStringLiteral("prices"), QStringLiteral("Main Shop")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(r.err).trimmed(),
              QStringLiteral("zantrove-cli: 2 price lists are named \"Main Shop\": give the list's folder instead "
                             "(see \"lists\")"));
    // The folder path still picks one of the two lists.
    r = cli({QStringLiteral("prices"), QStringLiteral("Price Lists\\List 1")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}
