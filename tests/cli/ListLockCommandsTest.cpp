// zantrove-cli commands while another program holds the list: writers wait and are refused, readers share.
#include "core/pricelist/ListLock.h"
#include "support/ListHolder.h"
#include "support/TestUtil.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using zt::ListLock;
using zt::test::holdListInChild;
using zt::test::killChild;
using zt::test::ProcessResult;
using zt::test::TempFolder;

namespace {

// Each test starts from a fresh TempFolder holding the program folder "Shop", a list "Sample" made
// by "new", and all.csv exported from that list, so every import command has a valid file of the
// list's own products to read back.
class ListLockCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set on this process, so every cli() child inherits it. TearDown removes it again, and
        // the two-imports test strips it from its own children's environment so that they do not
        // run with this 200 ms setting.
        qputenv("ZANTROVE_LOCK_WAIT_MS", "200");
        // Order matters: "export-products" needs the list that "new" just made, and its all.csv is
        // the input of the import entry in commands().
        ASSERT_EQ(cli({"new", "Sample"}).exitCode, 0);
        ASSERT_EQ(cli({"export-products", "Sample", file("all.csv")}).exitCode, 0);
    }
    void TearDown() override { qunsetenv("ZANTROVE_LOCK_WAIT_MS"); }

    // Takes args by value because it prepends to them. The second prepend lands in front of the
    // first, so {"prices", "Sample"} becomes {"--program-dir", ".../Shop", "prices", "Sample"}.
    QStringList withProgramDir(QStringList args) const
    {
        args.prepend(programDir());
        args.prepend(QStringLiteral("--program-dir"));
        return args;
    }
    ProcessResult cli(const QStringList& args)
    {
        // ZT_CLI_PATH is a compile-time definition holding the path of the command-line program
        // under test.
        return zt::test::run(QStringLiteral(ZT_CLI_PATH), withProgramDir(args));
    }
    QString programDir() const { return dir.file(QStringLiteral("Shop")); }
    // The folder of the list "Sample". The tests read its PriceLst.Dbf before and after refused
    // writers to show the bytes did not change.
    QString listFolder() const { return programDir() + QStringLiteral("/Price Lists/Default"); }
    QString file(const QString& name) const { return dir.file(name); }

    // Every command on the list, with whether it only reads.
    struct Command {
        QStringList args;
        // True for commands expected to run alongside a shared holder or the desktop program;
        // false for the one that must have the list to itself.
        bool reads;
    };
    // One writer (import-products) and five readers. "dump" takes the path of the product file
    // rather than the list name. "restore" is added only by the desktop-program test.
    std::vector<Command> commands() const
    {
        return {
            {{"import-products", "Sample", file("all.csv")}, false},          {{"prices", "Sample"}, true},
            {{"export-products", "Sample", file("out.csv")}, true},           {{"backup", "Sample"}, true},
            {{"dump", listFolder() + QStringLiteral("/PriceLst.Dbf")}, true}, {{"generate", "Sample"}, true},
        };
    }

    TempFolder dir;
};

