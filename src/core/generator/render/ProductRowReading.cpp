// The reading half of the products grid: the product fields a row reads, a product's row read from its table into
// the run's rows, and the list's option sets. Nothing here writes output: the rows may be read on one thread while
// another writes pages.
#include "core/generator/render/ProductGrid.h"
#include "core/pricelist/ListFields.h"

#include "core/base/CodePage.h"
#include "core/generator/render/GenerationContext.h"
#include "core/generator/render/PageBytes.h"
#include "core/pricelist/ListSchema.h"
#include "core/pricelist/PriceCalc.h"
#include "core/pricelist/PriceListStore.h"
#include "core/settings/ShopSettings.h"
#include "core/tables/Table.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace zt {

// Keeps the field indexes of one table, keyed by the table's address. A call with another table
// looks up every index again and replaces the cache, so reading two tables in turn rebuilds it on
// each switch. The returned reference stays valid only until the next call with a different table,
// and because the method is const, m_fields must be mutable.
const ProductGrid::Fields& ProductGrid::fieldsOf(const Table& product) const
{
    if (m_fields.table == &product)
        return m_fields;
    Fields f;
    f.table = &product;
    f.code = product.fieldIndex(field::ProductCode);
    f.product = product.fieldIndex(field::ProductName);
    f.pdesc = product.fieldIndex(field::Description);
    f.thumbnail = product.fieldIndex(field::Thumbnail);
    f.useBoth = product.fieldIndex(field::DisplayBoth);
    f.url = product.fieldIndex(field::UrlAddress);
    f.dispType = product.fieldIndex(field::QuantityType);
    f.weight = product.fieldIndex(field::Weight);
    f.qtyWeight = product.fieldIndex(field::QuantityWeight);
    f.buyPrice = product.fieldIndex(field::BuyPrice);
    f.taxRate = product.fieldIndex(field::TaxRate);
    f.retailMarkUp = product.fieldIndex(field::RetailMarkup);
    f.resellerMarkUp = product.fieldIndex(field::ResellerMarkup);
    f.ship[0] = product.fieldIndex(field::RetailShipping);
    f.ship[1] = product.fieldIndex(field::ResellerShipping);
    // The option and new-line fields are numbered from one: k = 0 looks up "OPTID1" and "NL1", and
    // k = 3 looks up "OPTID4" and "NL4".
    for (int k = 0; k < 4; ++k) {
        f.optId[k] = product.fieldIndex(QString(QStringLiteral("OPTID") + QString::number(k + 1)));
        f.newLine[k] = product.fieldIndex(QString(QStringLiteral("NL") + QString::number(k + 1)));
    }
    // The calculation method is read once, when the cache is built, so a later change of method is
    // not seen until a different table rebuilds the cache.
    f.method = m_ctx.data().calcMethod();
    m_fields = f;
    return m_fields;
}

// Writes the product's text pieces one after another into the shared scratch buffer and records in
// row->ends the byte offset where each piece ends, so a piece runs from the previous end to its
// own. The buffer is cleared on every call, so a caller must copy it out before the next read. On
// an unencodable text it returns false with *bad set, leaving the row only partly filled.
bool ProductGrid::readRow(const Table& product, ProductRow* row, QString* bad) const
{
    using pagebytes::Escape;
    const Fields& f = fieldsOf(product);
    pagebytes::Bytes& out = m_scratch;
    out.clear();
    quint32* end = row->ends;
    // On failure, *bad receives the whole untrimmed field text rather than the trimmed part that
    // failed, so bad must not be null whenever a text can fail.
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
    // The pieces go in a fixed order: code for scripts, name for shoppers, then name as plain
    // script text. With code "A1" and name "Tea", and no escaping that changes them, the three
    // ends are 2, 5 and 8.
    if (!put(trimmedCode, code, Escape::Script))
        return false;
    end[ProductRow::CodeScript] = quint32(out.size());
    if (!put(trimmedName, name, Escape::Shopper))
        return false;
    end[ProductRow::NameShopper] = quint32(out.size());
    if (!put(trimmedName, name, Escape::ScriptPlain))
        return false;
    end[ProductRow::NameScript] = quint32(out.size());
    // Each description line is written as "<br>" plus the line plus a line end. A null description
    // leaves DescLines equal to the NameScript end, which gives an empty piece.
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
    // The link opens only when the trimmed address is not empty, and the address is written with
    // no escaping.
    if (!url.isEmpty()) {
        out += "<A HREF=\"";
        if (!put(url, urlText, Escape::None))
            return false;
        out += "\" TARGET=\"ZTV2001\">";
    }
    row->hasThumbnail = !thumb.isEmpty();
    // Without a thumbnail, the head holds the link opening and the code, so the tail holds at most
    // "</A>".
    if (!row->hasThumbnail) {
        if (!put(trimmedCode, code, Escape::None))
            return false;
        end[ProductRow::CellHead] = quint32(out.size());
    } else {
        out += "<IMG SRC=\"";
        // With a thumbnail, the head ends right after the opening quote of SRC, before the picture
        // name.
        end[ProductRow::CellHead] = quint32(out.size());
        if (!put(thumb, thumbText, Escape::None))
            return false;
        out += "\" BORDER=0>";
        // When the display-both field is true, the code is added under the picture after a "<BR>".
        if (product.logical(f.useBoth)) {
            out += "<BR>";
            if (!put(trimmedCode, code, Escape::None))
                return false;
        }
    }
    if (!url.isEmpty())
        out += "</A>";
    end[ProductRow::CellTail] = quint32(out.size());

    for (int k = 0; k < 4; ++k) {
        row->optionSets[k] = product.integer(f.optId[k]);
        row->newLine[k] = product.logical(f.newLine[k]);
    }
    row->dispType = product.integer(f.dispType);
    row->weight = product.number(f.weight);
    row->qtyWeight = product.number(f.qtyWeight);
    // A missing price including tax becomes 0.0, while the prices excluding tax are stored as the
    // calculation returns them.
    const PriceCalc::ProductPrices prices =
        PriceCalc::product(product.number(f.buyPrice), product.number(f.taxRate), product.number(f.retailMarkUp),
                           product.number(f.resellerMarkUp), f.method);
    row->priceInc[0] = prices.priceInc.retail.value_or(0.0);
    row->priceInc[1] = prices.priceInc.reseller.value_or(0.0);
    row->priceEx[0] = prices.priceEx.retail;
    row->priceEx[1] = prices.priceEx.reseller;
    row->code = code.trimmed();
    row->ship[0] = product.number(f.ship[0]);
    row->ship[1] = product.number(f.ship[1]);
    return true;
}

