// The order summary function of a shop side's frameset page: it reads the checkout form, works out the totals,
// writes the summary into the content frame and the form that posts the order to the server.
#include "core/generator/render/CartScriptWriter.h"

#include "core/generator/render/EmitHelpers.h"
#include "core/generator/render/GenerationContext.h"
#include "core/generator/render/ModernPage.h"
#include "core/generator/render/ProductGrid.h"
#include "core/pricelist/PriceListStore.h"
#include "core/settings/SettingNames.h"
#include "core/settings/ShopSettings.h"
#include "core/tables/Table.h"

#include <initializer_list>

namespace zt {
namespace {

// Forty equals signs, the rule lines between the parts of the plain text order.
const QString kRule = QString(40, QLatin1Char('='));

// Writes one JavaScript function, verifyorderretail or verifyorderreseller, line by line through
// the context's open file. Each part leaves a string concatenation open for the next part to
// continue.
class OrderSummaryScript {
public:
    // form is the script expression for the side's checkout form inside the Price_Page frame. The
    // totals and the cartchoices field read the form through it. scriptName is the OrderScript
    // index, which writeForm treats as 0 to 4.
    OrderSummaryScript(GenerationContext& ctx, ShopSide side)
        : ctx(ctx), s(ctx.settings()), side(side), retail(side == ShopSide::Retail),
          form(QStringLiteral("window.frames['Price_Page'].document.") + checkoutFormName(side)),
          taxSep(s.flag(setting::ShowTaxSeparately)), taxSH(s.flag(setting::TaxOnShipping)),
          scriptName(s.index(setting::OrderScript))
    {
    }

    // The order is fixed. writeSummaryPage opens "if (cartitem > 0) {" and a jwd.writeln(' whose
    // text ends in '+, writeForm and writeEnd continue that text, and writeEnd closes it with
    // "');" and the braces. The first failure stops the chain and leaves the function unfinished
    // in the file.
    bool write() { return writeTotals() && writeSummaryPage() && writeForm() && writeEnd(); }

private:
    // ---- settings as the lines use them
    // Text inside a single-quoted script string.
    QString text(QStringView key) const { return scriptLiteral(s.text(key, side), QLatin1Char('\'')); }
    // The setting's colour as HTML, with no quotes around it.
    QString bare(QStringView key) const { return s.htmlColour(key, side); }

    // {Amt(a)}: the amount inside a single-quoted script string of HTML.
    QString amt(const QString& a) const
    {
        // The call closes the surrounding single-quoted string, calls dec2 and reopens the string.
        // For a = "tot" with a symbol "$" placed before the amount, this gives: $ '+dec2(tot)+'
        const QString call = QStringLiteral("'+dec2(") + a + QStringLiteral(")+'");
        const QString& sym = ctx.locale().currencySymbol;
        return ctx.locale().symbolAfterAmount ? call + QLatin1Char(' ') + sym : sym + QLatin1Char(' ') + call;
    }
    // {Txt(a)}: the amount at the end of a single-quoted text line.
    QString txt(const QString& a) const
    {
        // Unlike amt, the result ends the line's string. With "$" before the amount: $ '+dec2(tot)
        // so dec2's result is the last term. With "$" after it: '+dec2(tot)+' $' so the caller's
        // end, such as +cr+, follows either form directly.
        const QString& sym = ctx.locale().currencySymbol;
        return ctx.locale().symbolAfterAmount
                   ? QStringLiteral("'+dec2(") + a + QStringLiteral(")+' ") + sym + QLatin1Char('\'')
                   : sym + QStringLiteral(" '+dec2(") + a + QLatin1Char(')');
    }

    // Writes each text as its own line and stops at the first line the context fails to write.
    bool lines(std::initializer_list<QString> texts) { return lines(QStringList(texts)); }
    bool lines(const QStringList& texts)
    {
        for (const QString& t : texts) {
            if (!ctx.line(t))
                return false;
        }
        return true;
    }

