// The products display grid: header row, product rows in both layouts and on both sides, option lists, quantity
// inputs, the add button's arguments, the code cell, and the texts a shopper sees or picks.
#include "core/generator/render/ProductGrid.h"
#include "PageFixture.h"

#include <functional>

using namespace zt;
using namespace zt::test;

namespace {

// Runs a ProductGrid against a scratch file and returns what it wrote as lines, so each test
// states a row or header as the exact HTML lines it expects.
class ProductGridTest : public PageFixture {
protected:
    // The base SetUp must run first: it opens the list tables and builds ctx, which every helper
    // below uses.
    void SetUp() override
    {
        PageFixture::SetUp();
        // Different button labels per side let the expected HTML show which side's text was used
        // ("Add" on retail, "Buy" on reseller).
        settings.setText(u"Spec/{S}DAdd", QStringLiteral("Add"), ShopSide::Retail);
        settings.setText(u"Spec/{S}DAdd", QStringLiteral("Buy"), ShopSide::Reseller);
        // Green is the same in either byte order, so the quantity cells come out as
        // BGCOLOR="#00FF00" whatever order the colour is written in.
        settings.setColour(u"Spec/{S}DAddBG", 0x00FF00, ShopSide::Retail);
        settings.setColour(u"Spec/{S}DAddBG", 0x00FF00, ShopSide::Reseller);
    }

