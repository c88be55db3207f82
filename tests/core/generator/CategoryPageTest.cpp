// The category price pages: one file per category row in table order, the page frame around the grid, the title
// cell's picture positions, inserts and about texts, on both sides.
#include "PageFixture.h"
#include "core/generator/GenerationRun.h"
#include "core/generator/read/PricePagePlan.h"
#include "core/generator/render/PageWriters.h"
#include "core/generator/render/ProductGrid.h"

#include <QFileInfo>

using namespace zt;
using namespace zt::test;

namespace {

// Every page shows just the Code and Tax-Inc columns, and the add button text differs per side.
class CategoryPageTest : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        settings.setText(u"Spec/{S}DAdd", QStringLiteral("Add"), ShopSide::Retail);
        settings.setText(u"Spec/{S}DAdd", QStringLiteral("Buy"), ShopSide::Reseller);
        settings.setDisplayOrder({"Code", "Tax-Inc", "", "", ""});
    }
    // Writes the grid header alone to a scratch file with CRLF line ends and returns its lines.
    // Expected pages then embed it without spelling it out.
    QStringList headerRow(ShopSide side)
    {
        const QString path = dir.file(QStringLiteral("header.html"));
        EXPECT_TRUE(ctx->openFile(path, OutputFile::LineEnd::CrLf));
        ProductGrid grid(*ctx, side);
        EXPECT_TRUE(grid.writeHeader());
        EXPECT_TRUE(ctx->closeFile());
        return fileLines(path);
    }
    // One product row for the Code and Tax-Inc display order, in the default white and black
    // colours.
    static QString productRow(const QString& code, const QString& price)
    {
        return "<TR><TD BGCOLOR=\"#FFFFFF\"><FONT COLOR=\"#000000\">" + code +
               "</FONT></TD><TD ALIGN=RIGHT VALIGN=TOP BGCOLOR=\"#FFFFFF\"><FONT COLOR=\"#000000\">" + price +
               "</FONT></TD></TR>";
    }
};

// Every complete page ends with this line, which tells a finished page from one cut short.
const QString kFooter =
    QStringLiteral("<CENTER><BR><BR><BR><BR><H5><EM>This Page was Created Using <A HREF=\"https://www.zantrove.com/\" "
                   "TARGET=\"ZtvHomePageWindow\">Zantrove 2001</A><BR></EM></H5></CENTER></BODY></HTML>");