    // ---- totals (items 1 to 35)
    bool writeTotals()
    {
        // Each side gets its own function name, so that both can sit in one frameset script.
        const QString name = retail ? QStringLiteral("verifyorderretail") : QStringLiteral("verifyorderreseller");
        // tot, totex, tottax and totship are assigned without var, so they stay set after the
        // function returns. The hidden carttotals field reads them when the form is written.
        if (!lines({QStringLiteral("function ") + name + QStringLiteral("() {"),
                    QStringLiteral("var q1,cc,ss,oo,rv,jw,jwd,cr,ordno;"), QStringLiteral("tot=0;"),
                    QStringLiteral("totex=0;"), QStringLiteral("tottax=0;"), QStringLiteral("totship=0;"),
                    baseCostLine(ctx, side), baseQtyLine(ctx, side)}))
            return false;
        // Resets the six entries sht[0] to sht[5] before the cart loop adds to them.
        for (int k = 0; k <= 5; ++k) {
            if (!ctx.line(QStringLiteral("sht[") + QString::number(k) + QStringLiteral("] = 0;")))
                return false;
        }
        // In each pass of the loop over the cart, oo gets calcprice's text line plus a newline,
        // and ss gets calcpricehtml's HTML row. After the loop, the charge in dmadd at the index
        // of the selected delivery method is added to totship.
        if (!lines({QStringLiteral("cr = \"\\n\";"), QStringLiteral("ss = \"\";"), QStringLiteral("oo = \"\";"),
                    QStringLiteral("addpdets();")}) ||
            !lines(
                cartTotalLoop({QStringLiteral("    rv = calcprice(q1,cc);"), QStringLiteral("    oo += rv + \"\\n\";"),
                               QStringLiteral("    rv = calcpricehtml(q1,cc);"), QStringLiteral("    ss += rv;")})) ||
            !lines({QStringLiteral("totship += dmadd[") + form + QStringLiteral(".delivmethods.selectedIndex];")}))
            return false;
        // Tax on shipping can only be worked out once totship holds both the cart's shipping and
        // the delivery charge, so this step must stay after the dmadd line.
        if (taxSH) {
            // With product-based tax the checkout page has no region list to read: the rate of the settings,
            // already in shiprate, taxes the shipping.
            if (listTaxOption(ctx) == 1 &&
                !ctx.line(QStringLiteral("shiprate = (wtax[") + form + QStringLiteral(".whichtax.selectedIndex]-1);")))
                return false;
            // With totship 10 and shiprate 0.1, tottax grows by 1.
            if (!ctx.line(u"tottax += (totship*shiprate);"))
                return false;
        }
        // The total is summed last, after every part has its final value.
        return ctx.line(u"tot = totex+tottax+totship;");
    }

