// The server side of the order form, chosen by CGI/ScriptName: the Perl script that mails the order ("ztvmail.pl"
// or "ztvmail.cgi"), the Perl script that stores the order in an orders page ("ztvfile.pl" with a fresh
// "orders.html"), or the template file of a hosted form-mail service ("template_file.txt"). Nothing for a script of
// the merchant's own.
//
// The scripts (their Perl text is in OrderScriptText.cpp) never lose an order without telling the shopper: an order
// that cannot be stored or sent is answered with a page saying so and the shop's address, and a failure status. They
// mail a standard MIME message from and to the configured address only (the shopper's address to reply to), keep the
// orders page under an exclusive lock, answer a second post of the same order number without sending or storing it
// again, and send back nothing of the post as markup but the tags and attributes the order summary writes.
#include "core/generator/read/ProductRows.h"
#include "core/generator/render/CartScriptWriter.h"
#include "core/generator/render/GenerationContext.h"
#include "core/generator/render/OrderScriptText.h"
#include "core/generator/render/PageBytes.h"
#include "core/generator/render/PageWriters.h"
#include "core/generator/render/ProductGrid.h"
#include "core/pricelist/ListFields.h"
#include "core/pricelist/PriceCalc.h"
#include "core/pricelist/PriceListStore.h"
#include "core/settings/SettingNames.h"
#include "core/settings/ShopSettings.h"
#include "core/tables/Table.h"

#include <QCryptographicHash>
#include <QStringList>

#include <algorithm>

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
    return true;
}

// A part of Perl text, line by line.
bool writeText(GenerationContext& ctx, const char* text)
{
    QStringList lines = QString::fromLatin1(text).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return writeLines(ctx, lines);
}

QString quoted(const QString& text)
{
    return QLatin1Char('\'') + perlSingleQuoted(text) + QLatin1Char('\'');
}

bool writeMailScript(GenerationContext& ctx, const QString& fileName)
{
    const ShopSettings& s = ctx.settings();
    const QString mailto = quoted(s.text(setting::OrderEmail));
    // "-oi": a line holding a single "." is text, not the end of the message. With "-t" the recipients are those of
    // the headers the script writes; without it, the configured address is given on the command line.
    const QString args =
        s.index(setting::SendmailOption) == 1 ? QStringLiteral("'-oi', ") + mailto : QStringLiteral("'-oi', '-t'");
    const QStringList head = {
        QStringLiteral("#!") + s.text(setting::PerlPath),
        QStringLiteral("# Mails each order the shop's order summary posts to the shop's address."),
        QStringLiteral("my $mailprog = ") + quoted(s.text(setting::SendmailPath)) + QLatin1Char(';'),
        // The one address the orders go to, fixed here; a posted "recipient" is never used.
        QStringLiteral("my $mailto = ") + mailto + QLatin1Char(';'),
        QStringLiteral("my @mailargs = (") + args + QStringLiteral(");"),
    };
    return ctx.openScript(ctx.cgiDir(), fileName) && writeLines(ctx, head) && writeText(ctx, orderscript::common) &&
           writeText(ctx, orderscript::mail) && ctx.closeFile();
}

// The orders page as the generator writes it and as the script makes it when it is missing.
const char* const kOrdersPage[] = {
    R"(<HTML><HEAD><META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=UTF-8"><TITLE>Orders</TITLE></HEAD><BODY>)",
    "<!--InsertHere-->",
    "</BODY></HTML>",
};

bool writeOrderFileScript(GenerationContext& ctx, const QString& scriptName, const QString& ordersName)
{
    const ShopSettings& s = ctx.settings();
    const QStringList head = {
        QStringLiteral("#!") + s.text(setting::PerlPath),
        QStringLiteral("# Stores each order the shop's order summary posts in the orders page."),
        QStringLiteral("my $orderfilepath = ") + quoted(ordersPagePath(s.text(setting::OrderFilePath))) +
            QLatin1Char(';'),
        // The address the failure page gives the shopper.
        QStringLiteral("my $mailto = ") + quoted(s.text(setting::OrderEmail)) + QLatin1Char(';'),
        // Written beside an orders page the script makes, where no rules are.
        QStringLiteral("my $denyrules = <<'RULES';"),
        QStringLiteral("# The orders page is not for browsers."),
    };
    if (!ctx.openScript(ctx.cgiDir(), scriptName) || !writeLines(ctx, head) || !writeLines(ctx, denyRules()) ||
        !ctx.line(u"RULES") || !writeText(ctx, orderscript::common) || !writeText(ctx, orderscript::orderFile) ||
        !ctx.closeFile())
        return false;
    return ctx.openScript(ctx.cgiDir(), ordersName) &&
           writeLines(ctx,
                      {QLatin1String(kOrdersPage[0]), QLatin1String(kOrdersPage[1]), QLatin1String(kOrdersPage[2])}) &&
           ctx.closeFile();
}

