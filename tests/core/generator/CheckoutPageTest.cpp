// The checkout pages "ncout" and "rcout": details, payment and delivery methods, the tax lists by the list's tax
// mode, the buttons that call the cart script, inserts and order information.
#include "PageFixture.h"
#include "core/generator/render/PageWriters.h"

#include <QFileInfo>

using namespace zt;
using namespace zt::test;

namespace {

// Fixture that gives both shop sides the same checkout captions. Each test can then render either
// page and match its headings, labels and buttons against fixed text. Only the lists, locale and
// settings that the test itself adds differ between tests.
class CheckoutPageTest : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        // Every caption is set once for each side, because a test may render ncout.html or
        // rcout.html. The side is passed as the last argument of each setter.
        for (ShopSide side : {ShopSide::Retail, ShopSide::Reseller}) {
            settings.setText(u"COut/{S}OIHead", QStringLiteral("Ordering"), side);
            settings.setText(u"COut/{S}PDTitle", QStringLiteral("Your Details"), side);
            settings.setText(u"COut/{S}PDEMail", QStringLiteral("E-Mail"), side);
            settings.setText(u"COut/{S}PMTitle", QStringLiteral("Pay by"), side);
            settings.setText(u"COut/{S}DMTitle", QStringLiteral("Deliver by"), side);
            settings.setText(u"COut/{S}TaxTitle", QStringLiteral("Prices <incl.> tax?"), side);
            settings.setText(u"COut/{S}TaxYes", QStringLiteral("Yes"), side);
            settings.setText(u"COut/{S}TaxNo", QStringLiteral("No & thanks"), side);
            settings.setText(u"COut/{S}ToOrder", QStringLiteral("To order"), side);
            settings.setText(u"COut/{S}Complete", QStringLiteral("Complete"), side);
            settings.setText(u"COut/{S}Clear", QStringLiteral("Clear"), side);
            settings.setText(u"COut/{S}Cancel", QStringLiteral("Cancel"), side);
            // 0x0000FF has red in its low byte, so it is written as #FF0000. That is the colour
            // label() expects in every caption cell.
            settings.setColour(u"COut/{S}PDCol", 0x0000FF, side);
        }
    }
    // Stores TAXOPTION in the registry record by edit, setValue and post. A failing ASSERT here
    // returns only from this helper, not from the calling test. The post error text is streamed so
    // the failure shows why the record was not saved.
    void setTaxOption(int option)
    {
        Table& reg = *data->registry();
        ASSERT_TRUE(reg.edit());
        ASSERT_TRUE(reg.setValue(u"TAXOPTION", option));
        ASSERT_TRUE(reg.post()) << reg.errorString().toStdString();
    }
    // Builds the left caption cell of a form row; the caller appends the field cell. The caption
    // must be passed already escaped, as in "Prices &lt;incl.&gt; tax?".
    static QString label(const QString& caption)
    {
        return "<TR><TD ALIGN=RIGHT><B><FONT COLOR=\"#FF0000\">" + caption + "</FONT></B></TD>";
    }
    // The page's lines from the tax lists on, up to the end of the details table.
    QStringList taxLines(ShopSide side)
    {
        const QStringList lines = pageLines(side, side == ShopSide::Retail ? "ncout.html" : "rcout.html");
        // The search starts at the "Deliver by" select line, so the closing line found belongs to
        // the delivery list, not the payment list.
        const qsizetype from = lines.indexOf("</SELECT></TD></TR>",
                                             lines.indexOf(label("Deliver by") + "<TD><SELECT NAME=\"delivmethods\">"));
        const qsizetype to = lines.indexOf("</TABLE></CENTER><BR>");
        // If either marker is missing, the result is a one-line "not found" list, so the
        // comparison fails visibly instead of slicing with a negative index. In the first test
        // this returns the tax rows and their comment markers.
        return from < 0 || to < 0 ? QStringList{"not found"} : lines.mid(from + 1, to - from - 1);
    }
};

