#pragma once

#include "core/tables/FieldDef.h"

#include <QString>
#include <QStringList>

#include <array>

namespace zt {

// The tables of a price list and of the registry: names, template sets and fields.
namespace ListSchema {

constexpr int kTableCount = 13;

// Column numbers (0-based) of the thirteen tables, in the order of the name sets.
enum TableColumn {
    PriceLst = 0,
    CatPics,
    SelOpts,
    TaxRegions,
    TmpPriceDetails,
    NDMeth,
    NPDet,
    NPMeth,
    RDMeth,
    RPDet,
    RPMeth,
    NShip,
    RShip,
};

// The name sets: 0 the list's own names, 1 the sample templates, 2 the empty templates.
enum NameSet { ListNameSet = 0, SampleTemplateSet = 1, EmptyTemplateSet = 2 };

// Stem of a table in a name set.
QString stem(NameSet set, int column);
// File name of a table of a name set: stem + ".Dbf" (dBASE tables) or ".db" (Paradox tables).
QString fileName(NameSet set, int column);
bool isDbase(int column);

// The order in which a whole name set is visited; the first seven are the tables an
// upgrade of an older list creates anew (products, categories, option sets, tax regions,
// the price sheet and the two range tables).
const std::array<int, kTableCount>& tableCopyOrder();
constexpr int kFirstSevenCount = 7;

// Fields of each table as this program creates them.
FieldList fields(int column);
// Fields of the registry "Sequences.Dbf".
FieldList registryFields();

// The older (1.1e) layouts of the product and category tables, read by the upgrade.
FieldList oldProductFields();
FieldList oldCategoryFields();

} // namespace ListSchema
} // namespace zt
