/*
 * Turns product rows of a price list into the HTML rows of a price page, for the retail or the
 * reseller side. readRow escapes each product's texts once into one byte buffer, marking where
 * each piece ends, and computes both sides' prices; the row is kept in the run's ProductRows by
 * table slot, or in the grid itself when the run keeps none. preparePieces builds the side's fixed
 * cell openings once, and the option sets are loaded once from a table of the grid's own.
 * assembleRow then builds each row straight onto the output file's pending bytes. The free
 * functions write the page around the grid: its head, title cell, header row and foot.
 */
#include "core/generator/ProductGrid.h"

#include "core/base/CodePage.h"
#include "core/generator/EmitHelpers.h"
#include "core/generator/GenerationContext.h"
#include "core/generator/PageBytes.h"
#include "core/pricelist/PriceCalc.h"
#include "core/pricelist/PriceListStore.h"
#include "core/settings/ShopSettings.h"
#include "core/tables/Table.h"

#include <algorithm>
#include <cmath>

namespace zt {
namespace {

// The column names as the display order setting holds them (after trimming), and the fixed order
// of the alternative layout.
const QString kCode = QStringLiteral("Code");
const QString kQty = QStringLiteral("Qty");
const QString kDescription = QStringLiteral("Description");
const QString kExTax = QStringLiteral("Ex-Tax");
const QString kTaxInc = QStringLiteral("Tax-Inc");

// The form's name is used twice: in the page's FORM tag, and in the script path the add buttons
// read their inputs through.
QString formName(ShopSide side)
{
    return side == ShopSide::Retail ? QStringLiteral("RetailForm") : QStringLiteral("ReSellerForm");
}

// The prefix goes before the file name, for example "../" when the reseller side shares the retail
// pictures.
QString imageTag(const QString& prefix, const QString& file)
{
    return QStringLiteral("<IMG SRC=\"") + prefix + file + QStringLiteral("\" BORDER=0>");
}

} // namespace

// ---------------------------------------------------------------- shared texts

QString shopperText(QStringView text)
{
    return pagebytes::escaped(text, pagebytes::Escape::Shopper);
}

QString scriptText(QStringView text)
{
    return pagebytes::escaped(text, pagebytes::Escape::Script);
}

// Splits on CR, LF or CRLF, each break counting once, and keeps empty lines between breaks but
// adds none after a final break. For example, "a\r\nb\n\nc\n" gives "a", "b", "" and "c", and an
// empty text gives an empty list.
QStringList textLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        // A CR directly followed by LF is one break, so the LF is stepped over.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // Text after the last break, if any, is the final line.
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

// Goes through the same byte writer the rows use for weights and shipping, so the text matches the
// numbers in the add buttons.
QString wholeNumber(double value)
{
    pagebytes::Bytes digits;
    pagebytes::appendWholeNumber(digits, value);
    return QString::fromLatin1(digits.data(), digits.size());
}

// ---------------------------------------------------------------- the grid

ProductGrid::ProductGrid(GenerationContext& ctx, ShopSide side)
    : m_ctx(ctx), m_settings(ctx.settings()), m_side(side),
      m_alternative(ctx.settings().index(u"CAlternative/CatDispType") == 1),
      m_showEx(ctx.settings().flag(u"COther/ShowEx")), m_form(formName(side)),
      m_thumbPrefix(side == ShopSide::Reseller && ctx.settings().flag(u"COther/UseSameThumb") ? QByteArrayLiteral("../")
                                                                                              : QByteArray())
{
}

// Each key is looked up in the settings once and then cached. The key is the part after
// "Spec/{S}", and the settings resolve {S} for the grid's side.
QString ProductGrid::colour(QStringView key) const
{
    const QString name = key.toString();
    auto it = m_colours.constFind(name);
    if (it == m_colours.constEnd())
        it = m_colours.insert(name, m_settings.htmlColour(QString(QStringLiteral("Spec/{S}") + name), m_side));
    return *it;
}

// The side's setting text for the key, escaped for display to the shopper.
QString ProductGrid::escapedText(QStringView key) const
{
    return shopperText(m_settings.text(QString(QStringLiteral("Spec/{S}") + key.toString()), m_side));
}

// The alternative layout ignores the display order setting. Callers skip any name that is not one
// of the five known ones.
QStringList ProductGrid::columnSequence() const
{
    if (m_alternative)
        return {kCode, kDescription, kQty, kExTax, kTaxInc};
    QStringList names = m_settings.displayOrder();
    for (QString& name : names)
        name = name.trimmed();
    return names;
}

// Each cell takes its colours from the element name plus "BG" and "Txt", and its caption from the
// element itself. For example, "HCode" reads Spec/{S}HCodeBG, Spec/{S}HCodeTxt and Spec/{S}HCode.
QString ProductGrid::headerRow() const
{
    const auto cell = [this](QStringView element, QStringView attributes) {
        return QStringLiteral("<TD") + attributes.toString() + QStringLiteral(" BGCOLOR=\"") +
               colour(element.toString() + QStringLiteral("BG")) + QStringLiteral("\"><FONT COLOR=\"") +
               colour(element.toString() + QStringLiteral("Txt")) + QStringLiteral("\"><B>") + escapedText(element) +
               QStringLiteral("</B></FONT></TD>");
    };
    QString row = QStringLiteral("<TR>");
    // Alternative layout: the product heading spans two columns, and the Ex-Tax heading appears
    // only with COther/ShowEx, as in the rows.
    if (m_alternative) {
        row += cell(u"HCode", u" ALIGN=CENTER");
        row += QStringLiteral("<TD BGCOLOR=\"") + colour(u"HProdBG") + QStringLiteral("\" COLSPAN=2><FONT COLOR=\"") +
               colour(u"HProdTxt") + QStringLiteral("\"><B>") + escapedText(u"HProd") +
               QStringLiteral("</B></FONT></TD>");
        if (m_showEx)
            row += cell(u"HEx", u" ALIGN=CENTER");
        row += cell(u"HInc", u" ALIGN=CENTER");
    } else {
        // Ex-Tax gets a heading only when ShowEx is set, and unknown names get no cell, matching
        // the columns assembleRow writes.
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
    return row;
}

bool ProductGrid::writeHeader()
{
    // The same on every page of the grid's side.
    if (m_headerRow.isEmpty())
        m_headerRow = headerRow();
    return m_ctx.line(m_headerRow);
}

// The field indexes are cached for the last table passed in and looked up again only when a
// different table is given, such as the second reader's own product table.
const ProductGrid::Fields& ProductGrid::fieldsOf(const Table& product) const
{
    if (m_fields.table == &product)
        return m_fields;
    Fields f;
    f.table = &product;
    f.code = product.fieldIndex(u"CODE");
    f.product = product.fieldIndex(u"PRODUCT");
    f.pdesc = product.fieldIndex(u"PDESC");
    f.thumbnail = product.fieldIndex(u"THUMBNAIL");
    f.useBoth = product.fieldIndex(u"USEBOTH");
    f.url = product.fieldIndex(u"URLADDRESS");
    f.dispType = product.fieldIndex(u"DISPTYPE");
    f.weight = product.fieldIndex(u"WEIGHT");
    f.qtyWeight = product.fieldIndex(u"QTYWEIGHT");
    f.buyPrice = product.fieldIndex(u"BUYPRICE");
    f.taxRate = product.fieldIndex(u"TAXRATE");
    f.retailMarkUp = product.fieldIndex(u"NORMALMU");
    f.resellerMarkUp = product.fieldIndex(u"RESELLERMU");
    f.ship[0] = product.fieldIndex(u"NSHIP");
    f.ship[1] = product.fieldIndex(u"RSHIP");
    // The four option slots are the fields OPTID1 to OPTID4, with their line-break flags in NL1 to
    // NL4.
    for (int k = 0; k < 4; ++k) {
        f.optId[k] = product.fieldIndex(QString(QStringLiteral("OPTID") + QString::number(k + 1)));
        f.newLine[k] = product.fieldIndex(QString(QStringLiteral("NL") + QString::number(k + 1)));
    }
    f.method = m_ctx.data().calcMethod();
    m_fields = f;
    return m_fields;
}

// Writes every text piece of the product one after another into m_scratch and records in row->ends
// where each piece ends, so the order of the pieces here is fixed. On text that cannot be written,
// it puts the untrimmed field text in *bad and returns false, leaving the row partly filled.
bool ProductGrid::readRow(const Table& product, ProductRow* row, QString* bad) const
{
    using pagebytes::Escape;
    const Fields& f = fieldsOf(product);
    pagebytes::Bytes& out = m_scratch;
    out.clear();
    quint32* end = row->ends;
    // append fails when the text cannot be written with that escape, so the first such text is the
    // one reported.
    const auto put = [&](QStringView text, const QString& whole, Escape escape) {
        if (pagebytes::append(out, text, escape, nullptr))
            return true;
        *bad = whole;
        return false;
    };
    const QString code = product.text(f.code);
    const QString name = product.text(f.product);
    const QStringView trimmedCode = QStringView(code).trimmed();
    const QStringView trimmedName = QStringView(name).trimmed();
    // The code is written for the script, and the name both for display and for the script. The
    // description cell uses NameShopper, and the add button uses CodeScript and NameScript.
    if (!put(trimmedCode, code, Escape::Script))
        return false;
    end[ProductRow::CodeScript] = quint32(out.size());
    if (!put(trimmedName, name, Escape::Shopper))
        return false;
    end[ProductRow::NameShopper] = quint32(out.size());
    if (!put(trimmedName, name, Escape::ScriptPlain))
        return false;
    end[ProductRow::NameScript] = quint32(out.size());
    // Each description line gets "<br>" before it and a line end after it. A null PDESC leaves
    // DescLines empty: it ends where NameScript ends.
    if (!product.isNull(f.pdesc)) {
        for (const QString& line : textLines(product.text(f.pdesc))) {
            out += "<br>";
            if (!put(QStringView(line).trimmed(), line, Escape::Shopper))
                return false;
            out += m_pieces.eol;
        }
    }
    end[ProductRow::DescLines] = quint32(out.size());

    // The code cell: the code, or the thumbnail (with the code under it when USEBOTH is set), made a link when the
    // product has a link address. The side's picture folder goes between the head and the tail.
    const QString thumbText = product.text(f.thumbnail);
    const QString urlText = product.text(f.url);
    const QStringView thumb = QStringView(thumbText).trimmed();
    const QStringView url = QStringView(urlText).trimmed();
    // A link address wraps the whole code cell, the thumbnail included.
    if (!url.isEmpty()) {
        out += "<A HREF=\"";
        if (!put(url, urlText, Escape::None))
            return false;
        out += "\" TARGET=\"ZTV2001\">";
    }
    row->hasThumbnail = !thumb.isEmpty();
    // Without a thumbnail the head holds everything, link and code. With one, the head ends right
    // after `<IMG SRC="`, so appendCodeCell can put the side's picture prefix there. For example,
    // a reseller with UseSameThumb and thumbnail "t.gif" gets `<IMG SRC="../t.gif" BORDER=0>`.
    if (!row->hasThumbnail) {
        if (!put(trimmedCode, code, Escape::None))
            return false;
        end[ProductRow::CellHead] = quint32(out.size());
    } else {
        out += "<IMG SRC=\"";
        end[ProductRow::CellHead] = quint32(out.size());
        if (!put(thumb, thumbText, Escape::None))
            return false;
        out += "\" BORDER=0>";
        // With USEBOTH set, the code is shown under the picture.
        if (product.logical(f.useBoth)) {
            out += "<BR>";
            if (!put(trimmedCode, code, Escape::None))
                return false;
        }
    }
    if (!url.isEmpty())
        out += "</A>";
    end[ProductRow::CellTail] = quint32(out.size());

    // An id of -1 marks an empty option slot; assembleRow skips it.
    for (int k = 0; k < 4; ++k) {
        row->optionSets[k] = product.integer(f.optId[k]);
        row->newLine[k] = product.logical(f.newLine[k]);
    }
    row->dispType = product.integer(f.dispType);
    row->weight = product.number(f.weight);
    row->qtyWeight = product.number(f.qtyWeight);
    // The prices of both sides are kept, index 0 for retail and 1 for reseller, so one stored row
    // serves either grid. A missing tax-inclusive price becomes 0.
    const PriceCalc::ProductPrices prices =
        PriceCalc::product(product.number(f.buyPrice), product.number(f.taxRate), product.number(f.retailMarkUp),
                           product.number(f.resellerMarkUp), f.method);
    row->priceInc[0] = prices.nPriceInc.value_or(0.0);
    row->priceInc[1] = prices.rPriceInc.value_or(0.0);
    row->priceEx[0] = prices.nPriceEx;
    row->priceEx[1] = prices.rPriceEx;
    row->ship[0] = product.number(f.ship[0]);
    row->ship[1] = product.number(f.ship[1]);
    return true;
}

// Without kept rows, the product is read again on every call into m_product, whose pointer holds
// only until the next call.
const ProductRow* ProductGrid::rowOf(const Table& product, QString* bad)
{
    ProductRows* kept = m_ctx.productRows();
    if (!kept) {
        if (!readRow(product, &m_product, bad))
            return nullptr;
        m_product.bytes = m_scratch.toByteArray();
        return &m_product;
    }
    return readInto(product, *kept, bad);
}

// Rows are kept by table slot, so a product already read through any table of the run is not read
// again. insert is handed the scratch bytes readRow just wrote.
const ProductRow* ProductGrid::readInto(const Table& product, ProductRows& rows, QString* bad)
{
    const qint64 slot = product.slot();
    if (const ProductRow* row = rows.find(slot))
        return row;
    ProductRow row;
    if (!readRow(product, &row, bad))
        return nullptr;
    return &rows.insert(slot, std::move(row), QByteArrayView(m_scratch.data(), m_scratch.size()));
}

// Loads the option sets as well as the pieces. prepareFor does only the pieces and field indexes,
// which is what PriceReading asks of the second reader before its thread starts.
void ProductGrid::prepare()
{
    preparePieces();
    if (!m_optionSetsLoaded)
        loadOptionSets();
}

void ProductGrid::prepareFor(const Table& product)
{
    preparePieces();
    fieldsOf(product);
}

// Returns false either way: if the plain write does not already fail on the text, fail() ends the
// run with the message naming it.
bool ProductGrid::failOn(const QString& unencodable)
{
    // The text that cannot be written is written plainly, which ends the run with its message.
    if (m_ctx.write(unencodable))
        return m_ctx.fail(QStringLiteral("The text \"%1\" cannot be written in Windows-1252").arg(unencodable));
    return false;
}

// Runs once per grid. The first text that cannot be encoded is kept in p.unencodable and reported
// by writeRow before any row is written, and the function always returns true.
bool ProductGrid::preparePieces()
{
    if (m_piecesReady)
        return true;
    m_piecesReady = true;
    Pieces& p = m_pieces;
    p.eol = m_ctx.out().lineEndBytes();
    const auto encode = [&p](QByteArray& into, const QString& text) {
        if (!pagebytes::append(into, text, pagebytes::Escape::None, nullptr) && p.unencodable.isEmpty())
            p.unencodable = text;
    };
    const bool retail = m_side == ShopSide::Retail;
    // In the alternative layout the code cell spans two rows. The description fills the rest of
    // the first row (COLSPAN 4 with Ex-Tax, 3 without) and opens a bold name closed by "</B>" in
    // assembleRow. descClose ends that row, so quantity and prices go on the second row, with the
    // Qty cell spanning two columns.
    const QString rowSpan = m_alternative ? QStringLiteral(" ROWSPAN=2") : QString();
    const QString descSpan =
        m_alternative ? (m_showEx ? QStringLiteral(" COLSPAN=4><B") : QStringLiteral(" COLSPAN=3><B")) : QString();
    const QString qtySpan = m_alternative ? QStringLiteral(" COLSPAN=2") : QString();

    // Unknown names are dropped here. Ex-Tax is kept even without ShowEx and is skipped when the
    // row is written.
    m_columns.clear();
    for (const QString& name : columnSequence()) {
        if (name == kCode)
            m_columns.push_back(Column::Code);
        else if (name == kQty)
            m_columns.push_back(Column::Qty);
        else if (name == kDescription)
            m_columns.push_back(Column::Description);
        else if (name == kExTax)
            m_columns.push_back(Column::ExTax);
        else if (name == kTaxInc)
            m_columns.push_back(Column::TaxInc);
    }
    encode(p.codeOpen, QStringLiteral("<TD") + rowSpan + QStringLiteral(" BGCOLOR=\"") + colour(u"DCodeBG") +
                           QStringLiteral("\"><FONT COLOR=\"") + colour(u"DCodeTxt") + QStringLiteral("\">"));
    p.codeClose = QByteArrayLiteral("</FONT></TD>");
    encode(p.descOpen, QStringLiteral("<TD BGCOLOR=\"") + colour(u"DProdBG") + QStringLiteral("\"") + descSpan +
                           QStringLiteral("><FONT COLOR=\"") + colour(u"DProdTxt") + QStringLiteral("\">"));
    p.descClose = QByteArrayLiteral("</td>") + (m_alternative ? QByteArrayLiteral("</TR><TR>") : QByteArray()) + p.eol;
    // The two sides differ only in the order of the attributes.
    encode(p.qtyOpen, (retail ? QStringLiteral("<td ALIGN=CENTER") + qtySpan + QStringLiteral(" BGCOLOR=\"")
                              : QStringLiteral("<td") + qtySpan + QStringLiteral(" ALIGN=CENTER BGCOLOR=\"")) +
                          colour(u"DAddBG") + QStringLiteral("\">"));
    p.addOpen = QByteArrayLiteral("<INPUT TYPE=\"button\" onClick=\"self.parent.addtocart('");
    // For example "self.document.RetailForm.item", followed by the row number.
    encode(p.listPrefix, QStringLiteral("self.document.") + m_form + QStringLiteral(".item"));
    // The add button's caption is written only where the grid has a Qty column.
    if (std::find(m_columns.begin(), m_columns.end(), Column::Qty) != m_columns.end())
        encode(p.addClose,
               QStringLiteral(")\" VALUE=\"") + m_settings.text(u"Spec/{S}DAdd", m_side) + QStringLiteral("\"></td>"));
    // The line end closes the Qty cell whether or not a caption was encoded.
    p.addClose += p.eol;
    encode(p.exOpen, QStringLiteral("<TD ALIGN=RIGHT VALIGN=TOP BGCOLOR=\"") + colour(u"DExBG") +
                         QStringLiteral("\"><FONT COLOR=\"") + colour(u"DExTxt") + QStringLiteral("\">"));
    encode(p.incOpen, QStringLiteral("<TD ALIGN=RIGHT VALIGN=TOP BGCOLOR=\"") + colour(u"DIncBG") +
                          QStringLiteral("\"><FONT COLOR=\"") + colour(u"DIncTxt") + QStringLiteral("\">"));
    p.priceClose = QByteArrayLiteral("</FONT></TD>");
    return true;
}

// Failures are taken in this order: a piece that could not be encoded, then a product error from
// the table, and otherwise the product text that could not be written.
bool ProductGrid::writeRow(const Table& product, int n)
{
    preparePieces();
    if (!m_pieces.unencodable.isEmpty())
        return m_ctx.write(m_pieces.unencodable);
    QString bad;
    const ProductRow* row = rowOf(product, &bad);
    if (!row)
        return product.errorString().isEmpty() ? failOn(bad) : m_ctx.fail(product.errorString());
    return writeRow(*row, n);
}

// The file's pending bytes are adopted into m_row, so the row grows in place without a copy. On
// Failed they are cut back to where the row began; otherwise the bytes built so far stay. On Done,
// the result of the zero-length raw write decides whether the file's error ends the run.
bool ProductGrid::writeRow(const ProductRow& productRow, int n)
{
    preparePieces();
    if (!m_pieces.unencodable.isEmpty())
        return m_ctx.write(m_pieces.unencodable);
    OutputFile& file = m_ctx.out();
    if (file.failed() || !file.isOpen())
        return m_ctx.write(QString()); // the error the file already has
    // The row is assembled straight onto the end of the file's bytes; a row that fails midway leaves what it holds
    // so far when the failure is a text that cannot be written (it is then written plainly to report it), and
    // nothing otherwise.
    m_row.adopt(file.pending());
    const qsizetype start = m_row.size();
    QString unencodable;
    const RowResult result = assembleRow(m_row, productRow, n, &unencodable);
    m_row.release(file.pending(), result == RowResult::Failed ? start : m_row.size());
    switch (result) {
    case RowResult::Done: return file.writeRaw(nullptr, 0) || m_ctx.fail(file.errorString());
    case RowResult::Unencodable: return failOn(unencodable);
    case RowResult::Failed: break;
    }
    return false;
}

// n is the row's number on the page. It names the quantity input item<n> and the option lists
// item<n>sel1 to item<n>sel4, which the add button reads back.
ProductGrid::RowResult ProductGrid::assembleRow(pagebytes::Bytes& out, const ProductRow& productRow, int n,
                                                QString* unencodable)
{
    const Pieces& p = m_pieces;
    const ProductRow* row = &productRow;
    const int side = m_side == ShopSide::Retail ? 0 : 1;
    const double priceInc = row->priceInc[side];
    const double priceEx = row->priceEx[side];

    out += "<TR>";
    for (const Column column : m_columns) {
        switch (column) {
        case Column::Code:
            out += p.codeOpen;
            appendCodeCell(out, *row);
            out += p.codeClose;
            break;
        case Column::Description: {
            out += p.descOpen;
            out += row->piece(ProductRow::NameShopper);
            if (m_alternative)
                out += "</B>";
            out += row->piece(ProductRow::DescLines);
            // The option lists sit in the description cell, below the name and description lines.
            for (int k = 0; k < 4; ++k) {
                const qint64 id = row->optionSets[k];
                if (id == -1)
                    continue;
                const OptionSet* set = optionSet(id);
                // optionSet has already reported the load failure through fail(), so the row is
                // dropped.
                if (m_optionSetsFailed)
                    return RowResult::Failed;
                // A product that names an option set the list no longer holds gets no list in that slot (and its
                // button passes an empty option text), rather than a list the add button could not read.
                if (set && !appendSelect(out, *set, row->newLine[k], n, k + 1))
                    return unencodableIn(unencodable, set->unencodable);
            }
            out += p.descClose;
            break;
        }
        // A DISPTYPE that is not 0 gives a number box of that width, read through .value. For
        // example, 3 gives `<INPUT NAME=item7 TYPE=INT MAXLENGTH=3 SIZE=3 VALUE="0"> `. A DISPTYPE
        // of 0 gives a checkbox, read through .checked.
        case Column::Qty: {
            const qint64 dispType = row->dispType;
            out += p.qtyOpen;
            out += "<INPUT NAME=item";
            pagebytes::appendInteger(out, n);
            if (dispType != 0) {
                out += " TYPE=INT MAXLENGTH=";
                pagebytes::appendInteger(out, dispType);
                out += " SIZE=";
                pagebytes::appendInteger(out, dispType);
                out += " VALUE=\"0\"> ";
            } else {
                out += " TYPE=checkbox> ";
            }
            // The addtocart arguments in order are: code, name, four option texts, price with tax,
            // price without tax, weight, quantity weight, the side's shipping, and the quantity
            // control's value.
            out += p.addOpen;
            out += row->piece(ProductRow::CodeScript);
            out += "','";
            out += row->piece(ProductRow::NameScript);
            out += "',";
            for (int k = 0; k < 4; ++k) {
                const qint64 id = row->optionSets[k];
                const OptionSet* set = id == -1 ? nullptr : optionSet(id);
                if (!set) {
                    out += "'',";
                    continue;
                }
                if (!set->unencodable.isEmpty())
                    return unencodableIn(unencodable, set->unencodable);
                out += '\'';
                out += set->scriptTitle;
                out += ": '+";
                // For slot 1 of row 7 this writes 'Title:
                // '+self.document.RetailForm.item7sel1.options[self.document.RetailForm.item7sel1.selectedIndex].text,
                // which is the chosen option's text.
                for (int twice = 0; twice < 2; ++twice) {
                    out += p.listPrefix;
                    pagebytes::appendInteger(out, n);
                    out += "sel";
                    out += static_cast<char>('1' + k);
                    out.append(twice == 0 ? ".options[" : ".selectedIndex].text,");
                }
            }
            // A failed load makes optionSet return null above, so that failure is caught here
            // rather than inside the loop.
            if (m_optionSetsFailed)
                return RowResult::Failed;
            m_ctx.appendScriptPrice(out, priceInc);
            out += ',';
            m_ctx.appendScriptPrice(out, priceEx);
            out += ',';
            pagebytes::appendWholeNumber(out, row->weight);
            out += ',';
            pagebytes::appendWholeNumber(out, row->qtyWeight);
            out += ',';
            pagebytes::appendWholeNumber(out, row->ship[side]);
            out += ',';
            out += p.listPrefix;
            pagebytes::appendInteger(out, n);
            out.append(dispType != 0 ? ".value" : ".checked");
            out += p.addClose;
            break;
        }
        // Skipped without ShowEx, as in the header row.
        case Column::ExTax:
            if (!m_showEx)
                break;
            out += p.exOpen;
            // When the formatted price cannot be written, that text is what gets reported.
            if (!m_ctx.appendDisplayPrice(out, priceEx))
                return unencodableIn(unencodable, m_ctx.displayPrice(priceEx));
            out += p.priceClose;
            break;
        case Column::TaxInc:
            out += p.incOpen;
            if (!m_ctx.appendDisplayPrice(out, priceInc))
                return unencodableIn(unencodable, m_ctx.displayPrice(priceInc));
            out += p.priceClose;
            break;
        case Column::None: break;
        }
    }
    out += "</TR>";
    out += p.eol;
    return RowResult::Done;
}

// The list name built here, item<n>sel<k> with k counted from 1, is the one the add button reads.
// lineBreakFirst comes from the slot's NL field.
bool ProductGrid::appendSelect(pagebytes::Bytes& out, const OptionSet& set, bool lineBreakFirst, int n, int k) const
{
    if (!set.unencodable.isEmpty())
        return false;
    if (lineBreakFirst)
        out += "<br>";
    out += set.selectHead;
    pagebytes::appendInteger(out, n);
    out += "sel";
    pagebytes::appendInteger(out, k);
    out += "\">";
    out += m_pieces.eol;
    out += set.selectBody;
    return true;
}

// An id of -1, or one the list does not hold, gives an empty title.
QString ProductGrid::optionSetTitle(qint64 optionSetId)
{
    if (optionSetId == -1)
        return QString();
    const OptionSet* set = optionSet(optionSetId);
    return set ? set->title : QString();
}

void ProductGrid::appendCodeCell(pagebytes::Bytes& out, const ProductRow& row) const
{
    out += row.piece(ProductRow::CellHead);
    if (row.hasThumbnail)
        out += m_thumbPrefix;
    out += row.piece(ProductRow::CellTail);
}

// Reads the product fresh, bypassing the kept rows, and decodes the cell back into text. Text that
// cannot be written gives an empty result.
QString ProductGrid::codeCell(const Table& product) const
{
    ProductRow row;
    QString bad;
    if (!readRow(product, &row, &bad))
        return QString();
    row.bytes = m_scratch.toByteArray();
    pagebytes::Bytes bytes;
    appendCodeCell(bytes, row);
    return CodePage::windows1252().decode(bytes.data(), bytes.size());
}

// Loads the option sets on first use. After a failed load, every call reports the error through
// fail() again.
const ProductGrid::OptionSet* ProductGrid::optionSet(qint64 id)
{
    if (!m_optionSetsLoaded)
        loadOptionSets();
    if (m_optionSetsFailed) {
        m_ctx.fail(m_optionSetsError);
        return nullptr;
    }
    const auto it = m_optionSets.constFind(id);
    return it == m_optionSets.constEnd() ? nullptr : &it.value();
}

// Each set's selectHead ends in `NAME="item`, so appendSelect only adds the row number and sel<k>.
// An identifier that repeats keeps the set of its first row.
bool ProductGrid::loadOptionSets()
{
    using pagebytes::Escape;
    m_optionSetsLoaded = true;
    if (!m_ctx.data().table(ListSchema::SelOpts)) {
        m_optionSetsFailed = true;
        m_optionSetsError = QStringLiteral("The option set table of the list is not open");
        return false;
    }
    // A table of its own: the cursor of the list's option set table stays where the windows have it.
    const std::unique_ptr<Table> own = m_ctx.openReadOnly(ListSchema::SelOpts, &m_optionSetsError);
    Table* sets = own.get();
    if (!sets) {
        m_optionSetsFailed = true;
        return false;
    }
    const QByteArray eol = m_ctx.out().lineEndBytes();
    // The first set of an identifier is the one found when the table is read from its first row.
    for (bool row = sets->first(); row; row = sets->next()) {
        const qint64 id = sets->integer(u"OPTID");
        if (m_optionSets.contains(id))
            continue;
        OptionSet set;
        set.title = sets->text(u"DISPTITLE");
        if (!sets->isNull(u"OPTIONS"))
            set.options = textLines(sets->text(u"OPTIONS"));
        // The selection list and the add button's title as page bytes, made once for every row that uses the set.
        const auto encode = [&set](QByteArray& into, QStringView text, Escape escape) {
            if (!pagebytes::append(into, text, escape, nullptr) && set.unencodable.isEmpty())
                set.unencodable = text.toString();
        };
        // The title is trimmed and escaped for display; scriptTitle below uses the untrimmed
        // title, escaped for the script.
        encode(set.selectHead, QStringView(set.title).trimmed(), Escape::Shopper);
        set.selectHead += ": <SELECT NAME=\"item";
        for (const QString& option : std::as_const(set.options)) {
            set.selectBody += "<OPTION>";
            encode(set.selectBody, QStringView(option).trimmed(), Escape::Shopper);
            set.selectBody += eol;
        }
        set.selectBody += "</SELECT>";
        set.selectBody += eol;
        encode(set.scriptTitle, set.title, Escape::ScriptPlain);
        m_optionSets.insert(id, set);
    }
    // A read error after some rows keeps the sets read so far, but marks the load failed, so no
    // row is written with them.
    if (!sets->errorString().isEmpty()) {
        m_optionSetsFailed = true;
        m_optionSetsError = sets->errorString();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- the page around the grid

PriceTitleStyle PriceTitleStyle::of(const ShopSettings& settings, ShopSide side)
{
    // The title cell spans five columns with the Ex-Tax column and four without, the width of the
    // alternative layout's header row.
    PriceTitleStyle style;
    const QString cols = settings.flag(u"COther/ShowEx") ? QStringLiteral("5") : QStringLiteral("4");
    style.picturePrefix =
        side == ShopSide::Reseller && settings.flag(u"COther/UseSameCatPics") ? QStringLiteral("../") : QString();
    style.head = QStringLiteral("<TH COLSPAN=") + cols + QStringLiteral(" BGCOLOR=\"") +
                 settings.htmlColour(u"Spec/{S}TitleBG", side) + QStringLiteral("\">");
    style.font = QStringLiteral("<FONT COLOR=\"") + settings.htmlColour(u"Spec/{S}TitleTxt", side) +
                 QStringLiteral("\" SIZE=+1><B>");
    // The position setting picks one of the layouts in cell().
    style.position = settings.index(u"COther/ShowBothCatPics");
    return style;
}

// Position 1 puts the name then the picture; 2 the picture, a break, then the name; 3 the name, a
// break, then the picture; 4 the picture alone when there is one, else the name. Any other value
// puts the picture before the name inside the font.
QString PriceTitleStyle::cell(const QString& title, const QString& picture) const
{
    const QString pic = picture.trimmed();
    const QString img = pic.isEmpty() ? QString() : imageTag(picturePrefix, pic);
    const QString name = shopperText(title.trimmed());
    switch (position) {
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

// Builds the style from the settings on every call; pageFrame keeps one per grid instead.
QString priceTitleCell(const ShopSettings& settings, ShopSide side, const QString& title, const QString& picture)
{
    return PriceTitleStyle::of(settings, side).cell(title, picture);
}

// Its parts do not depend on the page, so they are built on the first call and kept for the grid's
// life.
const ProductGrid::PageFrame& ProductGrid::pageFrame()
{
    // The same on every page of the grid's side: made once rather than looked up in the settings per page.
    if (!m_frame) {
        const ShopSettings& s = m_settings;
        const ShopSide side = m_side;
        PageFrame frame;
        frame.top = QStringLiteral("<HTML><HEAD><META NAME=\"GENERATOR\" CONTENT=\"") + GeneratorName +
                    QStringLiteral("\"></HEAD>") +
                    bodyTag(s.text(u"Spec/{S}BGImage", side), s.colour(u"Spec/{S}BGColBG", side),
                            s.colour(u"Spec/{S}TxtColBG", side), s.colour(u"Spec/{S}LnkColBG", side),
                            s.colour(u"Spec/{S}VLnkColBG", side), s.colour(u"Spec/{S}ALnkColBG", side));
        frame.aboutOpen = QStringLiteral("<CENTER><P><FONT COLOR=\"") +
                          s.htmlColour(u"Spec {S}About/{S}AboutTxt", side) + QStringLiteral("\" SIZE=+1>");
        frame.formOpen = QStringLiteral("</FONT></P><FORM NAME=\"") + formName(side) +
                         QStringLiteral("\"><TABLE BORDER=1 CELLSPACING=0>");
        frame.title = PriceTitleStyle::of(s, side);
        m_frame = std::make_unique<PageFrame>(std::move(frame));
    }
    return *m_frame;
}

// Writes, in order: the frame top, the first insert file, the about lines (each escaped and
// followed by a space), the form opening, the title cell and the header row. It stops at the first
// failure. The side argument goes unused because the grid carries its own side.
bool writePricePageTop(GenerationContext& ctx, ShopSide /*side*/, const PricePageParts& parts, ProductGrid& grid)
{
    const ProductGrid::PageFrame& frame = grid.pageFrame();
    if (!ctx.line(frame.top) || !ctx.copyInsertFile(parts.insert1.trimmed()) || !ctx.line(frame.aboutOpen))
        return false;
    for (const QString& line : parts.about) {
        if (!ctx.line(shopperText(line.trimmed()) + QLatin1Char(' ')))
            return false;
    }
    return ctx.line(frame.formOpen) && ctx.line(frame.title.cell(parts.title, parts.picture)) && grid.writeHeader();
}

// Closes the table, form and centring, then adds the second insert file and the credit footer,
// stopping at the first failure.
bool writePricePageBottom(GenerationContext& ctx, const PricePageParts& parts)
{
    return ctx.line(u"</TABLE></FORM></CENTER><BR>") && ctx.copyInsertFile(parts.insert2.trimmed()) &&
           ctx.line(creditFooter());
}

} // namespace zt
