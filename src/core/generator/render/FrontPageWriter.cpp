// The front page: the site's entry page with the heading, the about text, the shop buttons, the mail link, the
// postal address and six insert files.
#include "core/generator/render/CartScriptWriter.h"
#include "core/generator/render/EmitHelpers.h"
#include "core/generator/render/GenerationContext.h"
#include "core/generator/render/ModernPage.h"
#include "core/generator/render/PageWriters.h"
#include "core/settings/SettingNames.h"
#include "core/settings/ShopSettings.h"

namespace zt {
namespace {

// Text inside a double-quoted script string.
QString scriptString(const QString& text)
{
    // Escapes the text for a double-quoted script string.
    return scriptLiteral(text, QLatin1Char('"'));
}

// Logo position 0 puts the logo above the name, 1 before it, 2 after it and 3 below it; any other
// index, or no logo file, gives the name alone.
QString heading(const ShopSettings& s, bool access)
{
    const QString company = QStringLiteral("<FONT COLOR=\"") + s.htmlColour(setting::CompanyTitleColour) +
                            QStringLiteral("\">") + s.text(setting::CompanyTitle) + QStringLiteral("</FONT>");
    const QString logoFile = s.text(setting::CompanyLogo);
    QString inner = company;
    if (!logoFile.isEmpty()) {
        QString logo = centeredImage(logoFile);
        if (access) // the logo stands for the company's name
            logo.replace(QStringLiteral("<IMG "),
                         QStringLiteral("<IMG ALT=\"") + s.text(setting::CompanyTitle) + QStringLiteral("\" "));
        switch (s.index(setting::LogoPosition)) {
        case 0: inner = logo + QStringLiteral("<BR>") + company; break;
        case 1: inner = logo + company; break;
        case 2: inner = company + logo; break;
        case 3: inner = company + QStringLiteral("<BR>") + logo; break;
        default: break; // no position chosen: the heading without the logo
        }
    }
    return QStringLiteral("<H1 ALIGN=CENTER>") + inner + QStringLiteral("</H1>");
}

} // namespace

// The front page is written as the retail side, while its settings are mostly read without a side.
bool writeFrontPage(GenerationContext& ctx)
{
    const ShopSettings& s = ctx.settings();
    const QString ext = ctx.ext();
    const bool reseller = s.flag(setting::CreateResellerShop);
    if (!ctx.openPage(ShopSide::Retail, ctx.paths().frontPage()))
        return false;
    ctx.usePictureSetting(setting::ShopBackgroundImage);
    // Same 0 to 3 range as the switch in heading, so the logo picture is only recorded when the
    // heading shows it.
    if (s.index(setting::LogoPosition) >= 0 && s.index(setting::LogoPosition) <= 3) // the heading shows the logo
        ctx.usePictureSetting(setting::CompanyLogo);

    // Trimmed keyword lines are joined with no separator, so any commas or blanks between them
    // have to be inside the lines.
    QString keywords;
    for (const QString& line : s.lines(setting::MetaKeywords))
        keywords += line.trimmed();
    const QString serverUrl = s.text(setting::ServerUrl);
    const ModernPage modern = ModernPage::of(s, ShopSide::Retail);
    // The trade entry belongs to the reseller shop and follows its switch.
    const bool tradeComfort = s.flag(setting::ShopperComfort, ShopSide::Reseller);

    // Each step runs only while ok is still true, so the first failure stops all writing after it.
    bool ok = ctx.line(modern.open(ctx, QString()) + QStringLiteral("<TITLE>") + s.text(setting::ShopTitle) +
                       QStringLiteral("</TITLE>")) &&
              ctx.line(QStringLiteral("<META NAME=\"description\" CONTENT=\"") + s.text(setting::MetaDescription) +
                       QStringLiteral("\">")) &&
              ctx.line(QStringLiteral("<META NAME=\"keywords\" CONTENT=\"") + keywords + QStringLiteral("\">")) &&
              ctx.line(QStringLiteral("<META NAME=\"GENERATOR\" CONTENT=\"") + GeneratorName + QStringLiteral("\">")) &&
              ctx.line(u"<SCRIPT LANGUAGE='JavaScript'>") && ctx.line(u"<!--");
    // goshopr exists only with a reseller shop, in three forms: the checked password on the
    // comfort switch, the plain password prompt, or no password.
    if (ok && reseller) {
        if (s.flag(setting::ResellerPasswordRequired) && tradeComfort) {
            // The password is the trade shop's folder: one plain folder name, and the page is only left for it
            // when the shop is there. Cancel stays; a wrong password stays with a message.
            const QString page = QStringLiteral("/reseller") + ext;
            // The trimmed password must be non-empty, must not begin with "/", "\" or "." and must
            // not contain "/" or "\": "trade" passes and "../x" does not. It is URL-encoded into
            // the address. Without fetch, or from a file: page, the browser goes straight there; a
            // HEAD reply that is not ok shows the wrong password note, and a failed request also
            // goes to the address.
            ok =
                ctx.line(u"function tradenote(m) {") && ctx.line(u"var n = document.getElementById(\"tradenote\");") &&
                ctx.line(u"if (n) { n.textContent = m; } else { alert(m); }") && ctx.line(u"}") &&
                ctx.line(u"function goshopr() {") && ctx.line(u"var pw,u;") &&
                ctx.line(QStringLiteral("pw = prompt(\"") + s.text(setting::PasswordPrompt) +
                         QStringLiteral("\",\"\");")) &&
                ctx.line(u"if (pw == null) return;") && ctx.line(u"pw = pw.replace(/^\\s+|\\s+$/g,\"\");") &&
                ctx.line(QStringLiteral("if (pw == \"\" || !/^[^\\/\\\\.][^\\/\\\\]*$/.test(pw)) { tradenote(\"") +
                         scriptString(s.text(setting::WrongPassword, ShopSide::Reseller)) +
                         QStringLiteral("\"); return; }")) &&
                ctx.line(QStringLiteral("u = \"") + serverUrl + QStringLiteral("\" + encodeURIComponent(pw) + \"") +
                         page + QStringLiteral("\";")) &&
                ctx.line(u"if (!window.fetch || location.protocol == \"file:\") { self.location.href = u; return; }") &&
                ctx.line(u"fetch(u, {method: \"HEAD\", cache: \"no-store\"}).then(function (r) {") &&
                ctx.line(QStringLiteral("  if (r.ok) { self.location.href = u; } else { tradenote(\"") +
                         scriptString(s.text(setting::WrongPassword, ShopSide::Reseller)) + QStringLiteral("\"); }")) &&
                ctx.line(u"}, function () { self.location.href = u; });") && ctx.line(u"}");
        } else if (s.flag(setting::ResellerPasswordRequired)) {
            // Without the comfort switch the typed answer goes into the address as it is, with no
            // check and no encoding.
            ok = ctx.line(u"function goshopr() {") && ctx.line(u"var pw;") &&
                 ctx.line(QStringLiteral("pw = prompt(\"") + s.text(setting::PasswordPrompt) +
                          QStringLiteral("\",\"\");")) &&
                 ctx.line(QStringLiteral("self.location.href = \"") + serverUrl +
                          QStringLiteral("\" + pw + \"/reseller") + ext + QStringLiteral("\";")) &&
                 ctx.line(u"}");
        } else {
            // Without a password the address is the server URL, the context's rDir and /reseller
            // with the page extension.
            ok = ctx.line(u"function goshopr() {") &&
                 ctx.line(QStringLiteral("self.location.href = \"") + serverUrl + ctx.rDir() +
                          QStringLiteral("/reseller") + ext + QStringLiteral("\";")) &&
                 ctx.line(u"}");
        }
    }
    // The retail button always leads to retail plus the extension under the server URL.
    ok = ok && ctx.line(u"function goshopn() {") &&
         ctx.line(QStringLiteral("self.location.href = \"") + serverUrl + QStringLiteral("retail") + ext +
                  QStringLiteral("\";")) &&
         ctx.line(u"}") && ctx.line(u"//-->") && ctx.line(u"</SCRIPT>") && ctx.line(u"</HEAD>") &&
         ctx.line(bodyTag(s.text(setting::ShopBackgroundImage), s.colour(setting::ShopBackgroundColour),
                          s.colour(setting::ShopTextColour), s.colour(setting::ShopLinkColour),
                          s.colour(setting::ShopVisitedLinkColour), s.colour(setting::ShopActiveLinkColour))) &&
         ctx.copyInsertFile(s.text(setting::ShopInsert1)) && ctx.line(heading(s, modern.access)) &&
         ctx.copyInsertFile(s.text(setting::ShopInsert2)) && ctx.line(u"<BR>");
    if (!ok)
        return false;

    // Each about line is written with a trailing blank, so the lines run together as one
    // paragraph.
    const QStringList about = s.lines(setting::ShopAbout);
    if (!about.isEmpty()) {
        ok = ctx.line(QStringLiteral("<CENTER><FONT COLOR=\"") + s.htmlColour(setting::ShopAboutColour) +
                      QStringLiteral("\" SIZE=+1>"));
        for (const QString& line : about)
            ok = ok && ctx.line(line + QLatin1Char(' '));
        ok = ok && ctx.line(u"<BR></FONT></CENTER>");
    }
    QString buttons =
        QStringLiteral("<BR><CENTER><FORM><TABLE BORDER=1 CELLSPACING=0><TR><TD ALIGN=CENTER BGCOLOR=\"") +
        s.htmlColour(setting::RetailButtonBackground) +
        QStringLiteral("\"><INPUT TYPE=\"button\" onClick=\"goshopn()\" VALUE=\"") + s.text(setting::RetailButton) +
        QStringLiteral("\"></TD>");
    if (reseller) {
        buttons += QStringLiteral("<TD ALIGN=CENTER BGCOLOR=\"") + s.htmlColour(setting::ResellerButtonBackground) +
                   QStringLiteral("\"><INPUT TYPE=\"button\" onClick=\"goshopr()\" VALUE=\"") +
                   s.text(setting::ResellerButton) + QStringLiteral("\"></TD>");
    }
    buttons += QStringLiteral("</TR></TABLE></FORM></CENTER>");
    // The status paragraph that tradenote writes into; without it, tradenote falls back to an
    // alert.
    if (reseller && tradeComfort)
        buttons += QStringLiteral("<CENTER><P ID=\"tradenote\" ROLE=\"status\"></P></CENTER>");
    ok = ok && ctx.line(u"<BR>") && ctx.copyInsertFile(s.text(setting::ShopInsert3)) && ctx.line(buttons) &&
         ctx.copyInsertFile(s.text(setting::ShopInsert4)) && ctx.line(u"<BR>");
    if (!ok)
        return false;

    const QString mail = s.text(setting::ShopEmail);
    if (!mail.isEmpty()) {
        if (s.text(setting::InfoClickText).isEmpty())
            ctx.setClickText(mail); // the run's result: the caller shows it in the settings
        // A click text held by the context, such as the mail address set just above, wins over the
        // setting.
        const QString click = ctx.clickText().value_or(s.text(setting::InfoClickText));
        ok = ctx.line(QStringLiteral("<BR><CENTER><ADDRESS><FONT COLOR=\"") + s.htmlColour(setting::InfoLeftColour) +
                      QStringLiteral("\" SIZE=+1>") + s.text(setting::InfoLeftText) +
                      QStringLiteral(" </FONT><A HREF=\"mailto:") + mail + QStringLiteral("\">") + click +
                      QStringLiteral("</A> <FONT COLOR=\"") + s.htmlColour(setting::InfoRightColour) +
                      QStringLiteral("\" SIZE=+1>") + s.text(setting::InfoRightText) +
                      QStringLiteral("</FONT></ADDRESS></CENTER><BR><BR>"));
    }
    ok = ok && ctx.line(u"<BR>") && ctx.copyInsertFile(s.text(setting::ShopInsert5)) && ctx.line(u"<BR>");

    // Each postal line is followed by a <BR>, so the address keeps its line breaks.
    const QStringList postal = s.lines(setting::PostalAddress);
    if (ok && !postal.isEmpty()) {
        ok = ctx.line(QStringLiteral("<BR><CENTER><H2><FONT COLOR=\"") + s.htmlColour(setting::PostalHeadingColour) +
                      QStringLiteral("\">") + s.text(setting::PostalHeading) +
                      QStringLiteral("</FONT></H2></CENTER>")) &&
             ctx.line(QStringLiteral("<CENTER><FONT COLOR=\"") + s.htmlColour(setting::PostalAddressColour) +
                      QStringLiteral("\" SIZE=+1>"));
        for (const QString& line : postal)
            ok = ok && ctx.line(line + QStringLiteral("<BR>"));
        ok = ok && ctx.line(u"</FONT></CENTER><BR>");
    }
    // The credit footer closes BODY and HTML, so the sixth insert is the last content of the page.
    return ok && ctx.copyInsertFile(s.text(setting::ShopInsert6)) && ctx.line(creditFooter()) && ctx.closeFile();
}

} // namespace zt
