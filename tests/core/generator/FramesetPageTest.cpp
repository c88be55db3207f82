// The frameset pages "retail" and "reseller" with the cart script: the globals, the checkout details, the tax rate
// array, the shipping ranges and dec2, the summary's tax on shipping, and the frames.
#include "PageFixture.h"
#include "core/generator/render/PageWriters.h"

using namespace zt;
using namespace zt::test;

namespace {

// Fixture for the frameset page tests: SetUp empties the shipping and tax region lists and gives
// both shop sides the same checkout captions, so each test sees only the rows it adds and the
// caption texts its expectations spell out.
class FramesetPageTest : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        // The lists are emptied here because a test that adds no rows still expects the empty
        // arrays and tests (see the empty case in ShippingRangesAndDec2).
        clear(ListTable::RetailShipping);
        clear(ListTable::ResellerShipping);
        clear(ListTable::TaxRegions);
        // Both sides get identical captions, so the reseller test can expect the same bval line,
        // "'Leave'", as the retail one.
        for (ShopSide side : {ShopSide::Retail, ShopSide::Reseller}) {
            // Index 0 is what the retail page writes as maxitems=5; the reseller test sets index 1
            // and expects maxitems=10.
            settings.setIndex(u"Frame/{S}MaxCart", 0, side);
            // These captions open pd1 and are right-aligned to 30 characters before ": ", e.g. 24
            // spaces then "E-Mail" (6 characters).
            settings.setText(u"COut/{S}PDEMail", QStringLiteral("E-Mail"), side);
            settings.setText(u"COut/{S}PMTitle", QStringLiteral("Pay by"), side);
            settings.setText(u"COut/{S}DMTitle", QStringLiteral("Deliver by"), side);
            settings.setText(u"COut/{S}TaxTitle", QStringLiteral("Tax?"), side);
            settings.setText(u"COut/{S}TaxYes", QStringLiteral("Yes"), side);
            settings.setText(u"CRtn/{S}LBTitle", QStringLiteral("Leave"), side);
        }
    }

    // Edits, sets and posts one registry field. An ASSERT here leaves only this helper, so a
    // failed edit marks the test failed but the calling test goes on rendering.
    void setRegistry(const char* field, const QVariant& value)
    {
        Table& reg = *data->registry();
        ASSERT_TRUE(reg.edit());
        ASSERT_TRUE(reg.setValue(QString::fromLatin1(field), value));
        ASSERT_TRUE(reg.post()) << reg.errorString().toStdString();
    }

    // Writes the side's frameset page and returns its lines. The write is only EXPECTed, so a
    // failure is reported and the file is still read back.
    QStringList page(ShopSide side = ShopSide::Retail)
    {
        EXPECT_TRUE(writeFramesetPage(*ctx, side)) << ctx->errorString().toStdString();
        return pageLines(side, side == ShopSide::Retail ? "retail.html" : "reseller.html");
    }

    // The lines from the one that equals `from` up to and including the one that equals `to`.
    static QStringList slice(const QStringList& lines, const QString& from, const QString& to)
    {
        // The search for `to` starts at `from`, so a `to` line that only appears earlier is never
        // matched. The slice ends at the first line equal to `to`, so a body with an inner "}"
        // line would be cut short.
        const qsizetype a = lines.indexOf(from);
        const qsizetype b = lines.indexOf(to, a);
        // A one-line "not found" list can never equal an expected slice, so a missing line fails
        // the comparison with that line's text in the message.
        return a < 0 || b < 0 ? QStringList{"not found: " + from} : lines.mid(a, b - a + 1);
    }
    // Keeps matching lines in page order; the tests combine several calls and so choose the order
    // of the result themselves.
    static QStringList withPrefix(const QStringList& lines, const QString& prefix)
    {
        QStringList found;
        for (const QString& l : lines) {
            if (l.startsWith(prefix))
                found.append(l);
        }
        return found;
    }
};