    // ---- the summary page (items 36 to 45)
    QStringList titleRows(const QString& section, bool quotes, const QString& rows)
    {
        // Builds keys such as "COrd/{S}HCodeBG". Colours get double quotes on the summary page.
        // They go bare inside the hidden field, where a double quote would end the VALUE
        // attribute.
        auto c = [&](const char* key) {
            const QString colour = s.htmlColour(QString(section + QLatin1String(key)), side);
            return quotes ? QLatin1Char('"') + colour + QLatin1Char('"') : colour;
        };
        auto t = [&](const char* key) { return text(QString(section + QLatin1String(key))); };
        // Six columns with tax shown separately (code, quantity, product, ex tax, tax, total),
        // otherwise four.
        const QString span = taxSep ? QStringLiteral("6") : QStringLiteral("4");
        QString head = QStringLiteral("  '<TR><TD BGCOLOR=") + c("HCodeBG") + QStringLiteral("><FONT COLOR=") +
                       c("HCodeTxt") + QStringLiteral("><B>") + t("HCode") +
                       QStringLiteral("</B></FONT></TD><TD ALIGN=CENTER BGCOLOR=") + c("HQtyBG") +
                       QStringLiteral("><FONT COLOR=") + c("HQtyTxt") + QStringLiteral("><B>") + t("HQty") +
                       QStringLiteral("</B></FONT></TD><TD BGCOLOR=") + c("HProdBG") + QStringLiteral("><FONT COLOR=") +
                       c("HProdTxt") + QStringLiteral("><B>") + t("HProd") + QStringLiteral("</B></FONT></TD>");
        if (taxSep)
            head += QStringLiteral("<TD ALIGN=RIGHT BGCOLOR=") + c("HExBG") + QStringLiteral("><FONT COLOR=") +
                    c("HExTxt") + QStringLiteral("><B>") + t("HEx") +
                    QStringLiteral("</B></FONT></TD><TD ALIGN=RIGHT BGCOLOR=") + c("HTaxBG") +
                    QStringLiteral("><FONT COLOR=") + c("HTaxTxt") + QStringLiteral("><B>") + t("HTax") +
                    QStringLiteral("</B></FONT></TD>");
        // rows is a script expression, ss or htmltext(oo). It is joined between the head row and
        // the rows that follow, with + on both sides.
        head += QStringLiteral("<TD ALIGN=RIGHT BGCOLOR=") + c("HTotalBG") + QStringLiteral("><FONT COLOR=") +
                c("HTotalTxt") + QStringLiteral("><B>") + t("HTotal") + QStringLiteral("</B></FONT></TD></TR>'+") +
                rows + QLatin1Char('+');
        // Three lines: the title row spanning the table, the head row with the item rows, and an
        // empty spacer row.
        return {QStringLiteral("  '<CENTER><TABLE BORDER=1 CELLSPACING=0><TR><TD COLSPAN=") + span +
                    QStringLiteral(" ALIGN=CENTER BGCOLOR=") + c("TitleBG") + QStringLiteral("><FONT COLOR=") +
                    c("TitleTxt") + QStringLiteral(" SIZE=+1><B>") + t("Title") +
                    QStringLiteral("</B></FONT></TD></TR>'+"),
                head, QStringLiteral("  '<TR><TD COLSPAN=") + span + QStringLiteral("></TD></TR>'+")};
    }

    // The caption cell spans span columns and the amount takes the last one. Span 3 fills a
    // four-column table and span 5 fills a six-column one. Keys combine section, Cap or Det, x and
    // BG or Txt, for example "COrd/{S}CapSubTxt".
    QString totalRow(const QString& section, bool quotes, int span, const char* x, const char* amount)
    {
        auto c = [&](const QString& key) {
            const QString colour = s.htmlColour(QString(section + key), side);
            return quotes ? QLatin1Char('"') + colour + QLatin1Char('"') : colour;
        };
        const QString cap = QStringLiteral("Cap") + QLatin1String(x);
        const QString det = QStringLiteral("Det") + QLatin1String(x);
        return QStringLiteral("  '<TR><TD ALIGN=RIGHT COLSPAN=") + QString::number(span) + QStringLiteral(" BGCOLOR=") +
               c(cap + QStringLiteral("BG")) + QStringLiteral("><FONT COLOR=") + c(cap + QStringLiteral("Txt")) +
               QStringLiteral("><B>") + text(QString(section + cap)) +
               QStringLiteral("</B></FONT></TD><TD ALIGN=RIGHT BGCOLOR=") + c(det + QStringLiteral("BG")) +
               QStringLiteral("><FONT COLOR=") + c(det + QStringLiteral("Txt")) + QStringLiteral(">") +
               amt(QLatin1String(amount)) + QStringLiteral("</FONT></TD></TR>'+");
    }

