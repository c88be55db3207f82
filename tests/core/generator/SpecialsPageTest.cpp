// The specials pages "n0" and "r0": the products marked special for the side, from every category, in the frame of a
// category page with the title, picture, inserts and about lines of the "Spec" settings.
#include "PageFixture.h"
#include "core/generator/render/PageWriters.h"
#include "core/generator/render/ProductGrid.h"

#include <QFileInfo>

using namespace zt;
using namespace zt::test;

namespace {

// Fixture over PageFixture that makes two categories and four products whose special flags differ
// by side. A is a retail special, B a reseller special, C is both and D is neither, so each side's
// specials page must pick out its own two products and leave D out.
class SpecialsPageTest : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        // Only the first two of the five column slots are filled, so every product row in the
        // expected pages has just a code cell and a quantity cell.
        settings.setDisplayOrder({"Code", "Qty", "", "", ""});
        settings.setText(u"Spec/{S}DAdd", QStringLiteral("Add"), ShopSide::Retail);
        settings.setText(u"Spec/{S}DAdd", QStringLiteral("Buy"), ShopSide::Reseller);
        // The retail title holds an ampersand, which appears escaped as "&amp;" in the expected
        // table heading.
        settings.setText(u"Spec/NTitle", QStringLiteral("Specials & Offers"));
        settings.setText(u"Spec/RTitle", QStringLiteral("Trade Specials"));
        add(ListTable::Categories, {{"CATEGORY", "One"}, {"CATID", 1}});
        add(ListTable::Categories, {{"CATEGORY", "Two"}, {"CATID", 2}});
        // A is in category 2 but is still listed before C of category 1 on the retail page. The
        // specials come out in product order, not grouped by category.
        addProduct({{"CODE", "A"}, {"CATID", 2}, {"NSPEC", true}});
        addProduct({{"CODE", "B"}, {"CATID", 1}, {"RSPEC", true}});
        // DISPTYPE 0 turns C's quantity box into a checkbox, and its add button then reads the
        // box's "checked" instead of its "value".
        addProduct({{"CODE", "C"}, {"CATID", 1}, {"NSPEC", true}, {"RSPEC", true}, {"DISPTYPE", 0}});
        addProduct({{"CODE", "D"}, {"CATID", 1}});
    }
    // Writes only ProductGrid's header row into a file of its own, then reads it back. The pages
    // are compared with what the grid itself produces rather than with a copied string. It needs
    // ctx, so it is called only inside a test body.
    QStringList headerRow(ShopSide side)
    {
        const QString path = dir.file(QStringLiteral("header.html"));
        EXPECT_TRUE(ctx->openFile(path, OutputFile::LineEnd::CrLf));
        ProductGrid grid(*ctx, side);
        EXPECT_TRUE(grid.writeHeader());
        EXPECT_TRUE(ctx->closeFile());
        return fileLines(path);
    }
    // The start of a product row up to and including its code cell, in the colours the fixture's
    // settings give.
    static QString codeCell(const QString& code)
    {
        return "<TR><TD BGCOLOR=\"#FFFFFF\"><FONT COLOR=\"#000000\">" + code + "</FONT></TD>";
    }
};

// The last line of every page written here. Each full-page comparison ends with it.
const QString kFooter =
    QStringLiteral("<CENTER><BR><BR><BR><BR><H5><EM>This Page was Created Using <A HREF=\"https://www.zantrove.com/\" "
                   "TARGET=\"ZtvHomePageWindow\">Zantrove 2001</A><BR></EM></H5></CENTER></BODY></HTML>");

