// Products to and from spreadsheet files through the price-list store, on real lists.
#include "support/TransferFixture.h"

#include "core/pricelist/ListJournal.h"
#include "core/pricelist/PriceCalc.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <csignal>

#include <sys/resource.h>

using namespace zt;
using zt::test::csvFile;

namespace {

using ProductTransfer::ImportPlan;

class ProductTransferTest : public zt::test::TransferTest {};

// While it lasts, no file of this process grows beyond `bytes`: a write past it fails (EFBIG)
// as one on a full disk does, instead of ending the process.
class FileSizeLimit {
public:
    // The current limit and the SIGXFSZ handler are saved so the destructor can put both back. The
    // signal is ignored before the limit is lowered, because its default action ends the process.
    // Only the soft limit changes, so the hard limit stays and the destructor may raise the soft
    // one again. A negative size is clamped to 0.
    explicit FileSizeLimit(qint64 bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = static_cast<rlim_t>(std::max<qint64>(bytes, 0));
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores in the reverse order of the constructor: the limit first, then the handler.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    // A copy would restore the same saved limit and handler a second time.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

struct RoundTripCase {
    // The pricing method passed to makeLists: 1, 2 or 3 in the cases below.
    int method;
    Csv::Format format;
};

class RoundTrip : public zt::test::TransferTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTrip, IntoAnEmptyListGivesTheSameFile)
{
    const RoundTripCase c = GetParam();
    makeLists(c.method);
    ProductTransfer::ExportOptions options;
    options.format = c.format;
    const QByteArray first = exportList(QStringLiteral("Sample"), options);
    // Only UTF-8 output begins with the byte order mark; Windows-1252 output has none.
    ASSERT_EQ(first.startsWith("\xEF\xBB\xBF"), c.format.encoding == Csv::Encoding::Utf8);
    ASSERT_TRUE(first.contains(c.format.delimiter == QLatin1Char(';') ? "Category;Code;Short Description"
                                                                      : "Category,Code,Short Description"));

    // The imported file's delimiter is found from its bytes. All 13 products, 3 categories and 5
    // option sets are new. A finished import leaves neither the staging folder nor the journal
    // behind.
    withList(QStringLiteral("Empty"), [&] {
        ImportPlan p;
        QString error;
        ASSERT_TRUE(import(first, &p, &error)) << error.toStdString();
        EXPECT_EQ(p.format.delimiter, c.format.delimiter);
        EXPECT_EQ(p.added, 13);
        EXPECT_EQ(p.updated + p.unchanged + p.notInFile, 0);
        EXPECT_EQ(p.newCategories, QStringList({"Knitwear", "Accessories", "Home and Gifts"}));
        EXPECT_EQ(p.newOptionSets.size(), 5);
        EXPECT_FALSE(QFileInfo::exists(data->listPath(ListJournal::stagingFolderName())));
        EXPECT_FALSE(QFileInfo::exists(data->listPath(ListJournal::journalName())));
    });
    // The list built from the file exports byte for byte as the list it came from.
    EXPECT_EQ(exportList(QStringLiteral("Empty"), options), first);