TEST_F(FramesetPageTest, RetailPageStartWithDetailsChargesAndShippingTax)
{
    // The name is trimmed (pd1 shows "Name"), the apostrophe in "Mother's town" is escaped as \',
    // and the unused "Company" row is left out of pd1.
    add(ListTable::RetailPersonalDetails, {{"Use", true}, {"Name", " Name "}, {"Max", 60}, {"Size", 30}});
    add(ListTable::RetailPersonalDetails, {{"Use", false}, {"Name", "Company"}, {"Max", 40}, {"Size", 20}});
    add(ListTable::RetailPersonalDetails, {{"Use", true}, {"Name", "Mother's town"}, {"Max", 40}, {"Size", 20}});
    // Only used methods enter dmadd, in list order: 5.00 and 12.50. The unused "Drone" charge is
    // dropped, and the array ends with a 0.00.
    add(ListTable::RetailDeliveryMethods, {{"Use", true}, {"Name", "Post"}, {"Charge", 5.0}});
    add(ListTable::RetailDeliveryMethods, {{"Use", false}, {"Name", "Drone"}, {"Charge", 9.0}});
    add(ListTable::RetailDeliveryMethods, {{"Use", true}, {"Name", "Courier"}, {"Charge", 12.5}});
    // Used regions enter wtax as 1 + rate/100 with six decimals: Home 10 gives 1.100000 and Abroad
    // 0 gives 1.000000. The unused "Old" row is absent, and the page puts Home before Abroad.
    add(ListTable::TaxRegions, {{"Region", "Old"}, {"Rate", 5.0}, {"Use", false}, {"CantDelete", false}});
    add(ListTable::TaxRegions, {{"Region", "Abroad"}, {"Rate", 0.0}, {"Use", true}, {"CantDelete", false}});
    add(ListTable::TaxRegions, {{"Region", "Home"}, {"Rate", 10.0}, {"Use", true}, {"CantDelete", true}});
    // With shipping tax on, the rate "10.00" becomes shiprate=0.1000, which is 10/100 written with
    // four decimals.
    settings.setFlag(u"COther/TaxSH", true);
    settings.setText(u"COther/SHRate", QStringLiteral("10.00"));

    const QStringList lines = page();
    EXPECT_EQ(lines.mid(0, 23), (QStringList{
                                    "<HTML><HEAD>",
                                    "<META NAME=\"GENERATOR\" CONTENT=\"Zantrove 2001 v2.0\">",
                                    "<SCRIPT LANGUAGE=\"JavaScript\">",
                                    "var tot,t=1,w,w1,w2,totship,tottax,totex,basecost,baseqty,cartitem=0,taxalt=0;",
                                    "var maxitems=5;",
                                    "var wtax = new Array(1.100000,1.000000,1.00,1.00);",
                                    "var bval=\"'Leave'\";",
                                    "shiprate=0.1000;",
                                    "var pd1 = new Array('                        E-Mail: ',",
                                    "'                          Name: ',",
                                    "'                 Mother\\'s town: ',",
                                    "'                        Pay by: ',",
                                    "'                    Deliver by: ',",
                                    "'                          Tax?: ');",
                                    "var pd2 = new Array(' ',' ',' ',' ',' ',' ');",
                                    "var dmadd = new Array(5.00,12.50,0.00);",
                                    "var d = new Array(' ',' ',' ',' ',' ');",
                                    "var dopt1 = new Array(' ',' ',' ',' ',' ');",
                                    "var dopt2 = new Array(' ',' ',' ',' ',' ');",
                                    "var pc = new Array(' ',' ',' ',' ',' ');",
                                    "var i = new Array(0.00,0.00,0.00,0.00,0.00);",
                                    "var e = new Array(0.00,0.00,0.00,0.00,0.00);",
                                    "var wgt = new Array(1,1,1,1,1);",
                                }));
    // Form field numbers follow the row positions, with pdet0 for E-Mail: Name (row 0) reads pdet1
    // and Mother's town (row 2) reads pdet3. Skipping Company leaves pdet2 unread, while pd2 stays
    // dense.
    EXPECT_EQ(slice(lines, "function addpdets() {", "}"),
              (QStringList{"function addpdets() {", "var dr = window.frames['Price_Page'].document.RetailForm;",
                           "pd2[0] = dr.pdet0.value;", "pd2[1] = dr.pdet1.value;", "pd2[2] = dr.pdet3.value;",
                           "pd2[3] = dr.paymethods.options[dr.paymethods.selectedIndex].text;",
                           "pd2[4] = dr.delivmethods.options[dr.delivmethods.selectedIndex].text;",
                           "pd2[5] = dr.taxinc.options[dr.taxinc.selectedIndex].text;",
                           "if (pd2[5] == 'Yes') t=1; else t=0;", "}"}));
    // Product-based tax: the shipping tax uses the rate of the settings, not the region list the page lacks.
    EXPECT_EQ(
        slice(lines, "totship += dmadd[window.frames['Price_Page'].document.RetailForm.delivmethods.selectedIndex];",
              "tot = totex+tottax+totship;"),
        (QStringList{"totship += dmadd[window.frames['Price_Page'].document.RetailForm.delivmethods.selectedIndex];",
                     "tottax += (totship*shiprate);", "tot = totex+tottax+totship;"}));
    // The page ends with two frames: the retail navigation page and the first price page named
    // Price_Page, which the script's RetailForm references point into.
    EXPECT_EQ(lines.mid(lines.size() - 6),
              (QStringList{"</SCRIPT>", "<TITLE></TITLE></HEAD>", "<FRAMESET ROWS=\"20%,*\">",
                           "<FRAME SRC=\"nnav.html\" NAME=\"Header\">",
                           "<FRAME SRC=\"n0.html\" NORESIZE NAME=\"Price_Page\">", "</FRAMESET></HTML>"}));
}