TEST_F(SpecialsPageTest, RetailPageListsRetailSpecialsNumberedInSequence)
{
    // One picture, two insert names and the retail about lines. The first insert exists in a
    // subfolder of the inserts folder; the second points outside that folder and must be reported
    // as missing.
    settings.setText(u"Spec/Pic", QStringLiteral("spec.gif"));
    settings.setText(u"Spec/NHtml1", QStringLiteral("sub/top.htm"));
    settings.setText(u"Spec/NHtml2", QStringLiteral("../escape.htm"));
    // Each about line is written HTML-escaped with a trailing space: " Only this week " comes out
    // as "Only this week ", the empty line as a single space and "Fish & chips" as "Fish &amp;
    // chips ".
    settings.setLines(u"Spec {S}About", {" Only this week ", "", "Fish & chips"}, ShopSide::Retail);
    // With setting 1 the retail heading shows both the title and the picture. The reseller test
    // uses 4, which shows the picture alone.
    settings.setIndex(u"COther/ShowBothCatPics", 1);
    QDir(ctx->insertDir()).mkpath("sub");
    // The insert is copied into the page as its own line, with its CRLF ending, right after the
    // body tag.
    writeInsert("sub/top.htm", "<H1>Sale</H1>\r\n");
    // Every test calls this after its settings and products are in place and before any page is
    // written.
    ASSERT_TRUE(ctx->reopenSpecials());

    ASSERT_TRUE(writeSpecialsPage(*ctx, ShopSide::Retail)) << ctx->errorString().toStdString();

    // %1 is the product code, %2 the row's item number and %3 "value" for a quantity box or
    // "checked" for a checkbox. The fields between come from addProduct's defaults, which are the
    // same for every product here.
    const QString button = "<INPUT TYPE=\"button\" onClick=\"self.parent.addtocart('%1','Scarf','','','','',13.00,"
                           "12.00,2,1,0,self.document.RetailForm.item%2.%3)\" VALUE=\"Add\"></td>";
    // Retail specials are A then C, numbered item0 and item1 on this page. B, a reseller special,
    // and D, special for no side, are absent.
    EXPECT_EQ(pageLines(ShopSide::Retail, "n0.html"),
              (QStringList{
                  "<HTML><HEAD><META NAME=\"GENERATOR\" CONTENT=\"Zantrove 2001 v2.0\"></HEAD><BODY "
                  "BGCOLOR=\"#FFFFFF\" TEXT=\"#FFFFFF\" LINK=\"#FFFFFF\" VLINK=\"#FFFFFF\" ALINK=\"#FFFFFF\">",
                  "<H1>Sale</H1>",
                  "<CENTER><P><FONT COLOR=\"#000000\" SIZE=+1>",
                  "Only this week ",
                  " ",
                  "Fish &amp; chips ",
                  "</FONT></P><FORM NAME=\"RetailForm\"><TABLE BORDER=1 CELLSPACING=0>",
                  "<TH COLSPAN=5 BGCOLOR=\"#FFFFFF\"><FONT COLOR=\"#000000\" SIZE=+1><B>Specials &amp; Offers<IMG "
                  "SRC=\"spec.gif\" BORDER=0></B></FONT></TH>",
                  headerRow(ShopSide::Retail).value(0),
                  codeCell("A") +
                      "<td ALIGN=CENTER BGCOLOR=\"#FFFFFF\"><INPUT NAME=item0 TYPE=INT MAXLENGTH=3 SIZE=3 "
                      "VALUE=\"0\"> " +
                      button.arg("A", "0", "value"),
                  "</TR>",
                  codeCell("C") + "<td ALIGN=CENTER BGCOLOR=\"#FFFFFF\"><INPUT NAME=item1 TYPE=checkbox> " +
                      button.arg("C", "1", "checked"),
                  "</TR>",
                  "</TABLE></FORM></CENTER><BR>",
                  kFooter,
              }));
    // An insert name that leaves the inserts folder is refused like a missing file.
    EXPECT_EQ(messages.log,
              QStringList{"message: Error - File " + QDir::toNativeSeparators(ctx->insertDir() + "../escape.htm") +
                          " Does Not Exist"});
}

// On the reseller page the specials are B then C. The picture path gets "../" in front because
// r0.html is written to the reseller folder.
TEST_F(SpecialsPageTest, ResellerPageListsResellerSpecialsWithItsPrefix)
{
    settings.setText(u"Spec/Pic", QStringLiteral("spec.gif"));
    settings.setIndex(u"COther/ShowBothCatPics", 4);
    ASSERT_TRUE(ctx->reopenSpecials());
    ASSERT_TRUE(writeSpecialsPage(*ctx, ShopSide::Reseller)) << ctx->errorString().toStdString();
    const QStringList lines = pageLines(ShopSide::Reseller, "r0.html");
    // Eleven lines: head, about paragraph, form, heading, header row, B's row and its </TR>, C's
    // row and its </TR>, table end, footer. There are no inserts or about lines for this side.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[2], "</FONT></P><FORM NAME=\"ReSellerForm\"><TABLE BORDER=1 CELLSPACING=0>");
    EXPECT_EQ(lines[3], "<TH COLSPAN=5 BGCOLOR=\"#FFFFFF\"><IMG SRC=\"../spec.gif\" BORDER=0></TH>");
    // B is item0 on this page. Its button names the reseller form and carries the reseller caption
    // "Buy" rather than "Add".
    EXPECT_TRUE(lines[5].startsWith(codeCell("B")) && lines[5].contains("NAME=item0 ") &&
                lines[5].contains("addtocart('B','Scarf','','','','',12.00,11.00,2,1,1,self.document.ReSellerForm."
                                  "item0.value)\" VALUE=\"Buy\">"))
        << lines[5].toStdString();
    EXPECT_TRUE(lines[7].startsWith(codeCell("C")) && lines[7].contains("NAME=item1 TYPE=checkbox"));
    // The reseller page is written only to the reseller folder, never to the upload folder.
    EXPECT_TRUE(QFileInfo::exists(ctx->resellerDir() + "r0.html"));
    EXPECT_FALSE(QFileInfo::exists(ctx->uploadDir() + "r0.html"));
}