    // What the grid writes through body, as lines.
    QStringList grid(ShopSide side, const std::function<bool(ProductGrid&)>& body)
    {
        // Every call writes the same file, so each call replaces what the previous one wrote.
        const QString path = dir.file(QStringLiteral("grid.html"));
        // CR LF line ends are required because fileLines fails any line that does not end with CR
        // LF.
        EXPECT_TRUE(ctx->openFile(path, OutputFile::LineEnd::CrLf));
        ProductGrid g(*ctx, side);
        // A false return means the grid stopped writing; ctx's error string says why.
        EXPECT_TRUE(body(g)) << ctx->errorString().toStdString();
        // The file is closed before fileLines reads it back.
        EXPECT_TRUE(ctx->closeFile());
        return fileLines(path);
    }
    // The row of the product just added.
    QStringList row(ShopSide side, int n)
    {
        // n is the item number used in the field names (item0, item4sel1 and so on), not a table
        // row; writeRow reads the Products table at its current row, which is the one addProduct
        // just posted.
        return grid(side, [&](ProductGrid& g) { return g.writeRow(table(ListTable::Products), n); });
    }
    QStringList header(ShopSide side = ShopSide::Retail)
    {
        return grid(side, [](ProductGrid& g) { return g.writeHeader(); });
    }
};

// Colours are given as 0xRRGGBB-looking numbers but come out byte-swapped: NHCodeBG 0x0000FF gives
// BGCOLOR="#FF0000" and NHCodeTxt 0xFF0000 gives COLOR="#0000FF".
TEST_F(ProductGridTest, HeaderFollowsLayoutColumnOrderAndTaxExColumn)
{
    settings.setText(u"Spec/NHCode", QStringLiteral("Code"));
    settings.setText(u"Spec/NHQty", QStringLiteral("Qty"));
    settings.setText(u"Spec/NHProd", QStringLiteral("Knit & Purl"));
    settings.setText(u"Spec/NHEx", QStringLiteral("Ex"));
    settings.setText(u"Spec/NHInc", QStringLiteral("Inc"));
    settings.setColour(u"Spec/NHCodeBG", 0x0000FF);
    settings.setColour(u"Spec/NHCodeTxt", 0xFF0000);
    const QString code =
        QStringLiteral("<TD ALIGN=CENTER BGCOLOR=\"#FF0000\"><FONT COLOR=\"#0000FF\"><B>Code</B></FONT></TD>");
    const QString qty = QStringLiteral("<TD BGCOLOR=\"#FFFFFF\"><FONT COLOR=\"#000000\"><B>Qty</B></FONT></TD>");
    const QString prod =
        QStringLiteral("<TD BGCOLOR=\"#FFFFFF\"><FONT COLOR=\"#000000\"><B>Knit &amp; Purl</B></FONT></TD>");
    const QString prod2 =
        QStringLiteral("<TD BGCOLOR=\"#FFFFFF\" COLSPAN=2><FONT COLOR=\"#000000\"><B>Knit &amp; Purl</B></FONT></TD>");
    const QString ex =
        QStringLiteral("<TD ALIGN=CENTER BGCOLOR=\"#FFFFFF\"><FONT COLOR=\"#000000\"><B>Ex</B></FONT></TD>");
    const QString inc =
        QStringLiteral("<TD ALIGN=CENTER BGCOLOR=\"#FFFFFF\"><FONT COLOR=\"#000000\"><B>Inc</B></FONT></TD>");
    // order is the five display-order names; cells is the single header row expected for them.
    const struct {
        int layout;
        bool showEx;
        QStringList order;
        QString cells;
    } cases[] = {
        {0, true, {"Code", "Qty", "Description", "Ex-Tax", "Tax-Inc"}, code + qty + prod + ex + inc},
        {0, false, {"Code", "Qty", "Description", "Ex-Tax", "Tax-Inc"}, code + qty + prod + inc},
        {0, true, {"Tax-Inc", "Description", "Code", "Qty", "Ex-Tax"}, inc + prod + code + qty + ex},
        // Two equal names give two equal columns; a name that is none of the five gives none.
        {0, true, {"Code", "Code", "Price", " Qty ", "Tax-Inc"}, code + code + qty + inc},
        // Alternative 1 ignores the order: code, description over two columns, prices; no Qty heading.
        {1, true, {"Tax-Inc", "Qty", "Code", "Description", "Ex-Tax"}, code + prod2 + ex + inc},
        {1, false, {"Code", "Qty", "Description", "Ex-Tax", "Tax-Inc"}, code + prod2 + inc},
    };
    // The settings carry over between cases, so each case sets all three of layout, ShowEx and
    // order itself.
    for (const auto& c : cases) {
        settings.setIndex(u"CAlternative/CatDispType", c.layout);
        settings.setFlag(u"COther/ShowEx", c.showEx);
        settings.setDisplayOrder(c.order);
        // In the fourth case " Qty " still matches Qty, so the names are matched after trimming,
        // while "Price" is dropped.
        EXPECT_EQ(header(), QStringList{"<TR>" + c.cells + "</TR>"}) << c.order.join(',').toStdString();
    }
}

// Prices trace as buy price times tax rate plus markup: ex-tax 1000 + 234.5 = 1234.50, tax-inc
// 1000 × 1.1 + 234.5 = 1334.50. The cart gets them bare, inc first, then weight 2, quantity weight
// 1 and NSHIP 0, while the cells show "$1,234.50".
TEST_F(ProductGridTest, StandardRetailRowWithDigitInput)
{
    addProduct({{"BUYPRICE", 1000.0}, {"NORMALMU", 234.5}});
    EXPECT_EQ(row(ShopSide::Retail, 0),
              (QStringList{
                  "<TR><TD BGCOLOR=\"#FFFFFF\"><FONT COLOR=\"#000000\">C1</FONT></TD>"
                  "<td ALIGN=CENTER BGCOLOR=\"#00FF00\"><INPUT NAME=item0 TYPE=INT MAXLENGTH=3 SIZE=3 VALUE=\"0\"> "
                  "<INPUT TYPE=\"button\" onClick=\"self.parent.addtocart('C1','Scarf','','','','',1334.50,1234.50,"
                  "2,1,0,self.document.RetailForm.item0.value)\" VALUE=\"Add\"></td>",
                  "<TD BGCOLOR=\"#FFFFFF\"><FONT COLOR=\"#000000\">Scarf</td>",
                  "<TD ALIGN=RIGHT VALIGN=TOP BGCOLOR=\"#FFFFFF\"><FONT COLOR=\"#000000\">$1,234.50</FONT></TD>"
                  "<TD ALIGN=RIGHT VALIGN=TOP BGCOLOR=\"#FFFFFF\"><FONT COLOR=\"#000000\">$1,334.50</FONT></TD></TR>",
              }));
}

// Option lines are trimmed and a trailing line end adds no option: "Red\r\n Navy blue \r\n" gives
// two OPTIONs. NL3 puts "<br>" before slot 3's title only. In the cart call the titles lose "&"
// ("Size  Fit: "), and the unused slots 2 and 4 pass ''.
TEST_F(ProductGridTest, OptionsInSlotsOneAndThreeWithDescriptionLines)
{
    add(ListTable::OptionSets, {{"OPTID", 7}, {"DISPTITLE", "Colour"}, {"OPTIONS", "Red\r\n Navy blue \r\n"}});
    add(ListTable::OptionSets, {{"OPTID", 9}, {"DISPTITLE", "Size & Fit"}, {"OPTIONS", "S\r\nM & L\r\n6' long"}});
    // The memo's trailing blank is trimmed ("Soft wool") and its tags are shown escaped on a
    // "<br>" line of their own.
    addProduct({{"OPTID1", 7}, {"OPTID3", 9}, {"NL3", true}, {"PDESC", "Soft wool \r\n<b>Hand</b> made"}});
    settings.setDisplayOrder({"Description", "Qty", "", "", ""});
    const QString sel1 = "self.document.RetailForm.item4sel1";
    const QString sel3 = "self.document.RetailForm.item4sel3";
    EXPECT_EQ(row(ShopSide::Retail, 4),
              (QStringList{
                  "<TR><TD BGCOLOR=\"#FFFFFF\"><FONT COLOR=\"#000000\">Scarf<br>Soft wool",
                  "<br>&lt;b&gt;Hand&lt;/b&gt; made",
                  "Colour: <SELECT NAME=\"item4sel1\">",
                  "<OPTION>Red",
                  "<OPTION>Navy blue",
                  "</SELECT>",
                  "<br>Size &amp; Fit: <SELECT NAME=\"item4sel3\">",
                  "<OPTION>S",
                  "<OPTION>M &amp; L",
                  "<OPTION>6&#39; long",
                  "</SELECT>",
                  "</td>",
                  "<td ALIGN=CENTER BGCOLOR=\"#00FF00\"><INPUT NAME=item4 TYPE=INT MAXLENGTH=3 SIZE=3 VALUE=\"0\"> "
                  "<INPUT TYPE=\"button\" onClick=\"self.parent.addtocart('C1','Scarf','Colour: '+" +
                      sel1 + ".options[" + sel1 + ".selectedIndex].text,'','Size  Fit: '+" + sel3 + ".options[" + sel3 +
                      ".selectedIndex].text,'',13.00,12.00,2,1,0,self.document.RetailForm.item4.value)\" "
                      "VALUE=\"Add\"></td>",
                  "</TR>",
              }));
}

// Both flags are switched together, so this test checks only their combined output: the image's
// ALT text, a LABEL around the list, and the quantity input's ARIA-LABEL, INPUTMODE and PATTERN.
TEST_F(ProductGridTest, AccessibleAndPhoneRowsLabelTheirFieldsAndAskForANumberKeypad)
{
    add(ListTable::OptionSets, {{"OPTID", 7}, {"DISPTITLE", "Colour"}, {"OPTIONS", "Red"}});
    // With Code first in the order the thumbnail replaces the code, and the default option titles
    // are joined straight onto the product name.
    addProduct({{"OPTID1", 7}, {"PRODUCT", "Scarf & Hat"}, {"THUMBNAIL", "t.gif"}});
    settings.setText(u"Spec/NHQty", QStringLiteral("Qty"));
    settings.setDisplayOrder({"Code", "Description", "Qty", "", ""});
    const QString sel1 = "self.document.RetailForm.item2sel1";
    // From here on add names this string, hiding the fixture's add method, so no further rows can
    // be added through it in this test.
    const QString add = "<INPUT TYPE=\"button\" onClick=\"self.parent.addtocart('C1','Scarf  Hat','Colour: '+" + sel1 +
                        ".options[" + sel1 +
                        ".selectedIndex].text,'','','',13.00,12.00,2,1,0,"
                        "self.document.RetailForm.item2.value)\" VALUE=\"Add\"></td>";
    const struct {
        bool access, phone;
        QStringList changed; // the code cell's line (which opens the list), the list's last line, the quantity cell
    } cases[] = {
        {false,
         false,
         {"<TR><TD BGCOLOR=\"#FFFFFF\"><FONT COLOR=\"#000000\"><IMG SRC=\"t.gif\" BORDER=0></FONT></TD>"
          "<TD BGCOLOR=\"#FFFFFF\"><FONT COLOR=\"#000000\">Scarf &amp; HatColour: <SELECT NAME=\"item2sel1\">",
          "</SELECT>",
          "<td ALIGN=CENTER BGCOLOR=\"#00FF00\"><INPUT NAME=item2 TYPE=INT MAXLENGTH=3 SIZE=3 VALUE=\"0\"> " + add}},
        {true,
         true,
         {"<TR><TD BGCOLOR=\"#FFFFFF\"><FONT COLOR=\"#000000\"><IMG SRC=\"t.gif\" ALT=\"Scarf &amp; Hat\" BORDER=0>"
          "</FONT></TD><TD BGCOLOR=\"#FFFFFF\"><FONT COLOR=\"#000000\">Scarf &amp; Hat<LABEL>Colour: "
          "<SELECT NAME=\"item2sel1\">",
          "</SELECT></LABEL>",
          "<td ALIGN=CENTER BGCOLOR=\"#00FF00\"><INPUT NAME=item2 ARIA-LABEL=\"Qty Scarf &amp; Hat\" "
          "INPUTMODE=\"numeric\" PATTERN=\"[0-9]*\" TYPE=INT MAXLENGTH=3 SIZE=3 VALUE=\"0\"> " +
              add}},
    };
    for (const auto& c : cases) {
        settings.setFlag(u"Modern/{S}Access", c.access);
        settings.setFlag(u"Modern/{S}Phone", c.phone);
        const QStringList lines = row(ShopSide::Retail, 2);
        // Six lines: the opening line, "<OPTION>Red", the list close, "</td>", the quantity cell
        // and "</TR>".
        ASSERT_EQ(lines.size(), 6) << lines.join('\n').toStdString();
        EXPECT_EQ((QStringList{lines[0], lines[2], lines[4]}), c.changed) << c.access;
    }
}

// Two products would be written as one row's worth of lines only for the current row, but clear
// keeps the table to the single product each pass.
TEST_F(ProductGridTest, LineBreakBeforeASecondListOnlyWhenAsked)
{
    add(ListTable::OptionSets, {{"OPTID", 1}, {"DISPTITLE", "A"}, {"OPTIONS", "x"}});
    add(ListTable::OptionSets, {{"OPTID", 2}, {"DISPTITLE", "B"}, {"OPTIONS", "y"}});
    for (bool nl2 : {false, true}) {
        clear(ListTable::Products);
        addProduct({{"OPTID1", 1}, {"OPTID2", 2}, {"NL2", nl2}});
        settings.setDisplayOrder({"Description", "", "", "", ""});
        const QStringList lines = row(ShopSide::Retail, 0);
        ASSERT_EQ(lines.size(), 8);
        EXPECT_EQ(lines[2], "</SELECT>");
        EXPECT_EQ(lines[3], QString(nl2 ? "<br>" : "") + "B: <SELECT NAME=\"item0sel2\">");
    }
}

// DISPTYPE 0 gives a checkbox in place of the digit input, and the cart reads .checked from
// ReSellerForm. RSHIP 4 becomes the shipping argument on this side. Prices trace as 1000 × 1.1 +
// 100 = 1200.00 and 1000 + 100 = 1100.00.
TEST_F(ProductGridTest, ResellerCheckBoxRowInEitherLayout)
{
    addProduct({{"DISPTYPE", 0}, {"RSHIP", 4}, {"BUYPRICE", 1000.0}, {"RESELLERMU", 100.0}});
    const QString button =
        "<INPUT NAME=item2 TYPE=checkbox> <INPUT TYPE=\"button\" onClick=\"self.parent.addtocart('C1','Scarf',"
        "'','','','',1200.00,1100.00,2,1,4,self.document.ReSellerForm.item2.checked)\" VALUE=\"Buy\"></td>";
    const QString ex = "<TD ALIGN=RIGHT VALIGN=TOP BGCOLOR=\"#FFFFFF\"><FONT COLOR=\"#000000\">$1,100.00</FONT></TD>";
    const QString inc = "<TD ALIGN=RIGHT VALIGN=TOP BGCOLOR=\"#FFFFFF\"><FONT COLOR=\"#000000\">$1,200.00</FONT></TD>";
    // With Qty first, its cell ends the first line and the two price cells share the next, in the
    // order given: inc, then ex.
    settings.setDisplayOrder({"Qty", "Tax-Inc", "Ex-Tax", "", ""});
    EXPECT_EQ(row(ShopSide::Reseller, 2),
              (QStringList{"<TR><td ALIGN=CENTER BGCOLOR=\"#00FF00\">" + button, inc + ex + "</TR>"}));

    // Alternative 1: code over two rows and the description on the first; quantity over two columns and the
    // prices on the second. The reseller cell names its span before the alignment.
    settings.setIndex(u"CAlternative/CatDispType", 1);
    // COLSPAN counts the columns the description spans on the first row: 4 with the ex-tax column
    // shown, 3 without.
    const QString first = "<TR><TD ROWSPAN=2 BGCOLOR=\"#FFFFFF\"><FONT COLOR=\"#000000\">C1</FONT></TD>"
                          "<TD BGCOLOR=\"#FFFFFF\" COLSPAN=4><B><FONT COLOR=\"#000000\">Scarf</B></td></TR><TR>";
    // In this layout the prices come ex then inc even though the order set above lists Tax-Inc
    // first.
    EXPECT_EQ(row(ShopSide::Reseller, 2),
              (QStringList{first, "<td COLSPAN=2 ALIGN=CENTER BGCOLOR=\"#00FF00\">" + button, ex + inc + "</TR>"}));
    settings.setFlag(u"COther/ShowEx", false);
    QString firstNoEx = first;
    firstNoEx.replace("COLSPAN=4", "COLSPAN=3");
    EXPECT_EQ(row(ShopSide::Reseller, 2),
              (QStringList{firstNoEx, "<td COLSPAN=2 ALIGN=CENTER BGCOLOR=\"#00FF00\">" + button, inc + "</TR>"}));

    // The retail cell names the alignment first.
    clear(ListTable::Products);
    // Default DISPTYPE 3 brings back the digit input, so only the cell's attribute order differs
    // from the reseller cell.
    addProduct({});
    EXPECT_TRUE(
        row(ShopSide::Retail, 0)[1].startsWith("<td ALIGN=CENTER COLSPAN=2 BGCOLOR=\"#00FF00\"><INPUT NAME=item0 "
                                               "TYPE=INT MAXLENGTH=3 SIZE=3 VALUE=\"0\"> "));
}

// sameThumb only matters on the reseller side: when set, a thumbnail path gains "../", but a link
// address never does.
TEST_F(ProductGridTest, CodeCellWithThumbnailsCodesAndLinks)
{
    const struct {
        ShopSide side;
        bool sameThumb;
        QVariantMap fields;
        QString cell;
    } cases[] = {
        {ShopSide::Retail, true, {}, "C1"},
        {ShopSide::Retail, true, {{"THUMBNAIL", " t.gif "}}, "<IMG SRC=\"t.gif\" BORDER=0>"},
        {ShopSide::Retail, true, {{"THUMBNAIL", "t.gif"}, {"USEBOTH", true}}, "<IMG SRC=\"t.gif\" BORDER=0><BR>C1"},
        {ShopSide::Retail,
         true,
         {{"URLADDRESS", "http://x.example/a"}},
         "<A HREF=\"http://x.example/a\" TARGET=\"ZTV2001\">C1</A>"},
        {ShopSide::Reseller,
         true,
         {{"THUMBNAIL", "t.gif"}, {"URLADDRESS", "big.html"}},
         "<A HREF=\"big.html\" TARGET=\"ZTV2001\"><IMG SRC=\"../t.gif\" BORDER=0></A>"},
        {ShopSide::Reseller,
         true,
         {{"THUMBNAIL", "t.gif"}, {"USEBOTH", true}},
         "<IMG SRC=\"../t.gif\" BORDER=0><BR>C1"},
        {ShopSide::Reseller, false, {{"THUMBNAIL", "t.gif"}}, "<IMG SRC=\"t.gif\" BORDER=0>"},
        {ShopSide::Reseller, true, {}, "C1"},
    };
    // Each case starts from an empty Products table, so codeCell reads only this case's row.
    for (const auto& c : cases) {
        clear(ListTable::Products);
        addProduct(c.fields);
        settings.setFlag(u"COther/UseSameThumb", c.sameThumb);
        ProductGrid g(*ctx, c.side);
        EXPECT_EQ(g.codeCell(table(ListTable::Products)), c.cell);
    }
}

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, -1.5 gives -2; -0.4 prints "0" with
// no sign.
TEST_F(ProductGridTest, WholeNumbersRoundHalvesToEven)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {{2.5, "2"}, {3.5, "4"}, {2.4999, "2"}, {0.5, "0"}, {-1.5, "-2"}, {-0.4, "0"}, {1500.0, "1500"}};
    for (const auto& c : cases)
        EXPECT_EQ(wholeNumber(c.value), c.text) << c.value;

