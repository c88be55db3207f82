// zantrove-cli export-products and import-products on a fresh program folder.
#include "support/TestUtil.h"
#include "support/TransferFixture.h"

#include <QDir>

#include <gtest/gtest.h>

using zt::test::ProcessResult;
using zt::test::TempFolder;

namespace {

// Each test gets its own temporary folder, and SetUp creates the program folder "Shop" in it with
// two lists before the test body runs, so every test starts from the same fresh data.
class TransferCommands : public ::testing::Test {
protected:
    void SetUp() override { makeLists(); }

    // A program folder (below the test's folder) with the lists "Sample" and "Empty".
    void makeLists(const QString& folder = QStringLiteral("Shop"))
    {
        // m_shop is set first because cli() reads it to place each run in this folder; "Sample" is
        // made with its default content and "Empty" with --empty, which the first test shows
        // exports 0 products.
        m_shop = folder;
        ASSERT_EQ(cli({"new", "Sample"}).exitCode, 0);
        ASSERT_EQ(cli({"new", "Empty", "--empty"}).exitCode, 0);
    }

    ProcessResult cli(QStringList args)
    {
        // Prepending the folder and then the option leaves the arguments as "--program-dir
        // <folder> <command...>"; the folder is dir.file(m_shop), so a later makeLists call with
        // another name moves every following run to that new folder.
        args.prepend(dir.file(m_shop));
        args.prepend(QStringLiteral("--program-dir"));
        // Runs the program named by ZT_CLI_PATH; the tests read exitCode, the out bytes (decoded
        // as UTF-8 by out()) and the err bytes from the result.
        return zt::test::run(QStringLiteral(ZT_CLI_PATH), args);
    }
    QString file(const QString& name) const { return dir.file(name); }
    static QString out(const ProcessResult& r) { return QString::fromUtf8(r.out); }

