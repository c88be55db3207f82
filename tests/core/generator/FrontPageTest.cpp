// The front page's lines: the shop buttons with and without the reseller shop and its password prompt, the logo
// positions, the optional blocks and the insert files.
#include "GeneratorFixture.h"
#include "core/generator/render/EmitHelpers.h"
#include "core/generator/render/PageWriters.h"

using namespace zt;
using namespace zt::test;

namespace {

// Fixture that sets every front page setting, so the full-page test can spell out each line. Tests
// change only what they check.
class FrontPage : public GeneratorFixture {
protected:
    void SetUp() override
    {
        GeneratorFixture::SetUp();
        // A new price list gives the run its folders, among them the upload folder the page is
        // read from.
        newList();
        ShopSettings& s = settings;
        s.setText(u"COther/FileExt", QStringLiteral("html"));
        s.setIndex(u"Shop/File", 0);
        s.setFlag(u"COther/RCreate", true);
        s.setFlag(u"Shop/ReqPW", true);
        s.setText(u"Shop/RDir", QStringLiteral("tradeacc"));
        s.setText(u"Shop/PTitle", QStringLiteral("Wool & Co"));
        s.setText(u"Shop/MetaDesc", QStringLiteral("Knitwear"));
        // Meta lines are trimmed and joined with nothing between them: "shop", ",books" and
        // ",toys" give "shop,books,toys".
        s.setLines(u"Shop Meta", {QStringLiteral("shop"), QStringLiteral(" ,books "), QStringLiteral(",toys")});
        s.setText(u"Shop/ServerURL", QStringLiteral("http://example.com/shop/"));
        s.setText(u"Shop/TxtPW", QStringLiteral("Password?"));
        s.setText(u"Shop/BGImage", QString());
        // As elsewhere, colour bytes are reversed in the page: LnkCol 0xFF0000 appears as
        // LINK="#0000FF" and ALnkCol 0x0000FF as ALINK="#FF0000".
        s.setColour(u"Shop/BGCol", 0xFFFFFF);
        s.setColour(u"Shop/TxtCol", 0x000000);
        s.setColour(u"Shop/LnkCol", 0xFF0000);
        s.setColour(u"Shop/VLnkCol", 0x800080);
        s.setColour(u"Shop/ALnkCol", 0x0000FF);
        s.setText(u"Shop/Company", QStringLiteral("Wool Co"));
        s.setColour(u"Shop/CompanyTxt", 0x000080);
        s.setText(u"Shop/Logo", QString());
        // About lines are written untrimmed, each followed by a space, e.g. " Since 1990 ".
        s.setLines(u"Shop About", {QStringLiteral("Warm jumpers."), QStringLiteral(" Since 1990")});
        s.setColour(u"Shop About/AboutTxt", 0x008000);
        s.setText(u"Shop/Retail", QStringLiteral("Shop"));
        s.setColour(u"Shop/RetailBG", 0x00FFFF);
        s.setText(u"Shop/Reseller", QStringLiteral("Trade"));
        s.setColour(u"Shop/ResellerBG", 0xFFFF00);
        s.setText(u"Shop/EMail", QStringLiteral("sales@example.com"));
        s.setText(u"Shop/Click", QStringLiteral("Mail us"));
        s.setText(u"Shop/Left", QStringLiteral("Questions?"));
        s.setColour(u"Shop/LeftTxt", 0x111111);
        s.setText(u"Shop/Right", QStringLiteral("Thanks."));
        s.setColour(u"Shop/RightTxt", 0x222222);
        s.setText(u"Shop/Postal", QStringLiteral("Write to us"));
        s.setColour(u"Shop/PostalTxt", 0x333333);
        // Each postal line is written followed by <BR> inside its own font block.
        s.setLines(u"Shop Postal", {QStringLiteral("1 High St"), QStringLiteral("Townsville")});
        s.setColour(u"Shop Postal/PostalTxt", 0x444444);
        // Empty insert names keep all six insert places empty, so the expected pages hold no
        // insert lines.
        for (const char16_t* key :
             {u"Shop/Html1", u"Shop/Html2", u"Shop/Html3", u"Shop/Html4", u"Shop/Html5", u"Shop/Html6"})
            s.setText(key, QString());
    }