    // Weight 2.5 and quantity weight 3.5 reach the cart rounded the same way, as 2 and 4, next to
    // NSHIP 2.
    addProduct({{"WEIGHT", 2.5}, {"QTYWEIGHT", 3.5}, {"NSHIP", 2}});
    settings.setDisplayOrder({"Qty", "", "", "", ""});
    EXPECT_TRUE(row(ShopSide::Retail, 0)[0].contains(",13.00,12.00,2,4,2,self.document"));
}

TEST_F(ProductGridTest, ApostropheAndAmpersandInNamesAndCodes)
{
    // The stored code is O'B\1; the cart gets it with backslashes before the apostrophe and the
    // backslash, and the name is trimmed at both ends.
    addProduct({{"CODE", "O'B\\1"}, {"PRODUCT", " Joe's Fish & Chips <large> "}});
    settings.setDisplayOrder({"Description", "Qty", "", "", ""});
    const QStringList lines = row(ShopSide::Retail, 0);
    ASSERT_EQ(lines.size(), 3);
    // Shown as stored; passed to the cart without the five special characters, the code intact.
    EXPECT_EQ(lines[0],
              "<TR><TD BGCOLOR=\"#FFFFFF\"><FONT COLOR=\"#000000\">Joe&#39;s Fish &amp; Chips &lt;large&gt;</td>");
    EXPECT_TRUE(lines[1].contains("self.parent.addtocart('O\\'B\\\\1','Joes Fish  Chips large','',"))
        << lines[1].toStdString();

    // Shopper text escapes all five characters as entities.
    EXPECT_EQ(shopperText(u"A&B <x> 'y' \"z\""), "A&amp;B &lt;x&gt; &#39;y&#39; &quot;z&quot;");
    // Script text escapes apostrophe and backslash with a backslash but the double quote as an
    // entity.
    EXPECT_EQ(scriptText(u"it's \"q\" a\\b"), "it\\'s &quot;q&quot; a\\\\b");
}

