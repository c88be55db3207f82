// The server side of the order form, chosen by CGI/ScriptName: the Perl script that mails the order ("ztvmail.pl"
// or "ztvmail.cgi"), the Perl script that stores the order in an orders page ("ztvfile.pl" with a fresh
// "orders.html"), or the template file of a hosted form-mail service ("template_file.txt"). Nothing for a script of
// the merchant's own.
//
// The scripts are written with their safe forms:
// - the mail script sends only to the address configured at generation (CGI/EMail) and ignores a posted
//   "recipient"; the header values lose CR and LF; a posted sender ("email") that is not one plain address is not
//   used: the order is then mailed from the configured address;
// - the order-file script holds an exclusive lock (flock) on the orders page around its read and rewrite, so orders
//   posted at the same moment are all stored.
#include "core/generator/render/GenerationContext.h"
#include "core/generator/render/PageWriters.h"
#include "core/settings/SettingNames.h"
#include "core/settings/ShopSettings.h"

#include <QStringList>

namespace zt {
namespace {

// The choices of CGI/ScriptName.
enum ScriptChoice { UserDefined = 0, MailPl = 1, MailCgi = 2, HostedFormMail = 3, OrderFile = 4 };

// Text inside a single-quoted Perl string: only the backslash and the apostrophe need a backslash before them.
QString perlSingleQuoted(QString text)
{
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return text;
}

bool writeLines(GenerationContext& ctx, const QStringList& lines)
{
    for (const QString& text : lines) {
        if (!ctx.line(text))
            return false;
    }
    return ctx.closeFile();
}

bool writeMailScript(GenerationContext& ctx, const QString& fileName)
{
    const ShopSettings& s = ctx.settings();
    const QString openLine = s.index(setting::SendmailOption) == 1
                                 ? QStringLiteral(R"pl(open(MAIL,"|$mailprog");)pl")
                                 : QStringLiteral(R"pl(open(MAIL,"|$mailprog -t");)pl");
    const QStringList lines = {
        QStringLiteral("#!") + s.text(setting::PerlPath),
        QStringLiteral("$mailprog = '") + s.text(setting::SendmailPath) + QStringLiteral("';"),
        // The one address the orders go to, fixed here; a posted "recipient" is never used.
        QStringLiteral("$mailto = '") + perlSingleQuoted(s.text(setting::OrderEmail)) + QStringLiteral("';"),
        QString(),
        QStringLiteral(R"pl(read(STDIN, $stuff, $ENV{'CONTENT_LENGTH'});)pl"),
        QStringLiteral(R"pl(@pairs = split(/&/, $stuff);)pl"),
        QStringLiteral(R"pl(foreach $pair (@pairs) {)pl"),
        QStringLiteral(R"pl( ($name, $value) = split(/=/, $pair);)pl"),
        QStringLiteral(R"pl( $value =~ tr/+/ /;)pl"),
        QStringLiteral(R"pl( $value =~ s/%([a-fA-F0-9][a-fA-F0-9])/pack("C", hex($1))/eg;)pl"),
        QStringLiteral(R"pl( $Form{$name} = $value;)pl"),
        QStringLiteral(R"pl(})pl"),
        // Header values lose CR and LF, so no posted text can add a header line (a Bcc: or Cc:, say).
        QStringLiteral(R"pl(foreach $header ($mailto, $Form{'email'}, $Form{'subject'}) { $header =~ tr/\r\n//d; })pl"),
        // The sender must be one plain address (no list, no name, no group); otherwise the configured one is used.
        QStringLiteral(
            R"pl($Form{'email'} = $mailto unless $Form{'email'} =~ /^[^\s\@<>()\[\],;:\\"]+\@[^\s\@<>()\[\],;:\\"]+$/;)pl"),
        QString(),
        QStringLiteral(R"pl(print "Content-type: text/html\n\n";)pl"),
        QStringLiteral(R"pl(print "$Form{'OrderDetails'}\n";)pl"),
        QString(),
        openLine,
        QStringLiteral(R"pl(print MAIL "Content-type: text/html\n";)pl"),
        QStringLiteral(R"pl(print MAIL "To: $mailto\n";)pl"),
        QStringLiteral(R"pl(print MAIL "From: $Form{'email'}\n";)pl"),
        QStringLiteral(R"pl(print MAIL "Subject: $Form{'subject'}\n\n";)pl"),
        QStringLiteral(R"pl(print MAIL "$Form{'title'}\n";)pl"),
        QStringLiteral(R"pl(print MAIL "$Form{'OrderDetails'}\n";)pl"),
        QStringLiteral(R"pl(close (MAIL);)pl"),
    };
    return ctx.openScript(ctx.cgiDir(), fileName) && writeLines(ctx, lines);
}

bool writeOrderFileScript(GenerationContext& ctx, const QString& scriptName, const QString& ordersName)
{
    const ShopSettings& s = ctx.settings();
    const QStringList lines = {
        QStringLiteral("#!") + s.text(setting::PerlPath),
        QString(),
        QStringLiteral("$orderfilepath = \"") + s.text(setting::OrderFilePath) + QStringLiteral("orders.html\";"),
        QStringLiteral(R"pl(read(STDIN, $buffer, $ENV{'CONTENT_LENGTH'});)pl"),
        QStringLiteral(R"pl(@pairs = split(/&/, $buffer);)pl"),
        QStringLiteral(R"pl(foreach $pair (@pairs) {)pl"),
        QStringLiteral(R"pl(($name, $value) = split(/=/, $pair);)pl"),
        QStringLiteral(R"pl($value =~ tr/+/ /;)pl"),
        QStringLiteral(R"pl($value =~ s/%([a-fA-F0-9][a-fA-F0-9])/pack("C", hex($1))/eg;)pl"),
        QStringLiteral(R"pl($value =~ s/<!--(.|\n)*-->//g;)pl"),
        QStringLiteral(R"pl($Form{$name} = $value;)pl"),
        QStringLiteral(R"pl(})pl"),
        // An exclusive lock on the orders page from before the read to after the rewrite: orders posted at the same
        // moment wait for one another instead of overwriting one another.
        QStringLiteral(R"pl(open (LockFile,">>$orderfilepath");)pl"),
        QStringLiteral(R"pl(flock(LockFile, 2); # 2: LOCK_EX, an exclusive lock)pl"),
        QStringLiteral(R"pl(open (OrdFile,"$orderfilepath");)pl"),
        QStringLiteral(R"pl(@Details=<OrdFile>;)pl"),
        QStringLiteral(R"pl(close(OrdFile);)pl"),
        QStringLiteral(R"pl($Number=@Details;)pl"),
        QStringLiteral(R"pl(open (OutFile,">$orderfilepath");)pl"),
        QStringLiteral(R"pl(for ($x=0;$x<=$Number;$x++) {)pl"),
        QStringLiteral(R"pl(   $_=$Details[$x];)pl"),
        QStringLiteral(R"pl(   if (/<!--InsertHere-->/) {)pl"),
        QStringLiteral(R"pl(      print OutFile "$Form{'OrderDetails'}<br>\n";)pl"),
        QStringLiteral(R"pl(      print OutFile "<!--InsertHere-->\n";)pl"),
        QStringLiteral(R"pl(   })pl"),
        QStringLiteral(R"pl(   else {)pl"),
        QStringLiteral(R"pl(      print OutFile $_;)pl"),
        QStringLiteral(R"pl(   })pl"),
        QStringLiteral(R"pl(})pl"),
        QStringLiteral(R"pl(close (OutFile);)pl"),
        QStringLiteral(R"pl(close(LockFile);)pl"),
        QString(),
        QStringLiteral(R"pl(print "Content-type: text/html\n\n";)pl"),
        QStringLiteral(R"pl(print "$Form{'OrderDetails'}\n";)pl"),
    };
    if (!ctx.openScript(ctx.cgiDir(), scriptName) || !writeLines(ctx, lines))
        return false;
    return ctx.openScript(ctx.cgiDir(), ordersName) && writeLines(ctx, {QStringLiteral("<!--InsertHere-->")});
}

bool writeOrderTemplate(GenerationContext& ctx, const QString& fileName)
{
    const QStringList lines = {
        QStringLiteral("To: ") + ctx.settings().text(setting::OrderEmail),
        QStringLiteral("Subject: Web Order v2.0"),
        QStringLiteral("Content-type: text/html"),
        QStringLiteral("[OrderDetails]"),
        QStringLiteral("FILEEND"),
    };
    // The template lies with the retail pages in the upload folder, with CR LF line ends like a page.
    return ctx.openPage(ShopSide::Retail, fileName) && writeLines(ctx, lines);
}

} // namespace

bool writeOrderScript(GenerationContext& ctx)
{
    const std::vector<ShopPaths::ScriptFile>& files = ctx.paths().orderScriptFiles();
    switch (ctx.settings().index(setting::OrderScript)) {
    case MailPl:
    case MailCgi: return writeMailScript(ctx, files.at(0).name);
    case HostedFormMail: return writeOrderTemplate(ctx, files.at(0).name);
    case OrderFile: return writeOrderFileScript(ctx, files.at(0).name, files.at(1).name);
    default: return true; // a script of the merchant's own: nothing to write
    }
}

} // namespace zt