    TempFolder dir;
    QString m_shop;
};

// The 13 products of "Sample" go out as UTF-8 with a byte order mark and commas by default, and 5
// of them go out as semicolon Windows-1252 when filtered to one category. Importing both into
// "Empty" must leave a list whose export matches the first file byte for byte.
TEST_F(TransferCommands, ExportAndImportWithBothDelimitersAndEncodings)
{
    auto r = cli({"export-products", "Sample", file("all.csv")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(out(r), "Exported 13 products to " + file("all.csv") + "\n");
    const QByteArray utf8 = zt::test::readFile(file("all.csv"));
    EXPECT_TRUE(utf8.startsWith("\xEF\xBB\xBF"
                                "Category,Code,"));

    // The Windows-1252 file starts directly with "Category;Code;", with no byte order mark ahead
    // of it.
    r = cli({"export-products", "Sample", file("semi.csv"), "--delimiter", "semicolon", "--encoding", "windows-1252",
             "--category", "Home and Gifts"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(out(r), "Exported 5 products to " + file("semi.csv") + "\n");
    EXPECT_TRUE(zt::test::readFile(file("semi.csv")).startsWith("Category;Code;"));

    // A dry run previews and writes nothing; the real import then adds them.
    // (An ASCII file reads as UTF-8 unless the encoding is given.)
    r = cli({"import-products", "Empty", file("semi.csv"), "--dry-run", "--encoding", "windows-1252"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(out(r), "File: semi.csv (semicolon, Windows-1252), 5 product rows\n"
                      "To add: 5\n"
                      "To update: 0\n"
                      "Left alone (the same in the file and the list): 0\n"
                      "Not in the file (kept as they are): 0\n"
                      "Categories to create: 1: Home and Gifts\n"
                      "Option sets to create: 3: Colour, Gift Wrap, Scent\n"
                      "Refused rows: 0\n"
                      "Dry run: nothing was written.\n");
    // Exporting "Empty" right after the dry run shows 0 products, which proves the dry run wrote
    // nothing to the list.
    r = cli({"export-products", "Empty", file("empty.csv")});
    EXPECT_EQ(out(r), "Exported 0 products to " + file("empty.csv") + "\n");

    r = cli({"import-products", "Empty", file("all.csv")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(out(r).endsWith("Imported: 13 added, 0 updated.\n")) << out(r).toStdString();
    // Every row of semi.csv now matches a product added from all.csv, so the second import adds
    // nothing and counts all 5 as left alone.
    r = cli({"import-products", "Empty", file("semi.csv")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(out(r).contains("To add: 0\n")) << out(r).toStdString();
    EXPECT_TRUE(out(r).contains("Left alone (the same in the file and the list): 5\n"));
    // Byte equality with the first export means the imports kept every exported field of all 13
    // products, categories and option sets included.
    cli({"export-products", "Empty", file("again.csv")});
    EXPECT_EQ(zt::test::readFile(file("again.csv")), utf8);
}

// One refused row refuses the whole file: exit status 1, an error on stderr, and the list
// unchanged, even though the good row is counted as an update in the preview.
TEST_F(TransferCommands, RefusedRowsAreListedWithStatusOne)
{
    // A semicolon file with a decimal comma, one good row and two refused ones.
    zt::test::writeFile(file("bad.csv"), "Category;Code;Buy Price\r\n"
                                         "Knitwear;KN-101;35,5\r\n"
                                         "Knitwear;KN-101;36\r\n"
                                         "Knitwear;NEW-1;lots\r\n");
    const auto r = cli({"import-products", "Sample", file("bad.csv")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(out(r).contains("To update: 1\n")) << out(r).toStdString();
    EXPECT_TRUE(out(r).endsWith("Refused rows: 2\n"
                                "  line 3, Code: the code KN-101 is also on line 2\n"
                                "  line 4, Buy Price: \"lots\" is not a number\n"))
        << out(r).toStdString();
    EXPECT_EQ(r.err, "zantrove-cli: 2 rows are refused; nothing was imported\n");
    // The later export shows KN-101 still in place and no "35.5" anywhere, so the good row's new
    // buy price was not written either.
    cli({"export-products", "Sample", file("after.csv"), "--category", "Knitwear"});
    EXPECT_TRUE(zt::test::readFile(file("after.csv")).contains(",KN-101,Aran Crew Neck Jumper,"));
    EXPECT_FALSE(zt::test::readFile(file("after.csv")).contains("35.5"));
}

// Each bad argument list must end with status 1. Where an expected message is given, stderr must
// match it exactly; the list that does not exist ("No List") is checked only for its status.
TEST_F(TransferCommands, ArgumentsAndFilesThatCannotBeUsed)
{
    const struct {
        QStringList args;
        const char* err;
    } cases[] = {
        {{"export-products", "Sample"},
         "zantrove-cli: usage: export-products LIST FILE [--category NAME] "
         "[--delimiter comma|semicolon] [--encoding utf-8|windows-1252] "
         "[--option-method 1|2]\n"},
        {{"export-products", "Sample", "x.csv", "--delimiter", "tab"},
         "zantrove-cli: --delimiter must be comma or semicolon\n"},
        {{"import-products", "Sample", "x.csv", "--encoding", "latin-9"},
         "zantrove-cli: --encoding must be utf-8 or windows-1252\n"},
        {{"import-products", "Sample", "x.csv", "--force"}, "zantrove-cli: unknown option \"--force\"\n"},
        {{"import-products", "No List", "x.csv"}, nullptr},
    };
    for (const auto& c : cases) {
        const auto r = cli(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.args.join(' ').toStdString();
        if (c.err) {
            EXPECT_EQ(r.err, c.err);
        }
    }
    // A missing file is reported with its path; only the start of the message is fixed, so any
    // reason may follow "cannot read the file".
    const auto r = cli({"import-products", "Sample", file("missing.csv")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith("zantrove-cli: " + file("missing.csv").toUtf8() + ": cannot read the file"))
        << r.err.toStdString();
    // A sheet saved as Unicode text (UTF-16, with or without its byte order mark) is named for its encoding.
    const QString header = QStringLiteral("Category,Code,Short Description\r\nKnits,K1,Jumper\r\n");
    // The QString's UTF-16 code units are copied as raw bytes, two per character. The loop tries
    // them once behind the FF FE byte order mark and once without, and both must be named as
    // UTF-16 rather than read as text.
    QByteArray little(reinterpret_cast<const char*>(header.utf16()), header.size() * 2);
    for (const QByteArray& bytes : {QByteArray("\xFF\xFE") + little, little}) {
        zt::test::writeFile(file("unicode.csv"), bytes);
        const auto u = cli({"import-products", "Sample", file("unicode.csv")});
        EXPECT_EQ(u.exitCode, 1);
        EXPECT_EQ(u.err, "zantrove-cli: " + file("unicode.csv").toUtf8() +
                             ": the file is in UTF-16 (Unicode text); save it as CSV in UTF-8 or Windows-1252 and "
                             "import that\n");
    }
}

// Files written by LibreOffice Calc from a trader's sheet (tests/fixtures/transfer).
TEST_F(TransferCommands, ImportsFilesWrittenByLibreOffice)
{
    // Each fixture gets its own program folder through makeLists, since the import changes
    // "Sample" and the second file must start from the same lists as the first.
    for (const char* name : {"libreoffice-comma-utf8.csv", "libreoffice-semicolon-1252.csv"}) {
        SCOPED_TRACE(name);
        makeLists(QStringLiteral("Shop ") + QLatin1String(name));
        const QString path = dir.copyFixture(QStringLiteral("transfer/") + QLatin1String(name));
        auto r = cli({"import-products", "Sample", path});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString() << out(r).toStdString();
        // The import gives 3 new products and 1 update to an existing one. The category "Winter
        // Hats" and the option set "Hat Size:" (colon included) are new, and the "Notes" column is
        // reported as not imported.
        EXPECT_TRUE(out(r).contains("To add: 3\nTo update: 1\n")) << out(r).toStdString();
        EXPECT_TRUE(out(r).contains("Categories to create: 1: Winter Hats\n"));
        EXPECT_TRUE(out(r).contains("Option sets to create: 1: Hat Size:\n"));
        EXPECT_TRUE(out(r).contains("Columns not imported: Notes\n"));

        // Only the new category is exported, so the checks below see the imported rows as stored;
        // the é and € text and the quoted cell holding a comma must come out intact.
        r = cli({"export-products", "Sample", file("out.csv"), "--category", "Winter Hats"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QString text = QString::fromUtf8(zt::test::readFile(file("out.csv")));
        // Retail mark-up 100 % of 6.25 under method 1; the text outside ASCII came through.
        EXPECT_TRUE(text.contains(QStringLiteral("Winter Hats,WH-1,\"Bobble Hat, Caf\u00e9 Colours\",Hand-knitted. "
                                                 "Costs \u20ac12 in the shop.,6.25,20,6.25,100,2.5,40,120,1,A,A,"
                                                 "Check Box,wh1.jpg,Yes,http://example.com/wh-1,No,Yes,Colour,No,"
                                                 "Hat Size:,Yes,,No,,No,")))
            << text.toStdString();
        // WH-2 has an empty cell after its name and "none" where WH-1 has "A", so a second row
        // with different values is checked as well.
        EXPECT_TRUE(text.contains(QStringLiteral(",WH-2,Trapper Hat,,9.9,20,8.1,81.8182,2.475,25,180,1,A,none,")))
            << text.toStdString();
    }
}

} // namespace
