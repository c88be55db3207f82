// Where zantrove-cli keeps the trader's data: ~/Zantrove unless chosen, laid out from the
// installed files, which stay unwritten; a folder of the older version taken in.
#include "support/OldListBuilder.h"
#include "support/TestUtil.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

using zt::test::ProcessResult;
using zt::test::TempFolder;

namespace {

// Every file below dir (relative path -> size, modification time and content hash), and every
// folder, so that a comparison shows any file written, added or removed.
QMap<QString, QByteArray> snapshot(const QString& dir)
{
    QMap<QString, QByteArray> files;
    // Hidden entries are included so that dot files also count as written. NoDotAndDotDot keeps
    // "." and ".." out of the map.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // A folder records only that it exists, so a folder added or removed shows up as a map
        // difference while its modification time is ignored.
        QByteArray state = "folder";
        if (!info.isDir()) {
            // A file's state is "size mtime sha1hex". A file rewritten with identical bytes still
            // differs through its modification time.
            state = QByteArray::number(info.size()) + ' ' +
                    QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + ' ' +
                    QCryptographicHash::hash(zt::test::readFile(path), QCryptographicHash::Sha1).toHex();
        }
        // Strips dir and the slash after it: dir "/t/x" and path "/t/x/Db-d/Pl3.Dbf" give the key
        // "Db-d/Pl3.Dbf". This assumes the iterator returns paths that start with dir exactly as
        // it was given.
        files.insert(path.mid(dir.size() + 1), state);
    }
    return files;
}

// The build tree's installed files, from which the command line lays out program folders.
QMap<QString, QByteArray> buildTreeFiles()
{
    // Five top-level folders. Each key is prefixed with its folder name so that they all fit in
    // one map, which a single equality check can then compare.
    QMap<QString, QByteArray> all;
    for (const QString& folder : {QStringLiteral("Db-d"), QStringLiteral("Help Files"), QStringLiteral("Price Lists"),
                                  QStringLiteral("Backup Files"), QStringLiteral("share")}) {
        const auto files = snapshot(QStringLiteral(ZT_BUILD_DIR "/") + folder);
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            all.insert(folder + QLatin1Char('/') + it.key(), it.value());
    }
    return all;
}

// env starts as a copy of the system environment; each test edits it, and cli() passes it to every
// child.
class ProgramFolderCli : public ::testing::Test {
protected:
    ProcessResult cli(const QStringList& args) { return zt::test::run(QStringLiteral(ZT_CLI_PATH), args, env); }
    QString home() const { return dir.file(QStringLiteral("home")); }

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(home()));
        // HOME points at an empty folder inside the TempFolder and ZANTROVE_HOME is removed, so
        // the default ~/Zantrove is made there. A variable set by whoever runs the tests cannot
        // redirect it.
        env.insert(QStringLiteral("HOME"), home());
        env.remove(QStringLiteral("ZANTROVE_HOME"));
    }

    TempFolder dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