// symbolSeparated puts a space between the amount and the symbol; the locale's separators change
// only the shown prices, not the numbers passed to the cart.
TEST_F(ProductGridTest, CommaDecimalsAndSymbolAfterTheAmount)
{
    locale.currencySymbol = QStringLiteral("€");
    locale.symbolAfterAmount = true;
    locale.symbolSeparated = true;
    locale.decimalSeparator = QLatin1Char(',');
    locale.groupSeparator = QLatin1Char('.');
    addProduct({{"BUYPRICE", 1000.0}, {"NORMALMU", 234.5}});
    settings.setDisplayOrder({"Qty", "Ex-Tax", "Tax-Inc", "", ""});
    const QStringList lines = row(ShopSide::Retail, 0);
    ASSERT_EQ(lines.size(), 2);
    // The cart still gets "1334.50" with a point and no group separator.
    EXPECT_TRUE(lines[0].contains("'',1334.50,1234.50,2,1,0,")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "<TD ALIGN=RIGHT VALIGN=TOP BGCOLOR=\"#FFFFFF\"><FONT COLOR=\"#000000\">1.234,50 €</FONT></TD>"
                        "<TD ALIGN=RIGHT VALIGN=TOP BGCOLOR=\"#FFFFFF\"><FONT COLOR=\"#000000\">1.334,50 €</FONT></TD>"
                        "</TR>");
    // The euro sign is written as its Windows-1252 byte.
    EXPECT_TRUE(readFile(dir.file("grid.html")).contains("1.334,50 \x80"));
}

