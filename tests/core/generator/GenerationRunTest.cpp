// A generation run in a fresh program folder: file names, folders, the reseller folder, inserts and failures.
#include "GeneratorFixture.h"
#include "core/generator/publish/FileWriteQueue.h"
#include "core/generator/publish/OutputFile.h"
#include "core/generator/publish/ShopPaths.h"
#include "core/generator/render/EmitHelpers.h"
#include "core/generator/render/PageWriters.h"
#include "core/pricelist/ListSchema.h"
#include "core/tables/Table.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

using namespace zt;
using namespace zt::test;

namespace {

// The exact log line of a reset. The tests filter on it, so it must match the run's text character
// for character.
const QString resetMessage = QStringLiteral("message: Reseller Password Invalid - Pasword Has Been Reset to: tradeacc");

// Runs use a fresh price list with the reseller shop on, so both sides and the reseller folder are
// written unless a test switches it off.
class GenerationRunTest : public GeneratorFixture {
protected:
    void SetUp() override
    {
        GeneratorFixture::SetUp();
        newList();
        settings.setFlag(u"COther/RCreate", true);
    }

    // A case-sensitive substring filter over the log, keeping order.
    QStringList messagesWith(const QString& part) const { return messages.log.filter(part); }
};

// The extension is trimmed and loses a leading dot. Shop/File 0, 1 and 2 give index, default and
// shop; an empty extension gives html.
TEST_F(GenerationRunTest, ExtensionAndFrontPageStemNameTheFiles)
{
    struct Case {
        const char* fileExt;
        int shopFile;
        const char* front;
        const char* nav;
    } const cases[] = {
        {"htm", 0, "index.htm", "nnav.htm"},
        {".shtml", 1, "default.shtml", "nnav.shtml"},
        {" html ", 2, "shop.html", "nnav.html"},
        {"", 0, "index.html", "nnav.html"}, // an empty extension falls back to html
    };
    for (const Case& c : cases) {
        // The upload folder is rebuilt for each case, and tradeacc is made again because
        // removeRecursively took it with the rest.
        QDir(uploadDir()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(uploadDir() + QStringLiteral("tradeacc")));
        settings.setText(u"COther/FileExt", QString::fromLatin1(c.fileExt));
        settings.setIndex(u"Shop/File", c.shopFile);
        ASSERT_TRUE(generate()) << messages.log.join(QLatin1Char('\n')).toStdString();
        const QStringList files = filesIn(uploadDir());
        EXPECT_TRUE(files.contains(QString::fromLatin1(c.front))) << c.fileExt << ": " << files.join(' ').toStdString();
        EXPECT_TRUE(files.contains(QString::fromLatin1(c.nav))) << c.fileExt;
        // The reseller navigation name swaps the first four characters "nnav" for "rnav": mid(4)
        // keeps the extension part, e.g. ".shtml".
        EXPECT_TRUE(QFile::exists(uploadDir() + QStringLiteral("tradeacc/rnav") + QString::fromLatin1(c.nav).mid(4)))
            << c.fileExt;
    }
}

TEST_F(GenerationRunTest, FinishedMessageNamesTheUploadFolderAfterACompleteRun)
{
    ASSERT_TRUE(generate());
    ASSERT_FALSE(messages.log.isEmpty());
    EXPECT_EQ(messages.log.last().toStdString(),
              (QStringLiteral("message: Finished Generating files in: ") + QDir::toNativeSeparators(uploadDir()))
                  .toStdString());
    // The upload folder lies under the list's folder, here the Default list, and the check ignores
    // letter case.
    EXPECT_TRUE(uploadDir().endsWith(QStringLiteral("/Price Lists/Default/Upload Files/"), Qt::CaseInsensitive));
    EXPECT_EQ(messagesWith(QStringLiteral("Finished")).size(), 1);
}

TEST_F(GenerationRunTest, ResellerFolderTakesTheNameAndASecondRunChangesNothing)
{
    // The new list already has a tradeacc folder. The run renames it to the new RDir instead of
    // adding a second folder.
    EXPECT_EQ(foldersIn(uploadDir()), QStringList{QStringLiteral("tradeacc")});
    settings.setText(u"Shop/RDir", QStringLiteral("partners"));
    ASSERT_TRUE(generate());
    EXPECT_EQ(foldersIn(uploadDir()), QStringList{QStringLiteral("partners")});
    EXPECT_TRUE(QFile::exists(uploadDir() + QStringLiteral("partners/rnav.html")));
    EXPECT_FALSE(QFile::exists(uploadDir() + QStringLiteral("rnav.html")));
    EXPECT_TRUE(messagesWith(QStringLiteral("Reseller")).isEmpty());

    messages.log.clear();
    ASSERT_TRUE(generate());
    EXPECT_EQ(foldersIn(uploadDir()), QStringList{QStringLiteral("partners")});
    // An unchanged second run logs only the Finished line and reports no reset.
    EXPECT_EQ(messages.log.size(), 1) << messages.log.join(QLatin1Char('\n')).toStdString(); // only "Finished"
    EXPECT_EQ(result.resellerFolderReset, std::nullopt);
}

TEST_F(GenerationRunTest, AnUnsafeResellerFolderNameIsResetToTradeacc)
{
    // The refused names contain a path separator, are dot-dot, start with a dot, hold a colon or
    // star, are empty, or use non-ASCII letters.
    const char* const names[] = {"a/b", "..", ".hidden", "trade:acc", "sub\\dir", "x*y", "", "caf\u00e9\u03a9"};
    for (const char* name : names) {
        // Each case first brings the folder back to "partners", so the reset is seen renaming an
        // existing folder to tradeacc.
        settings.setText(u"Shop/RDir", QStringLiteral("partners"));
        ASSERT_TRUE(generate());
        ASSERT_EQ(foldersIn(uploadDir()), QStringList{QStringLiteral("partners")});

        messages.log.clear();
        settings.setText(u"Shop/RDir", QString::fromUtf8(name));
        ASSERT_TRUE(generate()) << name << ": " << messages.log.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(foldersIn(uploadDir()), QStringList{QStringLiteral("tradeacc")}) << name;
        EXPECT_EQ(result.resellerFolderReset, QStringLiteral("tradeacc")) << name;
        // The setting keeps the refused name; only the result carries "tradeacc" for the caller to
        // store.
        EXPECT_EQ(settings.text(u"Shop/RDir"), QString::fromUtf8(name)) << name; // the caller stores the reset
        EXPECT_EQ(messages.log.filter(resetMessage).size(), 1) << name;
        EXPECT_TRUE(QFile::exists(uploadDir() + QStringLiteral("tradeacc/rnav.html"))) << name;
    }
}

TEST_F(GenerationRunTest, WithoutTheResellerShopTheFolderIsRenamedButStaysEmpty)
{
    // With the reseller shop off, the folder is still renamed to match RDir but gets no files, and
    // no reseller navigation page appears anywhere.
    settings.setFlag(u"COther/RCreate", false);
    settings.setText(u"Shop/RDir", QStringLiteral("partners"));
    ASSERT_TRUE(generate());
    EXPECT_EQ(foldersIn(uploadDir()), QStringList{QStringLiteral("partners")});
    EXPECT_TRUE(QDir(uploadDir() + QStringLiteral("partners")).isEmpty());
    EXPECT_FALSE(QFile::exists(uploadDir() + QStringLiteral("rnav.html")));
    EXPECT_TRUE(QFile::exists(uploadDir() + QStringLiteral("nnav.html")));
}

// Every file under a folder, as paths relative to it with '/'.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    // Hidden files and sub-folders are listed too, so a stray file in either folder makes the
    // comparison fail.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The files a run writes must equal exactly the names ShopPaths gives for the current settings, in
// the upload and cgi folders, for several script options with and without the reseller shop.
TEST_F(GenerationRunTest, TheRunWritesTheFilesItsPathsName)
{
    withOpenList([&] { addCategories({QStringLiteral("Hats"), QStringLiteral("Scarves")}); });
    const struct {
        int script;
        bool reseller;
    } cases[] = {{3, true}, {1, false}, {4, true}};
    const QString cgiDir = Paths(dir.path()).native(data->currentListDir() + RelPath::CgiDir);
    for (const auto& c : cases) {
        // Both folders are emptied before each case so files left by an earlier script option
        // cannot count; the folders themselves stay.
        for (const QString& folder : {uploadDir(), cgiDir}) {
            for (const QString& file : filesUnder(folder))
                ASSERT_TRUE(QFile::remove(folder + file)) << file.toStdString();
        }
        settings.setIndex(u"CGI/ScriptName", c.script);
        settings.setFlag(u"COther/RCreate", c.reseller);
        ASSERT_TRUE(generate()) << messages.log.join(QLatin1Char('\n')).toStdString();
        const ShopPaths paths(settings);
        QStringList upload = paths.pageFiles(2);
        QStringList cgi;
        // Order script and server rules files go to the cgi list or the upload list by their
        // inCgiFolder flag.
        for (const ShopPaths::ScriptFile& file : paths.orderScriptFiles())
            (file.inCgiFolder ? cgi : upload) << file.name;
        for (const ShopPaths::ScriptFile& file : paths.serverRulesFiles())
            (file.inCgiFolder ? cgi : upload) << file.name;
        upload.sort();
        cgi.sort();
        EXPECT_EQ(filesUnder(uploadDir()), upload) << c.script;
        EXPECT_EQ(filesUnder(cgiDir), cgi) << c.script;
        EXPECT_EQ(result.uploadDir, uploadDir());
        EXPECT_EQ(result.frontPage, uploadDir() + paths.frontPage());
    }
}

// A run while the list is open must leave the category row, the product filter and the current
// product as they were.
TEST_F(GenerationRunTest, TheRunLeavesTheCursorsOfTheListWhereTheyStand)
{
    withOpenList([&] {
        addCategories({QStringLiteral("Hats"), QStringLiteral("Scarves"), QStringLiteral("Socks")});
        Table& categories = *data->table(ListTable::Categories);
        Table& products = *data->table(ListTable::Products);
        ASSERT_TRUE(categories.moveTo(1));
        // The products table follows the current category, so after the run it must still show
        // only this category's one product.
        data->followCurrentCategory();
        ASSERT_TRUE(products.append() && products.setValue(u"CATID", 101) && products.post())
            << products.errorString().toStdString();
        const qint64 product = products.slot();
        // The run is made directly inside the open list, so the cursors can be checked right after
        // it, before the list closes.
        result = GenerationRun(*data, settings, locale, messages).run();
        ASSERT_TRUE(result.complete) << result.error.toStdString();
        EXPECT_EQ(categories.row(), 1);
        EXPECT_EQ(products.rowCount(), 1); // still the products of "Scarves"
        EXPECT_EQ(products.slot(), product);
    });
}

// Three categories give pages 1 to 3 plus page 0 on each side, retail named n and reseller r, with
// no page beyond and no page of the other side's name.
TEST_F(GenerationRunTest, ThreeCategoriesGiveThreePagesAndTheSpecialsPageOnEachSide)
{
    withOpenList([&] { addCategories({QStringLiteral("Hats"), QStringLiteral("Scarves"), QStringLiteral("Socks")}); });
    settings.setText(u"COther/FileExt", QStringLiteral("htm"));
    ASSERT_TRUE(generate()) << messages.log.join(QLatin1Char('\n')).toStdString();
    const QStringList retail = filesIn(uploadDir());
    const QStringList reseller = filesIn(uploadDir() + QStringLiteral("tradeacc"));
    for (const char* stem : {"n0", "n1", "n2", "n3"})
        EXPECT_TRUE(retail.contains(QString::fromLatin1(stem) + QStringLiteral(".htm"))) << stem;
    for (const char* stem : {"r0", "r1", "r2", "r3"})
        EXPECT_TRUE(reseller.contains(QString::fromLatin1(stem) + QStringLiteral(".htm"))) << stem;
    EXPECT_FALSE(retail.contains(QStringLiteral("n4.htm")));
    EXPECT_FALSE(reseller.contains(QStringLiteral("n1.htm")));
    EXPECT_FALSE(retail.contains(QStringLiteral("r1.htm")));
}

TEST_F(GenerationRunTest, BothSidesReportMissingInsertsInTheOrderOfTheRun)
{
    // The two sides' price pages are written side by side; their messages still come retail first, then reseller.
    withOpenList([&] {
        Table& cats = *data->table(ListTable::Categories);
        for (int i = 1; i <= 3; ++i) {
            // Each category names a retail and a reseller insert file that does not exist, so
            // every page of both sides logs one missing-file message.
            ASSERT_TRUE(cats.append() && cats.setValue(u"CATEGORY", QStringLiteral("C%1").arg(i)) &&
                        cats.setValue(u"CATID", 100 + i) &&
                        cats.setValue(u"NHTML1", QStringLiteral("n%1.htm").arg(i)) &&
                        cats.setValue(u"RHTML1", QStringLiteral("r%1.htm").arg(i)) && cats.post())
                << cats.errorString().toStdString();
        }
    });
    settings.setText(u"Spec/{S}Html1", QStringLiteral("spec-n.htm"), ShopSide::Retail);
    settings.setText(u"Spec/{S}Html1", QStringLiteral("spec-r.htm"), ShopSide::Reseller);
    ASSERT_TRUE(generate()) << messages.log.join(QLatin1Char('\n')).toStdString();
    QStringList order;
    for (const QString& line : messagesWith(QStringLiteral(" Does Not Exist")))
        order << line.section(QLatin1Char('/'), -1).section(QLatin1Char(' '), 0, 0);
    EXPECT_EQ(order,
              QStringList({"n1.htm", "n2.htm", "n3.htm", "spec-n.htm", "r1.htm", "r2.htm", "r3.htm", "spec-r.htm"}));
    EXPECT_TRUE(messages.log.last().contains(QStringLiteral("Finished")));
}

TEST_F(GenerationRunTest, MissingInsertFilesAreReportedOnceEachAndThePageIsComplete)
{
    // Only head.htm exists; top.htm and the foot sub-path are missing, while the page still gets
    // head.htm and ends with the credit footer.
    test::writeFile(insertDir() + QStringLiteral("head.htm"), "<P>Welcome</P>\r\n");
    settings.setText(u"Shop/Html1", QStringLiteral("top.htm"));
    settings.setText(u"Shop/Html2", QStringLiteral("head.htm"));
    settings.setText(u"Shop/Html5", QStringLiteral("parts\\foot.htm"));
    ASSERT_TRUE(generate()) << messages.log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(messages.log
                  .filter(QStringLiteral("message: Error - File ") +
                          QDir::toNativeSeparators(insertDir() + QStringLiteral("top.htm")) +
                          QStringLiteral(" Does Not Exist"))
                  .size(),
              1)
        << messages.log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(messagesWith(QStringLiteral("foot.htm")).size(), 1);
    EXPECT_TRUE(messagesWith(QStringLiteral("head.htm")).isEmpty());
    const QStringList page = pageLines(uploadDir() + QStringLiteral("shop.html"));
    EXPECT_TRUE(page.contains(QStringLiteral("<P>Welcome</P>")));
    EXPECT_EQ(page.last(), creditFooter());
}

TEST_F(GenerationRunTest, InsertNamesThatLeaveTheInsertFolderAreRefused)
{
    // secret.htm lies in the list folder and outside.htm in the temp folder, both beyond the
    // insert folder. Parts/Foot.htm lies inside it.
    test::writeFile(listDir() + QStringLiteral("secret.htm"), "SECRET\r\n");
    const QString absolute = dir.file(QStringLiteral("outside.htm"));
    test::writeFile(absolute, "OUTSIDE\r\n");
    ASSERT_TRUE(QDir().mkpath(insertDir() + QStringLiteral("Parts")));
    // Foot.htm has LF ends and no final line end, and both lines must still be inserted.
    test::writeFile(insertDir() + QStringLiteral("Parts/Foot.htm"), "FOOT one\nFOOT two");
    settings.setText(u"Shop/Html1", QStringLiteral("../secret.htm"));
    settings.setText(u"Shop/Html2", QStringLiteral("parts\\..\\..\\secret.htm"));
    settings.setText(u"Shop/Html3", absolute);
    settings.setText(u"Shop/Html4", QStringLiteral("parts\\foot.htm")); // a sub-path inside, any letter case
    ASSERT_TRUE(writeWith(writeFrontPage)) << messages.log.join(QLatin1Char('\n')).toStdString();
    const QStringList page = pageLines(uploadDir() + QStringLiteral("shop.html"));
    EXPECT_FALSE(page.join(QLatin1Char('\n')).contains(QStringLiteral("SECRET")));
    EXPECT_FALSE(page.join(QLatin1Char('\n')).contains(QStringLiteral("OUTSIDE")));
    EXPECT_TRUE(page.contains(QStringLiteral("FOOT one")));
    EXPECT_TRUE(page.contains(QStringLiteral("FOOT two")));
    // Each refused name is logged as a missing file: two secret.htm names and one absolute path
    // make three messages, and the valid foot path adds none.
    EXPECT_EQ(messagesWith(QStringLiteral("secret.htm Does Not Exist")).size(), 2);
    EXPECT_EQ(messagesWith(QStringLiteral("outside.htm Does Not Exist")).size(), 1);
    EXPECT_EQ(messagesWith(QStringLiteral("Does Not Exist")).size(), 3);
}

TEST_F(GenerationRunTest, MissingOutputFoldersAreMadeAgain)
{
    // The folders a user may clear out by hand.
    const QString cgiDir = Paths(dir.path()).native(data->currentListDir() + RelPath::CgiDir);
    const struct {
        const char* removed;
        QString folder;
    } cases[] = {
        {"upload folder", uploadDir()},
        {"reseller folder", uploadDir() + QStringLiteral("tradeacc")},
        {"cgi-bin folder", cgiDir},
    };
    // Script option 1 is chosen so the run writes cgi files; the assert below stops the cgi checks
    // from passing with an empty list.
    settings.setIndex(u"CGI/ScriptName", 1);
    const ShopPaths paths(settings);
    QStringList cgiFiles;
    for (const ShopPaths::ScriptFile& file : paths.orderScriptFiles()) {
        if (file.inCgiFolder)
            cgiFiles << file.name;
    }
    ASSERT_FALSE(cgiFiles.isEmpty());
    for (const auto& c : cases) {
        ASSERT_TRUE(generate()) << c.removed;
        ASSERT_TRUE(QDir(c.folder).removeRecursively()) << c.removed;
        messages.log.clear();
        ASSERT_TRUE(generate()) << c.removed << ": " << messages.log.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(messages.log.last().startsWith(QStringLiteral("message: Finished"))) << c.removed;
        for (const QString& file : {paths.frontPage(), paths.navigationPage(ShopSide::Retail),
                                    QStringLiteral("tradeacc/") + paths.navigationPage(ShopSide::Reseller)})
            EXPECT_TRUE(QFile::exists(uploadDir() + file)) << c.removed << ": " << file.toStdString();
        for (const QString& file : cgiFiles)
            EXPECT_TRUE(QFile::exists(cgiDir + file)) << c.removed << ": " << file.toStdString();
    }
}

TEST_F(GenerationRunTest, AnOutputFolderThatCannotBeMadeEndsTheRunBeforeAnyFile)
{
    // A file where the upload folder should be.
    ASSERT_TRUE(QDir(uploadDir()).removeRecursively());
    // chopped(1) drops the trailing slash, so the blocker is a plain file with the upload folder's
    // own name.
    QFile blocker(uploadDir().chopped(1));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(generate());
    ASSERT_FALSE(messages.log.isEmpty());
    EXPECT_TRUE(messages.log.last().startsWith(QStringLiteral("error: Cannot create the folder ") +
                                               QDir::toNativeSeparators(uploadDir())))
        << messages.log.last().toStdString();
    EXPECT_TRUE(messagesWith(QStringLiteral("Finished")).isEmpty());
    // The blocker stays empty, showing no page was written through it before the run stopped.
    EXPECT_EQ(QFileInfo(blocker.fileName()).size(), 0);
}

TEST_F(GenerationRunTest, TextOutsideWindows1252IsWrittenAsReferences)
{
    // A character Windows-1252 lacks: a character reference in the page, a \u escape in its scripts.
    settings.setText(u"Shop/Company", QStringLiteral("\u03a9mega Knits"));
    settings.setText(u"Shop/TxtPW", QStringLiteral("Password \u03a9"));
    ASSERT_TRUE(generate()) << messages.log.join('\n').toStdString();
    const QByteArray front = readFile(uploadDir() + QStringLiteral("shop.html"));
    EXPECT_TRUE(front.contains("\">&#937;mega Knits</FONT>")) << front.constData();
    EXPECT_TRUE(front.contains("pw = prompt(\"Password \\u03A9\",\"\");")) << front.constData();
    EXPECT_EQ(messagesWith(QStringLiteral("Finished")).size(), 1);
}

TEST_F(GenerationRunTest, TheMailAddressBecomesTheLinkTextSetting)
{
    settings.setText(u"Shop/EMail", QStringLiteral("sales@example.com"));
    settings.setText(u"Shop/Click", QString());
    ASSERT_TRUE(generate());
    EXPECT_EQ(result.clickText, QStringLiteral("sales@example.com"));
    EXPECT_TRUE(settings.text(u"Shop/Click").isEmpty()); // the caller stores it
    EXPECT_EQ(pageLines(result.frontPage)
                  .filter(QStringLiteral("<A HREF=\"mailto:sales@example.com\">sales@example.com</A>"))
                  .size(),
              1);
}

// ---- the output file itself

TEST(GenOutputFile, LineEndsBytesAndStickyErrors)
{
    TempFolder dir;
    // By default each line ends in CRLF and text is encoded as Windows-1252: é is 0xE9 and € is
    // 0x80. write() adds no end, and line() with no text writes just CRLF.
    OutputFile out;
    ASSERT_TRUE(out.open(dir.file(QStringLiteral("page.html"))));
    EXPECT_TRUE(out.write(u"Caf\u00e9 ") && out.line(u"\u20ac5") && out.line());
    ASSERT_TRUE(out.close());
    EXPECT_EQ(readFile(dir.file(QStringLiteral("page.html"))), QByteArray("Caf\xe9 \x80"
                                                                          "5\r\n\r\n"));

    // The same object is reopened for another file with LF ends.
    ASSERT_TRUE(out.open(dir.file(QStringLiteral("order.cgi")), OutputFile::LineEnd::Lf));
    EXPECT_TRUE(out.line(u"#!/usr/bin/perl") && out.line(u"print;"));
    ASSERT_TRUE(out.close());
    EXPECT_EQ(readFile(dir.file(QStringLiteral("order.cgi"))), QByteArray("#!/usr/bin/perl\nprint;\n"));

    // A page: characters Windows-1252 lacks become references, \u escapes inside a script.
    ASSERT_TRUE(out.open(dir.file(QStringLiteral("page.html"))));
    EXPECT_TRUE(out.line(u"Snowman \u2603 \U0001F600<script>var s=\"\u2603\U0001F600\";</SCRIPT>\u2603") &&
                out.line(u"<SCRIPT LANGUAGE=\"JavaScript\">") && out.line(u"alert(\"\u20b9\");") &&
                out.line(u"</SCRIPT>\u20b9"));
    ASSERT_TRUE(out.close());
    EXPECT_EQ(readFile(dir.file(QStringLiteral("page.html"))),
              QByteArray("Snowman &#9731; &#128512;<script>var s=\"\\u2603\\uD83D\\uDE00\";</SCRIPT>&#9731;\r\n"
                         "<SCRIPT LANGUAGE=\"JavaScript\">\r\nalert(\"\\u20B9\");\r\n</SCRIPT>&#8377;\r\n"));

    // A server script refuses them.
    ASSERT_TRUE(out.open(dir.file(QStringLiteral("bad.cgi")), OutputFile::LineEnd::Lf));
    EXPECT_FALSE(out.line(u"Snowman \u2603"));
    EXPECT_FALSE(out.line(u"plain")); // the first error stays
    EXPECT_FALSE(out.close());
    EXPECT_TRUE(out.errorString().contains(QStringLiteral("bad.cgi")));
    EXPECT_TRUE(out.errorString().contains(QStringLiteral("\u2603")));

    // Opening in a missing folder fails at once, and the error names that folder.
    EXPECT_FALSE(out.open(dir.file(QStringLiteral("no such folder/page.html"))));
    EXPECT_TRUE(out.errorString().contains(QStringLiteral("no such folder"))) << out.errorString().toStdString();
}

TEST(GenOutputFile, ReplacesAnExistingFile)
{
    TempFolder dir;
    writeFile(dir.file(QStringLiteral("page.html")), QByteArray(100, 'x'));
    OutputFile out;
    ASSERT_TRUE(out.open(dir.file(QStringLiteral("page.html"))) && out.line(u"new") && out.close());
    EXPECT_EQ(readFile(dir.file(QStringLiteral("page.html"))), QByteArray("new\r\n"));

    // A write that fails (a server script refuses a character Windows-1252 lacks) leaves what was written, none
    // of the old text.
    writeFile(dir.file(QStringLiteral("page.cgi")), QByteArray(100000, 'x'));
    ASSERT_TRUE(out.open(dir.file(QStringLiteral("page.cgi")), OutputFile::LineEnd::Lf) && out.line(u"kept"));
    EXPECT_FALSE(out.line(u"Snowman \u2603"));
    EXPECT_FALSE(out.close());
    EXPECT_EQ(readFile(dir.file(QStringLiteral("page.cgi"))), QByteArray("kept\n"));

    // A link is replaced by the page; what it pointed at stays as it was.
    writeFile(dir.file(QStringLiteral("elsewhere.txt")), QByteArray("keep me"));
    // The link is replaced by a regular file, and the file it pointed at keeps its text.
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("elsewhere.txt")), dir.file(QStringLiteral("linked.html"))));
    ASSERT_TRUE(out.open(dir.file(QStringLiteral("linked.html"))) && out.line(u"page") && out.close());
    EXPECT_FALSE(QFileInfo(dir.file(QStringLiteral("linked.html"))).isSymLink());
    EXPECT_EQ(readFile(dir.file(QStringLiteral("linked.html"))), QByteArray("page\r\n"));
    EXPECT_EQ(readFile(dir.file(QStringLiteral("elsewhere.txt"))), QByteArray("keep me"));
}

