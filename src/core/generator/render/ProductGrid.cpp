// The products grid of a price page: its header row and the bytes of each product's row.
#include "core/generator/render/ProductGrid.h"

#include "core/base/CodePage.h"
#include "core/generator/render/EmitHelpers.h"
#include "core/generator/render/GenerationContext.h"
#include "core/generator/render/PageBytes.h"
#include "core/pricelist/PriceCalc.h"
#include "core/pricelist/PriceListStore.h"
#include "core/settings/SettingNames.h"
#include "core/settings/ShopSettings.h"
#include "core/tables/Table.h"

#include <algorithm>
#include <cmath>

namespace zt {
namespace {

// These are matched exactly, case included, against the trimmed display order names. A name that
// matches none of them gets no header cell and no row column.
const QString kCode = QStringLiteral("Code");
const QString kQty = QStringLiteral("Qty");
const QString kDescription = QStringLiteral("Description");
const QString kExTax = QStringLiteral("Ex-Tax");
const QString kTaxInc = QStringLiteral("Tax-Inc");

// Must match the formName in PricePageFrame.cpp, because listPrefix builds the rows' references
// from this name.
QString formName(ShopSide side)
{
    return side == ShopSide::Retail ? QStringLiteral("RetailForm") : QStringLiteral("ReSellerForm");
}

} // namespace

// These settings are read once per grid. Accessible and phone pages are per side, but the ex-tax
// flag is the same for both sides. Index 1 of the display style is the alternative layout.
ProductGrid::ProductGrid(GenerationContext& ctx, ShopSide side)
    : m_ctx(ctx), m_settings(ctx.settings()), m_side(side),
      m_alternative(ctx.settings().index(setting::CategoryDisplayStyle) == 1),
      m_showEx(ctx.settings().flag(setting::ShowExTaxPrices)),
      m_access(ctx.settings().flag(setting::AccessiblePages, side)),
      m_phone(ctx.settings().flag(setting::PhonePages, side)), m_form(formName(side)),
      m_thumbPrefix(side == ShopSide::Reseller && ctx.settings().flag(setting::ResellerUsesRetailThumbnails)
                        ? QByteArrayLiteral("../")
                        : QByteArray())
{
}

// The mutable cache lets const members such as headerRow() fill it. Each key is looked up in the
// settings only once per grid, for the grid's side.
QString ProductGrid::colour(QStringView key) const
{
    const QString name = key.toString();
    auto it = m_colours.constFind(name);
    if (it == m_colours.constEnd())
        it = m_colours.insert(name, m_settings.htmlColour(QString(QStringLiteral("Spec/{S}") + name), m_side));
    return *it;
}

// Unlike colours, the texts are not cached; each header cell reads its own.
QString ProductGrid::escapedText(QStringView key) const
{
    return shopperText(m_settings.text(QString(QStringLiteral("Spec/{S}") + key.toString()), m_side));
}

// The alternative layout always uses this fixed order. Otherwise the user's display order is used
// as given: its count and names are not checked here.
QStringList ProductGrid::columnSequence() const
{
    if (m_alternative)
        return {kCode, kDescription, kQty, kExTax, kTaxInc};
    QStringList names = m_settings.displayOrder();
    for (QString& name : names)
        name = name.trimmed();
    return names;
}

QString ProductGrid::headerRow() const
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
        // The product heading spans two columns. In the alternative layout's rows, those two
        // columns are the description's first two and the quantity cell's two in the second line.
        row += QStringLiteral("<TD BGCOLOR=\"") + colour(u"HProdBG") + QStringLiteral("\" COLSPAN=2><FONT COLOR=\"") +
               colour(u"HProdTxt") + QStringLiteral("\"><B>") + escapedText(u"HProd") +
               QStringLiteral("</B></FONT></TD>");
        if (m_showEx)
            row += cell(u"HEx", u" ALIGN=CENTER");
        row += cell(u"HInc", u" ALIGN=CENTER");
    } else {
        // Ex-Tax is skipped when ex-tax prices are hidden, even if the display order lists it. The
        // rows skip it the same way.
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

void ProductGrid::prepare()
{
    // Pieces first, then the option sets. Both must be ready before rows are written on another
    // thread.
    preparePieces();
    if (!m_optionSetsLoaded)
        loadOptionSets();
}

bool ProductGrid::failOn(const QString& unencodable)
{
    // Page bytes write characters Windows-1252 lacks as references, so this is a reader's report of such a text.
    return m_ctx.fail(QStringLiteral("The text \"%1\" cannot be written in Windows-1252").arg(unencodable));
}

bool ProductGrid::preparePieces()
{
    if (m_piecesReady)
        return true;
    // The flag is set before building, so a settings text that cannot be encoded is met only once.
    // It is kept in unencodable, which every later row reports, and the method still returns true.
    m_piecesReady = true;
    Pieces& p = m_pieces;
    p.eol = m_ctx.out().lineEndBytes();
    // Append with Escape::None, because the texts put together below are already escaped or are
    // markup. Only the first text that cannot be encoded is kept.
    const auto encode = [&p](QByteArray& into, const QString& text) {
        if (!pagebytes::append(into, text, pagebytes::Escape::None, nullptr) && p.unencodable.isEmpty())
            p.unencodable = text;
    };
    const bool retail = m_side == ShopSide::Retail;
    // In the alternative layout, a row becomes two table lines. The code cell spans both lines,
    // and the description spans four columns, or three without ex-tax prices. The second line
    // holds the quantity over two columns, then the prices. Example with ex-tax: the first line is
    // 1 + 4 = 5 columns, and the second is 2 + 1 + 1 beside the code's column.
    const QString rowSpan = m_alternative ? QStringLiteral(" ROWSPAN=2") : QString();
    const QString descSpan =
        m_alternative ? (m_showEx ? QStringLiteral(" COLSPAN=4><B") : QStringLiteral(" COLSPAN=3><B")) : QString();
    const QString qtySpan = m_alternative ? QStringLiteral(" COLSPAN=2") : QString();

    // Built from the same sequence as the header row, so the cells line up with the header cells.
    // Unknown names add no column.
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
    // In the alternative layout, the description ends the first table line and opens the second.
    p.descClose = QByteArrayLiteral("</td>") + (m_alternative ? QByteArrayLiteral("</TR><TR>") : QByteArray()) + p.eol;
    // Retail and reseller write the same attributes, but in a different order.
    encode(p.qtyOpen, (retail ? QStringLiteral("<td ALIGN=CENTER") + qtySpan + QStringLiteral(" BGCOLOR=\"")
                              : QStringLiteral("<td") + qtySpan + QStringLiteral(" ALIGN=CENTER BGCOLOR=\"")) +
                          colour(u"DAddBG") + QStringLiteral("\">"));
    p.addOpen = QByteArrayLiteral("<INPUT TYPE=\"button\" onClick=\"self.parent.addtocart('");
    encode(p.listPrefix, QStringLiteral("self.document.") + m_form + QStringLiteral(".item"));
    // Ends with a space. assembleRow follows it with the product's name and closes the quote.
    if (m_access)
        encode(p.qtyLabelOpen, QStringLiteral(" ARIA-LABEL=\"") + escapedText(u"HQty") + QLatin1Char(' '));
    if (m_phone)
        encode(p.keypad, ModernPage::numberKeypad());
    // The add button's caption is written only where the grid has a Qty column.
    if (std::find(m_columns.begin(), m_columns.end(), Column::Qty) != m_columns.end())
        encode(p.addClose, QStringLiteral(")\" VALUE=\"") + m_settings.text(setting::AddButton, m_side) +
                               QStringLiteral("\"></td>"));
    // The line end is added even without a Qty column.
    p.addClose += p.eol;
    encode(p.exOpen, QStringLiteral("<TD ALIGN=RIGHT VALIGN=TOP BGCOLOR=\"") + colour(u"DExBG") +
                         QStringLiteral("\"><FONT COLOR=\"") + colour(u"DExTxt") + QStringLiteral("\">"));
    encode(p.incOpen, QStringLiteral("<TD ALIGN=RIGHT VALIGN=TOP BGCOLOR=\"") + colour(u"DIncBG") +
                          QStringLiteral("\"><FONT COLOR=\"") + colour(u"DIncTxt") + QStringLiteral("\">"));
    p.priceClose = QByteArrayLiteral("</FONT></TD>");
    return true;
}

// A settings text without a Windows-1252 code fails every row before any product is read. When no
// row is found, a non-empty table error is reported; otherwise the unencodable text is.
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

// Also fails at once on a file that has already failed or is closed, by passing an empty text to
// write(), so the error the file already holds is reported.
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
    case RowResult::Done:
        // Only a row that was written completely reports its thumbnail.
        if (productRow.hasThumbnail)
            usePicture(productRow);
        // The row's bytes are already among the file's pending bytes. When the raw write returns
        // false, the file's error text is handed to the context.
        return file.writeRaw(nullptr, 0) || m_ctx.fail(file.errorString());
    case RowResult::Unencodable: return failOn(unencodable);
    // Failed comes only from option sets that could not be loaded. Nothing further is reported
    // here.
    case RowResult::Failed: break;
    }
    return false;
}