// The price data ("ztvprices.txt" beside the scripts), what the scripts check an order against: UTF-8, LF, a record a
// line, its fields apart by tabs, the kind first:
//   M  the currency's decimals and decimal separator, as the pages show amounts
//   T  tax option (1 regional rates), tax on shipping (0/1), its rate as a fraction, tax may be left out (0/1)
//   W  the tax factors of the regions in use, as the cart's wtax
//   K  SHA-256 (hex) of the trade pages' folder, with a reseller shop
//   B  side ("n" retail, "r" reseller), charge per item (1), shipping worked out line by line (1)
//   D  side, the delivery charges, as the cart's dmadd
//   S  side, upper bound (-1 open-ended), the charges of classes A to F: the shipping ranges in order
//   O  option set number, title, options
//   P  side, code, price ex tax, price with tax, weight, quantity per weight, shipping class, option set numbers
//      (comma-separated)

// A text as one field of the price data: no tab or line end inside it.
QString dataField(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.remove(QLatin1Char('\r'));
    return text;
}

bool dataLine(GenerationContext& ctx, const QStringList& fields)
{
    OutputFile& out = ctx.out();
    return (out.writeRaw(fields.join(QLatin1Char('\t')).toUtf8()) && out.writeRaw(out.lineEndBytes())) ||
           ctx.fail(out.errorString());
}

// The rules the cart works its totals out with, as its script has them, for each side the run writes.
bool writeCartRules(GenerationContext& ctx, bool reseller)
{
    const ShopSettings& s = ctx.settings();
    QStringList factors;
    if (!readTaxFactors(ctx, &factors))
        return false;
    const bool taxShipping = s.flag(setting::TaxOnShipping);
    if (!dataLine(ctx, {QStringLiteral("M"), QString::number(ctx.locale().currencyDecimals),
                        QString(ctx.locale().decimalSeparator)}) ||
        !dataLine(ctx, {QStringLiteral("T"), QString::number(listTaxOption(ctx)),
                        taxShipping ? QStringLiteral("1") : QStringLiteral("0"),
                        taxShipping ? shippingTaxFraction(ctx) : QStringLiteral("0"),
                        s.flag(setting::ShowExTaxPrices) ? QStringLiteral("1") : QStringLiteral("0")}) ||
        !dataLine(ctx, QStringList{QStringLiteral("W")} + factors))
        return false;
    if (reseller &&
        !dataLine(ctx, {QStringLiteral("K"),
                        QString::fromLatin1(
                            QCryptographicHash::hash(ctx.rDir().toUtf8(), QCryptographicHash::Sha256).toHex())}))
        return false;
    for (const ShopSide side : {ShopSide::Retail, ShopSide::Reseller}) {
        if (side == ShopSide::Reseller && !reseller)
            break;
        const QString letter = side == ShopSide::Retail ? QStringLiteral("n") : QStringLiteral("r");
        QStringList charges;
        std::vector<ShippingRow> rows;
        if (!readDeliveryCharges(ctx, side, &charges) || !readShippingRows(ctx, side, &rows) ||
            !dataLine(ctx, {QStringLiteral("B"), letter, baseCost(ctx, side), baseQty(ctx, side)}) ||
            !dataLine(ctx, QStringList{QStringLiteral("D"), letter} + charges))
            return false;
        for (const ShippingRow& row : rows) {
            if (!dataLine(ctx, QStringList{QStringLiteral("S"), letter, QString::number(row.bound)} + row.charges))
                return false;
        }
    }
    return true;
}

bool writePriceData(GenerationContext& ctx, const QString& fileName)
{
    const bool reseller = ctx.settings().flag(setting::CreateResellerShop);
    PriceData made;
    if (const ProductRows* rows = ctx.productRows()) {
        made = makePriceData(ctx, *rows, reseller);
    } else {
        // Without the rows of a run (a writer on its own), every product of the list, read now.
        ProductRows local;
        const std::unique_ptr<Table> products = ctx.openReadOnly(ListTable::Products, &made.error);
        if (!products)
            return ctx.fail(made.error);
        ProductGrid reader(ctx, ShopSide::Retail);
        reader.prepareFor(*products);
        for (bool row = products->first(); row; row = products->next()) {
            QString bad;
            if (!reader.readInto(*products, local, &bad))
                return ctx.fail(QStringLiteral("The product table holds a text that cannot be written: ") + bad);
        }
        if (!products->errorString().isEmpty())
            return ctx.fail(products->errorString());
        made = makePriceData(ctx, local, reseller);
    }
    if (!made.error.isEmpty())
        return ctx.fail(made.error);
    if (!ctx.openScript(ctx.cgiDir(), fileName) ||
        !ctx.line(u"# The shop's prices and charges, for the order scripts: UTF-8, a record a line, its fields apart "
                  u"by tabs.") ||
        !writeCartRules(ctx, reseller))
        return false;
    return (ctx.out().writeRaw(made.records) || ctx.fail(ctx.out().errorString())) && ctx.closeFile();
}