TEST_F(CheckoutPageTest, RetailPageWithProductBasedTax)
{
    // The unused Title row is left out but still takes an index. E-Mail comes first as pdet0, and
    // the trimmed Full Name becomes pdet2, so pdet1 never appears.
    add(ListTable::RetailPersonalDetails, {{"Use", false}, {"Name", "Title"}, {"Max", 10}, {"Size", 5}});
    add(ListTable::RetailPersonalDetails, {{"Use", true}, {"Name", " Full Name "}, {"Max", 60}, {"Size", 30}});
    // The unused Cheque entry is dropped. The third name has its angle brackets and ampersand
    // escaped inside its OPTION.
    add(ListTable::RetailPaymentMethods, {{"Use", true}, {"Name", "Card"}});
    add(ListTable::RetailPaymentMethods, {{"Use", false}, {"Name", "Cheque"}});
    add(ListTable::RetailPaymentMethods, {{"Use", true}, {"Name", "Cash <on delivery> & more"}});
    // Charges 0.0 and -2.0 show the name alone, while 1234.5 gets "+$1,234.50" in the fixture's
    // format. Drone is unused and must not appear.
    add(ListTable::RetailDeliveryMethods, {{"Use", true}, {"Name", "Post"}, {"Charge", 0.0}});
    add(ListTable::RetailDeliveryMethods, {{"Use", true}, {"Name", "Courier"}, {"Charge", 1234.5}});
    add(ListTable::RetailDeliveryMethods, {{"Use", true}, {"Name", "Pick-up"}, {"Charge", -2.0}});
    add(ListTable::RetailDeliveryMethods, {{"Use", false}, {"Name", "Drone"}, {"Charge", 9.0}});
    settings.setText(u"COut/NBGImage", QStringLiteral("paper.gif"));
    // 0x00FF00 reads the same after the byte swap, giving #00FF00 for the heading. The 0x800000
    // set next matches the #000080 of the order information font.
    settings.setColour(u"COut/NOIHeadTxt", 0x00FF00);
    settings.setColour(u"COut NAbout/NOInfoTxt", 0x800000);
    // Each order information line is written as given, leading space and markup kept, followed by
    // one trailing space.
    settings.setLines(u"COut {S}About", {" Orders ship <b>daily</b>", "Thank you"}, ShopSide::Retail);
    settings.setText(u"COut/NHtml1", QStringLiteral("head.htm"));
    // nothere.htm is never created, so this insert is reported and skipped while the page is still
    // written.
    settings.setText(u"COut/NHtml3", QStringLiteral("nothere.htm"));
    writeInsert("head.htm", "<P>Checkout</P>");

    // Writing must succeed even though one insert is missing; the context's error text explains
    // any failure.
    ASSERT_TRUE(writeCheckoutPage(*ctx, ShopSide::Retail)) << ctx->errorString().toStdString();

    // With the fixture's tax defaults the taxinc list is live, and the region list, from the
    // fixture's own regions, is wrapped in an HTML comment.
    EXPECT_EQ(pageLines(ShopSide::Retail, "ncout.html"),
              (QStringList{
                  "<HTML><HEAD>",
                  "<META NAME=\"GENERATOR\" CONTENT=\"Zantrove 2001 v2.0\">",
                  "</HEAD>",
                  "<BODY Background=\"paper.gif\" BGCOLOR=\"#FFFFFF\" TEXT=\"#FFFFFF\" LINK=\"#FFFFFF\" "
                  "VLINK=\"#FFFFFF\" ALINK=\"#FFFFFF\">",
                  "<P>Checkout</P>",
                  "<CENTER><H2><FONT COLOR=\"#00FF00\">Ordering</FONT></H2>",
                  "<FONT COLOR=\"#000080\" SIZE=+1><P>",
                  " Orders ship <b>daily</b> ",
                  "Thank you ",
                  "</P></FONT></CENTER>",
                  "<CENTER><FORM NAME=\"RetailForm\"><TABLE BORDER=0 CELLSPACING=0>",
                  "<TR><TD COLSPAN=2 ALIGN=CENTER><FONT COLOR=\"#000000\" SIZE=+1><B>Your Details</B></FONT></TD></TR>",
                  label("E-Mail") + "<TD><INPUT NAME=\"pdet0\" MAXLENGTH=60 SIZE=30></TD></TR>",
                  label("Full Name") + "<TD><INPUT NAME=\"pdet2\" MAXLENGTH=60 SIZE=30></TD></TR>",
                  label("Pay by") + "<TD><SELECT NAME=\"paymethods\">",
                  "<OPTION>Card",
                  "<OPTION>Cash &lt;on delivery&gt; &amp; more",
                  "</SELECT></TD></TR>",
                  label("Deliver by") + "<TD><SELECT NAME=\"delivmethods\">",
                  "<OPTION>Post",
                  "<OPTION>Courier +$1,234.50",
                  "<OPTION>Pick-up",
                  "</SELECT></TD></TR>",
                  label("Prices &lt;incl.&gt; tax?") + "<TD>",
                  "<SELECT NAME=\"taxinc\">",
                  "<OPTION SELECTED>Yes",
                  "<OPTION>No &amp; thanks",
                  "</SELECT></TD></TR>",
                  "<!--",
                  label("Prices &lt;incl.&gt; tax?") + "<TD>",
                  "<SELECT NAME=\"whichtax\">",
                  "<OPTION SELECTED>Home (Standard Rate)",
                  "<OPTION>European Union",
                  "<OPTION>Rest of the World",
                  "</SELECT></TD></TR>",
                  "//-->",
                  "</TABLE></CENTER><BR>",
                  "<CENTER><TABLE BORDER=1 CELLSPACING=0>",
                  "<TR><TD ALIGN=CENTER COLSPAN=3 BGCOLOR=\"#FFFFFF\"><B><FONT COLOR=\"#000000\">To "
                  "order</FONT></B></TD></TR>",
                  "<TR><TD ALIGN=CENTER BGCOLOR=\"#FFFFFF\"><INPUT TYPE=\"button\" "
                  "onClick=\"self.parent.verifyorderretail()\" VALUE=\"Complete\"></TD>",
                  "<TD WIDTH=20></TD>",
                  "<TD ALIGN=CENTER BGCOLOR=\"#FFFFFF\"><INPUT TYPE=reset VALUE=\"Clear\"></TD></TR>",
                  "<TR><TD ALIGN=CENTER COLSPAN=3 BGCOLOR=\"#FFFFFF\"><INPUT TYPE=\"button\" VALUE=\"Cancel\" "
                  "onClick=\"self.parent.Header.changepage()\"></TD></TR>",
                  "</TABLE></FORM></CENTER><BR>",
                  "<CENTER><BR><BR><BR><BR><H5><EM>This Page was Created Using <A "
                  "HREF=\"https://www.zantrove.com/\">Zantrove 2001</A><BR></EM></H5></CENTER>",
                  "</BODY></HTML>",
              }));
    // The missing insert yields exactly one message, with its full path in native separators;
    // nothing else may be logged.
    EXPECT_EQ(messages.log,
              QStringList{"message: Error - File " + QDir::toNativeSeparators(ctx->insertDir() + "nothere.htm") +
                          " Does Not Exist"});
}