TEST(GenOutputFile, QueuedFilesAreWrittenInOrderUntilOneFails)
{
    TempFolder dir;
    writeFile(dir.file(QStringLiteral("elsewhere.txt")), QByteArray("keep me"));
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("elsewhere.txt")), dir.file(QStringLiteral("linked.html"))));
    writeFile(dir.file(QStringLiteral("long.html")), QByteArray(100000, 'x'));
    {
        // With a queue set, close hands the text to the queue. finish() waits and returns an empty
        // string or the first error.
        FileWriteQueue queue;
        OutputFile out;
        out.setQueue(&queue);
        for (const char* name : {"linked.html", "long.html"}) {
            ASSERT_TRUE(out.open(dir.file(QString::fromLatin1(name))) && out.line(u"caf\u00e9") && out.close());
        }
        EXPECT_TRUE(queue.finish().isEmpty());
        EXPECT_FALSE(QFileInfo(dir.file(QStringLiteral("linked.html"))).isSymLink());
        EXPECT_EQ(readFile(dir.file(QStringLiteral("linked.html"))), QByteArray("caf\xe9\r\n"));
        EXPECT_EQ(readFile(dir.file(QStringLiteral("long.html"))), QByteArray("caf\xe9\r\n"));
        EXPECT_EQ(readFile(dir.file(QStringLiteral("elsewhere.txt"))), QByteArray("keep me"));

        // A file that cannot be created ends the writing: those after it are dropped and the next open fails.
        ASSERT_TRUE(out.open(dir.file(QStringLiteral("first.html"))) && out.line(u"1") && out.close());
        // An open into a missing folder is accepted while queued; its failure is only reported by
        // finish().
        ASSERT_TRUE(out.open(dir.file(QStringLiteral("no such folder/page.html"))) && out.line(u"2") && out.close());
        // Depending on timing, the third file is accepted or refused, but it is not written either
        // way.
        if (out.open(dir.file(QStringLiteral("third.html"))) && out.line(u"3")) // the failure may not be known yet
            out.close();
        const QString error = queue.finish();
        EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot create the file "))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("no such folder"))) << error.toStdString();
        // Once the queue has failed, opens fail at once with the queue's error.
        EXPECT_FALSE(out.open(dir.file(QStringLiteral("fourth.html"))));
        EXPECT_EQ(out.errorString(), error);
    }
    // These checks run after the queue and file objects have gone out of scope: only the file
    // before the failure was written.
    EXPECT_EQ(readFile(dir.file(QStringLiteral("first.html"))), QByteArray("1\r\n"));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("third.html"))));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("fourth.html"))));
}

} // namespace