// The shipping tax rate setting is parsed with the locale's decimal separator. TAXOPTION 1 adds a
// line that replaces the rate with the chosen region's rate when the summary is worked out.
TEST_F(FramesetPageTest, ShippingTaxRateWithCommaAndRegionalTax)
{
    struct Case {
        const char* rate;
        QChar separator;
        int taxOption;
        QStringList expected; // the shiprate line and the summary's lines before "tot = ..."
    };
    // wtax holds 1 + rate, so subtracting 1 gives the bare rate: the Home region's 1.1 gives 0.1.
    const QString region =
        "shiprate = (wtax[window.frames['Price_Page'].document.RetailForm.whichtax.selectedIndex]-1);";
    // "12,50" with a comma separator is 12.5, which over 100 gives 0.1250. "100,00" gives 1.0000.
    const Case cases[] = {
        {"12,50", QLatin1Char(','), 0, {"shiprate=0.1250;", "tottax += (totship*shiprate);"}},
        {"5.00", QLatin1Char('.'), 0, {"shiprate=0.0500;", "tottax += (totship*shiprate);"}},
        {"100,00", QLatin1Char(','), 1, {"shiprate=1.0000;", region, "tottax += (totship*shiprate);"}},
        // An empty rate is 0, a whole number a whole percentage: the script stays valid.
        {"", QLatin1Char('.'), 0, {"shiprate=0.0000;", "tottax += (totship*shiprate);"}},
        {" 5 ", QLatin1Char('.'), 0, {"shiprate=0.0500;", "tottax += (totship*shiprate);"}},
    };
    settings.setFlag(u"COther/TaxSH", true);
    // Each case reuses one fixture and overwrites separator, rate and tax option before rewriting
    // the page, so no case depends on an earlier one.
    for (const Case& c : cases) {
        locale.decimalSeparator = c.separator;
        settings.setText(u"COther/SHRate", QString::fromLatin1(c.rate));
        setRegistry("TAXOPTION", c.taxOption);
        const QStringList lines = page();
        // Both "shiprate" lines (the global one and, under TAXOPTION 1, the region one) come
        // before the tottax line, matching the order of `expected`.
        QStringList found = withPrefix(lines, "shiprate");
        found += withPrefix(lines, "tottax += (totship");
        EXPECT_EQ(found, c.expected) << c.rate;
    }
}

