/*
 * Writes the HTML product grid of a category price page for one shop side, the text escaping
 * helpers it shares, and the page top and bottom around the grid. ProductGrid reads its layout
 * settings once when built, caches colours per key, and loads the option set table on first need;
 * writeHeader is called once, then writeRow once per product. writePricePageTop opens the page,
 * form and table and ends with the grid header; writePricePageBottom closes them. Each writer
 * stops and returns false at the first failed write, and a failed option set load makes every
 * later row fail too.
 */
#include "generator/ProductGrid.h"

#include "generator/EmitHelpers.h"
#include "generator/GenerationContext.h"
#include "settings/ShopSettings.h"
#include "store/DataModule.h"
#include "store/Table.h"

#include <cmath>

namespace zt {
namespace {

// Display order entries are matched against these names after trimming; an entry that matches none
// writes no cell.
const QString kCode = QStringLiteral("Code");
const QString kQty = QStringLiteral("Qty");
const QString kDescription = QStringLiteral("Description");
const QString kExTax = QStringLiteral("Ex-Tax");
const QString kTaxInc = QStringLiteral("Tax-Inc");

// The same name goes into FORM NAME and into the grid's script paths such as
// self.document.RetailForm.item3, so the two must agree.
QString formName(ShopSide side)
{
    return side == ShopSide::Retail ? QStringLiteral("RetailForm") : QStringLiteral("ReSellerForm");
}

// Text inside a single-quoted script string: no special character left, and a backslash that cannot end the string.
QString scriptPlain(QStringView text)
{
    QString plain = stripSpecials(text);
    // Backslashes are doubled after stripping, so "A\B" becomes "A\\B" and a trailing backslash
    // cannot escape the closing quote.
    plain.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return plain;
}

QString imageTag(const QString& prefix, const QString& file)
{
    return QStringLiteral("<IMG SRC=\"") + prefix + file + QStringLiteral("\" BORDER=0>");
}

} // namespace

// ---------------------------------------------------------------- shared texts

QString shopperText(QStringView text)
{
    // Entity-escapes the five HTML-special characters, so Tom's <b> becomes Tom&#39;s &lt;b&gt;.
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\'': out += QStringLiteral("&#39;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        default: out += c; break;
        }
    }
    return out;
}

// For a single-quoted script string inside a double-quoted HTML attribute: backslash and single
// quote get script escapes, and the rest get entities because the browser decodes the attribute
// before running the script. O'Brien becomes O\'Brien.
QString scriptText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\'': out += QStringLiteral("\\'"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        default: out += c; break;
        }
    }
    return out;
}

// Splits at CR, LF or CRLF, each counting as one break: "a\r\nb\n" gives ["a","b"], "a\n\nb" gives
// ["a","","b"], and an empty text gives an empty list.
QStringList textLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        // A CR followed by LF is one break; skipping the LF keeps it from adding an empty line.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // The last line counts even without a break after it; a trailing break adds no empty line.
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

QString wholeNumber(double value)
{
    // NaN and infinities are written as 0.
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    const double rounded = std::nearbyint(value);
    // Beyond about 9e18 the value would overflow qint64, whose top is about 9.22e18, so it is
    // formatted as a double with no decimals instead.
    if (std::fabs(rounded) > 9.0e18)
        return QString::number(rounded, 'f', 0);
    return QString::number(static_cast<qint64>(rounded));
}

// ---------------------------------------------------------------- the grid

ProductGrid::ProductGrid(GenerationContext& ctx, ShopSide side)
    : m_ctx(ctx), m_settings(ctx.settings()), m_side(side),
      m_alternative(ctx.settings().index(u"CAlternative/CatDispType") == 1),
      m_showEx(ctx.settings().flag(u"COther/ShowEx")), m_form(formName(side))
{
}