TEST_F(CheckoutPageTest, TaxListsByTaxModeAndShowEx)
{
    // Regions: the ones that cannot be deleted first, then by name; unused ones left out.
    clear(ListTable::TaxRegions);
    add(ListTable::TaxRegions, {{"Region", "Zone B"}, {"Rate", 5.0}, {"Use", true}, {"CantDelete", false}});
    add(ListTable::TaxRegions, {{"Region", "Zone A's"}, {"Rate", 5.0}, {"Use", true}, {"CantDelete", false}});
    add(ListTable::TaxRegions, {{"Region", "Home"}, {"Rate", 5.0}, {"Use", true}, {"CantDelete", true}});
    // Aaa would sort first by name but is unused, so it must not be listed.
    add(ListTable::TaxRegions, {{"Region", "Aaa"}, {"Rate", 5.0}, {"Use", false}, {"CantDelete", false}});
    const QString title = label("Prices &lt;incl.&gt; tax?") + "<TD>";
    // The price-includes-tax rows, Yes preselected, reused by every case below.
    const QStringList incRows{title, "<SELECT NAME=\"taxinc\">", "<OPTION SELECTED>Yes", "<OPTION>No &amp; thanks",
                              "</SELECT></TD></TR>"};
    // Home leads because it cannot be deleted, and the others follow by name. The apostrophe is
    // written as &#39;.
    const QStringList regionRows{title,
                                 "<SELECT NAME=\"whichtax\">",
                                 "<OPTION SELECTED>Home",
                                 "<OPTION>Zone A&#39;s",
                                 "<OPTION>Zone B",
                                 "</SELECT></TD></TR>"};
    const QStringList comment{"<!--"};
    const QStringList end{"//-->"};
    // Each case is a TAXOPTION value, the COther/ShowEx flag and the lines expected between the
    // delivery list and the table end. Option 0 makes taxinc live and comments out the regions;
    // option 1 makes the regions live and comments out taxinc. With ShowEx off, taxinc is left out
    // entirely.
    const struct {
        int taxOption;
        bool showEx;
        QStringList lines;
    } cases[] = {
        {0, true, incRows + comment + regionRows + end},
        {0, false, comment + regionRows + end},
        {1, true, comment + incRows + end + regionRows},
        {1, false, regionRows},
    };
    // The fixture is reused, so each case changes the option and flag and rewrites the page. The
    // streamed option and flag identify a failing case.
    for (const auto& c : cases) {
        setTaxOption(c.taxOption);
        settings.setFlag(u"COther/ShowEx", c.showEx);
        ASSERT_TRUE(writeCheckoutPage(*ctx, ShopSide::Retail)) << ctx->errorString().toStdString();
        EXPECT_EQ(taxLines(ShopSide::Retail), c.lines) << c.taxOption << c.showEx;
    }
}

