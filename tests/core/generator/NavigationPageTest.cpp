// The navigation header pages: the exact lines of the retail and reseller headers, the six layouts and the
// category list.
#include "GeneratorFixture.h"
#include "core/generator/render/PageWriters.h"

using namespace zt;
using namespace zt::test;

namespace {

// Each test starts from an empty list named Shop and gives both shop sides the same colours and
// texts, each text prefixed "N " or "R " so that any line shows which side's settings it was built
// from.
class NavigationPage : public GeneratorFixture {
protected:
    void SetUp() override
    {
        // The base SetUp must run first: it checks the program folder and sets `data` and
        // `locale`, which newList and the writers use.
        GeneratorFixture::SetUp();
        newList();
        settings.setText(u"COther/FileExt", QStringLiteral("html"));
        settings.setFlag(u"COther/RCreate", true);
        // The reseller header is looked for in this subfolder of the upload folder, and the retail
        // one in the upload folder itself.
        settings.setText(u"Shop/RDir", QStringLiteral("tradeacc"));
        // Index 0 is the first of the six layouts that TheSixLayouts checks; the first test relies
        // on it.
        settings.setIndex(u"CAlternative/NavFrameStyle", 0);
        // The keys hold a {S} placeholder, which is filled in from the side given as the last
        // argument.
        for (ShopSide side : {ShopSide::Retail, ShopSide::Reseller}) {
            const QString l = side == ShopSide::Retail ? QStringLiteral("N ") : QStringLiteral("R ");
            // Only the retail side gets a background image, so only its BODY tag carries a
            // Background attribute.
            settings.setText(u"Frame/{S}BGImage", side == ShopSide::Retail ? QStringLiteral("bg.gif") : QString(),
                             side);
            // The expected pages show each colour with its first and last bytes swapped: 0x000080
            // is written #800000 and 0x00FFFF is written #FFFF00. So LnkCol 0xFF0000 comes out as
            // LINK "#0000FF", and AVLnkCol 0x0000FF comes out as ALINK "#FF0000". Symmetric values
            // such as 0xC0C0C0 look the same either way.
            settings.setColour(u"Frame/{S}BGCol", 0xFFFFFF, side);
            settings.setColour(u"Frame/{S}TxtCol", 0x000000, side);
            settings.setColour(u"Frame/{S}LnkCol", 0xFF0000, side);
            settings.setColour(u"Frame/{S}VLnkCol", 0x800080, side);
            settings.setColour(u"Frame/{S}AVLnkCol", 0x0000FF, side);
            settings.setText(u"Frame/{S}Instruct", l + QStringLiteral("Choose a page"), side);
            settings.setColour(u"Frame/{S}InstructTxt", 0x000080, side);
            settings.setColour(u"Frame/{S}InstructBG", 0xC0C0C0, side);
            settings.setColour(u"Frame/{S}CheckOutBG", 0x00FFFF, side);
            settings.setText(u"Frame/{S}Goto", l + QStringLiteral("Go"), side);
            settings.setText(u"Frame/{S}CheckOut", l + QStringLiteral("Order"), side);
            settings.setText(u"Frame/{S}Empty", l + QStringLiteral("Empty"), side);
            settings.setText(u"Frame/{S}Leave", l + QStringLiteral("Leave"), side);
            settings.setText(u"Frame/{S}View", l + QStringLiteral("View"), side);
            settings.setText(u"Spec/{S}Title", l + QStringLiteral("Specials"), side);
            // Each side's return page ends up in its leaveshop() script function.
            settings.setText(u"CRtn/{S}RtnPage",
                             l == QStringLiteral("N ") ? QStringLiteral("http://example.com/")
                                                       : QStringLiteral("http://example.com/trade/"),
                             side);
        }
    }

    // Writes both headers, with these categories in the list.
    void writeHeaders(const QStringList& categories = {})
    {
        bool ok = false;
        // The categories are appended inside the open list, before the context is made, so that
        // both headers list them. Their CATID values start at 100 and follow the order given.
        withOpenList([&] {
            addCategories(categories);
            GenerationContext ctx(*data, settings, locale, messages);
            ctx.fixRunValues();
            // One context serves both sides. A failure is reported through EXPECT_TRUE here, so
            // the test carries on and then compares whatever was written.
            ok = writeNavigationPage(ctx, ShopSide::Retail) && writeNavigationPage(ctx, ShopSide::Reseller);
            EXPECT_TRUE(ok) << ctx.errorString().toStdString();
        });
    }
    QStringList retail() { return pageLines(uploadDir() + QStringLiteral("nnav.html")); }
    QStringList reseller() { return pageLines(uploadDir() + QStringLiteral("tradeacc/rnav.html")); }