// The colour of each key is looked up once per grid, under "Spec/{S}" plus the key for this side;
// later calls reuse the cached text.
QString ProductGrid::colour(QStringView key) const
{
    const QString name = key.toString();
    auto it = m_colours.constFind(name);
    if (it == m_colours.constEnd())
        it = m_colours.insert(name, m_settings.htmlColour(QString(QStringLiteral("Spec/{S}") + name), m_side));
    return *it;
}

QString ProductGrid::escapedText(QStringView key) const
{
    return shopperText(m_settings.text(QString(QStringLiteral("Spec/{S}") + key.toString()), m_side));
}

// The alternative layout has a fixed order; otherwise the settings' display order is used as
// stored, trimmed.
QStringList ProductGrid::columnSequence() const
{
    if (m_alternative)
        return {kCode, kDescription, kQty, kExTax, kTaxInc};
    QStringList names = m_settings.displayOrder();
    for (QString& name : names)
        name = name.trimmed();
    return names;
}

// In the alternative layout the header has code, product spanning two columns, ex-tax when shown,
// and tax-inc: 5 columns with ex-tax, 4 without. These match the two-row data layout and the title
// cell's COLSPAN.
bool ProductGrid::writeHeader()
{
    const auto cell = [this](QStringView element, QStringView attributes) {
        return QStringLiteral("<TD") + attributes.toString() + QStringLiteral(" BGCOLOR=\"") +
               colour(element.toString() + QStringLiteral("BG")) + QStringLiteral("\"><FONT COLOR=\"") +
               colour(element.toString() + QStringLiteral("Txt")) + QStringLiteral("\"><B>") + escapedText(element) +
               QStringLiteral("</B></FONT></TD>");
    };
    QString row = QStringLiteral("<TR>");
    if (m_alternative) {
        row += cell(u"HCode", u" ALIGN=CENTER");
        row += QStringLiteral("<TD BGCOLOR=\"") + colour(u"HProdBG") + QStringLiteral("\" COLSPAN=2><FONT COLOR=\"") +
               colour(u"HProdTxt") + QStringLiteral("\"><B>") + escapedText(u"HProd") +
               QStringLiteral("</B></FONT></TD>");
        if (m_showEx)
            row += cell(u"HEx", u" ALIGN=CENTER");
        row += cell(u"HInc", u" ALIGN=CENTER");
    } else {
        // Here the header gets one cell per recognised name in display order; Ex-Tax is left out
        // when ex-tax prices are hidden.
        for (const QString& name : columnSequence()) {
            if (name == kCode)
                row += cell(u"HCode", u" ALIGN=CENTER");
            else if (name == kQty)
                row += cell(u"HQty", u"");
            else if (name == kDescription)
                row += cell(u"HProd", u"");
            else if (name == kExTax && m_showEx)
                row += cell(u"HEx", u" ALIGN=CENTER");
            else if (name == kTaxInc)
                row += cell(u"HInc", u" ALIGN=CENTER");
        }
    }
    row += QStringLiteral("</TR>");
    return m_ctx.line(row);
}