// Shipping rows become one shR array each plus an if/else chain in calcship. Each test's bound is
// the RangeTo of the row before, or 0 for the first row.
TEST_F(FramesetPageTest, ShippingRangesAndDec2)
{
    struct Case {
        // RangeTo -1 marks the open-ended row, which the loop below also flags with OField 1.
        std::vector<std::pair<int, double>> rows; // RangeTo and the class A charge
        QStringList arrays;
        QStringList tests;
    };
    // Builds one expected calcship test. For example, test("if ", 20, "shR3") gives "if (q>20) {
    // if (basecost==1) { w2=q*shR3[x]; } else { w2=shR3[x]; }}", which multiplies by the quantity
    // only when basecost is 1.
    auto test = [](const char* head, int bound, const char* array) {
        const QString a = QString::fromLatin1(array);
        return QString::fromLatin1(head) + "(q>" + QString::number(bound) + ") { if (basecost==1) { w2=q*" + a +
               "[x]; } else { w2=" + a + "[x]; }}";
    };
    // Each array's first value is the row's class A charge with two decimals, e.g. 1234.5 gives
    // 1234.50. The rest are 0.00, as B to F are 0.
    const Case cases[] = {
        // Bounds 5 and 20 and the open-ended row: the tests run from the largest bound down.
        {{{5, 4.0}, {20, 7.0}, {-1, 1234.5}},
         {"var shR1 = new Array(4.00,0.00,0.00,0.00,0.00,0.00,0.00);",
          "var shR2 = new Array(7.00,0.00,0.00,0.00,0.00,0.00,0.00);",
          "var shR3 = new Array(1234.50,0.00,0.00,0.00,0.00,0.00,0.00);"},
         {test("if ", 20, "shR3"), test("else if ", 5, "shR2"), test("else if ", 0, "shR1")}},
        {{{-1, 9.5}}, {"var shR1 = new Array(9.50,0.00,0.00,0.00,0.00,0.00,0.00);"}, {test("if ", 0, "shR1")}},
        // Without the open-ended row the last row covers what lies above; no test names a missing array.
        {{{10, 1.0}, {50, 2.0}},
         {"var shR1 = new Array(1.00,0.00,0.00,0.00,0.00,0.00,0.00);",
          "var shR2 = new Array(2.00,0.00,0.00,0.00,0.00,0.00,0.00);"},
         {test("if ", 10, "shR2"), test("else if ", 0, "shR1")}},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        // The rows of the previous case are removed so each page holds only this case's ranges.
        clear(ListTable::RetailShipping);
        for (const auto& [to, charge] : c.rows)
            add(ListTable::RetailShipping, {{"RangeTo", to},
                                            {"OField", to == -1 ? 1 : 0},
                                            {"A", charge},
                                            {"B", 0.0},
                                            {"C", 0.0},
                                            {"D", 0.0},
                                            {"E", 0.0},
                                            {"F", 0.0}});
        const QStringList lines = page();
        EXPECT_EQ(withPrefix(lines, "var shR"), c.arrays);
        QStringList tests = withPrefix(lines, "if (q>") + withPrefix(lines, "else if (q>");
        EXPECT_EQ(tests, c.tests);
        // The calcship slice holds five fixed lines, one line per test and the closing "}". The
        // first case gives 5 + 3 + 1 = 9 lines, the empty case 6.
        EXPECT_EQ(slice(lines, "function calcship(qq,x) {", "}").size(), 5 + c.tests.size() + 1);
    }
}

// dec2 scales to hundredths, rounds, pads to at least three digits and then puts the separator
// before the last two. For example, 0.05 gives n=5, s="005", result "0.05".
TEST_F(FramesetPageTest, Dec2KeepsLeadingZerosAndTakesTheMerchantsSeparator)
{
    struct Case {
        QChar separator;
        int decimals;
        QString returnLine;
        QString scaling = QStringLiteral("n = x * 100;");
    };
    // With 2 decimals, 168.9 gives n=16890 and returns "168"+"."+"90". With 0 decimals the amount
    // is rounded first (16900), and cutting the last two digits gives "169".
    const Case cases[] = {
        {QLatin1Char('.'), 2, "return s = s.substring(0,s.length-2)+\".\"+s.substring(s.length-2,s.length);"},
        {QLatin1Char(','), 2, "return s = s.substring(0,s.length-2)+\",\"+s.substring(s.length-2,s.length);"},
        // Without decimals the amount is rounded (168.90 shows as 169), not cut off.
        {QLatin1Char('.'), 0, "return s = s.substring(0,s.length-2);", "n = Math.round(x) * 100;"},
    };
    // Separator and decimals are both set per case; the third case leaves the comma of the second
    // case behind it but sets "." itself.
    for (const Case& c : cases) {
        locale.decimalSeparator = c.separator;
        locale.currencyDecimals = c.decimals;
        EXPECT_EQ(slice(page(), "function dec2(x) {", "}"),
                  (QStringList{"function dec2(x) {", "var n=0,s=\"\";", c.scaling, "n = Math.round(n);",
                               "s = \"\" + Math.abs(n);", "while (s.length < 3) { s = \"0\"+s; }",
                               "if (n < 0) { s = \"-\"+s; }", c.returnLine, "}"}));
    }
}

// Shopper-entered text is passed through htmltext wherever the script writes it into a page, while
// the plain-text copies (dopt2) keep it raw.
TEST_F(FramesetPageTest, ShopperTextPassesThroughHtmlText)
{
    // Colour values come out with their bytes reversed: 0x0000FF is written as #FF0000 (the
    // caption colour) and 0xFF0000 as #0000FF (the value colour).
    settings.setColour(u"COrd/NPDCapsTxt", 0x0000FF);
    settings.setColour(u"COrd/NPDValuesTxt", 0xFF0000);
    // The hidden email input checked below is expected with script option 1 set.
    settings.setIndex(u"CGI/ScriptName", 1);
    const QStringList lines = page();
    EXPECT_TRUE(
        lines.contains("     if (cc3!=\"\") {dopt1[cartitem]=\"<BR>\"+htmltext(cc3); dopt2[cartitem]=\"  \"+cc3;}"));
    EXPECT_TRUE(lines.contains("s = s + \"<TR><TD ALIGN=RIGHT><FONT COLOR=#FF0000><B>\"+pd1[cc]+\"</B></FONT></TD><TD>"
                               "<FONT COLOR=#0000FF>\"+htmltext(pd2[cc])+\"</FONT></TD></TR>\";"));
    EXPECT_TRUE(lines.contains("'<INPUT TYPE=\"hidden\" NAME=\"email\" VALUE=\"'+htmltext(pd2[0])+'\">'+cr+"));
}