    // Writes the front page, then reads it from the upload folder. The log is printed if the write
    // fails.
    QStringList frontPage(const QString& file = QStringLiteral("index.html"))
    {
        EXPECT_TRUE(writeWith(writeFrontPage)) << messages.log.join(QLatin1Char('\n')).toStdString();
        return pageLines(uploadDir() + file);
    }

    // The six head lines come before `goshopr`, so a goshopr function always starts at line index
    // 6.
    static QStringList headLines(const QStringList& goshopr)
    {
        return QStringList{QStringLiteral("<HTML><HEAD><TITLE>Wool & Co</TITLE>"),
                           QStringLiteral("<META NAME=\"description\" CONTENT=\"Knitwear\">"),
                           QStringLiteral("<META NAME=\"keywords\" CONTENT=\"shop,books,toys\">"),
                           QStringLiteral("<META NAME=\"GENERATOR\" CONTENT=\"Zantrove 2001 v2.0\">"),
                           QStringLiteral("<SCRIPT LANGUAGE='JavaScript'>"),
                           QStringLiteral("<!--")} +
               goshopr +
               QStringList{QStringLiteral("function goshopn() {"),
                           QStringLiteral("self.location.href = \"http://example.com/shop/retail.html\";"),
                           QStringLiteral("}"),
                           QStringLiteral("//-->"),
                           QStringLiteral("</SCRIPT>"),
                           QStringLiteral("</HEAD>"),
                           QStringLiteral("<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\" LINK=\"#0000FF\" "
                                          "VLINK=\"#800080\" ALINK=\"#FF0000\">")};
    }

