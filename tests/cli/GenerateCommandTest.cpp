// zantrove-cli generate: a list generated from the command line, with its information file and a fixed locale.
#include "core/pricelist/Paths.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace zt;
using zt::test::ProcessResult;
using zt::test::TempFolder;

namespace {

// Fixture giving each test its own empty temporary folder as the program folder, so each test
// first lays out its list with "new".
class GenerateCommand : public ::testing::Test {
protected:
    ProcessResult cli(const QStringList& args)
    {
        // The --program-dir pair goes before the command's own arguments, so every command acts
        // only on this test's folder.
        return zt::test::run(QStringLiteral(ZT_CLI_PATH),
                             QStringList{QStringLiteral("--program-dir"), dir.path()} + args);
    }
    // Paths::native turns the Windows-style relative path into a path under the fixture folder,
    // keeping the trailing separator so a file name can be appended directly, as in upload() +
    // "shop.html".
    QString upload() const { return Paths(dir.path()).native(QStringLiteral("Price Lists\\Default\\Upload Files\\")); }

    TempFolder dir;
};

TEST_F(GenerateCommand, GeneratesTheListWithItsDefaultSettings)
{
    ASSERT_EQ(cli({QStringLiteral("new"), QStringLiteral("Knits")}).exitCode, 0);
    // --locale de_DE fixes the locale of the run, so its result does not depend on the machine it
    // runs on.
    const ProcessResult r =
        cli({QStringLiteral("generate"), QStringLiteral("Knits"), QStringLiteral("--locale"), QStringLiteral("de_DE")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The finished line, then what became of the files.
    const QStringList out = QString::fromUtf8(r.out).split(QLatin1Char('\n'));
    // The two report lines plus the empty string that split leaves after the final newline make
    // three entries.
    ASSERT_EQ(out.size(), 3) << r.out.constData();
    EXPECT_EQ(out[0], QStringLiteral("Finished Generating files in: ") + QDir::toNativeSeparators(upload()));
    EXPECT_TRUE(out[1].startsWith(QStringLiteral("Files written: ")) &&
                out[1].endsWith(QStringLiteral(", left alone: 0, removed: 0")))
        << out[1].toStdString();
    // From "Files written: N, left alone: 0, removed: 0" the first comma section is "Files
    // written: N", and its space section at index 2 is N.
    const QString written = out[1].section(QLatin1Char(','), 0, 0).section(QLatin1Char(' '), 2);
    // More than ten written files shows the run produced the whole shop, not a few stray pages.
    EXPECT_GT(written.toInt(), 10);
    EXPECT_TRUE(out[2].isEmpty());
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    // Nothing changed: a second run writes nothing.
    const ProcessResult again =
        cli({QStringLiteral("generate"), QStringLiteral("Knits"), QStringLiteral("--locale"), QStringLiteral("de_DE")});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    // The second run must count as left alone exactly the files the first run wrote, and write
    // none.
    EXPECT_EQ(QString::fromUtf8(again.out).section(QLatin1Char('\n'), 1, 1),
              QStringLiteral("Files written: 0, left alone: %1, removed: 0").arg(written));
    // Default.If2 of a new list: the front page "shop", extension html, the reseller shop in tradeacc.
    EXPECT_TRUE(QFile::exists(upload() + QStringLiteral("shop.html")));
    EXPECT_TRUE(QFile::exists(upload() + QStringLiteral("nnav.html")));
    EXPECT_TRUE(QFile::exists(upload() + QStringLiteral("tradeacc/rnav.html")));
}

TEST_F(GenerateCommand, AnotherInformationFileAndRunMessagesOnStderr)
{
    ASSERT_EQ(cli({QStringLiteral("new"), QStringLiteral("Knits")}).exitCode, 0);
    const QString info = dir.file(QStringLiteral("Other.If2"));
    // An INI-style information file with CRLF line ends; the assertions below show its effect:
    // page files end in htm, the reseller pages go under "partners", missing.htm and sky.png are
    // reported as absent.
    zt::test::writeFile(info, "[File Info]\r\nV=v2.0\r\n[Shop]\r\nFile=0\r\nHtml1=missing.htm\r\nRDir=partners\r\n"
                              "BGImage=sky.png\r\n"
                              "[COther]\r\nFileExt=htm\r\nRCreate=1\r\n");
    // The list is named by its folder path rather than its name, and --info makes this file, not
    // the list's Default.If2, the settings of the run.
    const ProcessResult r = cli({QStringLiteral("generate"), QStringLiteral("Price Lists\\Default\\"),
                                 QStringLiteral("--info"), info, QStringLiteral("--locale"), QStringLiteral("en_AU")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(upload() + QStringLiteral("index.htm")));
    EXPECT_TRUE(QFile::exists(upload() + QStringLiteral("partners/rnav.htm")));
    // These warnings still leave exit status 0; SkipEmptyParts drops the empty entry after the
    // last newline.
    const QStringList err = QString::fromUtf8(r.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(err.filter(QStringLiteral("missing.htm Does Not Exist")).size(), 1) << r.err.toStdString();
    // The pictures not copied, a line each under their heading.
    const qsizetype pictures = err.indexOf(QStringLiteral("Pictures not copied into the shop:"));
    // The picture line must come right after its heading, so the heading has to be found first.
    ASSERT_GE(pictures, 0) << r.err.toStdString();
    EXPECT_EQ(
        err.value(pictures + 1),
        QStringLiteral("index.htm: the picture \"sky.png\" of Shop/BGImage is not in the \"image files\" folder"));
    // Standard output still carries the finished report despite the warnings on stderr.
    EXPECT_TRUE(QString::fromUtf8(r.out).startsWith(QStringLiteral("Finished Generating files in: ")));
}

TEST_F(GenerateCommand, AnInformationFileWithoutSettingsIsRefusedAndNothingIsWritten)
{
    ASSERT_EQ(cli({QStringLiteral("new"), QStringLiteral("Knits")}).exitCode, 0);
    ASSERT_EQ(cli({QStringLiteral("generate"), QStringLiteral("Knits")}).exitCode, 0);
    // The front page from a good run, compared after each refused run to show it was not
    // rewritten.
    const QByteArray front = zt::test::readFile(upload() + QStringLiteral("shop.html"));
    const QString info = dir.file(QStringLiteral("Blank.If2"));
    const QString defaults = Paths(dir.path()).native(QStringLiteral("Price Lists\\Default\\Default.If2"));
    // An empty file, one of another program, and the list's own information file emptied.
    const struct {
        QString path;
        QByteArray text;
    } cases[] = {{info, ""}, {info, "[Printer]\r\nPort=LPT1\r\n"}, {defaults, ""}};
    for (const auto& c : cases) {
        zt::test::writeFile(c.path, c.text);
        QStringList args{QStringLiteral("generate"), QStringLiteral("Knits")};
        // Only the separate file needs --info; the emptied Default.If2 is read by a plain
        // "generate".
        if (c.path == info)
            args << QStringLiteral("--info") << info;
        const ProcessResult r = cli(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        // Standard error must be exactly this one line, naming the path as it was given.
        EXPECT_EQ(QString::fromUtf8(r.err), QStringLiteral("zantrove-cli: The information file \"") + c.path +
                                                QStringLiteral("\" is empty or holds no shop settings: nothing was "
                                                               "generated.\n"));
        EXPECT_EQ(zt::test::readFile(upload() + QStringLiteral("shop.html")), front);
    }
}

TEST_F(GenerateCommand, AnErrorEndsTheRunWithStatusOne)
{
    ASSERT_EQ(cli({QStringLiteral("new"), QStringLiteral("Knits")}).exitCode, 0);
    // A plain file replaces the upload folder at its path (chopped(1) drops the trailing
    // separator), so the run cannot make the folder.
    ASSERT_TRUE(QDir(upload()).removeRecursively());
    zt::test::writeFile(upload().chopped(1), "not a folder");
    const ProcessResult r = cli({QStringLiteral("generate"), QStringLiteral("Knits")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    // The run ends before its first file, naming the folder it could not make.
    EXPECT_TRUE(r.err.contains("Cannot create the folder") && r.err.contains("Upload Files")) << r.err.toStdString();

    // An unknown locale name also ends the run with status 1.
    const ProcessResult bad = cli({QStringLiteral("generate"), QStringLiteral("Knits"), QStringLiteral("--locale"),
                                   QStringLiteral("xx_nowhere")});
    EXPECT_EQ(bad.exitCode, 1);
}

} // namespace