// Slot 1 names a set that does not exist, so it gets no list and no "<br>" despite NL1, and passes
// '' as its option text; slot 2 has no NL2, so its title follows the name directly.
TEST_F(ProductGridTest, MissingOptionSetGivesNoListAndAnEmptyOptionText)
{
    add(ListTable::OptionSets, {{"OPTID", 1}, {"DISPTITLE", "Colour"}, {"OPTIONS", "Red"}});
    addProduct({{"OPTID1", 42}, {"NL1", true}, {"OPTID2", 1}});
    settings.setDisplayOrder({"Description", "Qty", "", "", ""});
    const QStringList lines = row(ShopSide::Retail, 0);
    // Six lines: the opening line with slot 2's list, "<OPTION>Red", "</SELECT>", "</td>", the
    // quantity cell and "</TR>".
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], "<TR><TD BGCOLOR=\"#FFFFFF\"><FONT COLOR=\"#000000\">ScarfColour: <SELECT NAME=\"item0sel2\">");
    EXPECT_TRUE(lines[4].contains("addtocart('C1','Scarf','','Colour: '+self.document.RetailForm.item0sel2."))
        << lines[4].toStdString();
    ProductGrid g(*ctx, ShopSide::Retail);
    // A missing set and the -1 meaning no set both give an empty title.
    EXPECT_EQ(g.optionSetTitle(42), "");
    EXPECT_EQ(g.optionSetTitle(-1), "");
    EXPECT_EQ(g.optionSetTitle(1), "Colour");
}

