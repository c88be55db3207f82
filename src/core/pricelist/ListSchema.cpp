/*
 * Names and lays out the tables of a price list. Each table has a stem in one of three name sets;
 * that stem plus an extension chosen by storage kind gives its file name. The field builders turn
 * a name and width into a dBASE or Paradox field, and the layout functions use them to describe
 * the current tables, the registry row and the older product and category tables. Nothing here
 * keeps state except the static copy order, so any function can be called at any time.
 */
#include "core/pricelist/ListSchema.h"

#include "core/pricelist/ListFields.h"

namespace zt::ListSchema {
namespace {

// Stems of the thirteen tables in each name set, in ListTable order.
const char* const kStems[3][kTableCount] = {
    {"PriceLst", "CatPics", "SelOpts", "TaxRegions", "TmpPriceDetails", "NDMeth", "NPDet", "NPMeth", "RDMeth", "RPDet",
     "RPMeth", "NShip", "RShip"},
    {"Pl3", "cp3", "opts3", "TaxRegions", "TmpPriceDetails", "NDMeth", "NPDet", "NPMeth", "RDMeth", "RPDet", "RPMeth",
     "NShip", "RShip"},
    {"Pl2", "cp2", "opts2", "TaxRegions", "TmpPriceDetails", "NDM2", "NPD2", "NPM2", "RDM2", "RPD2", "RPM2", "NS2",
     "RS2"},
};

// Widths of the dBASE number fields: amounts keep eight decimals in 19 places
// (the widest dBASE III number other tools accept), keys and codes are whole.
FieldDef amount(QStringView name)
{
    // Width 19 counts the sign and decimal point, so 8 decimals leave 10 places for the sign and
    // whole digits, e.g. -123456789.12345678 fills all 19.
    return FieldDef::dbase(name.toString(), 'N', 19, 8);
}
FieldDef whole(QStringView name, int width = 10)
{
    // Keys default to 10 digits; small codes such as shipping classes and calculation methods are
    // given 3, the quantity type 6.
    return FieldDef::dbase(name.toString(), 'N', width, 0);
}
FieldDef chars(QStringView name, int width)
{
    return FieldDef::dbase(name.toString(), 'C', width);
}
FieldDef flag(QStringView name)
{
    // A logical field holds one character.
    return FieldDef::dbase(name.toString(), 'L', 1);
}
FieldDef memo(QStringView name)
{
    // Memo text lives outside the record; the field keeps the fixed 10-character width used for
    // memo references.
    return FieldDef::dbase(name.toString(), 'M', 10);
}
FieldDef px(const char* name, char type, int size = 0)
{
    // Size matters only for the alpha 'A' fields, which pass 40; the other types pass nothing and
    // keep 0.
    return FieldDef::paradox(QString::fromLatin1(name), type, size);
}

} // namespace

// Any side other than Retail gives the reseller table; the three functions below follow the same
// rule.
ListTable deliveryMethods(ShopSide side)
{
    return side == ShopSide::Retail ? ListTable::RetailDeliveryMethods : ListTable::ResellerDeliveryMethods;
}

ListTable personalDetails(ShopSide side)
{
    return side == ShopSide::Retail ? ListTable::RetailPersonalDetails : ListTable::ResellerPersonalDetails;
}

ListTable paymentMethods(ShopSide side)
{
    return side == ShopSide::Retail ? ListTable::RetailPaymentMethods : ListTable::ResellerPaymentMethods;
}

ListTable shipping(ShopSide side)
{
    return side == ShopSide::Retail ? ListTable::RetailShipping : ListTable::ResellerShipping;
}

// The set picks a row of kStems and the table its column, so set must be one of the three rows and
// table one of the thirteen ListTable values.
QString stem(NameSet set, ListTable table)
{
    return QString::fromLatin1(kStems[set][index(table)]);
}

// Only products, categories and option sets are dBASE; every other table is Paradox.
bool isDbase(ListTable table)
{
    return table == ListTable::Products || table == ListTable::Categories || table == ListTable::OptionSets;
}

QString fileName(NameSet set, ListTable table)
{
    // Products in the second name set gives "Pl3.Dbf"; TaxRegions gives "TaxRegions.db" in all
    // three sets.
    return stem(set, table) + (isDbase(table) ? QStringLiteral(".Dbf") : QStringLiteral(".db"));
}

const std::array<ListTable, kTableCount>& tableCopyOrder()
{
    using enum ListTable;
    // Unlike ListTable order, the two shipping tables come right after the price sheet. The array
    // is static, so the returned reference stays valid for the whole run.
    static const std::array<ListTable, kTableCount> order{Products,
                                                          Categories,
                                                          OptionSets,
                                                          TaxRegions,
                                                          PriceSheet,
                                                          RetailShipping,
                                                          ResellerShipping,
                                                          RetailDeliveryMethods,
                                                          RetailPersonalDetails,
                                                          RetailPaymentMethods,
                                                          ResellerDeliveryMethods,
                                                          ResellerPersonalDetails,
                                                          ResellerPaymentMethods};
    return order;
}

FieldList fields(ListTable table)
{
    using enum ListTable;
    switch (table) {
    case Products:
        // The order of this list is the column order of the table built from it, so inserting a
        // field moves all that follow.
        return {chars(field::ProductCode, 25), chars(field::ProductName, 80),   whole(field::CategoryId),
                amount(field::BuyPrice),       amount(field::TaxRate),          amount(field::RetailMarkup),
                amount(field::ResellerMarkup), chars(field::UrlAddress, 250),   flag(field::RetailSpecial),
                flag(field::ResellerSpecial),  whole(field::RetailShipping, 3), whole(field::ResellerShipping, 3),
                chars(field::Thumbnail, 30),   flag(field::DisplayBoth),        amount(field::Weight),
                amount(field::QuantityWeight), whole(field::OptionSetId1),      whole(field::OptionSetId2),
                whole(field::OptionSetId3),    whole(field::OptionSetId4),      flag(field::OptionNewLine1),
                flag(field::OptionNewLine2),   flag(field::OptionNewLine3),     flag(field::OptionNewLine4),
                memo(field::Description),      whole(field::QuantityType, 6)};
    case Categories:
        return {chars(field::CategoryName, 40),  whole(field::CategoryId),      chars(field::CategoryPicture, 40),
                chars(field::RetailHtml1, 40),   chars(field::RetailHtml2, 40), chars(field::ResellerHtml1, 40),
                chars(field::ResellerHtml2, 40), memo(field::RetailAbout),      memo(field::ResellerAbout)};
    // All the lines of an option set are held in a single memo.
    case OptionSets: return {whole(field::OptionSetId), chars(field::OptionSetTitle, 30), memo(field::OptionLines)};
    // Paradox layouts name their fields directly instead of through the field constants used for
    // the dBASE tables.
    case TaxRegions: return {px("Region", 'A', 40), px("Rate", 'N'), px("Use", 'L'), px("CantDelete", 'L')};
    case PriceSheet:
        return {px("BuyPrice", '$'),   px("TaxRate", 'N'),    px("Weight", 'I'),
                px("QtyWeight", 'I'),  px("NMUpRate", 'N'),   px("RMUpRate", 'N'),
                px("NMUpAmount", '$'), px("RMUpAmount", '$'), px("UseAmount", 'L')};
    case RetailDeliveryMethods:
    // Retail and reseller variants of the delivery, personal-details, payment and shipping tables
    // share one layout, so each pair of cases falls through to one return.
    case ResellerDeliveryMethods: return {px("Use", 'L'), px("Name", 'A', 40), px("Charge", '$')};
    case RetailPersonalDetails:
    case ResellerPersonalDetails: return {px("Use", 'L'), px("Name", 'A', 40), px("Max", 'I'), px("Size", 'I')};
    case RetailPaymentMethods:
    case ResellerPaymentMethods: return {px("Use", 'L'), px("Name", 'A', 40)};
    case RetailShipping:
    case ResellerShipping:
        return {px("RangeTo", 'I'), px("OField", 'I'), px("A", '$'), px("B", '$'),
                px("C", '$'),       px("D", '$'),      px("E", '$'), px("F", '$')};
    // A value outside the named cases gets an empty field list.
    default: return {};
    }
}

FieldList registryFields()
{
    // One registry row describes one list: its name and folder, the next free category and
    // option-set keys, the calculation method, the values applied to products and the defaults for
    // new ones.
    return {chars(field::ListName, 40),
            chars(field::ListFolder, 25),
            whole(field::NextCategoryId),
            whole(field::NextOptionSetId),
            whole(field::CalcMethod, 3),
            chars(field::UpgradeVersion, 3),
            chars(field::ApplyThumbnail, 40),
            flag(field::ApplyDisplayBoth),
            flag(field::ApplyRetailSpecial),
            flag(field::ApplyResellerSpecial),
            chars(field::ApplyUrlAddress, 250),
            whole(field::ApplyShortDescription, 3),
            amount(field::ApplyBuyPrice),
            chars(field::BaseWeightUnit, 10),
            chars(field::MajorWeightUnit, 10),
            amount(field::BaseUnitsPerMajor),
            amount(field::DefaultTaxRate),
            amount(field::DefaultRetailMarkup),
            amount(field::DefaultResellerMarkup),
            whole(field::DefaultRetailShipping, 3),
            whole(field::DefaultResellerShipping, 3),
            amount(field::DefaultWeight),
            amount(field::DefaultQuantityWeight),
            whole(field::DefaultQuantityType, 3),
            whole(field::TaxOption, 3),
            chars(field::ShippingOptions, 6)};
}

FieldList oldProductFields()
{
    // The older product layout has no CategoryId or OptionSetId fields: each product holds its
    // category name and up to four option titles and their lines itself, in the PNAME and POPT
    // fields.
    return {chars(field::ProductCode, 25),
            chars(field::CategoryName, 40),
            chars(field::ProductName, 80),
            amount(field::BuyPrice),
            amount(field::TaxRate),
            amount(field::RetailMarkup),
            amount(field::ResellerMarkup),
            chars(field::UrlAddress, 250),
            flag(field::RetailSpecial),
            flag(field::ResellerSpecial),
            whole(field::RetailShipping, 3),
            whole(field::ResellerShipping, 3),
            amount(field::Weight),
            amount(field::QuantityWeight),
            flag(field::DisplayBoth),
            chars(field::Thumbnail, 30),
            chars(u"PNAME1", 30),
            chars(u"PNAME2", 30),
            chars(u"PNAME3", 30),
            chars(u"PNAME4", 30),
            memo(u"POPT1"),
            memo(u"POPT2"),
            memo(u"POPT3"),
            memo(u"POPT4"),
            flag(field::OptionNewLine1),
            flag(field::OptionNewLine2),
            flag(field::OptionNewLine3),
            flag(field::OptionNewLine4),
            memo(field::Description),
            whole(field::QuantityType, 6)};
}

FieldList oldCategoryFields()
{
    // The older category layout has no CategoryId, so a category there is known only by its name.
    return {chars(field::CategoryName, 40), chars(field::CategoryPicture, 40), chars(field::RetailHtml1, 40),
            chars(field::RetailHtml2, 40),  chars(field::ResellerHtml1, 40),   chars(field::ResellerHtml2, 40),
            memo(field::RetailAbout),       memo(field::ResellerAbout)};
}

} // namespace zt::ListSchema