// When the context keeps no rows, every call reuses the single member m_product, so the pointer
// returned by the previous call now shows the new product.
const ProductRow* ProductGrid::rowOf(const Table& product, QString* bad)
{
    ProductRows* kept = m_ctx.productRows();
    if (!kept) {
        if (!readRow(product, &m_product, bad))
            return nullptr;
        // The bytes are copied out of the scratch buffer because the next readRow clears it.
        m_product.bytes = m_scratch.toByteArray();
        return &m_product;
    }
    return readInto(product, *kept, bad);
}

// Rows are keyed by the table slot. A slot already present is returned without being read again,
// so during the run a product keeps the bytes from its first read.
const ProductRow* ProductGrid::readInto(const Table& product, ProductRows& rows, QString* bad)
{
    const qint64 slot = product.slot();
    if (const ProductRow* row = rows.find(slot))
        return row;
    ProductRow row;
    if (!readRow(product, &row, bad))
        return nullptr;
    // The new row's bytes are passed as a view of the scratch buffer, which readRow has just
    // filled for this product.
    return &rows.insert(slot, std::move(row), QByteArrayView(m_scratch.data(), m_scratch.size()));
}

// Builds the pieces and fills the field cache for this table before any row is read, so the first
// readRow does not have to build them.
void ProductGrid::prepareFor(const Table& product)
{
    preparePieces();
    fieldsOf(product);
}

// Option sets load on the first call. After a failed load, every call reports the same error to
// the context and returns null, whereas an identifier that simply is not found returns null
// without reporting a failure.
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

bool ProductGrid::loadOptionSets()
{
    using pagebytes::Escape;
    // The loaded flag is set before any check, so a load that fails is never tried again.
    m_optionSetsLoaded = true;
    if (!m_ctx.data().table(ListTable::OptionSets)) {
        m_optionSetsFailed = true;
        m_optionSetsError = QStringLiteral("The option set table of the list is not open");
        return false;
    }
    // A table of its own: the cursor of the list's option set table stays where the windows have it.
    const std::unique_ptr<Table> own = m_ctx.openReadOnly(ListTable::OptionSets, &m_optionSetsError);
    Table* sets = own.get();
    if (!sets) {
        m_optionSetsFailed = true;
        return false;
    }
    const QByteArray eol = m_ctx.out().lineEndBytes();
    // The first set of an identifier is the one found when the table is read from its first row.
    for (bool row = sets->first(); row; row = sets->next()) {
        const qint64 id = sets->integer(field::OptionSetId);
        // A repeated identifier is skipped, so later rows with that identifier are ignored.
        if (m_optionSets.contains(id))
            continue;
        OptionSet set;
        set.title = sets->text(field::OptionSetTitle);
        if (!sets->isNull(field::OptionLines))
            set.options = textLines(sets->text(field::OptionLines));
        // The selection list and the add button's title as page bytes, made once for every row that uses the set.
        const auto encode = [&set](QByteArray& into, QStringView text, Escape escape) {
            if (!pagebytes::append(into, text, escape, nullptr) && set.unencodable.isEmpty())
                set.unencodable = text.toString();
        };
        // Accessible pages put the list inside a LABEL with its title.
        if (m_access)
            set.selectHead += "<LABEL>";
        encode(set.selectHead, QStringView(set.title).trimmed(), Escape::Shopper);
        // The head stops inside the NAME value, right after "item", leaving the attribute open for
        // whatever follows it.
        set.selectHead += ": <SELECT NAME=\"item";
        for (const QString& option : std::as_const(set.options)) {
            set.selectBody += "<OPTION>";
            encode(set.selectBody, QStringView(option).trimmed(), Escape::Shopper);
            set.selectBody += eol;
        }
        set.selectBody += m_access ? "</SELECT></LABEL>" : "</SELECT>";
        set.selectBody += eol;
        // The script title is encoded from the untrimmed title, while the select head uses the
        // trimmed one.
        encode(set.scriptTitle, set.title, Escape::ScriptPlain);
        m_optionSets.insert(id, set);
    }
    // An error string left after the loop tells a read error apart from reaching the end of the
    // table. The sets read before the error stay in m_optionSets, but optionSet still reports the
    // failure.
    if (!sets->errorString().isEmpty()) {
        m_optionSetsFailed = true;
        m_optionSetsError = sets->errorString();
        return false;
    }
    return true;
}

} // namespace zt
