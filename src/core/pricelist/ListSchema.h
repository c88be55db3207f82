#pragma once

#include "core/base/ShopSide.h"
#include "core/tables/FieldDef.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>

namespace zt {

// The thirteen tables of a price list, in the order of the name sets. The file stems are data
// of the name sets (ListSchema::stem), never identifiers.
enum class ListTable {
    Products,                // PriceLst.Dbf: the products, with prices, shipping and option sets
    Categories,              // CatPics.Dbf: the categories with their pictures and page texts
    OptionSets,              // SelOpts.Dbf: the option sets a product offers (title and option lines)
    TaxRegions,              // TaxRegions.db: tax regions with their rates
    PriceSheet,              // TmpPriceDetails.db: the one-row sheet the product editor computes prices in
    RetailDeliveryMethods,   // NDMeth.db
    RetailPersonalDetails,   // NPDet.db: the fields a retail customer fills in at the checkout
    RetailPaymentMethods,    // NPMeth.db
    ResellerDeliveryMethods, // RDMeth.db
    ResellerPersonalDetails, // RPDet.db
    ResellerPaymentMethods,  // RPMeth.db
    RetailShipping,          // NShip.db: shipping-and-handling charges by weight or quantity range
    ResellerShipping,        // RShip.db
};

// The tables of a price list and of the registry: names, template sets and fields.
namespace ListSchema {

constexpr int kTableCount = 13;

// The position of a table in the name sets and in per-table arrays.
constexpr std::size_t index(ListTable table)
{
    return static_cast<std::size_t>(table);
}

// The checkout and shipping tables of one side of the shop.
ListTable deliveryMethods(ShopSide side);
ListTable personalDetails(ShopSide side);
ListTable paymentMethods(ShopSide side);
ListTable shipping(ShopSide side);

// The name sets: 0 the list's own names, 1 the sample templates, 2 the empty templates.
enum NameSet { ListNameSet = 0, SampleTemplateSet = 1, EmptyTemplateSet = 2 };

// Stem of a table in a name set.
QString stem(NameSet set, ListTable table);
// File name of a table of a name set: stem + ".Dbf" (dBASE tables) or ".db" (Paradox tables).
QString fileName(NameSet set, ListTable table);
bool isDbase(ListTable table);

// The order in which a whole name set is visited; the first seven are the tables an
// upgrade of an older list creates anew (products, categories, option sets, tax regions,
// the price sheet and the two range tables).
const std::array<ListTable, kTableCount>& tableCopyOrder();
constexpr int kFirstSevenCount = 7;

// Fields of each table as this program creates them.
FieldList fields(ListTable table);
// Fields of the registry "Sequences.Dbf".
FieldList registryFields();

// The older (1.1e) layouts of the product and category tables, read by the upgrade.
FieldList oldProductFields();
FieldList oldCategoryFields();

} // namespace ListSchema
} // namespace zt