    // Importing the same file again leaves every product alone.
    withList(QStringLiteral("Empty"), [&] {
        const ImportPlan again = plan(first);
        EXPECT_EQ(again.unchanged, 13);
        EXPECT_EQ(again.added + again.updated, 0);
        EXPECT_TRUE(again.newCategories.isEmpty());
    });
}

TEST_P(RoundTrip, RatesAsExportedLeaveTheAmountsAlone)
{
    const RoundTripCase c = GetParam();
    makeLists(c.method);
    ProductTransfer::ExportOptions options;
    options.format = c.format;
    Csv::Document exported;
    QString error;
    ASSERT_TRUE(Csv::read(exportList(QStringLiteral("Sample"), options), {}, &exported, &error));
    // The codes and the two rates only: the rates are printed to four decimals, so turning them back
    // into amounts would move most amounts by the rounding.
    auto ratesFile = [&](double retailStep) {
        // Only three columns are written: the code and the two rates, in the case's format.
        Csv::Writer writer(c.format);
        const std::array<int, 3> columns{ProductTransfer::Code, ProductTransfer::RetailMarkUpRate,
                                         ProductTransfer::ResellerMarkUpRate};
        for (const Csv::Record& r : exported.records) {
            QStringList cells;
            for (int column : columns)
                cells << r.cells[column];
            if (r.line > 1 && cells[0] == QLatin1String("KN-102"))
                cells[1] = QString::number(cells[1].toDouble() + retailStep);
            EXPECT_TRUE(writer.addRecord(cells, &error));
        }
        return writer.bytes();
    };
    withList(QStringLiteral("Sample"), [&] {
        // The format is passed explicitly here, rather than being found from the file.
        const ImportPlan same = plan(ratesFile(0), {c.format.delimiter, c.format.encoding});
        EXPECT_EQ(same.unchanged, 13);
        EXPECT_EQ(same.updated, 0);
        // A step of 5 points changes KN-102 alone, so the other 12 products stay unchanged.
        const ImportPlan changed = plan(ratesFile(5), {c.format.delimiter, c.format.encoding});
        EXPECT_EQ(changed.updated, 1);
        EXPECT_EQ(changed.unchanged, 12);
    });
}

// Each method appears once, each with its own delimiter and encoding, so both delimiters and both
// encodings are covered.
INSTANTIATE_TEST_SUITE_P(MethodsAndFormats, RoundTrip,
                         ::testing::Values(RoundTripCase{1, {QLatin1Char(','), Csv::Encoding::Utf8}},
                                           RoundTripCase{2, {QLatin1Char(';'), Csv::Encoding::Windows1252}},
                                           RoundTripCase{3, {QLatin1Char(','), Csv::Encoding::Windows1252}}));

TEST_F(ProductTransferTest, ExportsOneCategoryWithPricesOfTheListsMethod)
{
    makeLists(2);
    ProductTransfer::ExportOptions options;
    options.category = QStringLiteral("Accessories");
    const QByteArray bytes = exportList(QStringLiteral("Sample"), options);
    Csv::Document doc;
    QString error;
    ASSERT_TRUE(Csv::read(bytes, {}, &doc, &error));
    ASSERT_GT(doc.records.size(), 1u);
    // Starts at 1 to skip the header record.
    for (size_t i = 1; i < doc.records.size(); ++i)
        EXPECT_EQ(doc.records[i].cells[ProductTransfer::Category], "Accessories");
    // AC-201: buy 7.50, tax 20 %, retail mark-up 7.45 under method 2 (on buy + tax).
    const QStringList& first = doc.records[1].cells;
    EXPECT_EQ(first[ProductTransfer::Code], "AC-201");
    EXPECT_EQ(first[ProductTransfer::BuyPrice], "7.5");
    EXPECT_EQ(first[ProductTransfer::TaxRate], "20");
    EXPECT_EQ(first[ProductTransfer::RetailMarkUp], "7.45");
    // Worked: 9.00 is 7.50 plus 20 % tax (1.50), and 7.45 / 9.00 is 82.7778 % at four decimals.
    // The price ex tax is 7.50 + 7.45 = 14.95; the price inc tax adds the 1.50 tax of the buy
    // price, giving 16.45.
    EXPECT_EQ(first[ProductTransfer::RetailMarkUpRate], "82.7778"); // 7.45 / 9.00
    EXPECT_EQ(first[ProductTransfer::RetailPriceEx], "14.95");
    EXPECT_EQ(first[ProductTransfer::RetailPriceInc], "16.45");

    withList(QStringLiteral("Sample"), [&] {
        QByteArray ignored;
        int count = 0;
        // An unknown category fails the export, with an error that names it.
        options.category = QStringLiteral("No Such");
        EXPECT_FALSE(ProductTransfer::exportProducts(*data, options, nullptr, &ignored, &count, &error));
        EXPECT_EQ(error, "the list has no category named \"No Such\"");
    });
}

TEST_F(ProductTransferTest, UpdatesByCodeAndCreatesWhatIsMissing)
{
    makeLists(2);
    withList(QStringLiteral("Sample"), [&] {
        ASSERT_TRUE(findProduct(QStringLiteral("KN-102")));
        // Values read before the import, to show what the file leaves alone.
        const double kn102Weight = products().number(u"WEIGHT");
        ASSERT_TRUE(findProduct(QStringLiteral("KN-103")));
        const double kn103Retail = products().number(u"NORMALMU");
        // A list made from the sample tables starts its counters at 0 while its categories
        // hold the keys 0 to 2 and its option sets 0 to 4.
        ASSERT_EQ(data->registry()->integer(u"NEXTCATID"), 0);
        ASSERT_EQ(data->registry()->integer(u"NEXTOPTID"), 0);

        // Only some columns, in another order, one of them unknown; mark-ups as percentages.
        const QByteArray file = csvFile({
            "code,Buy Price,Retail Mark-Up %,Category,Option Set 2,Notes",
            "KN-102,40,25%,,Colour,restocked", // update: buy price, retail mark-up from the rate
            "KN-103,38.5,,,Colour,",           // the same as in the list
            "NEW-1,10,50,Socks,Sock Size:,",   // new: new category, new option set
            ",,,,,",                           // an empty row is skipped
        });
        ImportPlan p;
        QString error;
        // "code" matches the Code column, so header names are matched without regard to case. The
        // empty row does not count among the 3 rows. notInFile is the 11 products of the list that
        // the file does not name: 13 minus KN-102 and KN-103.
        ASSERT_TRUE(import(file, &p, &error)) << error.toStdString();
        EXPECT_EQ(p.rows, 3);
        EXPECT_EQ(p.added, 1);
        EXPECT_EQ(p.updated, 1);
        EXPECT_EQ(p.unchanged, 1);
        EXPECT_EQ(p.notInFile, 11);
        EXPECT_EQ(p.ignoredColumns, QStringList({"Notes"}));
        EXPECT_EQ(p.newCategories, QStringList({"Socks"}));
        EXPECT_EQ(p.newOptionSets, QStringList({"Sock Size:"}));

        // Method 2: the mark-up rate is on buy price plus tax (20 %): 25 % of 48.
        ASSERT_TRUE(findProduct(QStringLiteral("KN-102")));
        EXPECT_DOUBLE_EQ(products().number(u"BUYPRICE"), 40);
        // Worked: 40 plus 20 % tax is 48, and 25 % of 48 is 12.
        EXPECT_NEAR(products().number(u"NORMALMU"), 12, 1e-9);
        EXPECT_NEAR(products().number(u"ActualNMarkUpRate"), 25, 1e-9);
        EXPECT_DOUBLE_EQ(products().number(u"WEIGHT"), kn102Weight); // not in the file: kept
        ASSERT_TRUE(findProduct(QStringLiteral("KN-103")));
        EXPECT_DOUBLE_EQ(products().number(u"NORMALMU"), kn103Retail);

        // The new category and option set took the counters' next keys not in use.
        const qint64 newCat = 3;
        const qint64 newOpt = 5;
        EXPECT_EQ(data->registry()->integer(u"NEXTCATID"), newCat + 1);
        EXPECT_EQ(data->registry()->integer(u"NEXTOPTID"), newOpt + 1);
        ASSERT_TRUE(findProduct(QStringLiteral("NEW-1")));
        EXPECT_EQ(products().integer(u"CATID"), newCat);
        // The file has only an Option Set 2 column, so the first option set stays at -1.
        EXPECT_EQ(products().integer(u"OPTID1"), -1);
        EXPECT_EQ(products().integer(u"OPTID2"), newOpt);
        EXPECT_EQ(PriceListStore::findCategoryId(categories(), QStringLiteral("Socks")), newCat);
        EXPECT_EQ(PriceListStore::findOptionSetId(optionSets(), QStringLiteral("Sock Size:")), newOpt);
        // The list's defaults fill what the file does not give (the tax rate, the shipping
        // class); the 50 % mark-up is on buy price plus that tax.
        const double tax = data->registry()->number(u"DEFTAX");
        // The tax rate is stored as a factor: a default of 20 would be stored as 1.2, and a 50 %
        // mark-up on 10 would then be 6.
        EXPECT_NEAR(products().number(u"TAXRATE"), tax / 100 + 1, 1e-9);
        EXPECT_NEAR(products().number(u"NORMALMU"), 0.5 * (10 + tax / 100 * 10), 1e-9);
        EXPECT_EQ(products().integer(u"NSHIP"), data->registry()->integer(u"DEFNSHIP"));
    });
}

TEST_F(ProductTransferTest, RefusedRowsAreListedAndNothingIsWritten)
{
    makeLists(1);
    // One character more than the 25 a code holds.
    const QString longCode = QString(26, QLatin1Char('X'));
    const QByteArray file = csvFile({
        "Category,Code,Short Description,Detailed Description,Buy Price,Retail S/H Class,Display Both",
        "Knitwear,OK-1,Fine,\"two\nlines\",1,A,Yes",                                    // line 2, fine (3 lines long)
        "Knitwear,,No code,,1,A,No",                                                    // line 4
        "Knitwear,OK-1,Again,,1,A,No",                                                  // line 5
        "Knitwear,BAD-2,Price,,12.5x,A,No",                                             // line 6
        QStringLiteral("Knitwear,BAD-3,\u03a9 shaped,,1,A,No"),                         // line 7
        "Knitwear," + longCode + ",Long,,1,A,No",                                       // line 8
        "Knitwear,BAD-5,Ship,,1,G,maybe",                                               // line 9: two faults
        ",BAD-6,No category,,1,A,No",                                                   // line 10
        QStringLiteral("Knitwear,BAD-7,%1,,1,A,No").arg(QString(81, QLatin1Char('d'))), // line 11
    });
    withList(QStringLiteral("Sample"), [&] {
        const QByteArray before = zt::test::readFile(products().path());
        ImportPlan p;
        QString error;
        EXPECT_FALSE(import(file, &p, &error));
        EXPECT_EQ(error, "8 rows of the file are refused; nothing was imported");
        EXPECT_EQ(p.refusalLines(),
                  QStringList({
                      "line 4, Code: the code is missing",
                      "line 5, Code: the code OK-1 is also on line 2",
                      "line 6, Buy Price: \"12.5x\" is not a number",
                      "line 7, Short Description: the character \"\u03a9\" (U+03A9) cannot be stored: the file holds "
                      "only the letters and signs of the Western European (Windows-1252) character set",
                      "line 8, Code: 26 characters are too long; at most 25 fit",
                      "line 9, Retail S/H Class: \"G\" is not a shipping class: A to F or none",
                      "line 9, Display Both: \"maybe\" is not Yes or No",
                      "line 10, Category: a new product needs a category",
                      "line 11, Short Description: 81 characters are too long; at most 80 fit",
                  }));
        EXPECT_EQ(p.added, 1);
        EXPECT_EQ(zt::test::readFile(products().path()), before);
        EXPECT_FALSE(findProduct(QStringLiteral("OK-1")));
    });
}

TEST_F(ProductTransferTest, CellsThatCannotBeReadWholeAreRefused)
{
    makeLists(1);
    const QChar nul(0);
    const QByteArray file = csvFile({
        "Category,Code,Short Description,Detailed Description,Buy Price,Notes",
        QStringLiteral("Knitwear,") + nul + QStringLiteral(",Only a NUL,,1,"), // line 2
        QStringLiteral("Knitwear,CTL-2,Fine,Ends\u001a,1,"),                   // line 3: a memo cannot hold 0x1A
        QStringLiteral("Knitwear,CTL-3,Fine,,1,bell\u0007"),                   // line 4: an ignored column too
        "Knitwear,SHORT-4,\"Cut after the quote\"",                            // line 5
        "Knitwear,BAD-5,Price,,\"1\n2\",",                                     // line 6 (2 lines)
        QStringLiteral("Knitwear,OK-6,Tab\tinside,\"two\nlines\",1,"),         // line 8: fine
    });
    withList(QStringLiteral("Sample"), [&] {
        const QByteArray before = zt::test::readFile(products().path());
        ImportPlan p;
        QString error;
        EXPECT_FALSE(import(file, &p, &error));
        EXPECT_EQ(error, "5 rows of the file are refused; nothing was imported");
        EXPECT_EQ(p.refusalLines(), QStringList({
                                        "line 2, Code: the control character U+0000 cannot be imported",
                                        "line 3, Detailed Description: the control character U+001a cannot be "
                                        "imported",
                                        "line 4, Notes: the control character U+0007 cannot be imported",
                                        "line 5, Detailed Description: the row has 3 cells where the header has 6",
                                        "line 6, Buy Price: \"1 2\" is not a number",
                                    }));
        EXPECT_EQ(p.added, 1);
        EXPECT_EQ(zt::test::readFile(products().path()), before);
    });
}

TEST_F(ProductTransferTest, FileLevelFaultsAreErrors)
{
    makeLists(1);
    withList(QStringLiteral("Sample"), [&] {
        const struct {
            QByteArray bytes;
            QByteArray error;
        } cases[] = {
            {"", "the file is empty"},
            {"Name,Price\r\nA,1\r\n", "line 1: the header has no \"Code\" column; the columns are: Name, Price"},
            {"Code,Buy Price,code\r\n", "line 1: the column \"Code\" occurs twice"},
            {"Code\r\n\"A\r\n", "line 2: a quoted cell is not closed"},
            // An echoed header stays on one line and within reason.
            {"Name,\"Pri\nce\"\r\n", "line 1: the header has no \"Code\" column; the columns are: Name, Pri ce"},
            {QByteArray(250, 'x') + "\r\n",
             QByteArray("line 1: the header has no \"Code\" column; the columns are: ") + QByteArray(200, 'x') + "..."},
        };
        for (const auto& c : cases) {
            ImportPlan p;
            QString error;
            // Each fault stops planImport before any row is checked. In an echoed header a newline
            // becomes a blank, and a header longer than 200 characters is cut to 200 and ends with
            // "...".
            EXPECT_FALSE(ProductTransfer::planImport(*data, c.bytes, {}, nullptr, &p, &error));
            EXPECT_EQ(error, c.error);
        }
    });
}

TEST_F(ProductTransferTest, AFailedWriteLeavesTheListAsItWas)
{
    makeLists(1);
    const QByteArray before = exportList(QStringLiteral("Sample"));
    withList(QStringLiteral("Sample"), [&] {
        products().clearRange();
        const qint64 rows = products().rowCount();
        const qint64 cats = categories().rowCount();
        // Three changes: the update of KN-101, then HAT-1 and HAT-2, which also bring the new
        // category Hats.
        ImportPlan p = plan(csvFile({"Category,Code,Buy Price", "Knitwear,KN-101,99", "Hats,HAT-1,5", "Hats,HAT-2,6"}));
        ASSERT_TRUE(p.canImport());
        ASSERT_EQ(p.changes.size(), 3u);
        // A row the table refuses at the last write (checked files never hold one): the
        // update, the new category and the first new product must not reach the list.
        p.changes.back().values.code = QString(30, QLatin1Char('Z'));
        QString error;
        // The fault is met only while writing, after the earlier changes have gone in, so the list
        // must be rolled back, not merely left untouched.
        EXPECT_FALSE(ProductTransfer::applyImport(*data, p, nullptr, &error));
        EXPECT_TRUE(error.startsWith("the import failed and nothing was imported: ")) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(data->listPath(ListJournal::stagingFolderName())));
        products().clearRange();
        // The row counts after the failure must match those taken before it.
        EXPECT_EQ(products().rowCount(), rows);
        EXPECT_EQ(categories().rowCount(), cats);
        // The catalogue window's view is back: products of the current category.
        data->followCurrentCategory();
    });
    // Outside the list as well, the export is byte for byte what it was before.
    EXPECT_EQ(exportList(QStringLiteral("Sample")), before);
}

TEST_F(ProductTransferTest, AFileSizeLimitStopsTheImportAndLeavesTheListAsItWas)
{
    // Writes beyond the limit fail as they do on a full disk: once when the tables are
    // copied, once while the rows go in.
    makeLists(1);
    const QByteArray before = exportList(QStringLiteral("Sample"));
    QStringList lines{"Category,Code,Short Description,Detailed Description"};
    // 300 rows, each with a 200-character description, so that the rows take the tables past the
    // limit.
    for (int i = 0; i < 300; ++i)
        lines.append(QStringLiteral("Knitwear,KN-%1,Item %1,%2").arg(i).arg(QString(200, QLatin1Char('d'))));
    const QByteArray file = csvFile(lines);
    const struct {
        qint64 headroom; // over the largest file of the three tables
        QString error;
    } cases[] = {{-1, ListJournal::stagingFolderName()}, // the copy of a table names its file
                 {4096, QStringLiteral("the import failed and nothing was imported: ")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headroom);
        withList(QStringLiteral("Sample"), [&] {
            const ImportPlan p = plan(file);
            ASSERT_TRUE(p.canImport());
            qint64 largest = 0;
            // Only the largest file matters: the limit applies to each file on its own, not to
            // their sum.
            for (Table* t : {&products(), &categories(), &optionSets()}) {
                for (const QString& f : Table::tableFiles(t->path()))
                    largest = std::max(largest, QFileInfo(f).size());
            }
            QString error;
            bool ok = true;
            {
                const FileSizeLimit limit(largest + c.headroom);
                ok = ProductTransfer::applyImport(*data, p, nullptr, &error);
            }
            EXPECT_FALSE(ok);
            EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
            EXPECT_FALSE(QFileInfo::exists(data->listPath(ListJournal::stagingFolderName())));
            EXPECT_FALSE(findProduct(QStringLiteral("KN-1")));
        });
        EXPECT_EQ(exportList(QStringLiteral("Sample")), before);
    }
}

TEST_F(ProductTransferTest, AnImportLeftUnfinishedDoesNotStopTheNextOne)
{
    makeLists(1);
    // What a killed import leaves before its commit: new versions in the staging folder.
    const QString staging = folder.native(QStringLiteral("Price Lists\\Default\\")) + ListJournal::stagingFolderName();
    ASSERT_TRUE(QDir().mkpath(staging));
    zt::test::writeFile(QDir(staging).filePath(QStringLiteral("PriceLst.Dbf")), "unfinished");
    withList(QStringLiteral("Sample"), [&] {
        // Opening the list has already removed the leftover folder, before any import runs.
        EXPECT_FALSE(QFileInfo::exists(staging));
        QString error;
        EXPECT_TRUE(import(csvFile({"Category,Code", "Knitwear,NEW-1"}), nullptr, &error)) << error.toStdString();
        EXPECT_TRUE(findProduct(QStringLiteral("NEW-1")));
    });
}

} // namespace