TEST_F(CheckoutPageTest, ResellerPageWithEmptyTablesAndNoOrderInformation)
{
    // A retail details row must not appear on the reseller page, where Company becomes pdet1.
    add(ListTable::RetailPersonalDetails, {{"Use", true}, {"Name", "Retail only"}, {"Max", 10}, {"Size", 5}});
    add(ListTable::ResellerPersonalDetails, {{"Use", true}, {"Name", "Company"}, {"Max", 40}, {"Size", 20}});
    clear(ListTable::TaxRegions);
    // No regions and option 1: the region select still opens and closes with no OPTION rows. The
    // output has the shape of option 1 with ShowEx on from the previous test.
    setTaxOption(1);
    ASSERT_TRUE(writeCheckoutPage(*ctx, ShopSide::Reseller)) << ctx->errorString().toStdString();
    // The reseller page must not be placed in the upload directory, unlike ncout.html in later
    // tests.
    EXPECT_FALSE(QFileInfo::exists(ctx->uploadDir() + "rcout.html"));
    const QStringList lines = pageLines(ShopSide::Reseller, "rcout.html");
    // Guards the fixed-position slices below against a short page.
    ASSERT_GE(lines.size(), 30);
    // Without order information the heading's CENTER stays open and the form follows.
    EXPECT_EQ(lines.mid(4, 6),
              (QStringList{
                  "<CENTER><H2><FONT COLOR=\"#000000\">Ordering</FONT></H2>",
                  "<CENTER><FORM NAME=\"ReSellerForm\"><TABLE BORDER=0 CELLSPACING=0>",
                  "<TR><TD COLSPAN=2 ALIGN=CENTER><FONT COLOR=\"#000000\" SIZE=+1><B>Your Details</B></FONT></TD></TR>",
                  label("E-Mail") + "<TD><INPUT NAME=\"pdet0\" MAXLENGTH=60 SIZE=30></TD></TR>",
                  label("Company") + "<TD><INPUT NAME=\"pdet1\" MAXLENGTH=40 SIZE=20></TD></TR>",
                  label("Pay by") + "<TD><SELECT NAME=\"paymethods\">",
              }));
    // Empty payment and delivery tables still produce an opening and closing SELECT with no OPTION
    // between them. The form is named ReSellerForm.
    EXPECT_EQ(lines.mid(10, 3),
              (QStringList{"</SELECT></TD></TR>", label("Deliver by") + "<TD><SELECT NAME=\"delivmethods\">",
                           "</SELECT></TD></TR>"}));
    EXPECT_EQ(taxLines(ShopSide::Reseller),
              (QStringList{"<!--", label("Prices &lt;incl.&gt; tax?") + "<TD>", "<SELECT NAME=\"taxinc\">",
                           "<OPTION SELECTED>Yes", "<OPTION>No &amp; thanks", "</SELECT></TD></TR>", "//-->",
                           label("Prices &lt;incl.&gt; tax?") + "<TD>", "<SELECT NAME=\"whichtax\">",
                           "</SELECT></TD></TR>"}));
    // The reseller Complete button calls verifyorderreseller instead of the retail function.
    EXPECT_TRUE(lines.contains("<TR><TD ALIGN=CENTER BGCOLOR=\"#FFFFFF\"><INPUT TYPE=\"button\" "
                               "onClick=\"self.parent.verifyorderreseller()\" VALUE=\"Complete\"></TD>"));
}

