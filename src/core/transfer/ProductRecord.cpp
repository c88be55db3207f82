/*
 * Holds what export, import planning and import writing share: finding the product table's fields
 * by name, turning a row or a list of field values into ProductValues, and comparing products as
 * they would be stored. A ProductFields must be built from the table and pass complete() before
 * readProduct or fromValues use its indexes. Amount comparisons round to eight decimals, the
 * stored precision.
 */
#include "core/transfer/ProductRecord.h"

#include "core/pricelist/ListFields.h"
#include "core/pricelist/PriceListStore.h"
#include "core/tables/Table.h"

#include <cmath>

namespace zt::ProductTransfer {

using namespace ListSchema;

// Lets callers write return failWith(error, ...); with a null error the message is dropped.
bool failWith(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

std::unique_ptr<Table> openReadOnly(PriceListStore& data, ListTable listTable, QString* error)
{
    // Opens the file named for listTable in the list's folder; on failure the result is null and
    // error carries Table::open's message.
    auto table = Table::open(data.listPath(fileName(ListNameSet, listTable)), error, Table::Access::ReadOnly);
    return table;
}

// Each index is -1 when the table has no field of that name; the option-set and new-line fields
// are looked up as OPTID1 to OPTID4 and NL1 to NL4.
ProductFields::ProductFields(const Table& t)
{
    code = t.fieldIndex(field::ProductCode);
    product = t.fieldIndex(field::ProductName);
    catId = t.fieldIndex(field::CategoryId);
    buy = t.fieldIndex(field::BuyPrice);
    tax = t.fieldIndex(field::TaxRate);
    retail = t.fieldIndex(field::RetailMarkup);
    reseller = t.fieldIndex(field::ResellerMarkup);
    url = t.fieldIndex(field::UrlAddress);
    nSpec = t.fieldIndex(field::RetailSpecial);
    rSpec = t.fieldIndex(field::ResellerSpecial);
    nShip = t.fieldIndex(field::RetailShipping);
    rShip = t.fieldIndex(field::ResellerShipping);
    thumbnail = t.fieldIndex(field::Thumbnail);
    useBoth = t.fieldIndex(field::DisplayBoth);
    weight = t.fieldIndex(field::Weight);
    qtyWeight = t.fieldIndex(field::QuantityWeight);
    dispType = t.fieldIndex(field::QuantityType);
    desc = t.fieldIndex(field::Description);
    for (int i = 0; i < 4; ++i) {
        opt[i] = t.fieldIndex(QStringLiteral("OPTID%1").arg(i + 1));
        nl[i] = t.fieldIndex(QStringLiteral("NL%1").arg(i + 1));
    }
}

bool ProductFields::complete() const
{
    // Every scalar index and all eight option and new-line indexes must be found; a single missing
    // field makes the table unusable for a transfer.
    for (int f : {code, product, catId, buy, tax, retail, reseller, url, nSpec, rSpec, nShip, rShip, thumbnail, useBoth,
                  weight, qtyWeight, dispType, desc}) {
        if (f < 0)
            return false;
    }
    for (int i = 0; i < 4; ++i) {
        if (opt[i] < 0 || nl[i] < 0)
            return false;
    }
    return true;
}

// Reads the row the table currently stands on; the caller has positioned it and checked
// complete().
ProductValues readProduct(const Table& t, const ProductFields& f)
{
    ProductValues v;
    v.code = t.text(f.code);
    v.product = t.text(f.product);
    v.description = t.text(f.desc);
    v.url = t.text(f.url);
    v.thumbnail = t.text(f.thumbnail);
    v.catId = t.integer(f.catId);
    v.buyPrice = t.number(f.buy);
    v.taxFactor = t.number(f.tax);
    v.retailMarkUp = t.number(f.retail);
    v.resellerMarkUp = t.number(f.reseller);
    v.weight = t.number(f.weight);
    v.qtyWeight = t.number(f.qtyWeight);
    // Shipping classes and the quantity type are stored as numbers and narrowed to int.
    v.retailShipping = static_cast<int>(t.integer(f.nShip));
    v.resellerShipping = static_cast<int>(t.integer(f.rShip));
    v.quantityType = static_cast<int>(t.integer(f.dispType));
    v.useBoth = t.logical(f.useBoth);
    v.retailSpecial = t.logical(f.nSpec);
    v.resellerSpecial = t.logical(f.rSpec);
    for (int i = 0; i < 4; ++i) {
        v.optionId[i] = t.integer(f.opt[i]);
        v.newLine[i] = t.logical(f.nl[i]);
    }
    return v;
}

ProductValues fromValues(const QList<QVariant>& values, const ProductFields& f)
{
    // values is indexed by field index, so it must hold every field of the row, as value(i) gives
    // them for i below fieldCount; an invalid QVariant converts to an empty string, 0 or false.
    auto at = [&values](int field) { return values[field]; };
    ProductValues v;
    v.code = at(f.code).toString();
    v.product = at(f.product).toString();
    v.description = at(f.desc).toString();
    v.url = at(f.url).toString();
    v.thumbnail = at(f.thumbnail).toString();
    v.catId = at(f.catId).toLongLong();
    v.buyPrice = at(f.buy).toDouble();
    v.taxFactor = at(f.tax).toDouble();
    v.retailMarkUp = at(f.retail).toDouble();
    v.resellerMarkUp = at(f.reseller).toDouble();
    v.weight = at(f.weight).toDouble();
    v.qtyWeight = at(f.qtyWeight).toDouble();
    v.retailShipping = at(f.nShip).toInt();
    v.resellerShipping = at(f.rShip).toInt();
    v.quantityType = at(f.dispType).toInt();
    v.useBoth = at(f.useBoth).toBool();
    v.retailSpecial = at(f.nSpec).toBool();
    v.resellerSpecial = at(f.rSpec).toBool();
    for (int i = 0; i < 4; ++i) {
        v.optionId[i] = at(f.opt[i]).toLongLong();
        v.newLine[i] = at(f.nl[i]).toBool();
    }
    return v;
}

bool sameAmount(double a, double b)
{
    // Both sides are scaled to integers at eight decimals: 1.000000004 and 1 both give 100000000
    // and are equal, while 1.000000006 gives 100000001 and is not.
    return std::llround(a * 1e8) == std::llround(b * 1e8);
}

bool sameProduct(const ProductValues& a, const ProductValues& b)
{
    // The indexes of names still to be created are compared too, so a product whose category is
    // still to be made never equals a stored product, whose newCategory is -1.
    if (a.code != b.code || a.product != b.product || a.description != b.description || a.url != b.url ||
        a.thumbnail != b.thumbnail || a.catId != b.catId || a.newCategory != b.newCategory ||
        !sameAmount(a.buyPrice, b.buyPrice) || !sameAmount(a.taxFactor, b.taxFactor) ||
        !sameAmount(a.retailMarkUp, b.retailMarkUp) || !sameAmount(a.resellerMarkUp, b.resellerMarkUp) ||
        !sameAmount(a.weight, b.weight) || !sameAmount(a.qtyWeight, b.qtyWeight) ||
        a.retailShipping != b.retailShipping || a.resellerShipping != b.resellerShipping ||
        a.quantityType != b.quantityType || a.useBoth != b.useBoth || a.retailSpecial != b.retailSpecial ||
        a.resellerSpecial != b.resellerSpecial)
        return false;
    return a.optionId == b.optionId && a.newOptionSet == b.newOptionSet && a.newLine == b.newLine;
}

} // namespace zt::ProductTransfer