    // Builds the 19 lines that come before the layout part of a header. `letter` is the prefix of
    // the page names: with "n", picking the second option (index 1) loads n1.html, and the order
    // button loads ncout.html.
    static QStringList head(const QString& letter, const QString& returnPage, const QString& body)
    {
        return {QStringLiteral("<HTML><HEAD>"),
                QStringLiteral("<META NAME=\"GENERATOR\" CONTENT=\"Zantrove 2001 v2.0\">"),
                QStringLiteral("<SCRIPT LANGUAGE=\"JavaScript\">"),
                QStringLiteral("function changepage() {"),
                QStringLiteral("parent.Price_Page.location.href = \"") + letter +
                    QStringLiteral("\"+document.CompForm.sel1.selectedIndex+\".html\";"),
                QStringLiteral("}"),
                QStringLiteral("function gotoorder() {"),
                QStringLiteral("parent.Price_Page.location.href = \"") + letter + QStringLiteral("cout.html\";"),
                QStringLiteral("}"),
                QStringLiteral("function leaveshop() {"),
                QStringLiteral("parent.location.href = \"") + returnPage + QStringLiteral("\";"),
                QStringLiteral("}"),
                QStringLiteral("function vieworder() {"),
                QStringLiteral("parent.viewcart();"),
                QStringLiteral("}"),
                QStringLiteral("</SCRIPT>"),
                QStringLiteral("</HEAD>"),
                body,
                QStringLiteral("<FORM NAME=\"CompForm\"><center>")};
    }
    // The four buttons in their fixed order. Empty calls the parent frame's ecart() directly; the
    // other three go through the script functions above.
    static QStringList buttons(const QString& l)
    {
        return {
            QStringLiteral(" <input type=\"button\" onClick=\"gotoorder()\" value=\"") + l + QStringLiteral("Order\">"),
            QStringLiteral(" <input type=\"button\" onClick=\"self.parent.ecart()\" value=\"") + l +
                QStringLiteral("Empty\">"),
            QStringLiteral(" <input type=\"button\" onClick=\"leaveshop()\" value=\"") + l + QStringLiteral("Leave\">"),
            QStringLiteral(" <input type=\"button\" onClick=\"vieworder()\" value=\"") + l + QStringLiteral("View\">")};
    }
    static QString go(const QString& l)
    {
        return QStringLiteral(" <input type=\"button\" onClick=\"changepage()\" value=\"") + l +
               QStringLiteral("Go\">");
    }
    // The #800000 colour is the InstructTxt setting 0x000080 with its bytes swapped.
    static QString instruction(const QString& l)
    {
        return QStringLiteral("<FONT COLOR=\"#800000\">") + l + QStringLiteral("Choose a page</FONT>");
    }

