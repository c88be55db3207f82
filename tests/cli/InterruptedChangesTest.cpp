// Changes to a list cut short by kill -9 of zantrove-cli at moments spread over the run:
// afterwards the list opens and holds all of the change or none of it.
#include "core/pricelist/ListJournal.h"
#include "core/pricelist/ListSchema.h"
#include "core/pricelist/OldShippingTable.h"
#include "core/tables/Table.h"
#include "support/OldListBuilder.h"
#include "support/ProgramFolder.h"
#include "support/TestUtil.h"

#include <QDir>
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

} // namespace