    // CompanyTxt 0x000080 gives #800000 here, reversed as for every colour.
    static const inline QString heading =
        QStringLiteral("<H1 ALIGN=CENTER><FONT COLOR=\"#800000\">Wool Co</FONT></H1>");
    // The retail button takes RetailBG 0x00FFFF, written as #FFFF00. The reseller cell below takes
    // ResellerBG 0xFFFF00 as #00FFFF.
    static const inline QString oneButton = QStringLiteral(
        "<BR><CENTER><FORM><TABLE BORDER=1 CELLSPACING=0><TR><TD ALIGN=CENTER BGCOLOR=\"#FFFF00\"><INPUT "
        "TYPE=\"button\" onClick=\"goshopn()\" VALUE=\"Shop\"></TD>");
    static const inline QString resellerCell =
        QStringLiteral("<TD ALIGN=CENTER BGCOLOR=\"#00FFFF\"><INPUT TYPE=\"button\" onClick=\"goshopr()\" "
                       "VALUE=\"Trade\"></TD>");
    static const inline QString buttonsEnd = QStringLiteral("</TR></TABLE></FORM></CENTER>");
};

// With a password required, goshopr asks for it and uses the answer as the folder part of the
// reseller page URL.
TEST_F(FrontPage, ResellerShopWithPasswordPrompt)
{
    const QStringList expected =
        headLines({QStringLiteral("function goshopr() {"), QStringLiteral("var pw;"),
                   QStringLiteral("pw = prompt(\"Password?\",\"\");"),
                   QStringLiteral("self.location.href = \"http://example.com/shop/\" + pw + \"/reseller.html\";"),
                   QStringLiteral("}")}) +
        QStringList{heading,
                    QStringLiteral("<BR>"),
                    QStringLiteral("<CENTER><FONT COLOR=\"#008000\" SIZE=+1>"),
                    QStringLiteral("Warm jumpers. "),
                    QStringLiteral(" Since 1990 "),
                    QStringLiteral("<BR></FONT></CENTER>"),
                    QStringLiteral("<BR>"),
                    oneButton + resellerCell + buttonsEnd,
                    QStringLiteral("<BR>"),
                    QStringLiteral("<BR><CENTER><ADDRESS><FONT COLOR=\"#111111\" SIZE=+1>Questions? </FONT><A "
                                   "HREF=\"mailto:sales@example.com\">Mail us</A> <FONT COLOR=\"#222222\" "
                                   "SIZE=+1>Thanks.</FONT></ADDRESS></CENTER><BR><BR>"),
                    QStringLiteral("<BR>"),
                    QStringLiteral("<BR>"),
                    QStringLiteral("<BR><CENTER><H2><FONT COLOR=\"#333333\">Write to us</FONT></H2></CENTER>"),
                    QStringLiteral("<CENTER><FONT COLOR=\"#444444\" SIZE=+1>"),
                    QStringLiteral("1 High St<BR>"),
                    QStringLiteral("Townsville<BR>"),
                    QStringLiteral("</FONT></CENTER><BR>"),
                    creditFooter()};
    // Joining both lists into one string makes a mismatch print the whole page rather than a list
    // diff.
    EXPECT_EQ(frontPage().join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    EXPECT_TRUE(messages.log.isEmpty()) << messages.log.join(QLatin1Char('\n')).toStdString();
}

TEST_F(FrontPage, ResellerFolderOpenedDirectlyWithoutPassword)
{
    // Without a password, goshopr goes straight to the RDir folder. The leading dot of ".htm" is
    // dropped, so file index 0 names the page index.htm.
    settings.setFlag(u"Shop/ReqPW", false);
    settings.setText(u"Shop/RDir", QStringLiteral("partners"));
    settings.setText(u"COther/FileExt", QStringLiteral(".htm"));
    const QStringList lines = frontPage(QStringLiteral("index.htm"));
    // The size guard makes a short page fail here instead of comparing against a truncated slice.
    ASSERT_GE(lines.size(), 12);
    EXPECT_EQ(lines.mid(6, 6),
              (QStringList{QStringLiteral("function goshopr() {"),
                           QStringLiteral("self.location.href = \"http://example.com/shop/partners/"
                                          "reseller.htm\";"),
                           QStringLiteral("}"), QStringLiteral("function goshopn() {"),
                           QStringLiteral("self.location.href = \"http://example.com/shop/retail.htm\";"),
                           QStringLiteral("}")}));
}

TEST_F(FrontPage, WithoutResellerShopNoGoshoprAndOneButtonCell)
{
    // Without the reseller shop there is no goshopr at all, so goshopn moves up to index 6 and the
    // button row has one cell.
    settings.setFlag(u"COther/RCreate", false);
    const QStringList page = frontPage();
    EXPECT_EQ(page.filter(QStringLiteral("goshopr")).size(), 0);
    EXPECT_EQ(page.mid(6, 3),
              (QStringList{QStringLiteral("function goshopn() {"),
                           QStringLiteral("self.location.href = \"http://example.com/shop/retail.html\";"),
                           QStringLiteral("}")}));
    EXPECT_TRUE(page.contains(oneButton + buttonsEnd));
}

// Position 0 puts the logo above the company name with <BR>, 1 before it, 2 after it, and 3 below
// it with <BR>. The file name is trimmed, and an empty name leaves out the image at any position.
TEST_F(FrontPage, LogoPositions)
{
    const QString logo = QStringLiteral("<IMG SRC=\"logo.gif\" ALIGN=CENTER>");
    const QString company = QStringLiteral("<FONT COLOR=\"#800000\">Wool Co</FONT>");
    const struct {
        const char* file;
        int position;
        QString heading;
    } cases[] = {
        {" logo.gif ", 0, logo + QStringLiteral("<BR>") + company},
        {"logo.gif", 1, logo + company},
        {"logo.gif", 2, company + logo},
        {"logo.gif", 3, company + QStringLiteral("<BR>") + logo},
        {"", 0, company},
        {"", 3, company},
    };
    for (const auto& c : cases) {
        settings.setText(u"Shop/Logo", QString::fromLatin1(c.file));
        settings.setIndex(u"Shop/LogoPos", c.position);
        const QStringList page = frontPage();
        // Index 18 is the heading: 6 head lines, 5 goshopr lines, 3 goshopn lines, then the script
        // close, </SCRIPT>, </HEAD> and BODY.
        ASSERT_GE(page.size(), 19);
        EXPECT_EQ(page[18], QStringLiteral("<H1 ALIGN=CENTER>") + c.heading + QStringLiteral("</H1>"))
            << c.file << " " << c.position;
    }
}

// The emptied about, postal and mail blocks write nothing, but the <BR> lines between the blocks
// stay.
TEST_F(FrontPage, EmptyAboutPostalAndMailLeaveTheirBlocksOut)
{
    settings.setLines(u"Shop About", {});
    settings.setLines(u"Shop Postal", {});
    settings.setText(u"Shop/EMail", QString());
    settings.setText(u"Shop/Click", QString());
    const QStringList page = frontPage();
    const QStringList tail = page.mid(18);
    EXPECT_EQ(tail, (QStringList{heading, QStringLiteral("<BR>"), QStringLiteral("<BR>"),
                                 oneButton + resellerCell + buttonsEnd, QStringLiteral("<BR>"), QStringLiteral("<BR>"),
                                 QStringLiteral("<BR>"), creditFooter()}));
    // With no address there is no link text to derive, so clickText stays empty and the setting is
    // untouched.
    EXPECT_TRUE(settings.text(u"Shop/Click").isEmpty());
    EXPECT_EQ(result.clickText, std::nullopt);
}

TEST_F(FrontPage, EmptyLinkTextTakesTheMailAddress)
{
    settings.setText(u"Shop/Click", QString());
    const QStringList page = frontPage();
    EXPECT_EQ(page.filter(QStringLiteral("<A HREF=\"mailto:sales@example.com\">sales@example.com</A>")).size(), 1);
    // The derived text is returned in the result; storing it in the settings is left to the
    // caller.
    EXPECT_EQ(result.clickText, QStringLiteral("sales@example.com"));
    EXPECT_TRUE(settings.text(u"Shop/Click").isEmpty()); // the caller stores it
}

// Each insert file is written with CRLF ends and a Latin-1 é byte, and must come back as two lines
// with é decoded, placed at its own spot.
TEST_F(FrontPage, InsertFilesAtTheirSixPlaces)
{
    for (int i = 1; i <= 6; ++i) {
        const QString name = QStringLiteral("ins%1.htm").arg(i);
        test::writeFile(insertDir() + name, QStringLiteral("<!-- insert %1 -->\r\nline \xe9\r\n").arg(i).toLatin1());
        settings.setText(QStringLiteral("Shop/Html%1").arg(i), name);
    }
    settings.setLines(u"Shop About", {});
    settings.setLines(u"Shop Postal", {});
    settings.setText(u"Shop/EMail", QString());
    const QStringList page = frontPage();
    const auto insert = [](int i) {
        return QStringList{QStringLiteral("<!-- insert %1 -->").arg(i), QStringLiteral("line \u00e9")};
    };
    // Insert 1 follows the BODY line (page[17]), 2 the heading, 3 the two <BR> lines of the empty
    // about block, 4 the buttons, 5 the two <BR> lines, and 6 precedes the credit footer.
    const QStringList expected = QStringList{page[17]} + insert(1) + QStringList{heading} + insert(2) +
                                 QStringList{QStringLiteral("<BR>"), QStringLiteral("<BR>")} + insert(3) +
                                 QStringList{oneButton + resellerCell + buttonsEnd} + insert(4) +
                                 QStringList{QStringLiteral("<BR>"), QStringLiteral("<BR>")} + insert(5) +
                                 QStringList{QStringLiteral("<BR>")} + insert(6) + QStringList{creditFooter()};
    EXPECT_EQ(page.mid(17).join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
}

} // namespace