TEST_F(ProgramFolderCli, AFreshHomeGetsZantroveAndTheBuildTreeStaysUnwritten)
{
    const auto before = buildTreeFiles();
    // Precondition: the build tree really holds installed files. Otherwise the unchanged check at
    // the end would pass with nothing to compare.
    ASSERT_TRUE(before.contains(QStringLiteral("Db-d/Pl3.Dbf")));

    auto r = cli({QStringLiteral("new"), QStringLiteral("Shop")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // "generate" runs too, so the upload files folder must also gain the HTML pages checked below.
    r = cli({QStringLiteral("generate"), QStringLiteral("Shop"), QStringLiteral("--locale"), QStringLiteral("en_AU")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    const QString zantrove = home() + QStringLiteral("/Zantrove");
    for (const char* made : {"Db-d/Sequences.Dbf", "Db-d/Pl3.Dbf", "Help Files/hlp0400.html",
                             "Backup Files/Price Lists", "Price Lists/Default/PriceLst.Dbf"})
        EXPECT_TRUE(QFileInfo::exists(zantrove + QLatin1Char('/') + QLatin1String(made))) << made;
    EXPECT_FALSE(QDir(zantrove + QStringLiteral("/Price Lists/Default/upload files"))
                     .entryList({QStringLiteral("*.html")})
                     .isEmpty());
    // Home must hold Zantrove and nothing else; with Hidden in the filter, no dot file was left
    // behind either.
    EXPECT_EQ(QDir(home()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Zantrove")});
    // The build tree's files are unchanged down to size, modification time and content hash, and
    // no file was added to it.
    EXPECT_EQ(buildTreeFiles(), before);
}

TEST_F(ProgramFolderCli, TheProgramFolderIsChosenByOptionThenEnvironmentThenHome)
{
    const QString fromEnv = dir.file(QStringLiteral("from env"));
    const QString fromOption = dir.file(QStringLiteral("from option"));
    // The cases build on each other. ZANTROVE_HOME is inserted in the second case and never
    // removed, so the third case shows that the option wins over the variable.
    const struct {
        bool setEnv;
        bool giveOption;
        QString expected;
    } cases[] = {
        {false, false, home() + QStringLiteral("/Zantrove")},
        {true, false, fromEnv},
        {true, true, fromOption},
    };
    for (const auto& c : cases) {
        if (c.setEnv)
            env.insert(QStringLiteral("ZANTROVE_HOME"), fromEnv);
        QStringList args;
        if (c.giveOption)
            args << QStringLiteral("--program-dir") << fromOption;
        // A list name unique to each case, e.g. "List for from env", so each folder's listing can
        // be told apart.
        const QString name = QStringLiteral("List for ") + QFileInfo(c.expected).fileName();
        auto r = cli(args + QStringList{QStringLiteral("new"), name});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The listing is read with an explicit --program-dir, so it shows the contents of the
        // expected folder whatever rule placed the list there.
        r = cli({QStringLiteral("--program-dir"), c.expected, QStringLiteral("lists")});
        EXPECT_TRUE(r.out.contains(name.toUtf8())) << c.expected.toStdString() << ": " << r.out.toStdString();
    }
    // Each list went into its own folder only.
    for (const QString& folder : {home() + QStringLiteral("/Zantrove"), fromEnv, fromOption})
        EXPECT_EQ(cli({QStringLiteral("--program-dir"), folder, QStringLiteral("lists")}).out.count('\n'), 2);
}

TEST_F(ProgramFolderCli, AFolderThatCannotBeMadeIsNamedWithHowToChooseAnother)
{
    // A home below a plain file cannot hold a folder, whoever runs the test.
    zt::test::writeFile(dir.file(QStringLiteral("plain")), "a file");
    // HOME lies below a plain file, so ~/Zantrove can never be made, whether or not the tests run
    // with full rights.
    env.insert(QStringLiteral("HOME"), dir.file(QStringLiteral("plain/home")));
    // Both the default folder under HOME and an explicit --program-dir below the plain file must
    // fail the same way.
    for (const QStringList& args : {QStringList{QStringLiteral("lists")},
                                    QStringList{QStringLiteral("--program-dir"), dir.file(QStringLiteral("plain/shop")),
                                                QStringLiteral("lists")}}) {
        const auto r = cli(args);
        EXPECT_EQ(r.exitCode, 1);
        const QString err = QString::fromUtf8(r.err);
        // The message names a path inside "plain/", i.e. the folder it could not make.
        EXPECT_TRUE(err.contains(dir.file(QStringLiteral("plain/")))) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("--program-dir")) && err.contains(QStringLiteral("ZANTROVE_HOME")))
            << err.toStdString();
        EXPECT_EQ(r.err.count('\n'), 1);
    }
}

TEST_F(ProgramFolderCli, TheInstalledFilesFolderIsNotAProgramFolder)
{
    // The build tree's own, and the copy in share/zantrove that an installation takes.
    const auto before = buildTreeFiles();
    // Both the build tree itself and its share/zantrove copy must be refused as program folders.
    for (const QString& folder : {QStringLiteral(ZT_BUILD_DIR), QStringLiteral(ZT_BUILD_DIR "/share/zantrove")}) {
        const auto r = cli({QStringLiteral("--program-dir"), folder, QStringLiteral("lists")});
        EXPECT_EQ(r.exitCode, 1) << folder.toStdString();
        EXPECT_TRUE(r.err.contains("never written")) << r.err.toStdString();
    }
    // The refused commands left every installed file as it was.
    EXPECT_EQ(buildTreeFiles(), before);
}

TEST_F(ProgramFolderCli, WithoutAHomeOrInstalledFilesTheMessageSaysWhy)
{
    // No HOME: no folder is made anywhere, and the message says how to choose one.
    env.remove(QStringLiteral("HOME"));
    auto r = cli({QStringLiteral("lists")});
    EXPECT_EQ(r.exitCode, 1);
    // The exact text is compared, so any change in its wording must be made here as well.
    EXPECT_EQ(r.err, "zantrove-cli: No program folder: the environment variable HOME is not set, so there is no "
                     "~/Zantrove. Choose another program folder with --program-dir DIR or the environment variable "
                     "ZANTROVE_HOME.\n");

    // A program without installed files beside it names the folders it looked in.
    env.insert(QStringLiteral("HOME"), home());
    const QString bin = dir.file(QStringLiteral("alone/bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    // A copy of the program with no installed files beside it. The message must name
    // alone/share/zantrove, beside its bin folder, and then bin itself, in that order.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZT_CLI_PATH), bin + QStringLiteral("/zantrove-cli")));
    r = zt::test::run(bin + QStringLiteral("/zantrove-cli"), {QStringLiteral("lists")}, env);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, QStringLiteral("zantrove-cli: The installed files are missing: there is no Db-d/Default.If in "
                                    "%1 or %2; install Zantrove again\n")
                         .arg(dir.file(QStringLiteral("alone/share/zantrove")), bin)
                         .toUtf8());
    // The failed start made no program folder in the home either.
    EXPECT_FALSE(QFileInfo::exists(home() + QStringLiteral("/Zantrove/Db-d/Sequences.Dbf")));
}

// A folder of the older version: its configuration, an old list, and files of the user's own.
TEST_F(ProgramFolderCli, AFolderOfTheOlderVersionIsTakenIn)
{
    const QString old = dir.file(QStringLiteral("Zantrove 1"));
    QString error;
    // Two lists in the old configuration. The listing below expects the second one under "Price
    // Lists\List 1\".
    ASSERT_TRUE(
        zt::test::OldListBuilder::writeListsConfig(old, {QStringLiteral("Old"), QStringLiteral("Second")}, &error));
    ASSERT_TRUE(
        zt::test::OldListBuilder::writeSettingsConfig(old, {{QStringLiteral("Upg"), QStringLiteral("1e")}}, &error));
    zt::test::OldListBuilder builder(old + QStringLiteral("/Price Lists/Default"));
    // One category and one product, H1, written in the old format, so that the "prices" command
    // below has a row to show.
    builder.addCategory({{"CATEGORY", "Tools"}})
        .addProduct({{"CODE", "H1"}, {"CATEGORY", "Tools"}, {"BUYPRICE", 10.0}, {"TAXRATE", 1.1}, {"NORMALMU", 2.0}});
    ASSERT_TRUE(builder.write(&error)) << error.toStdString();
    ASSERT_TRUE(QDir().mkpath(old + QStringLiteral("/Help Files")));
    ASSERT_TRUE(QDir().mkpath(old + QStringLiteral("/Price Lists/Default/image files")));
    zt::test::writeFile(old + QStringLiteral("/Help Files/hlp0400.html"), "the old help");
    zt::test::writeFile(old + QStringLiteral("/Price Lists/Default/image files/logo.gif"), "GIF89a");
    // Taken after every old file is in place, so the comparison covers the configuration, the list
    // and the user's own files.
    const auto before = snapshot(old);

    auto r = cli({QStringLiteral("--program-dir"), old, QStringLiteral("lists")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Old,Price Lists\\Default\\,")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("Second,Price Lists\\List 1\\,")) << r.out.toStdString();

    // The installed folders were added; nothing of the old folder changed or went.
    const auto after = snapshot(old);
    // Every old entry must keep its state; entries only in after are allowed, which is how the
    // installed folders get added.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
    // Installed files that the old folder lacked; their presence shows the folder was laid out,
    // not only read.
    for (const char* added : {"Db-d/Sequences.Dbf", "Db-d/Pl2.Dbf", "Db-d/Default.If", "Help Files/selopts.rtf",
                              "Backup Files/Price Lists"})
        EXPECT_TRUE(after.contains(QLatin1String(added))) << added;

    // The old list upgrades on opening, as any old list does.
    r = cli({QStringLiteral("--program-dir"), old, QStringLiteral("prices"), QStringLiteral("Old"),
             QStringLiteral("--option-method"), QStringLiteral("1")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.out).split(QLatin1Char('\n')).value(1), "H1,,0,10,20,0,1,1,12,10,13,11");
    // The old help page survives even though the installed files bring a Help Files folder of
    // their own.
    EXPECT_EQ(zt::test::readFile(old + QStringLiteral("/Help Files/hlp0400.html")), "the old help");
}

} // namespace