    // Without separate tax, the subtotal already holds the tax. With tax on shipping, shipping
    // comes first and the subtotal includes it before the tax line. Otherwise the order is
    // subtotal, tax, then shipping. Total is always tot.
    bool writeTotalRows(const QString& section, bool quotes)
    {
        if (!taxSep)
            return lines({totalRow(section, quotes, 3, "Sub", "totex+tottax"),
                          totalRow(section, quotes, 3, "SH", "totship"), totalRow(section, quotes, 3, "Total", "tot")});
        if (taxSH)
            return lines({totalRow(section, quotes, 5, "SH", "totship"),
                          totalRow(section, quotes, 5, "Sub", "totex+totship"),
                          totalRow(section, quotes, 5, "Tax", "tottax"), totalRow(section, quotes, 5, "Total", "tot")});
        return lines({totalRow(section, quotes, 5, "Sub", "totex"), totalRow(section, quotes, 5, "Tax", "tottax"),
                      totalRow(section, quotes, 5, "SH", "totship"), totalRow(section, quotes, 5, "Total", "tot")});
    }

    bool writeSummaryPage()
    {
        ctx.usePictureSetting(setting::OrderBackgroundImage, side);
        const QString body =
            bodyTag(s.text(setting::OrderBackgroundImage, side), s.colour(setting::OrderBackgroundColour, side),
                    s.colour(setting::OrderTextColour, side), s.colour(setting::OrderLinkColour, side),
                    s.colour(setting::OrderVisitedLinkColour, side), s.colour(setting::OrderActiveLinkColour, side));
        // Prefix of the keys for the summary's captions and colours.
        const QString section = QStringLiteral("COrd/{S}");
        // With the comfort switch the checkout details are checked first; the summary page's head follows the
        // switches of today's browsers.
        const ModernPage modern = ModernPage::of(s, side);
        // The page's opening text, escaped to sit inside the single-quoted writeln string.
        const QString open = scriptLiteral(modern.open(ctx, s.text(setting::OrderGridTitle, side)), QLatin1Char('\''));
        // With the comfort switch, a failed checkdetails() returns before anything is written. The
        // two statements go out as one line joined by CR LF. ordno is made once here and reused by
        // the form's heading and its ordernumber field.
        return lines({modern.comfort ? QStringLiteral("if (cartitem > 0) {\r\n  if (!checkdetails()) return;")
                                     : QStringLiteral("if (cartitem > 0) {"),
                      QStringLiteral("  ordno = ordernumber();"), QStringLiteral("  jw = window.frames['Price_Page'];"),
                      QStringLiteral("  jwd = jw.document;"),
                      QStringLiteral("  jwd.writeln('") + open + QStringLiteral("<META NAME=\"GENERATOR\" CONTENT=\"") +
                          GeneratorName + QStringLiteral("\"></HEAD>") + scriptLiteral(body, QLatin1Char('\'')) +
                          QStringLiteral("'+")}) &&
               lines(titleRows(section, true, QStringLiteral("ss"))) && writeTotalRows(section, true) &&
               lines({QStringLiteral("  '</TABLE>'+"),
                      QStringLiteral("'<BR><BR><TABLE BORDER=0 CELLSPACING=0 WIDTH=\"100%\"><TR><TD "
                                     "WIDTH=\"50%\"></TD><TD></TD></TR>'+"),
                      QStringLiteral("'<TR><TD COLSPAN=2 ALIGN=CENTER><FONT COLOR=") +
                          bare(setting::OrderDetailsHeadingColour) + QStringLiteral("><B><U>") +
                          text(setting::OrderDetailsHeading) + QStringLiteral("</U></B></FONT></TD></TR>'+getpdets()+"),
                      QStringLiteral("'</TABLE></CENTER>'+")});
    }