// On the reseller page, bval comes before wtax, and it has its own verify function and frames.
TEST_F(FramesetPageTest, ResellerPageTakesBvalBeforeWtaxAndItsOwnFrames)
{
    settings.setIndex(u"Frame/RMaxCart", 1, ShopSide::Reseller);
    // The test expects two basecost=0 and two baseqty=1 assignments with this registry value.
    setRegistry("RNSHIPOPT", QStringLiteral("F01F10"));
    // The reseller page is written into the reseller folder, so that folder must exist before the
    // write.
    ASSERT_TRUE(QDir().mkpath(ctx->resellerDir()));
    const QStringList lines = page(ShopSide::Reseller);
    EXPECT_EQ(lines.mid(4, 3),
              (QStringList{"var maxitems=10;", "var bval=\"'Leave'\";", "var wtax = new Array(1.00,1.00);"}));
    EXPECT_EQ(withPrefix(lines, "basecost="), (QStringList{"basecost=0;", "basecost=0;"}));
    EXPECT_EQ(withPrefix(lines, "baseqty="), (QStringList{"baseqty=1;", "baseqty=1;"}));
    EXPECT_TRUE(lines.contains("function verifyorderreseller() {"));
    // The last line is the closing FRAMESET; the two before it are the reseller navigation page
    // and the first reseller price page.
    EXPECT_EQ(lines.mid(lines.size() - 3, 2), (QStringList{"<FRAME SRC=\"rnav.html\" NAME=\"Header\">",
                                                           "<FRAME SRC=\"r0.html\" NORESIZE NAME=\"Price_Page\">"}));
}

// Send and completion texts are trimmed, each line is followed by a space, and &, quotes,
// apostrophes and angle brackets become references. The completion block comes before the send
// block in the page.
TEST_F(FramesetPageTest, SendAndCompletionTextsWriteTheApostropheAsAReference)
{
    settings.setIndex(u"CGI/ScriptName", 1); // the confirmation page travels in OrderDetails
    settings.setLines(u"COrd {S}Send", {QStringLiteral(" Press \"Send\" - we'll mail you "), QStringLiteral("A&B")});
    settings.setLines(u"CRtn {S}Comp", {QStringLiteral("Thanks, it's <done>")});
    const QStringList lines = page();
    EXPECT_EQ(withPrefix(lines, "  '<CENTER><BR><FONT COLOR=#000000 SIZE=+1>"),
              (QStringList{"  '<CENTER><BR><FONT COLOR=#000000 SIZE=+1>Thanks, it&#39;s &lt;done&gt; "
                           "</FONT><BR><TABLE BORDER=1 CELLSPACING=0>'+",
                           "  '<CENTER><BR><FONT COLOR=#000000 SIZE=+1>Press &quot;Send&quot; - we&#39;ll mail you "
                           "A&amp;B </FONT><BR><TABLE BORDER=1 CELLSPACING=0>'+"}));
}

// The page is checked as raw bytes, because the escape only exists in the encoded file, not in the
// lines pageLines returns.
TEST_F(FramesetPageTest, AmountsInAnyCurrencyAreWrittenAsScriptEscapes)
{
    // The rupee sign has no Windows-1252 code: inside the script it is a \u escape, which every string the script
    // writes into a page carries as the sign itself.
    locale.currencySymbol = QStringLiteral("\u20b9");
    settings.setIndex(u"CGI/ScriptName", 1);
    ASSERT_TRUE(writeFramesetPage(*ctx, ShopSide::Retail)) << ctx->errorString().toStdString();
    const QByteArray bytes = readFile(ctx->uploadDir() + "retail.html");
    // The escape uses uppercase hex, and the amount follows the sign and a space inside the
    // written string.
    EXPECT_TRUE(bytes.contains("\\u20B9 '+dec2(tot)+'")) << bytes.constData();
    EXPECT_FALSE(bytes.contains("&#8377;"));
}

} // namespace