// n numbers the row's inputs as itemN and its lists as itemNselK; the caller counts it from 0 on
// each page. In the alternative layout the code cell spans two rows and the description spans 4
// columns (3 without ex-tax); the row then breaks, and quantity spanning 2 plus the price cells
// fill the second row.
bool ProductGrid::writeRow(const Table& product, int n)
{
    // Prices come from the NPriceInc/NPriceEx or RPriceInc/RPriceEx columns, picked by the side's
    // letter.
    const QString item = QStringLiteral("item") + QString::number(n);
    const QString rowSpan = m_alternative ? QStringLiteral(" ROWSPAN=2") : QString();
    const QString descSpan =
        m_alternative ? (m_showEx ? QStringLiteral(" COLSPAN=4><B") : QStringLiteral(" COLSPAN=3><B")) : QString();
    const QString boldEnd = m_alternative ? QStringLiteral("</B>") : QString();
    const QString rowBreak = m_alternative ? QStringLiteral("</TR><TR>") : QString();
    const QString qtySpan = m_alternative ? QStringLiteral(" COLSPAN=2") : QString();
    const bool retail = m_side == ShopSide::Retail;
    const QString letter = retail ? QStringLiteral("N") : QStringLiteral("R");
    const double priceInc = product.value(QString(letter + QStringLiteral("PriceInc"))).toDouble();
    const double priceEx = product.value(QString(letter + QStringLiteral("PriceEx"))).toDouble();

    if (!m_ctx.write(u"<TR>"))
        return false;
    for (const QString& name : columnSequence()) {
        bool ok = true;
        if (name == kCode) {
            ok = m_ctx.write(QStringLiteral("<TD") + rowSpan + QStringLiteral(" BGCOLOR=\"") + colour(u"DCodeBG") +
                             QStringLiteral("\"><FONT COLOR=\"") + colour(u"DCodeTxt") + QStringLiteral("\">") +
                             codeCell(product) + QStringLiteral("</FONT></TD>"));
        } else if (name == kDescription) {
            ok = m_ctx.write(QStringLiteral("<TD BGCOLOR=\"") + colour(u"DProdBG") + QStringLiteral("\"") + descSpan +
                             QStringLiteral("><FONT COLOR=\"") + colour(u"DProdTxt") + QStringLiteral("\">") +
                             shopperText(product.text(u"PRODUCT").trimmed()) + boldEnd);
            // Each line of the product description follows a <br> under the product name.
            if (ok && !product.isNull(u"PDESC")) {
                for (const QString& line : textLines(product.text(u"PDESC"))) {
                    if (!(ok = m_ctx.line(QStringLiteral("<br>") + shopperText(line.trimmed()))))
                        break;
                }
            }
            // Four option slots: OPTIDk names the set, and NLk puts a line break before its list.
            for (int k = 1; ok && k <= 4; ++k) {
                const QString slot = QString::number(k);
                ok = writeOptionSelect(product.integer(QString(QStringLiteral("OPTID") + slot)),
                                       product.logical(QString(QStringLiteral("NL") + slot)), n, k);
            }
            ok = ok && m_ctx.line(QStringLiteral("</td>") + rowBreak);
        } else if (name == kQty) {
            // A nonzero DISPTYPE gives a text box whose MAXLENGTH and SIZE are DISPTYPE's digits
            // as text, so 3 gives MAXLENGTH=3 SIZE=3; zero gives a checkbox. The button's last
            // argument then reads .value or .checked to match.
            const qint64 dispType = product.integer(u"DISPTYPE");
            // The two sides differ only in where ALIGN=CENTER stands among the attributes.
            QString text = retail ? QStringLiteral("<td ALIGN=CENTER") + qtySpan + QStringLiteral(" BGCOLOR=\"")
                                  : QStringLiteral("<td") + qtySpan + QStringLiteral(" ALIGN=CENTER BGCOLOR=\"");
            text += colour(u"DAddBG") + QStringLiteral("\">");
            if (dispType != 0) {
                const QString digits = QString::number(dispType);
                text += QStringLiteral("<INPUT NAME=") + item + QStringLiteral(" TYPE=INT MAXLENGTH=") + digits +
                        QStringLiteral(" SIZE=") + digits + QStringLiteral(" VALUE=\"0\"> ");
            } else {
                text += QStringLiteral("<INPUT NAME=") + item + QStringLiteral(" TYPE=checkbox> ");
            }
            // addtocart gets code, name, four option texts, tax-inc and ex-tax prices, weight,
            // quantity weight, shipping, then the quantity field.
            text += QStringLiteral("<INPUT TYPE=\"button\" onClick=\"self.parent.addtocart('") +
                    scriptText(product.text(u"CODE").trimmed()) + QStringLiteral("','") +
                    scriptPlain(product.text(u"PRODUCT").trimmed()) + QStringLiteral("',");
            for (int k = 1; k <= 4; ++k) {
                const QString slot = QString::number(k);
                const qint64 id = product.integer(QString(QStringLiteral("OPTID") + slot));
                // A slot without a set passes an empty text, as writeOptionSelect writes no list
                // for it. Otherwise the expression reads the title and the chosen option at click
                // time, such as 'Size: '+…item3sel2.options[…selectedIndex].text.
                if (id == -1 || !optionSet(id)) {
                    text += QStringLiteral("'',");
                } else {
                    const QString list = QStringLiteral("self.document.") + m_form + QLatin1Char('.') + item +
                                         QStringLiteral("sel") + slot;
                    text += QStringLiteral("'") + scriptPlain(optionSetTitle(id)) + QStringLiteral(": '+") + list +
                            QStringLiteral(".options[") + list + QStringLiteral(".selectedIndex].text,");
                }
            }
            // optionSet answers nullptr both for an unknown set and for a failed load, so the
            // failure flag is checked once the slots are done.
            if (m_optionSetsFailed)
                return false;
            text += m_ctx.scriptPrice(priceInc) + QLatin1Char(',') + m_ctx.scriptPrice(priceEx) + QLatin1Char(',');
            // Weights and shipping are rounded half to even, so 2.5 gives 2 and 3.5 gives 4.
            text += wholeNumber(product.number(u"WEIGHT")) + QLatin1Char(',') +
                    wholeNumber(product.number(u"QTYWEIGHT")) + QLatin1Char(',') +
                    wholeNumber(product.number(QString(letter + QStringLiteral("SHIP")))) + QLatin1Char(',');
            ok = m_ctx.write(text) &&
                 m_ctx.line(QStringLiteral("self.document.") + m_form + QLatin1Char('.') + item +
                            (dispType != 0 ? QStringLiteral(".value") : QStringLiteral(".checked")) +
                            QStringLiteral(")\" VALUE=\"") + m_settings.text(u"Spec/{S}DAdd", m_side) +
                            QStringLiteral("\"></td>"));
        } else if (name == kExTax) {
            // Without ex-tax prices no cell is written and the row goes on.
            if (m_showEx)
                ok = m_ctx.write(QStringLiteral("<TD ALIGN=RIGHT VALIGN=TOP BGCOLOR=\"") + colour(u"DExBG") +
                                 QStringLiteral("\"><FONT COLOR=\"") + colour(u"DExTxt") + QStringLiteral("\">") +
                                 m_ctx.displayPrice(priceEx) + QStringLiteral("</FONT></TD>"));
        } else if (name == kTaxInc) {
            ok = m_ctx.write(QStringLiteral("<TD ALIGN=RIGHT VALIGN=TOP BGCOLOR=\"") + colour(u"DIncBG") +
                             QStringLiteral("\"><FONT COLOR=\"") + colour(u"DIncTxt") + QStringLiteral("\">") +
                             m_ctx.displayPrice(priceInc) + QStringLiteral("</FONT></TD>"));
        }
        if (!ok)
            return false;
    }
    return m_ctx.line(u"</TR>");
}