    // ---- the form (items 46 to 48)
    bool writeForm()
    {
        // Indexed by scriptName. Entry 0 is empty, since a script of the merchant's own has no
        // file name of ours.
        static const char* const scriptFiles[] = {"", "ztvmail.pl", "ztvmail.cgi", "formemail.pl", "ztvfile.pl"};
        const QString path = text(setting::ScriptPath);
        // For choices 1 to 4 the action is ScriptPath plus the file name. Otherwise ScriptPath
        // alone is the action.
        const QString action =
            scriptName >= 1 && scriptName <= 4 ? path + QLatin1String(scriptFiles[scriptName]) : path;
        // The order number, made as the summary is shown, goes with the post; "_charset_" is filled in by the browser
        // with the encoding it posts in.
        if (!lines({QStringLiteral("'<P ALIGN=CENTER><B>Order number: '+ordno+'</B></P>'+"),
                    QStringLiteral("'<BR><FORM METHOD=\"POST\" ACTION=\"") + action + QStringLiteral("\">'+"),
                    QStringLiteral("'<INPUT TYPE=\"hidden\" NAME=\"_charset_\">'+"),
                    QStringLiteral("'<INPUT TYPE=\"hidden\" NAME=\"ordernumber\" VALUE=\"'+ordno+'\">'+")}))
            return false;
        bool ok;
        // Choice 3, the hosted form mail, takes a user name, the template's place and an address
        // to return to. The reseller form points one folder up for the template.
        if (scriptName == 3) {
            ok = lines({QStringLiteral("'<INPUT TYPE=\"hidden\" NAME=\"user\" VALUE=\"") +
                            text(setting::BigPondUserName) + QStringLiteral("\">'+"),
                        retail ? QStringLiteral("'<INPUT TYPE=\"hidden\" NAME=\"templtfile\" "
                                                "VALUE=\"/template_file.txt\">'+")
                               : QStringLiteral("'<INPUT TYPE=\"hidden\" NAME=\"templtfile\" "
                                                "VALUE=\"../template_file.txt\">'+"),
                        QStringLiteral("'<INPUT TYPE=\"hidden\" NAME=\"responseURL\" VALUE=\"") +
                            text(setting::BigPondResponseUrl) + QStringLiteral("\">'+")});
        } else {
            // Every other choice posts recipient, subject and title fields.
            ok = lines({QStringLiteral("'<INPUT TYPE=\"hidden\" NAME=\"recipient\" VALUE=\"") +
                            text(setting::OrderEmail) + QStringLiteral("\">'+"),
                        QStringLiteral("'<INPUT TYPE=\"hidden\" NAME=\"subject\" VALUE=\"Web Order v2.0\">'+"),
                        QStringLiteral("'<INPUT TYPE=\"hidden\" NAME=\"title\" VALUE=\"") +
                            text(setting::OrderGridTitle) + QStringLiteral("\">'+")});
        }
        if (!ok)
            return false;
        // The merchant's own script and the hosted form mail get the order as plain text. The mail
        // and orders-page scripts, and any other index, get it as HTML.
        return scriptName == 0 || scriptName == 3 ? writePlainDetails() : writeHtmlDetails();
    }