TEST_F(CategoryPageTest, RetailPagesInTableOrderWithInsertsAboutAndProducts)
{
    // The category picture name is trimmed, and its first insert is copied line by line. The about
    // memo is HTML-escaped: ' becomes &#39; and < becomes &lt;. Each memo line is written on its
    // own line with a trailing space.
    add(ListTable::Categories, {{"CATEGORY", "Knit & Purl"},
                                {"CATID", 5},
                                {"PICFILE", " knit.gif "},
                                {"NHTML1", "top.htm"},
                                {"NHTML2", "gone.htm"},
                                {"RHTML1", "rtop.htm"},
                                {"NABOUT", " Warm 'n' cosy \r\nAll <sizes>\r\n"}});
    add(ListTable::Categories, {{"CATEGORY", "Hats"}, {"CATID", 2}});
    addProduct({{"CODE", "K2"}, {"CATID", 5}});
    addProduct({{"CODE", "H1"}, {"CATID", 2}});
    addProduct({{"CODE", "K1"}, {"CATID", 5}, {"BUYPRICE", 20.0}});
    writeInsert("top.htm", "<P>Top\r\nof page</P>");
    settings.setText(u"Spec/NBGImage", QStringLiteral("back.gif"));
    // The colours come out with their bytes reversed: 0xFFFF00 is written as #00FFFF and 0xFF0000
    // as #0000FF. The title background 0x00FF00 reads the same either way.
    settings.setColour(u"Spec/NBGColBG", 0xFFFF00);
    settings.setColour(u"Spec NAbout/NAboutTxt", 0x0000FF);
    settings.setColour(u"Spec/NTitleBG", 0x00FF00);
    settings.setColour(u"Spec/NTitleTxt", 0xFF0000);

    ASSERT_TRUE(writeCategoryPages(*ctx, ShopSide::Retail)) << ctx->errorString().toStdString();

    const QStringList header = headerRow(ShopSide::Retail);
    ASSERT_EQ(header.size(), 1);
    EXPECT_EQ(pageLines(ShopSide::Retail, "n1.html"),
              (QStringList{
                  "<HTML><HEAD><META NAME=\"GENERATOR\" CONTENT=\"Zantrove 2001 v2.0\"></HEAD><BODY "
                  "Background=\"back.gif\" BGCOLOR=\"#00FFFF\" TEXT=\"#FFFFFF\" LINK=\"#FFFFFF\" VLINK=\"#FFFFFF\" "
                  "ALINK=\"#FFFFFF\">",
                  "<P>Top",
                  "of page</P>",
                  "<CENTER><P><FONT COLOR=\"#FF0000\" SIZE=+1>",
                  "Warm &#39;n&#39; cosy ",
                  "All &lt;sizes&gt; ",
                  "</FONT></P><FORM NAME=\"RetailForm\"><TABLE BORDER=1 CELLSPACING=0>",
                  "<TH COLSPAN=5 BGCOLOR=\"#00FF00\"><FONT COLOR=\"#0000FF\" SIZE=+1><B><IMG SRC=\"knit.gif\" "
                  "BORDER=0>Knit &amp; Purl</B></FONT></TH>",
                  header[0],
                  productRow("K2", "$13.00"),
                  productRow("K1", "$24.00"),
                  "</TABLE></FORM></CENTER><BR>",
                  kFooter,
              }));
    // The products keep the order of the category index (ties in table order), and item numbers start again on
    // every page.
    const QStringList hats = pageLines(ShopSide::Retail, "n2.html");
    // Hats has no insert and an empty about memo, so its page is eight lines. The header row is at
    // index 4 and its one product at 5.
    ASSERT_EQ(hats.size(), 8);
    EXPECT_EQ(hats[1], "<CENTER><P><FONT COLOR=\"#FF0000\" SIZE=+1>");
    EXPECT_EQ(hats[2], "</FONT></P><FORM NAME=\"RetailForm\"><TABLE BORDER=1 CELLSPACING=0>");
    EXPECT_EQ(hats[3], "<TH COLSPAN=5 BGCOLOR=\"#00FF00\"><FONT COLOR=\"#0000FF\" SIZE=+1><B>Hats</B></FONT></TH>");
    EXPECT_EQ(hats[5], productRow("H1", "$13.00"));
    // Two categories give exactly two retail pages, and writing the retail side creates no
    // reseller page.
    EXPECT_FALSE(QFileInfo::exists(sideFile(ShopSide::Retail, "n3.html")));
    EXPECT_FALSE(QFileInfo::exists(sideFile(ShopSide::Reseller, "r1.html")));

    // The missing second insert is reported with its path and skipped.
    EXPECT_EQ(messages.log, QStringList{"message: Error - File " +
                                        QDir::toNativeSeparators(ctx->insertDir() + "gone.htm") + " Does Not Exist"});
}

TEST_F(CategoryPageTest, ItemNumbersCountFromZeroOnEachPage)
{
    // The Qty column gives each row a named field. Page two holds two products, so only item0 and
    // item1 appear.
    settings.setDisplayOrder({"Qty", "", "", "", ""});
    add(ListTable::Categories, {{"CATEGORY", "One"}, {"CATID", 1}});
    add(ListTable::Categories, {{"CATEGORY", "Two"}, {"CATID", 2}});
    addProduct({{"CATID", 1}});
    addProduct({{"CATID", 2}});
    addProduct({{"CATID", 2}});
    ASSERT_TRUE(writeCategoryPages(*ctx, ShopSide::Retail));
    const QString two = pageLines(ShopSide::Retail, "n2.html").join('\n');
    EXPECT_TRUE(two.contains("NAME=item0 ") && two.contains("NAME=item1 ") && !two.contains("NAME=item2 "));
}