bool ProductGrid::writeOptionSelect(qint64 optionSetId, bool lineBreakFirst, int n, int k)
{
    // Slot value -1 means no set, and no list is written.
    if (optionSetId == -1)
        return true;
    const OptionSet* set = optionSet(optionSetId);
    // A failed load of the option set table ends the row.
    if (m_optionSetsFailed)
        return false;
    // A product that names an option set the list no longer holds gets no list in that slot (and its button passes
    // an empty option text), rather than a list the add button could not read.
    if (!set)
        return true;
    // With the slot's NL flag set, the list starts on a new line under the description.
    if (lineBreakFirst && !m_ctx.write(u"<br>"))
        return false;
    if (!m_ctx.line(shopperText(set->title.trimmed()) + QStringLiteral(": <SELECT NAME=\"item") + QString::number(n) +
                    QStringLiteral("sel") + QString::number(k) + QStringLiteral("\">")))
        return false;
    for (const QString& option : set->options) {
        if (!m_ctx.line(QStringLiteral("<OPTION>") + shopperText(option.trimmed())))
            return false;
    }
    return m_ctx.line(u"</SELECT>");
}

// Empty text for no set or an unknown one; the caller checks m_optionSetsFailed after using it.
QString ProductGrid::optionSetTitle(qint64 optionSetId)
{
    if (optionSetId == -1)
        return QString();
    const OptionSet* set = optionSet(optionSetId);
    return set ? set->title : QString();
}