// Only R remains, and it is a reseller special. The retail page therefore has no product rows, but
// it keeps its frame, heading, header row and footer.
TEST_F(SpecialsPageTest, NoSpecialsStillWritesThePage)
{
    clear(ListTable::Products);
    addProduct({{"CODE", "R"}, {"RSPEC", true}});
    settings.setIndex(u"COther/ShowBothCatPics", 4); // no picture: the title shows
    ASSERT_TRUE(ctx->reopenSpecials());
    ASSERT_TRUE(writeSpecialsPage(*ctx, ShopSide::Retail));
    EXPECT_EQ(pageLines(ShopSide::Retail, "n0.html"),
              (QStringList{
                  "<HTML><HEAD><META NAME=\"GENERATOR\" CONTENT=\"Zantrove 2001 v2.0\"></HEAD><BODY "
                  "BGCOLOR=\"#FFFFFF\" TEXT=\"#FFFFFF\" LINK=\"#FFFFFF\" VLINK=\"#FFFFFF\" ALINK=\"#FFFFFF\">",
                  "<CENTER><P><FONT COLOR=\"#000000\" SIZE=+1>",
                  "</FONT></P><FORM NAME=\"RetailForm\"><TABLE BORDER=1 CELLSPACING=0>",
                  "<TH COLSPAN=5 BGCOLOR=\"#FFFFFF\"><FONT COLOR=\"#000000\" SIZE=+1><B>Specials &amp; "
                  "Offers</B></FONT></TH>",
                  headerRow(ShopSide::Retail).value(0),
                  "</TABLE></FORM></CENTER><BR>",
                  kFooter,
              }));
}

TEST_F(SpecialsPageTest, ASpecialKeepsItsRowOnItsCategoryPage)
{
    ASSERT_TRUE(ctx->reopenSpecials());
    // The category pages are written first and read after the specials page. A special therefore
    // keeps its row and its item number on its own category page: on n1 B, C and D are items 0 to
    // 2, and on n2 A is item0.
    ASSERT_TRUE(writeCategoryPages(*ctx, ShopSide::Retail));
    ASSERT_TRUE(writeSpecialsPage(*ctx, ShopSide::Retail));
    // Category 1 holds B, C and D: C is item 1 there and item 1 on the specials page too, by chance of the rows.
    const QString one = pageLines(ShopSide::Retail, "n1.html").join('\n');
    EXPECT_TRUE(one.contains(codeCell("C") + "<td ALIGN=CENTER BGCOLOR=\"#FFFFFF\"><INPUT NAME=item1 TYPE=checkbox"));
    const QString two = pageLines(ShopSide::Retail, "n2.html").join('\n');
    EXPECT_TRUE(two.contains(codeCell("A") + "<td ALIGN=CENTER BGCOLOR=\"#FFFFFF\"><INPUT NAME=item0 "));
}

} // namespace

TEST_F(SpecialsPageTest, KeptRowsGiveTheSamePagesAsReadingThemAgain)
{
    // As a run writes them: retail then reseller, the rows of the second page taken from the first's reading.
    settings.setDisplayOrder({"Code", "Description", "Qty", "Ex-Tax", "Tax-Inc"});
    // Writes retail then reseller from one reopening, as a run does, and returns both pages' lines
    // in that order. Both passes therefore produce comparable lists.
    const auto pages = [&] {
        EXPECT_TRUE(ctx->reopenSpecials());
        EXPECT_TRUE(writeSpecialsPage(*ctx, ShopSide::Retail) && writeSpecialsPage(*ctx, ShopSide::Reseller))
            << ctx->errorString().toStdString();
        return pageLines(ShopSide::Retail, "n0.html") + pageLines(ShopSide::Reseller, "r0.html");
    };
    const QStringList read = pages();
    // From here the product rows read for the retail page are kept and used for the reseller page.
    // The lines of both pages must be the same as when each page reads its rows again.
    ctx->keepProductRows();
    const QStringList kept = pages();
    EXPECT_EQ(kept, read);
    // With the full display order C is still the second special on both sides, so its checkbox is
    // item1 on both pages.
    EXPECT_TRUE(kept.join('\n').contains("NAME=item1 TYPE=checkbox")); // C, second on both pages
}