    // The order as an HTML page inside the double-quoted VALUE of a hidden field. The shopper's texts pass through
    // htmltext once more, so that the value the browser posts is the page with those texts as HTML text.
    bool writeHtmlDetails()
    {
        // Before OrderDetails come the fields the order scripts read as data: side n or r, the
        // cart's lines, the four totals separated by spaces, the form's choices, the reseller's
        // trade folder, and the email from pd2[0].
        ctx.usePictureSetting(setting::ConfirmationBackgroundImage, side);
        const QString body = bodyTagBare(
            s.text(setting::ConfirmationBackgroundImage, side), s.colour(setting::ConfirmationBackgroundColour, side),
            s.colour(setting::ConfirmationTextColour, side), s.colour(setting::ConfirmationLinkColour, side),
            s.colour(setting::ConfirmationVisitedLinkColour, side),
            s.colour(setting::ConfirmationActiveLinkColour, side));
        // Prefix of the keys for the confirmation copy's captions and colours.
        const QString section = QStringLiteral("CRtn/{S}");
        // Each line of the completion text is trimmed, escaped as shopper text and quoted for the
        // script, then joined by spaces.
        QString comp = QStringLiteral("  '<CENTER><BR><FONT COLOR=") + bare(setting::CompletionTextColour) +
                       QStringLiteral(" SIZE=+1>");
        for (const QString& line : s.lines(setting::CompletionText, side))
            comp += scriptLiteral(pagebytes::escaped(line.trimmed(), pagebytes::Escape::Shopper), QLatin1Char('\'')) +
                    QLatin1Char(' ');
        comp += QStringLiteral("</FONT><BR><TABLE BORDER=1 CELLSPACING=0>'+");
        // The leave button's VALUE is the script variable bval. For the retail side the CENTER
        // stays open until the page's last line. For the reseller side it is closed right after
        // the table.
        const QString leave = QStringLiteral("  '<TR><TD BGCOLOR=") + bare(setting::LeavePromptBackground) +
                              QStringLiteral("><FONT COLOR=") + bare(setting::LeavePromptColour) + QStringLiteral(">") +
                              text(setting::LeavePrompt) + QStringLiteral("</FONT></TD><TD BGCOLOR=") +
                              bare(setting::LeaveButtonBackground) +
                              QStringLiteral("><INPUT TYPE=button onClick=self.parent.Header.leaveshop() "
                                             "VALUE='+bval+'></TD></TR></TABLE>");
        // The lines and figures of the order as numbers, which the script checks against the shop's prices.
        return lines(
                   {QStringLiteral("'<INPUT TYPE=\"hidden\" NAME=\"side\" VALUE=\"") +
                        (retail ? QStringLiteral("n") : QStringLiteral("r")) + QStringLiteral("\">'+"),
                    QStringLiteral("'<INPUT TYPE=\"hidden\" NAME=\"cartlines\" VALUE=\"'+htmltext(cartlines())+'\">'+"),
                    QStringLiteral("'<INPUT TYPE=\"hidden\" NAME=\"carttotals\" "
                                   "VALUE=\"'+totex+' '+tottax+' '+totship+' '+tot+'\">'+"),
                    QStringLiteral("'<INPUT TYPE=\"hidden\" NAME=\"cartchoices\" VALUE=\"'+cartchoices(") + form +
                        QStringLiteral(")+'\">'+") +
                        (retail
                             ? QString()
                             // The trade pages' folder, which only a reseller knows: the scripts take reseller
                             // prices only from a post that names it.
                             : QStringLiteral("\r\n'<INPUT TYPE=\"hidden\" NAME=\"trade\" VALUE=\"") +
                                   scriptLiteral(shopperText(ctx.rDir()), QLatin1Char('\'')) + QStringLiteral("\">'+")),
                    QStringLiteral("'<INPUT TYPE=\"hidden\" NAME=\"email\" VALUE=\"'+htmltext(pd2[0])+'\">'+cr+"),
                    QStringLiteral("'<INPUT TYPE=\"hidden\" NAME=\"OrderDetails\" VALUE=\" '+cr+"),
                    QStringLiteral("'<HTML><HEAD></HEAD>") + scriptLiteral(body, QLatin1Char('\'')) +
                        QStringLiteral("<FORM>'+")}) &&
               lines(titleRows(section, false, QStringLiteral("htmltext(oo)"))) && writeTotalRows(section, false) &&
               lines({QStringLiteral("  '</TABLE>'+"),
                      QStringLiteral(
                          "'<BR><BR><TABLE BORDER=0 CELLSPACING=0 WIDTH=100%><TR><TD WIDTH=50%></TD><TD></TD></TR>'+"),
                      QStringLiteral("'<TR><TD COLSPAN=2 ALIGN=CENTER><FONT COLOR=") +
                          bare(setting::ConfirmationDetailsHeadingColour) + QStringLiteral("><B><U>") +
                          text(setting::ConfirmationDetailsHeading) +
                          QStringLiteral("</U></B></FONT></TD></TR>'+htmltext(getpdets())+"),
                      QStringLiteral("'</TABLE></CENTER>'+"), comp,
                      retail ? leave + QStringLiteral("'+") : leave + QStringLiteral("</CENTER>'+"),
                      retail ? QStringLiteral("  '</CENTER></FORM><BR><BR></BODY></HTML>\">'+")
                             : QStringLiteral("  '</FORM><BR><BR></BODY></HTML>\">'+")});
    }