QString ProductGrid::codeCell(const Table& product) const
{
    // Reseller pages reach the thumbnails one folder up when UseSameThumb is set.
    const QString prefix =
        m_side == ShopSide::Reseller && m_settings.flag(u"COther/UseSameThumb") ? QStringLiteral("../") : QString();
    const QString thumb = product.text(u"THUMBNAIL").trimmed();
    const QString code = product.text(u"CODE").trimmed();
    QString content;
    // A thumbnail replaces the code unless USEBOTH asks for both, picture above code.
    if (thumb.isEmpty())
        content = code;
    else if (product.logical(u"USEBOTH"))
        content = imageTag(prefix, thumb) + QStringLiteral("<BR>") + code;
    else
        content = imageTag(prefix, thumb);
    const QString url = product.text(u"URLADDRESS").trimmed();
    // A URL wraps the whole cell in a link that opens in the window named ZTV2001.
    if (!url.isEmpty())
        content = QStringLiteral("<A HREF=\"") + url + QStringLiteral("\" TARGET=\"ZTV2001\">") + content +
                  QStringLiteral("</A>");
    return content;
}

const ProductGrid::OptionSet* ProductGrid::optionSet(qint64 id)
{
    // The table is read on the first call only; after a failed load the set returns nullptr and
    // callers check m_optionSetsFailed.
    if (!m_optionSetsLoaded && !loadOptionSets())
        return nullptr;
    const auto it = m_optionSets.constFind(id);
    return it == m_optionSets.constEnd() ? nullptr : &it.value();
}

bool ProductGrid::loadOptionSets()
{
    // Set before reading so a failed load is not tried again for the next row.
    m_optionSetsLoaded = true;
    Table* sets = m_ctx.data().table(ListSchema::SelOpts);
    if (!sets) {
        m_optionSetsFailed = true;
        return m_ctx.fail(QStringLiteral("The option set table of the list is not open"));
    }
    // The first set of an identifier is the one found when the table is read from its first row.
    for (bool row = sets->first(); row; row = sets->next()) {
        const qint64 id = sets->integer(u"OPTID");
        // A duplicated identifier keeps the set read first; later rows with that identifier are
        // skipped.
        if (m_optionSets.contains(id))
            continue;
        OptionSet set;
        set.title = sets->text(u"DISPTITLE");
        // A set with no option text has an empty list, written as a SELECT with no options.
        if (!sets->isNull(u"OPTIONS"))
            set.options = textLines(sets->text(u"OPTIONS"));
        m_optionSets.insert(id, set);
    }
    // A read error is reported after the loop; sets read before it stay in the map, but the
    // failure flag makes every later row fail.
    if (!sets->errorString().isEmpty()) {
        m_optionSetsFailed = true;
        return m_ctx.fail(sets->errorString());
    }
    return true;
}

// ---------------------------------------------------------------- the page around the grid