TEST_F(CategoryPageTest, AFailedReadEndsThePagesOnThePageWhereItHappened)
{
    // The tables are read into a plan and the pages written from it (a run does both at once on two threads): a
    // read that failed on the second page leaves the first page whole, the second up to the failure and no third.
    for (int id = 1; id <= 3; ++id)
        add(ListTable::Categories, {{"CATEGORY", QStringLiteral("Cat %1").arg(id)}, {"CATID", id}});
    addProduct({{"CODE", "A1"}, {"CATID", 1}});
    addProduct({{"CODE", "B1"}, {"CATID", 2}, {"BUYPRICE", 20.0}});
    addProduct({{"CODE", "B2"}, {"CATID", 2}});
    addProduct({{"CODE", "C1"}, {"CATID", 3}});
    struct Case {
        ReadFailure failure;
        QStringList inError;
    };
    // The first failure carries a true flag and text with a non-Latin character. The second has a
    // file and record message. Each check only requires that the context's error contains the
    // given part.
    const Case cases[] = {
        {{QStringLiteral("Snow\u2603"), true}, {QStringLiteral("Snow\u2603")}},
        {{QStringLiteral("PriceLst.Dbf: cannot read record 3")}, {QStringLiteral("cannot read record 3")}},
    };
    for (const Case& c : cases) {
        // A new context per case, so an error from the previous case does not carry over.
        ctx = std::make_unique<GenerationContext>(*data, settings, locale, messages);
        ProductRows rows;
        ProductGrid grid(*ctx, ShopSide::Retail);
        grid.prepare();
        PricePagePlan read;
        readCategoryPages(*data, grid, rows, read);
        PricePagePlan plan;
        plan.setPages(3);
        // A copy of the read second page is cut to its first slot, B1, and given the failure.
        // Pages 1 and 3 are added as read.
        PlannedPage second = *read.page(1);
        ASSERT_EQ(second.productSlots.size(), 2u);
        second.productSlots.resize(1);
        second.failure = c.failure;
        plan.addPage(2, *read.page(2)); // pages may come in any order; the one after the failure is not written
        plan.addPage(1, second);
        plan.addPage(0, *read.page(0));
        EXPECT_FALSE(writePlannedCategoryPages(*ctx, ShopSide::Retail, plan, rows, grid));
        for (const QString& part : c.inError)
            EXPECT_TRUE(ctx->errorString().contains(part)) << ctx->errorString().toStdString();
        // The page cut short by the failure is closed before its lines are read. Page one ends
        // with the footer, and page two ends on B1's row.
        ctx->out().close();
        EXPECT_EQ(pageLines(ShopSide::Retail, "n1.html").last(), kFooter);
        const QStringList two = pageLines(ShopSide::Retail, "n2.html");
        EXPECT_EQ(two.last(), productRow("B1", "$24.00"));
        EXPECT_FALSE(two.join('\n').contains(">B2<"));
        EXPECT_FALSE(QFileInfo::exists(sideFile(ShopSide::Retail, "n3.html")));
    }
}

TEST_F(CategoryPageTest, ResellerPageInItsFolderWithPrefixAndEmptyParts)
{
    add(ListTable::Categories,
        {{"CATEGORY", "Gloves"}, {"CATID", 1}, {"PICFILE", "g.gif"}, {"NHTML1", "top.htm"}, {"NABOUT", "Retail only"}});
    writeInsert("top.htm", "<P>Retail insert</P>\r\n");
    // Picture mode 2 puts the picture above the name with a BR. ShowEx off narrows the reseller
    // title cell to four columns.
    settings.setIndex(u"COther/ShowBothCatPics", 2);
    settings.setFlag(u"COther/ShowEx", false);
    ASSERT_TRUE(writeCategoryPages(*ctx, ShopSide::Reseller)) << ctx->errorString().toStdString();

    const QStringList header = headerRow(ShopSide::Reseller);
    // No products: the title cell and the header row only; an empty about memo leaves lines 3 and 5 adjacent.
    EXPECT_EQ(pageLines(ShopSide::Reseller, "r1.html"),
              (QStringList{
                  "<HTML><HEAD><META NAME=\"GENERATOR\" CONTENT=\"Zantrove 2001 v2.0\"></HEAD><BODY "
                  "BGCOLOR=\"#FFFFFF\" TEXT=\"#FFFFFF\" LINK=\"#FFFFFF\" VLINK=\"#FFFFFF\" ALINK=\"#FFFFFF\">",
                  "<CENTER><P><FONT COLOR=\"#000000\" SIZE=+1>",
                  "</FONT></P><FORM NAME=\"ReSellerForm\"><TABLE BORDER=1 CELLSPACING=0>",
                  "<TH COLSPAN=4 BGCOLOR=\"#FFFFFF\"><IMG SRC=\"../g.gif\" BORDER=0><BR><FONT COLOR=\"#000000\" "
                  "SIZE=+1><B>Gloves</B></FONT></TH>",
                  header[0],
                  "</TABLE></FORM></CENTER><BR>",
                  kFooter,
              }));
    // The reseller page goes into the reseller folder, nothing is written to the upload folder,
    // and no message is logged.
    EXPECT_TRUE(QFileInfo::exists(ctx->resellerDir() + "r1.html"));
    EXPECT_FALSE(QFileInfo::exists(ctx->uploadDir() + "n1.html"));
    EXPECT_TRUE(messages.log.isEmpty());

    // Without UseSameCatPics the picture is taken by the same name inside the reseller folder.
    settings.setFlag(u"COther/UseSameCatPics", false);
    ASSERT_TRUE(writeCategoryPages(*ctx, ShopSide::Reseller));
    EXPECT_TRUE(pageLines(ShopSide::Reseller, "r1.html")[3].startsWith("<TH COLSPAN=4 BGCOLOR=\"#FFFFFF\"><IMG "
                                                                       "SRC=\"g.gif\" BORDER=0><BR>"));
}