TEST_F(ListLockCommands, WhileAnotherProgramWritesTheListEveryCommandIsRefusedNamingIt)
{
    // Taken before any command runs, so the comparison after the loop shows that no refused
    // command wrote the product file.
    const QByteArray products = zt::test::readFile(listFolder() + QStringLiteral("/PriceLst.Dbf"));
    // The child takes the exclusive lock under the name "import-products". That name and the
    // child's pid are what every refusal message must show.
    const pid_t holder = holdListInChild(listFolder(), ListLock::Mode::Exclusive, QStringLiteral("import-products"));
    // A pid of zero or less means the holding child could not be started, and the rest of the test
    // would prove nothing.
    ASSERT_GT(holder, 0);
    for (const Command& c : commands()) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const auto r = cli(c.args);
        EXPECT_EQ(r.exitCode, 1);
        // Exactly one line on stderr: the refusal alone, with no further trace after it.
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        // Only the text up to "on " is checked; whatever follows it in the message is left open.
        EXPECT_TRUE(
            r.err.contains(QStringLiteral("import-products is changing it (process %1 on ").arg(holder).toUtf8()))
            << r.err.toStdString();
    }
    EXPECT_EQ(zt::test::readFile(listFolder() + QStringLiteral("/PriceLst.Dbf")), products);
    // A holder that is killed holds nothing.
    killChild(holder);
    // The killed child released nothing itself, yet a reader runs again, so the lock does not
    // outlive its holder.
    const auto r = cli({"prices", "Sample"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

TEST_F(ListLockCommands, WhileAnotherProgramReadsTheListReadersGoOnAndWritersAreRefused)
{
    // A shared holder named "generate": readers must succeed beside it, while the writer must be
    // refused with "is reading it".
    const pid_t holder = holdListInChild(listFolder(), ListLock::Mode::Shared, QStringLiteral("generate"));
    ASSERT_GT(holder, 0);
    for (const Command& c : commands()) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const auto r = cli(c.args);
        if (c.reads) {
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        } else {
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_TRUE(r.err.contains(QStringLiteral("generate is reading it (process %1 on ").arg(holder).toUtf8()))
                << r.err.toStdString();
        }
    }
    killChild(holder);
    // With the shared holder gone, the same import that was refused inside the loop must now
    // succeed.
    const auto r = cli({"import-products", "Sample", file("all.csv")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

TEST_F(ListLockCommands, WhileTheDesktopProgramHasTheListOpenWritersAreRefusedAndReadersGoOn)
{
    const QByteArray products = zt::test::readFile(listFolder() + QStringLiteral("/PriceLst.Dbf"));
    // This child stands in for the desktop program with the list open, which gives a refusal
    // message different from the lock holders above.
    const pid_t window = zt::test::claimEditingInChild(listFolder());
    ASSERT_GT(window, 0);
    std::vector<Command> all = commands();
    // The backup name given here does not exist, so this run could fail for that reason alone. The
    // loop skips it, and the refusal is checked below with a real backup.
    all.push_back({{"restore", "Sample", "2001-01-01_00-00-00"}, false});
    for (const Command& c : all) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const auto r = cli(c.args);
        if (c.reads) {
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
            continue;
        }
        if (c.args.first() == QLatin1String("restore"))
            continue; // a backup of that name does not exist: the refusal below is made with one that does
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(
            QStringLiteral("the list is open in the desktop program (process %1 on ").arg(window).toUtf8()))
            << r.err.toStdString();
    }
    const auto listed = cli({"restore", "Sample"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    const QString backup =
        QString::fromUtf8(listed.out).split(QLatin1Char('\n')).value(1).section(QLatin1Char(','), 0, 0);
    ASSERT_FALSE(backup.isEmpty()) << listed.out.toStdString(); // the backup command above made one
    auto r = cli({"restore", "Sample", backup});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("the list is open in the desktop program")) << r.err.toStdString();
    // Neither the refused import nor the refused restore touched the product file.
    EXPECT_EQ(zt::test::readFile(listFolder() + QStringLiteral("/PriceLst.Dbf")), products);
    // A window that crashed holds nothing.
    killChild(window);
    // The import runs before the restore, so the restore replaces a list that was just written to
    // and must still succeed once the window is gone.
    r = cli({"import-products", "Sample", file("all.csv")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = cli({"restore", "Sample", backup});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

TEST_F(ListLockCommands, TwoImportsAtOnceLoseNoProducts)
{
    // Each file adds products of its own; the two imports start together and wait for each other.
    for (const char* prefix : {"A", "B"}) {
        QByteArray csv = "Category,Code,Product,Buy Price\r\n";
        // 150 rows per file. Row i has code prefix-i and buy price i+1, so i = 7 in file A gives
        // "Knitwear,A-7,Item A7,8".
        for (int i = 0; i < 150; ++i)
            csv += QByteArray("Knitwear,") + prefix + '-' + QByteArray::number(i) + ",Item " + prefix +
                   QByteArray::number(i) + "," + QByteArray::number(i + 1) + "\r\n";
        zt::test::writeFile(file(QStringLiteral("%1.csv").arg(QLatin1String(prefix))), csv);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without the 200 ms setting the two imports use the program's own wait, so either they wait
    // for each other or the second is refused whole.
    env.remove(QStringLiteral("ZANTROVE_LOCK_WAIT_MS"));
    QProcess a, b;
    for (auto [process, csv] : {std::pair{&a, "A.csv"}, std::pair{&b, "B.csv"}}) {
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(ZT_CLI_PATH), withProgramDir({"import-products", "Sample", file(csv)}));
    }
    for (QProcess* process : {&a, &b}) {
        // Up to 120 s for each import. Both processes were started before either is waited on, so
        // they really overlap.
        ASSERT_TRUE(process->waitForFinished(120000));
        const QByteArray err = process->readAllStandardError();
        // Each either imported all its rows or was refused whole while the other one wrote.
        EXPECT_TRUE(process->exitCode() == 0 || err.contains("import-products is changing it")) << err.toStdString();
    }
    const auto r = cli({"export-products", "Sample", file("after.csv")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray after = zt::test::readFile(file("after.csv"));
    // Only an import that exited 0 is checked. Each of its 150 codes is searched with commas on
    // both sides, so ",A-1," cannot be matched by the row of A-10 or A-100.
    for (auto [process, prefix] : {std::pair{&a, "A"}, std::pair{&b, "B"}}) {
        if (process->exitCode() != 0)
            continue;
        for (int i = 0; i < 150; ++i)
            EXPECT_TRUE(after.contains(QByteArray(",") + prefix + '-' + QByteArray::number(i) + ","))
                << prefix << '-' << i;
    }
}

} // namespace