QString priceTitleCell(const ShopSettings& settings, ShopSide side, const QString& title, const QString& picture)
{
    // The title spans 5 columns with ex-tax prices and 4 without, the grid's full width.
    const QString cols = settings.flag(u"COther/ShowEx") ? QStringLiteral("5") : QStringLiteral("4");
    const QString prefix =
        side == ShopSide::Reseller && settings.flag(u"COther/UseSameCatPics") ? QStringLiteral("../") : QString();
    const QString pic = picture.trimmed();
    const QString img = pic.isEmpty() ? QString() : imageTag(prefix, pic);
    const QString head = QStringLiteral("<TH COLSPAN=") + cols + QStringLiteral(" BGCOLOR=\"") +
                         settings.htmlColour(u"Spec/{S}TitleBG", side) + QStringLiteral("\">");
    const QString font = QStringLiteral("<FONT COLOR=\"") + settings.htmlColour(u"Spec/{S}TitleTxt", side) +
                         QStringLiteral("\" SIZE=+1><B>");
    const QString name = shopperText(title.trimmed());
    // Picture placement: 1 puts it after the title inside the bold font, 2 above the title, 3
    // below it, 4 alone when there is a picture and the title otherwise.
    switch (settings.index(u"COther/ShowBothCatPics")) {
    case 1: return head + font + name + img + QStringLiteral("</B></FONT></TH>");
    case 2: return head + img + QStringLiteral("<BR>") + font + name + QStringLiteral("</B></FONT></TH>");
    case 3: return head + font + name + QStringLiteral("</B></FONT><BR>") + img + QStringLiteral("</TH>");
    case 4:
        if (!img.isEmpty())
            return head + img + QStringLiteral("</TH>");
        return head + font + name + QStringLiteral("</B></FONT></TH>");
    default: // 0, and a position the list does not have
        return head + font + img + name + QStringLiteral("</B></FONT></TH>");
    }
}

// Writes in order: head and body, insert file 1, the about lines in a centred paragraph, each
// followed by a space, then the form named as the grid's scripts expect, the table, the title cell
// and the grid header.
bool writePricePageTop(GenerationContext& ctx, ShopSide side, const PricePageParts& parts, ProductGrid& grid)
{
    const ShopSettings& s = ctx.settings();
    const QString body = bodyTag(s.text(u"Spec/{S}BGImage", side), s.colour(u"Spec/{S}BGColBG", side),
                                 s.colour(u"Spec/{S}TxtColBG", side), s.colour(u"Spec/{S}LnkColBG", side),
                                 s.colour(u"Spec/{S}VLnkColBG", side), s.colour(u"Spec/{S}ALnkColBG", side));
    // A failed write at any step stops the page; the caller still closes nothing itself past this
    // point.
    if (!ctx.line(QStringLiteral("<HTML><HEAD><META NAME=\"GENERATOR\" CONTENT=\"") + GeneratorName +
                  QStringLiteral("\"></HEAD>") + body) ||
        !ctx.copyInsertFile(parts.insert1.trimmed()) ||
        !ctx.line(QStringLiteral("<CENTER><P><FONT COLOR=\"") + s.htmlColour(u"Spec {S}About/{S}AboutTxt", side) +
                  QStringLiteral("\" SIZE=+1>")))
        return false;
    for (const QString& line : parts.about) {
        if (!ctx.line(shopperText(line.trimmed()) + QLatin1Char(' ')))
            return false;
    }
    return ctx.line(QStringLiteral("</FONT></P><FORM NAME=\"") + formName(side) +
                    QStringLiteral("\"><TABLE BORDER=1 CELLSPACING=0>")) &&
           ctx.line(priceTitleCell(s, side, parts.title, parts.picture)) && grid.writeHeader();
}

// Closes the table, form and centring opened by writePricePageTop, then writes insert file 2 and
// the credit footer.
bool writePricePageBottom(GenerationContext& ctx, const PricePageParts& parts)
{
    return ctx.line(u"</TABLE></FORM></CENTER><BR>") && ctx.copyInsertFile(parts.insert2.trimmed()) &&
           ctx.line(creditFooter());
}

} // namespace zt