TEST_F(CheckoutPageTest, DeliveryChargeInTheRegionalFormatWithTwoDecimals)
{
    add(ListTable::RetailDeliveryMethods, {{"Use", true}, {"Name", "Courier"}, {"Charge", 1234.5}});
    add(ListTable::RetailDeliveryMethods, {{"Use", true}, {"Name", "Small"}, {"Charge", 0.05}});
    // Symbol after the amount, separated by a space, with comma decimals and point grouping, so
    // 1234.5 becomes "1.234,50 €".
    locale.currencySymbol = QStringLiteral("€");
    locale.symbolAfterAmount = true;
    locale.symbolSeparated = true;
    locale.decimalSeparator = QLatin1Char(',');
    locale.groupSeparator = QLatin1Char('.');
    locale.currencyDecimals = 0; // the charge keeps two decimals whatever the currency format's
    ASSERT_TRUE(writeCheckoutPage(*ctx, ShopSide::Retail));
    const QStringList lines = pageLines(ShopSide::Retail, "ncout.html");
    // A charge under one unit keeps its leading zero and both decimals.
    EXPECT_TRUE(lines.contains("<OPTION>Courier +1.234,50 €"));
    EXPECT_TRUE(lines.contains("<OPTION>Small +0,05 €"));
    // In the written bytes the euro is the single Windows-1252 byte 0x80, and each line ends in CR
    // LF.
    EXPECT_TRUE(readFile(ctx->uploadDir() + "ncout.html").contains("<OPTION>Courier +1.234,50 \x80\r\n"));
}

TEST_F(CheckoutPageTest, ADeliveryChargeIsAddedAsItIsShown)
{
    // One rounding, halves away from zero on the charge as written; large charges keep every digit.
    const struct {
        double charge;
        const char* shown; // after "+$ "; nullptr: the name alone
        const char* added;
    } cases[] = {
        {6.005, "6.01", "6.01"},
        {2.675, "2.68", "2.68"},
        {1234567.89, "1,234,567.89", "1234567.89"},
        {1000000.0, "1,000,000.00", "1000000.00"},
        {0.004, nullptr, "0.00"},
        {12.5, "12.50", "12.50"},
    };
    // Each charge goes into dmadd with a point and no grouping. The expected array then closes
    // with one more 0.00 entry.
    QString added = QStringLiteral("var dmadd = new Array(");
    for (const auto& c : cases) {
        add(ListTable::RetailDeliveryMethods, {{"Use", true}, {"Name", "Way"}, {"Charge", c.charge}});
        added += QLatin1String(c.added) + QLatin1Char(',');
    }
    // A separated symbol puts "$ " before the amount, which is the prefix expected below.
    locale.symbolSeparated = true;
    ASSERT_TRUE(writeCheckoutPage(*ctx, ShopSide::Retail)) << ctx->errorString().toStdString();
    // The frameset page is written as well because the dmadd array is checked in retail.html.
    ASSERT_TRUE(writeFramesetPage(*ctx, ShopSide::Retail)) << ctx->errorString().toStdString();
    QStringList shown;
    // Collects only the "Way" options, in table order, to match the case order.
    for (const QString& line : pageLines(ShopSide::Retail, "ncout.html")) {
        if (line.startsWith("<OPTION>Way"))
            shown.append(line);
    }
    QStringList expected;
    for (const auto& c : cases)
        expected.append(c.shown ? QStringLiteral("<OPTION>Way +$ ") + QLatin1String(c.shown)
                                : QStringLiteral("<OPTION>Way"));
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(pageLines(ShopSide::Retail, "retail.html").contains(added + QStringLiteral("0.00);")));
}

TEST_F(CheckoutPageTest, ASymbolOutsideWindows1252IsACharacterReference)
{
    add(ListTable::RetailDeliveryMethods, {{"Use", true}, {"Name", "Courier"}, {"Charge", 5.0}});
    // U+20B9 has no Windows-1252 byte, so the file holds the reference &#8377;. It sits directly
    // before the amount, since the fixture's format does not separate the symbol.
    locale.currencySymbol = QStringLiteral("\u20b9");
    ASSERT_TRUE(writeCheckoutPage(*ctx, ShopSide::Retail)) << ctx->errorString().toStdString();
    EXPECT_TRUE(readFile(ctx->uploadDir() + "ncout.html").contains("<OPTION>Courier +&#8377;5.00\r\n"));
}

} // namespace