// The trailing no-break space after the euro sign is trimmed while the one inside is kept;
// fileLines decodes the euro back from its Windows-1252 byte.
TEST_F(ProductGridTest, NamesAndMemoLinesAreTrimmed)
{
    // Blanks a trim removes (no-break space, tab) at both ends, kept inside; the memo's three kinds of line end.
    addProduct({{"PRODUCT", QString::fromUtf8("\u00a0\tCr\u00e8me & 'br\u00fbl\u00e9e'\u00a0\u20ac\u00a0")},
                {"PDESC", QString::fromUtf8("\u00a0first\rsecond\r\n\r\n last \n")}});
    settings.setDisplayOrder({"Description", "", "", "", ""});
    EXPECT_EQ(row(ShopSide::Retail, 0),
              (QStringList{QString::fromUtf8("<TR><TD BGCOLOR=\"#FFFFFF\"><FONT COLOR=\"#000000\">Cr\u00e8me &amp; "
                                             "&#39;br\u00fbl\u00e9e&#39;\u00a0\u20ac<br>first"),
                           "<br>second", "<br>", "<br>last", "</td>", "</TR>"}));
}

// An option set with no OPTIONS field still writes its title and an empty SELECT.
TEST_F(ProductGridTest, EmptyOptionListAndMemoLines)
{
    add(ListTable::OptionSets, {{"OPTID", 3}, {"DISPTITLE", "Engraving"}});
    addProduct({{"OPTID4", 3}});
    settings.setDisplayOrder({"Description", "", "", "", ""});
    EXPECT_EQ(row(ShopSide::Retail, 0),
              (QStringList{"<TR><TD BGCOLOR=\"#FFFFFF\"><FONT COLOR=\"#000000\">ScarfEngraving: <SELECT "
                           "NAME=\"item0sel4\">",
                           "</SELECT>", "</td>", "</TR>"}));

    // An empty text gives no lines at all, not one empty line.
    EXPECT_EQ(textLines(""), QStringList{});
    EXPECT_EQ(textLines("a\r\nb\r\n"), (QStringList{"a", "b"}));
    // LF then CR is two line ends, not one pair, so "a\n\rb" keeps an empty line between a and b.
    EXPECT_EQ(textLines("a\n\rb\rc"), (QStringList{"a", "", "b", "c"}));
    // A lone CR LF is one empty line, though the trailing CR LF in "a\r\nb\r\n" adds none.
    EXPECT_EQ(textLines("\r\n"), QStringList{""});
}

} // namespace
