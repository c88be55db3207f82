// Changes to a list cut short by kill -9 of zantrove-cli at moments spread over the run:
// afterwards the list opens and holds all of the change or none of it.
#include "core/pricelist/ListBackups.h"
#include "core/pricelist/ListJournal.h"
#include "core/pricelist/ListSchema.h"
#include "core/pricelist/OldShippingTable.h"
#include "core/tables/Table.h"
#include "support/OldListBuilder.h"
#include "support/ProgramFolder.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/types.h>

using namespace zt;
using zt::test::ProcessResult;

namespace {

using namespace ListSchema;

// Kill points per change: a few, spread over one uninterrupted run's duration.
constexpr int kTrials = 5;

ProcessResult cli(const QString& programDir, QStringList args)
{
    args.prepend(programDir);
    args.prepend(QStringLiteral("--program-dir"));
    return zt::test::run(QStringLiteral(ZT_CLI_PATH), args);
}

// Runs zantrove-cli and sends it SIGKILL after `ms` milliseconds unless it ended before.
void runAndKill(const QString& programDir, QStringList args, qint64 ms)
{
    args.prepend(programDir);
    args.prepend(QStringLiteral("--program-dir"));
    QProcess p;
    p.start(QStringLiteral(ZT_CLI_PATH), args);
    ASSERT_TRUE(p.waitForStarted(10000));
    if (!p.waitForFinished(static_cast<int>(ms))) {
        ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
        p.waitForFinished(10000);
    }
}

// Runs zantrove-cli to its end and gives how long it took, in milliseconds.
qint64 timedRun(const QString& programDir, const QStringList& args)
{
    QElapsedTimer timer;
    timer.start();
    const ProcessResult r = cli(programDir, args);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return timer.elapsed();
}

// The products of a list as export-products writes them (opening the list on the way).
QByteArray exported(const QString& programDir, const QString& list, const QStringList& options = {})
{
    const QString file = QDir(programDir).filePath(QStringLiteral("export.csv"));
    const ProcessResult r = cli(programDir, QStringList{"export-products", list, file} + options);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return zt::test::readFile(file);
}

// Nothing of a change is left in the list folder.
void expectNothingStaged(const QString& listFolder)
{
    EXPECT_FALSE(QFileInfo::exists(QDir(listFolder).filePath(ListJournal::stagingFolderName())));
    EXPECT_FALSE(QFileInfo::exists(QDir(listFolder).filePath(ListJournal::journalName())));
}

TEST(InterruptedChanges, AKilledImportLeavesTheOldOrTheNewList)
{
    zt::test::TempFolder dir;
    // 20,000 rows: updates of the sample products, new products in new categories with new
    // option sets.
    QStringList lines{"Category,Code,Short Description,Buy Price,Option Set 1"};
    for (const char* code : {"KN-101", "KN-102", "KN-103", "AC-201"})
        lines.append(QStringLiteral("Knitwear,%1,Changed,77,").arg(QLatin1String(code)));
    for (int i = 0; i < 20000; ++i)
        lines.append(QStringLiteral("Group %1,NEW-%2,Item %2,%3,Size %4:").arg(i % 25).arg(i).arg(i % 90).arg(i % 7));
    const QString file = dir.file(QStringLiteral("import.csv"));
    zt::test::writeFile(file, lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    const QStringList import{"import-products", "Sample", file};

    auto freshFolder = [&](const QString& name) {
        const QString programDir = dir.file(name);
        const ProcessResult r = cli(programDir, {"new", "Sample"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return programDir;
    };
    const QString reference = freshFolder(QStringLiteral("Reference"));
    const QByteArray before = exported(reference, QStringLiteral("Sample"));
    const qint64 duration = timedRun(reference, import);
    const QByteArray after = exported(reference, QStringLiteral("Sample"));
    ASSERT_NE(before, after);

    for (int trial = 1; trial <= kTrials; ++trial) {
        SCOPED_TRACE(trial);
        const QString programDir = freshFolder(QStringLiteral("Trial %1").arg(trial));
        runAndKill(programDir, import, duration * trial / (kTrials + 1));
        // Exporting opens the list, and every table of it, as any command does.
        const QByteArray now = exported(programDir, QStringLiteral("Sample"));
        EXPECT_TRUE(now == before || now == after) << "a mixed list of " << now.count('\n') << " lines";
        expectNothingStaged(QDir(programDir).filePath(QStringLiteral("Price Lists/Default")));
    }
}

// A list of the older layout with enough products that its upgrade takes a moment.
class OldList {
public:
    OldList()
    {
        EXPECT_TRUE(m_folder.ok()) << m_folder.error().toStdString();
        Table& reg = *m_folder.data().registry();
        EXPECT_TRUE(reg.append() && reg.setValue(u"PLNAME", QStringLiteral("Old")) &&
                    reg.setValue(u"DBPATH", QStringLiteral("Price Lists\\Default\\")) &&
                    reg.setValue(u"UGVERSION", QStringLiteral("1e")) && reg.setValue(u"CALCMETH", 1) &&
                    reg.setValue(u"RNSHIPOPT", QStringLiteral("F00F00")) && reg.post());
        zt::test::OldListBuilder builder(listFolder());
        builder.addCategory({{"CATEGORY", "Tools"}, {"NABOUT", "Good tools"}});
        for (int i = 0; i < 4000; ++i)
            builder.addProduct({{"CODE", QStringLiteral("P%1").arg(i)},
                                {"CATEGORY", QStringLiteral("Group %1").arg(i % 30)},
                                {"PRODUCT", QStringLiteral("Product %1").arg(i)},
                                {"BUYPRICE", 1.5 * (i % 50)},
                                {"PNAME1", QStringLiteral("Size %1").arg(i % 5)},
                                {"POPT1", "Small\r\nLarge"},
                                {"PDESC", QStringLiteral("About product %1").arg(i)}});
        OldShippingTable shipping;
        shipping.retail.rangeCount = 2;
        shipping.retail.bounds = {5, 0, 0, 0, 0, 0};
        shipping.retail.costs[0] = {1.5, 2, 3, 4, 5, 6};
        builder.setShipping(shipping);
        QString error;
        EXPECT_TRUE(builder.write(&error)) << error.toStdString();
        m_folder.closeStore();
    }

    QString programDir() const { return m_folder.path(); }
    QString listFolder() const { return m_folder.native(QStringLiteral("Price Lists\\Default\\")); }

    // The plain files of the list folder and their bytes.
    QMap<QString, QByteArray> files() const
    {
        QMap<QString, QByteArray> out;
        for (const QString& name : QDir(listFolder()).entryList(QDir::Files))
            out.insert(name, zt::test::readFile(QDir(listFolder()).filePath(name)));
        return out;
    }

private:
    zt::test::ProgramFolder m_folder;
};

TEST(InterruptedChanges, AKilledUpgradeLeavesTheOldOrTheUpgradedList)
{
    const QStringList upgrade{"--option-method", "1"};
    OldList reference;
    QElapsedTimer timer;
    timer.start();
    const QByteArray upgraded = exported(reference.programDir(), QStringLiteral("Old"), upgrade);
    const qint64 duration = timer.elapsed();
    ASSERT_EQ(upgraded.count('\n'), 4001);

    for (int trial = 1; trial <= kTrials; ++trial) {
        SCOPED_TRACE(trial);
        OldList list;
        const QMap<QString, QByteArray> old = list.files();
        const QString out = QDir(list.programDir()).filePath(QStringLiteral("export.csv"));
        runAndKill(list.programDir(), QStringList{"export-products", "Old", out} + upgrade,
                   duration * trial / (kTrials + 1));

        QString error;
        ASSERT_TRUE(recoverList(list.listFolder(), &error)) << error.toStdString();
        expectNothingStaged(list.listFolder());
        auto products =
            Table::open(QDir(list.listFolder()).filePath(fileName(ListNameSet, ListTable::Products)), &error);
        ASSERT_TRUE(products) << error.toStdString();
        if (products->fieldIndex(u"CATEGORY") >= 0) {
            // Not upgraded: every file of the list as it was.
            EXPECT_EQ(list.files(), old);
        } else {
            // Upgraded: the new tables in place, the old shipping file gone.
            EXPECT_EQ(products->rowCount(), 4000);
            for (int i = 0; i < kFirstSevenCount; ++i) {
                const ListTable column = tableCopyOrder()[static_cast<size_t>(i)];
                EXPECT_TRUE(Table::open(QDir(list.listFolder()).filePath(fileName(ListNameSet, column)), &error))
                    << error.toStdString();
            }
            EXPECT_FALSE(QFileInfo::exists(QDir(list.listFolder()).filePath(QStringLiteral("SHTable.Dat"))));
        }
        products.reset();
        // Either way the list opens (upgrading what is left to upgrade) with every product.
        EXPECT_EQ(exported(list.programDir(), QStringLiteral("Old"), upgrade), upgraded);
    }
}

// The files of a list folder with their bytes, by relative path, leaving out what backups leave out.
QMap<QString, QByteArray> listFiles(const QString& folder)
{
    QMap<QString, QByteArray> files;
    const QDir base(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = base.relativeFilePath(path);
        if (!ListBackups::leftOut(relative))
            files.insert(relative, zt::test::readFile(path));
    }
    return files;
}

// A copy of a program folder, made quickly for each trial.
QString copyOf(const QString& programDir, const QString& copy)
{
    const ProcessResult r = zt::test::run(QStringLiteral("cp"), {QStringLiteral("-a"), programDir, copy});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return copy;
}

// Folder names of "Price Lists" that no registry row names and that hold no list.
QStringList unfinishedFolders(const QString& programDir)
{
    return QDir(QDir(programDir).filePath(QStringLiteral("Price Lists")))
        .entryList({QStringLiteral(".zt-new-*")}, QDir::Dirs | QDir::Hidden);
}

TEST(InterruptedChanges, AKilledRestoreLeavesTheOldOrTheRestoredList)
{
    zt::test::TempFolder dir;
    const QString reference = dir.file(QStringLiteral("Reference"));
    ASSERT_EQ(cli(reference, {"new", "Sample"}).exitCode, 0);
    const QString list = QDir(reference).filePath(QStringLiteral("Price Lists/Default"));
    exported(reference, QStringLiteral("Sample"));
    for (int i = 0; i < 300; ++i)
        zt::test::writeFile(QDir(list).filePath(QStringLiteral("image files/p%1.jpg").arg(i)),
                            QByteArray(4096, char(i)));
    zt::test::writeFile(QDir(list).filePath(QStringLiteral("html inserts/about.html")), "<p>About</p>");
    ASSERT_EQ(cli(reference, {"backup", "Sample"}).exitCode, 0);
    const QString backups = QDir(reference).filePath(QStringLiteral("Backup Files/Price Lists/Default"));
    const QString archive = QDir(backups).entryList({QStringLiteral("*.zip")}, QDir::Files).first();
    const QMap<QString, QByteArray> restored = listFiles(list);

    // The list later: more products, other pictures in other folders, an insert gone.
    QStringList lines{"Category,Code,Short Description,Buy Price"};
    for (int i = 0; i < 3000; ++i)
        lines.append(QStringLiteral("Group %1,NEW-%2,Item %2,%3").arg(i % 25).arg(i).arg(i % 90));
    const QString csv = dir.file(QStringLiteral("import.csv"));
    zt::test::writeFile(csv, lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    ASSERT_EQ(cli(reference, {"import-products", "Sample", csv}).exitCode, 0);
    for (int i = 0; i < 300; i += 2)
        QFile::remove(QDir(list).filePath(QStringLiteral("image files/p%1.jpg").arg(i)));
    ASSERT_TRUE(QDir(list).mkpath(QStringLiteral("image files/new")));
    for (int i = 0; i < 100; ++i)
        zt::test::writeFile(QDir(list).filePath(QStringLiteral("image files/new/n%1.jpg").arg(i)),
                            QByteArray(4096, 'n'));
    QFile::remove(QDir(list).filePath(QStringLiteral("html inserts/about.html")));
    const QMap<QString, QByteArray> later = listFiles(list);
    ASSERT_NE(later, restored);

    const QStringList restore{"restore", "Sample", archive};
    const qint64 duration = timedRun(copyOf(reference, dir.file(QStringLiteral("Timing"))), restore);
    for (int trial = 1; trial <= kTrials; ++trial) {
        SCOPED_TRACE(trial);
        const QString programDir = copyOf(reference, dir.file(QStringLiteral("Trial %1").arg(trial)));
        const QString trialList = QDir(programDir).filePath(QStringLiteral("Price Lists/Default"));
        runAndKill(programDir, restore, duration * trial / (kTrials + 1));
        QString error;
        ASSERT_TRUE(recoverList(trialList, &error)) << error.toStdString();
        const QMap<QString, QByteArray> now = listFiles(trialList);
        EXPECT_TRUE(now == restored || now == later) << "a mixed list of " << now.size() << " files";
        expectNothingStaged(trialList);
        EXPECT_FALSE(QFileInfo::exists(QDir(trialList).filePath(QStringLiteral(".zantrove-restoring"))));
        // The list opens, and the next backup clears what the killed one left.
        exported(programDir, QStringLiteral("Sample"));
        ASSERT_EQ(cli(programDir, {"backup", "Sample"}).exitCode, 0);
        const QString trialBackups = QDir(programDir).filePath(QStringLiteral("Backup Files/Price Lists/Default"));
        EXPECT_EQ(QDir(trialBackups).entryList({QStringLiteral("*.part-*")}, QDir::Files), QStringList{});
    }
}

TEST(InterruptedChanges, AKilledNewLeavesNoListOrAWholeOne)
{
    zt::test::TempFolder dir;
    const QString reference = dir.file(QStringLiteral("Reference"));
    ASSERT_EQ(cli(reference, {"lists"}).exitCode, 0); // the program folder laid out
    const QString whole = copyOf(reference, dir.file(QStringLiteral("Whole")));
    const qint64 duration = timedRun(whole, {"new", "Shop"});
    const QByteArray products = exported(whole, QStringLiteral("Shop"));

    for (int trial = 1; trial <= kTrials; ++trial) {
        SCOPED_TRACE(trial);
        const QString programDir = copyOf(reference, dir.file(QStringLiteral("Trial %1").arg(trial)));
        runAndKill(programDir, {"new", "Shop"}, duration * trial / (kTrials + 1));
        // The next start clears up; the list is there whole, or not at all and its name is free.
        const ProcessResult lists = cli(programDir, {"lists"});
        ASSERT_EQ(lists.exitCode, 0) << lists.err.toStdString();
        EXPECT_EQ(unfinishedFolders(programDir), QStringList{});
        const QString folder = QDir(programDir).filePath(QStringLiteral("Price Lists/Default"));
        if (!lists.out.contains("Shop,")) {
            EXPECT_FALSE(QFileInfo::exists(folder));
            const ProcessResult again = cli(programDir, {"new", "Shop"});
            ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral(".zantrove-new"))));
        EXPECT_EQ(exported(programDir, QStringLiteral("Shop")), products);
    }
}

TEST(InterruptedChanges, TwoGenerateRunsAtOnceLeaveNoStalePage)
{
    zt::test::TempFolder dir;
    const QString reference = dir.file(QStringLiteral("Reference"));
    ASSERT_EQ(cli(reference, {"new", "Sample"}).exitCode, 0);
    QStringList lines{"Category,Code,Short Description,Buy Price"};
    for (int i = 0; i < 400; ++i)
        lines.append(QStringLiteral("Group %1,G-%2,Item %2,%3").arg(i % 20).arg(i).arg(i % 90 + 1));
    const QString csv = dir.file(QStringLiteral("first.csv"));
    zt::test::writeFile(csv, lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    ASSERT_EQ(cli(reference, {"import-products", "Sample", csv}).exitCode, 0);
    ASSERT_EQ(cli(reference, {"generate", "Sample"}).exitCode, 0);
    // New prices for every product.
    for (qsizetype i = 1; i < lines.size(); ++i)
        lines[i] = lines[i].section(QLatin1Char(','), 0, 2) + QStringLiteral(",%1").arg(i + 200);
    zt::test::writeFile(csv, lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    ASSERT_EQ(cli(reference, {"import-products", "Sample", csv}).exitCode, 0);

    constexpr int kRuns = 2;
    for (int trial = 1; trial <= kRuns; ++trial) {
        SCOPED_TRACE(trial);
        const QString programDir = copyOf(reference, dir.file(QStringLiteral("Trial %1").arg(trial)));
        const QStringList args{"--program-dir", programDir, "generate", "Sample"};
        QProcess first;
        QProcess second;
        first.start(QStringLiteral(ZT_CLI_PATH), args);
        second.start(QStringLiteral(ZT_CLI_PATH), args);
        ASSERT_TRUE(first.waitForFinished(60000) && second.waitForFinished(60000));
        for (QProcess* run : {&first, &second}) {
            const QByteArray out = run->readAllStandardOutput();
            const QByteArray err = run->readAllStandardError();
            // Each run waits for the other, or says who holds the shop's files and writes nothing.
            if (run->exitCode() == 0)
                EXPECT_TRUE(out.contains("Files written: ")) << out.constData();
            else
                EXPECT_TRUE(err.contains("the shop's files are being written")) << err.constData();
        }
        // Every page already holds what a run of the list as it is writes.
        const ProcessResult third = cli(programDir, {"generate", "Sample"});
        ASSERT_EQ(third.exitCode, 0) << third.err.toStdString();
        EXPECT_TRUE(third.out.contains("Files written: 0,")) << third.out.constData();
    }
}

} // namespace