bool writeOrderTemplate(GenerationContext& ctx, const QString& fileName)
{
    const QStringList lines = {
        QStringLiteral("To: ") + ctx.settings().text(setting::OrderEmail),
        // The order number the summary posts, and the encoding of the pages the post comes from.
        QStringLiteral("Subject: Web Order v2.0 [ordernumber]"),
        QStringLiteral("Content-type: text/html; charset=windows-1252"),
        QStringLiteral("[OrderDetails]"),
        QStringLiteral("FILEEND"),
    };
    // The template lies with the retail pages in the upload folder, with CR LF line ends like a page.
    return ctx.openPage(ShopSide::Retail, fileName) && writeLines(ctx, lines) && ctx.closeFile();
}

} // namespace

QString ordersPagePath(const QString& folder)
{
    const QString trimmed = folder.trimmed();
    return trimmed.isEmpty() || trimmed.endsWith(QLatin1Char('/')) ? trimmed + QStringLiteral("orders.html")
                                                                   : trimmed + QStringLiteral("/orders.html");
}

// What the scripts check an order's lines against:
// - a line "O" for each option set: its number, its title and its options (read from a table of its own);
// - a line "P" for each product the price pages show, on each side the run writes ("n" retail, "r" reseller): its
//   code, its price ex tax and with tax, its weight, quantity per weight and shipping class as the add buttons pass
//   them, and the numbers of its option sets.
PriceData makePriceData(const GenerationContext& ctx, const ProductRows& rows, bool reseller)
{
    PriceData made;
    const std::unique_ptr<Table> sets = ctx.openReadOnly(ListTable::OptionSets, &made.error);
    if (!sets)
        return made;
    const int idField = sets->fieldIndex(field::OptionSetId);
    const int titleField = sets->fieldIndex(field::OptionSetTitle);
    const int optionsField = sets->fieldIndex(field::OptionLines);
    if (idField < 0 || titleField < 0 || optionsField < 0) {
        made.error = QStringLiteral("The option set table lacks a field");
        return made;
    }
    QByteArray& out = made.records;
    const auto field = [&out](const QString& text) { out += '\t' + text.toUtf8(); };
    for (bool row = sets->first(); row; row = sets->next()) {
        out += 'O';
        field(QString::number(sets->integer(idField)));
        field(dataField(sets->text(titleField)));
        for (const QString& option : textLines(sets->text(optionsField)))
            field(dataField(option.trimmed()));
        out += '\n';
    }
    if (!sets->errorString().isEmpty()) {
        made.error = sets->errorString();
        out.clear();
        return made;
    }
    // The products' lines are assembled as bytes, with the number texts of the pages.
    pagebytes::Bytes lines;
    rows.forEachKept([&](qint64, const ProductRow& row) {
        const QByteArray code = dataField(row.code).toUtf8();
        for (const int side : {0, 1}) {
            if (side == 1 && !reseller)
                break;
            lines += side == 0 ? "P\tn\t" : "P\tr\t";
            lines += code;
            lines += '\t';
            ctx.appendScriptPrice(lines, row.priceEx[side]);
            lines += '\t';
            ctx.appendScriptPrice(lines, row.priceInc[side]);
            // Weight and quantity per weight, the side's class and the option sets, as the add buttons pass them.
            lines += '\t';
            pagebytes::appendWholeNumber(lines, row.weight);
            lines += '\t';
            pagebytes::appendWholeNumber(lines, row.qtyWeight);
            lines += '\t';
            pagebytes::appendWholeNumber(lines, row.ship[side]);
            lines += '\t';
            bool first = true;
            for (const qint64 id : row.optionSets) {
                if (id == -1)
                    continue;
                if (!first)
                    lines += ',';
                lines += QByteArray::number(id);
                first = false;
            }
            lines += '\n';
        }
    });
    out += QByteArrayView(lines.data(), lines.size());
    return made;
}

bool writeOrderScript(GenerationContext& ctx)
{
    const std::vector<ShopPaths::ScriptFile>& files = ctx.paths().orderScriptFiles();
    switch (ctx.settings().index(setting::OrderScript)) {
    case MailPl:
    case MailCgi: return writeMailScript(ctx, files.at(0).name) && writePriceData(ctx, files.back().name);
    case HostedFormMail: return writeOrderTemplate(ctx, files.at(0).name);
    case OrderFile:
        return writeOrderFileScript(ctx, files.at(0).name, files.at(1).name) && writePriceData(ctx, files.back().name);
    default: return true; // a script of the merchant's own: nothing to write
    }
}

} // namespace zt