    // The first cell's colour comes from InstructBG, and the middle cell's #FFFF00 comes from
    // CheckOutBG 0x00FFFF.
    static const inline QString open =
        QStringLiteral("<table border=1 CELLSPACING=0><tr><td align=center bgcolor=\"#C0C0C0\">");
    static const inline QString middle = QStringLiteral("</td></tr><tr><td align=center bgcolor=\"#FFFF00\">");
    static const inline QString close = QStringLiteral("</td></tr></table>");
    static const inline QString end = QStringLiteral("</center></FORM></BODY></HTML>");
};

TEST_F(NavigationPage, RetailAndResellerHeadersInLayoutOne)
{
    // The ampersand in the category name is expected to be written as it is, without escaping.
    writeHeaders({QStringLiteral("Hats"), QStringLiteral("Scarves & Wraps")});
    const QString body = QStringLiteral("BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\" LINK=\"#0000FF\" VLINK=\"#800080\" "
                                        "ALINK=\"#FF0000\">");
    // The selected first option is always the specials title. The categories follow it in the
    // order they were added, so Hats has index 1.
    const QStringList expectedRetail = head(QStringLiteral("n"), QStringLiteral("http://example.com/"),
                                            QStringLiteral("<BODY Background=\"bg.gif\" ") + body) +
                                       QStringList{open,
                                                   instruction(QStringLiteral("N ")),
                                                   QStringLiteral("<SELECT NAME=\"sel1\">"),
                                                   QStringLiteral("<OPTION SELECTED>N Specials"),
                                                   QStringLiteral("<OPTION>Hats"),
                                                   QStringLiteral("<OPTION>Scarves & Wraps"),
                                                   QStringLiteral("</SELECT>"),
                                                   go(QStringLiteral("N ")),
                                                   middle} +
                                       buttons(QStringLiteral("N ")) + QStringList{close, end};
    // The lines are joined before comparing so that a failure shows the whole page, not only the
    // first line that differs.
    EXPECT_EQ(retail().join(QLatin1Char('\n')).toStdString(), expectedRetail.join(QLatin1Char('\n')).toStdString());

    // The reseller header uses the letter r and the trade return page, and has no background
    // image.
    const QStringList expectedReseller =
        head(QStringLiteral("r"), QStringLiteral("http://example.com/trade/"), QStringLiteral("<BODY ") + body) +
        QStringList{open,
                    instruction(QStringLiteral("R ")),
                    QStringLiteral("<SELECT NAME=\"sel1\">"),
                    QStringLiteral("<OPTION SELECTED>R Specials"),
                    QStringLiteral("<OPTION>Hats"),
                    QStringLiteral("<OPTION>Scarves & Wraps"),
                    QStringLiteral("</SELECT>"),
                    go(QStringLiteral("R ")),
                    middle} +
        buttons(QStringLiteral("R ")) + QStringList{close, end};
    EXPECT_EQ(reseller().join(QLatin1Char('\n')).toStdString(), expectedReseller.join(QLatin1Char('\n')).toStdString());
}

TEST_F(NavigationPage, TheSixLayouts)
{
    const QStringList list = {QStringLiteral("<SELECT NAME=\"sel1\">"), QStringLiteral("<OPTION SELECTED>N Specials"),
                              QStringLiteral("</SELECT>")};
    const QString l = QStringLiteral("N ");
    const QStringList instr{instruction(l)};
    const QStringList goLine{go(l)};
    const QStringList tableOpen{open}, tableMiddle{middle}, tableClose{close};
    // The layouts without a table start with an empty line and use <BR> where the table layouts
    // change cell.
    const QStringList lineOpen{QString()}, lineBreak{QStringLiteral("<BR>")};
    // The even layouts wrap the parts in the two-cell table, and each odd layout is the
    // line-broken form of the one before it. Layouts 0 and 1 put the instruction and the list
    // before the split, 2 and 3 put only the instruction there, and 4 and 5 move the instruction
    // after the buttons.
    const QStringList expected[6] = {
        tableOpen + instr + list + goLine + tableMiddle + buttons(l) + tableClose,
        lineOpen + instr + list + goLine + lineBreak + buttons(l) + lineBreak,
        tableOpen + instr + tableMiddle + list + goLine + buttons(l) + tableClose,
        lineOpen + instr + lineBreak + list + goLine + buttons(l) + lineBreak,
        tableOpen + list + goLine + buttons(l) + tableMiddle + instr + tableClose,
        lineOpen + list + goLine + buttons(l) + lineBreak + instr + lineBreak,
    };
    for (int layout = 0; layout < 6; ++layout) {
        settings.setIndex(u"CAlternative/NavFrameStyle", layout);
        // Each pass rewrites the same nnav.html, so the page read next always belongs to this
        // pass's layout.
        writeHeaders(); // a list without categories offers only the specials entry
        const QStringList page = retail();
        // More than 20 lines must exist so that skipping the 19 head lines leaves something to
        // compare.
        ASSERT_GT(page.size(), 20);
        // mid(19) skips exactly the lines that head() builds, so only the layout part and the
        // closing line are checked.
        EXPECT_EQ(page.mid(19).join(QLatin1Char('\n')).toStdString(),
                  (expected[layout] + QStringList{end}).join(QLatin1Char('\n')).toStdString())
            << "layout " << layout;
    }
}

} // namespace