ProductGrid::RowResult ProductGrid::assembleRow(pagebytes::Bytes& out, const ProductRow& productRow, int n,
                                                QString* unencodable)
{
    const Pieces& p = m_pieces;
    const ProductRow* row = &productRow;
    // Side index 0 is retail and 1 is reseller. It selects the row's prices and shipping.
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
            // Up to four option slots; -1 marks an empty slot. optionSet() may be what loads the
            // sets, so the failure flag is checked after each call.
            for (int k = 0; k < 4; ++k) {
                const qint64 id = row->optionSets[k];
                if (id == -1)
                    continue;
                const OptionSet* set = optionSet(id);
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
        // A nonzero display type gives a number box of that width. Example, with n 7 and type 3:
        // <INPUT NAME=item7 TYPE=INT MAXLENGTH=3 SIZE=3 VALUE="0">. A zero type gives a checkbox,
        // and then no keypad piece is written.
        case Column::Qty: {
            const qint64 dispType = row->dispType;
            out += p.qtyOpen;
            out += "<INPUT NAME=item";
            pagebytes::appendInteger(out, n);
            if (m_access) {
                out += p.qtyLabelOpen;
                out += row->piece(ProductRow::NameShopper);
                out += '"';
            }
            if (dispType != 0 && m_phone)
                out += p.keypad;
            if (dispType != 0) {
                out += " TYPE=INT MAXLENGTH=";
                pagebytes::appendInteger(out, dispType);
                out += " SIZE=";
                pagebytes::appendInteger(out, dispType);
                out += " VALUE=\"0\"> ";
            } else {
                out += " TYPE=checkbox> ";
            }
            // The twelve addtocart arguments come in this order: code, name, four option texts,
            // price with tax, price without, weight, quantity weight, shipping and the quantity
            // box's value or checked state.
            out += p.addOpen;
            out += row->piece(ProductRow::CodeScript);
            out += "','";
            out += row->piece(ProductRow::NameScript);
            out += "',";
            // Each set makes an argument such as 'Size:
            // '+self.document.RetailForm.item7sel1.options[self.document.RetailForm.item7sel1.selectedIndex].text,
            // and an empty slot makes ''. The '1' + k digit matches the k + 1 that the description
            // passes to appendSelect.
            for (int k = 0; k < 4; ++k) {
                const qint64 id = row->optionSets[k];
                const OptionSet* set = id == -1 ? nullptr : optionSet(id);
                if (!set) {
                    out += "'',";
                    continue;
                }
                // Checked here too, because the Qty column may come before Description, or be the
                // only one of the two in the display order.
                if (!set->unencodable.isEmpty())
                    return unencodableIn(unencodable, set->unencodable);
                out += '\'';
                out += set->scriptTitle;
                out += ": '+";
                for (int twice = 0; twice < 2; ++twice) {
                    out += p.listPrefix;
                    pagebytes::appendInteger(out, n);
                    out += "sel";
                    out += static_cast<char>('1' + k);
                    out.append(twice == 0 ? ".options[" : ".selectedIndex].text,");
                }
            }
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
        // Hidden ex-tax prices write no cell, matching the header row.
        case Column::ExTax:
            if (!m_showEx)
                break;
            out += p.exOpen;
            // When a price cannot be encoded, its display text is what gets reported.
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

// Writes nothing and returns false only for a set with a text that cannot be encoded. Otherwise it
// writes the head, the name item{n}sel{k}, the closing of the tag, a line end and the list's body.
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

QString ProductGrid::optionSetTitle(qint64 optionSetId)
{
    if (optionSetId == -1)
        return QString();
    const OptionSet* set = optionSet(optionSetId);
    return set ? set->title : QString();
}

// The name is taken as written in the row, so it has no "../" prefix; whether the prefix is used
// is passed separately. Lookup with fromRawData avoids a copy, and only a new name is copied into
// the set. Each name is reported once per grid, labelled with the product's code.
void ProductGrid::usePicture(const ProductRow& row)
{
    // The code cell's tail begins with the thumbnail's name, as written, up to the end of its IMG tag.
    const QByteArrayView tail = row.piece(ProductRow::CellTail);
    const qsizetype end = tail.indexOf(QByteArrayView("\" BORDER=0>"));
    const QByteArrayView name = end < 0 ? tail : tail.first(end);
    if (name.isEmpty() || m_thumbnails.contains(QByteArray::fromRawData(name.data(), name.size())))
        return;
    m_thumbnails.insert(name.toByteArray());
    const CodePage& codePage = CodePage::windows1252();
    const QByteArrayView code = row.piece(ProductRow::CodeScript);
    m_ctx.usePicture(codePage.decode(name.data(), name.size()),
                     QStringLiteral("product ") + codePage.decode(code.data(), code.size()), !m_thumbPrefix.isEmpty());
}

// With a thumbnail, the prefix goes between the cell's head and the file name. On accessible pages
// the product's name is put in as ALT text before the IMG tag's end. Example: a tail of pic.gif"
// BORDER=0> becomes pic.gif" ALT="Tea" BORDER=0>.
void ProductGrid::appendCodeCell(pagebytes::Bytes& out, const ProductRow& row) const
{
    out += row.piece(ProductRow::CellHead);
    if (row.hasThumbnail)
        out += m_thumbPrefix;
    const QByteArrayView tail = row.piece(ProductRow::CellTail);
    // Accessible pages name a thumbnail by its product.
    const qsizetype end = row.hasThumbnail && m_access ? tail.indexOf(QByteArrayView("\" BORDER=0>")) : -1;
    if (end < 0) {
        out += tail;
        return;
    }
    out += tail.first(end);
    out += "\" ALT=\"";
    out += row.piece(ProductRow::NameShopper);
    out += tail.sliced(end);
}

// Returns an empty text when the row cannot be read. readRow() leaves the row's bytes in
// m_scratch, so they are copied into the row before the cell is built, then decoded from
// Windows-1252.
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

} // namespace zt