    // The order as plain text inside PRE, in the double-quoted VALUE of a hidden field.
    bool writePlainDetails()
    {
        // A totals line: the caption from "COrd/{S}Cap" plus x, run through padLeft to width 22,
        // two spaces, then the amount from txt and the given end.
        auto line = [&](const char* x, const char* amount, const QString& end) {
            return QStringLiteral("  '") +
                   scriptLiteral(padLeft(s.text(QString(QStringLiteral("COrd/{S}Cap") + QLatin1String(x)), side), 22),
                                 QLatin1Char('\'')) +
                   QStringLiteral("  ") + txt(QLatin1String(amount)) + end;
        };
        // Appended after each line, so that the posted text keeps its line ends.
        const QString cr = QStringLiteral("+cr+");
        // The VALUE opens with a space and a line end, closes the tags shown before it and starts
        // the PRE block.
        if (!lines({QStringLiteral(
                        "'<INPUT TYPE=\"hidden\" NAME=\"OrderDetails\" VALUE=\" '+cr+'</font></H2></center><PRE>'+cr+"),
                    QStringLiteral("'") + text(setting::OrderGridTitle) + QStringLiteral("'+cr+"),
                    QStringLiteral("'") + kRule + QStringLiteral("'+cr+")}))
            return false;
        bool ok;
        // The column headings are run through padRight to 14 and 16 characters so that they sit
        // over the amounts of the lines in oo.
        if (taxSep) {
            ok = lines({QStringLiteral("  ' ") +
                            scriptLiteral(padRight(s.text(setting::OrderExTaxHeading, side), 14), QLatin1Char('\'')) +
                            QStringLiteral("  ") +
                            scriptLiteral(padRight(s.text(setting::OrderTaxHeading, side), 16), QLatin1Char('\'')) +
                            QStringLiteral("  ") + text(setting::OrderTotalHeading) + QStringLiteral("'+cr+"),
                        QStringLiteral("  '") + kRule + QStringLiteral("'+cr+htmltext(oo)+"),
                        QStringLiteral("  '") + kRule + QStringLiteral("'+cr+")});
            // The same order of totals as writeTotalRows uses for the page, so the mailed text and
            // the summary agree.
            ok =
                ok &&
                (taxSH ? lines({line("SH", "totship", cr), line("Sub", "totex+totship", cr), line("Tax", "tottax", cr)})
                       : lines({line("Sub", "totex", cr), line("Tax", "tottax", cr), line("SH", "totship", cr)}));
        } else {
            // With tax in the prices there is only a total column, and the subtotal holds the tax.
            ok = lines({QStringLiteral("  '       ") + text(setting::OrderTotalHeading) + QStringLiteral("'+cr+"),
                        QStringLiteral("  '") + kRule + QStringLiteral("'+cr+htmltext(oo)+"),
                        QStringLiteral("  '") + kRule + QStringLiteral("'+cr+"), line("Sub", "totex+tottax", cr),
                        line("SH", "totship", cr)});
        }
        // The Total line ends with two line ends, leaving a blank line before the details heading.
        if (!ok || !ctx.line(line("Total", "tot", QStringLiteral("+cr+cr+"))) ||
            !lines({QStringLiteral("  '") + text(setting::OrderDetailsHeading) + QStringLiteral("'+cr+"),
                    QStringLiteral("  '") + kRule + QStringLiteral("'+cr+")}))
            return false;
        // Counts the side's checkout detail rows marked Use, which sets how many pd1/pd2 pairs are
        // written.
        Table* details = ctx.listTable(ListSchema::personalDetails(side));
        if (!details)
            return ctx.fail(QStringLiteral("The checkout tables of the list are not open"));
        int used = 0;
        for (bool row = details->first(); row; row = details->next()) {
            if (details->logical(u"Use"))
                ++used;
        }
        if (!details->errorString().isEmpty())
            return ctx.fail(details->errorString());
        // Writes used+4 lines, h from 0 to used+3. With 5 rows in use, that is pd1[0] to pd1[8].
        // Each value pd2[h] passes through htmltext.
        for (int h = 0; h <= used + 3; ++h) {
            const QString n = QString::number(h);
            if (!ctx.line(QStringLiteral("  pd1[") + n + QStringLiteral("]+htmltext(pd2[") + n +
                          QStringLiteral("])+cr+")))
                return false;
        }
        // Closes PRE, then the double-quoted VALUE and the INPUT tag of OrderDetails.
        return ctx.line(QStringLiteral("  cr+'") + kRule + QStringLiteral("'+cr+'</PRE>\">'+"));
    }