TEST_F(CategoryPageTest, TitleCellForEachPicturePosition)
{
    settings.setColour(u"Spec/{S}TitleBG", 0x0000FF, ShopSide::Retail);
    settings.setColour(u"Spec/{S}TitleBG", 0x0000FF, ShopSide::Reseller);
    // The title colour 0x0000FF comes out as #FF0000. The name " A & B " is trimmed and & becomes
    // &amp;.
    const QString th = "<TH COLSPAN=5 BGCOLOR=\"#FF0000\">";
    const QString font = "<FONT COLOR=\"#000000\" SIZE=+1><B>";
    const QString img = "<IMG SRC=\"p.gif\" BORDER=0>";
    const struct {
        int mode;
        QString picture;
        QString cell;
    } cases[] = {
        {0, "p.gif", th + font + img + "A &amp; B</B></FONT></TH>"},
        {0, "", th + font + "A &amp; B</B></FONT></TH>"},
        {1, "p.gif", th + font + "A &amp; B" + img + "</B></FONT></TH>"},
        {2, "p.gif", th + img + "<BR>" + font + "A &amp; B</B></FONT></TH>"},
        {2, "", th + "<BR>" + font + "A &amp; B</B></FONT></TH>"},
        {3, "p.gif", th + font + "A &amp; B</B></FONT><BR>" + img + "</TH>"},
        {3, "", th + font + "A &amp; B</B></FONT><BR></TH>"},
        {4, "p.gif", th + img + "</TH>"},
        {4, " ", th + font + "A &amp; B</B></FONT></TH>"},
    };
    for (const auto& c : cases) {
        settings.setIndex(u"COther/ShowBothCatPics", c.mode);
        EXPECT_EQ(priceTitleCell(settings, ShopSide::Retail, " A & B ", c.picture), c.cell) << c.mode;
    }
    // On the reseller side, mode 4 also gives the picture the "../" prefix, and ShowEx off makes
    // the colspan 4.
    settings.setIndex(u"COther/ShowBothCatPics", 4);
    settings.setFlag(u"COther/ShowEx", false);
    EXPECT_EQ(priceTitleCell(settings, ShopSide::Reseller, "A", "p.gif"),
              "<TH COLSPAN=4 BGCOLOR=\"#FF0000\"><IMG SRC=\"../p.gif\" BORDER=0></TH>");
}

TEST_F(CategoryPageTest, NoCategoriesNoPages)
{
    // A product with no category rows produces no page file in either folder.
    addProduct({});
    ASSERT_TRUE(writeCategoryPages(*ctx, ShopSide::Retail));
    ASSERT_TRUE(writeCategoryPages(*ctx, ShopSide::Reseller));
    EXPECT_EQ(QDir(ctx->uploadDir()).entryList(QDir::Files), QStringList{});
    EXPECT_EQ(QDir(ctx->resellerDir()).entryList(QDir::Files), QStringList{});
}

TEST_F(CategoryPageTest, GenerationRunWritesEveryPriceAndCheckoutPage)
{
    add(ListTable::Categories, {{"CATEGORY", "One"}, {"CATID", 1}});
    add(ListTable::Categories, {{"CATEGORY", "Two"}, {"CATID", 2}});
    addProduct({{"CATID", 2}, {"NSPEC", true}});
    // The run uses the FileExt setting for every page it writes.
    settings.setText(u"COther/FileExt", QStringLiteral("htm"));
    GenerationRun run(*data, settings, locale, messages);
    const GenerationResult result = run.run();
    ASSERT_TRUE(result.complete) << result.error.toStdString();
    // A full run writes the two category pages, page 0 and the checkout page on each side, with
    // the r prefix on the reseller side. It writes no third category page.
    for (const char* name : {"n1.htm", "n2.htm", "n0.htm", "ncout.htm"})
        EXPECT_TRUE(QFileInfo::exists(ctx->uploadDir() + name)) << name;
    for (const char* name : {"r1.htm", "r2.htm", "r0.htm", "rcout.htm"})
        EXPECT_TRUE(QFileInfo::exists(ctx->resellerDir() + name)) << name;
    EXPECT_FALSE(QFileInfo::exists(ctx->uploadDir() + "n3.htm"));
    // The product flagged NSPEC is listed on n0 with the code cell C1.
    EXPECT_TRUE(pageLines(ShopSide::Retail, "n0.htm").join('\n').contains(">C1</FONT></TD>"));
}

} // namespace