    // ---- the end (items 49 to 57)
    bool writeEnd()
    {
        // The send text is built like the completion text: trimmed, escaped lines joined by
        // spaces.
        QString send =
            QStringLiteral("  '<CENTER><BR><FONT COLOR=") + bare(setting::SendTextColour) + QStringLiteral(" SIZE=+1>");
        for (const QString& line : s.lines(setting::SendText, side))
            send += scriptLiteral(pagebytes::escaped(line.trimmed(), pagebytes::Escape::Shopper), QLatin1Char('\'')) +
                    QLatin1Char(' ');
        send += QStringLiteral("</FONT><BR><TABLE BORDER=1 CELLSPACING=0>'+");
        // Ends the writeln text and the summary page, closes the document, and closes the cartitem
        // test. An empty cart instead gets an alert, whose text is escaped for a double-quoted
        // string. The last brace closes the function.
        return lines(
            {send,
             QStringLiteral("  '<TR><TD BGCOLOR=") + bare(setting::CancelPromptBackground) +
                 QStringLiteral("><FONT COLOR=") + bare(setting::CancelPromptColour) + QStringLiteral(">") +
                 text(setting::CancelPrompt) + QStringLiteral("</FONT></TD><TD BGCOLOR=") +
                 bare(setting::OrderCancelButtonBackground) +
                 QStringLiteral("><INPUT TYPE=\"button\" onClick=\"self.parent.Header.changepage()\" VALUE=\"") +
                 text(setting::OrderCancelButton) + QStringLiteral("\"></TD></TR>'+"),
             QStringLiteral("  '<TR><TD BGCOLOR=") + bare(setting::SendPromptBackground) +
                 QStringLiteral("><FONT COLOR=") + bare(setting::SendPromptColour) + QStringLiteral(">") +
                 text(setting::SendPrompt) + QStringLiteral("</FONT></TD><TD BGCOLOR=") +
                 bare(setting::SendButtonBackground) + QStringLiteral("><INPUT TYPE=\"submit\" VALUE=\"") +
                 text(setting::SendButton) + QStringLiteral("\"></TD></TR></TABLE></CENTER>'+"),
             QStringLiteral("  '</FORM><BR><BR></BODY></HTML>');"), QStringLiteral("  jwd.close();"),
             QStringLiteral("} else {"),
             QStringLiteral("  alert(\"") +
                 scriptLiteral(s.text(setting::NoMethodSelectedMessage, side), QLatin1Char('"')) +
                 QStringLiteral("\");"),
             QStringLiteral("}"), QStringLiteral("}")});
    }

    GenerationContext& ctx;
    const ShopSettings& s;
    ShopSide side;
    bool retail;
    QString form;
    bool taxSep;
    bool taxSH;
    // The OrderScript index that writeForm chooses the action and the form's fields by.
    int scriptName;
};

} // namespace

// A temporary writer for the side; false as soon as one line fails to be written.
bool writeOrderSummaryScript(GenerationContext& ctx, ShopSide side)
{
    return OrderSummaryScript(ctx, side).write();
}

} // namespace zt
