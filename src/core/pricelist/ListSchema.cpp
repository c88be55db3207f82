#include "core/pricelist/ListSchema.h"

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

// Widths of the dBASE number fields: amounts keep eight decimals in 19 places (the widest
// dBASE III number other tools accept), keys and codes are whole.
FieldDef amount(const char* name)
{
    return FieldDef::dbase(QString::fromLatin1(name), 'N', 19, 8);
}
FieldDef whole(const char* name, int width = 10)
{
    return FieldDef::dbase(QString::fromLatin1(name), 'N', width, 0);
}
FieldDef chars(const char* name, int width)
{
    return FieldDef::dbase(QString::fromLatin1(name), 'C', width);
}
FieldDef flag(const char* name)
{
    return FieldDef::dbase(QString::fromLatin1(name), 'L', 1);
}
FieldDef memo(const char* name)
{
    return FieldDef::dbase(QString::fromLatin1(name), 'M', 10);
}
FieldDef px(const char* name, char type, int size = 0)
{
    return FieldDef::paradox(QString::fromLatin1(name), type, size);
}

} // namespace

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

QString stem(NameSet set, ListTable table)
{
    return QString::fromLatin1(kStems[set][index(table)]);
}

bool isDbase(ListTable table)
{
    return table == ListTable::Products || table == ListTable::Categories || table == ListTable::OptionSets;
}

QString fileName(NameSet set, ListTable table)
{
    return stem(set, table) + (isDbase(table) ? QStringLiteral(".Dbf") : QStringLiteral(".db"));
}

const std::array<ListTable, kTableCount>& tableCopyOrder()
{
    using enum ListTable;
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
        return {chars("CODE", 25),
                chars("PRODUCT", 80),
                whole("CATID"),
                amount("BUYPRICE"),
                amount("TAXRATE"),
                amount("NORMALMU"),
                amount("RESELLERMU"),
                chars("URLADDRESS", 250),
                flag("NSPEC"),
                flag("RSPEC"),
                whole("NSHIP", 3),
                whole("RSHIP", 3),
                chars("THUMBNAIL", 30),
                flag("USEBOTH"),
                amount("WEIGHT"),
                amount("QTYWEIGHT"),
                whole("OPTID1"),
                whole("OPTID2"),
                whole("OPTID3"),
                whole("OPTID4"),
                flag("NL1"),
                flag("NL2"),
                flag("NL3"),
                flag("NL4"),
                memo("PDESC"),
                whole("DISPTYPE", 6)};
    case Categories:
        return {chars("CATEGORY", 40), whole("CATID"),      chars("PICFILE", 40),
                chars("NHTML1", 40),   chars("NHTML2", 40), chars("RHTML1", 40),
                chars("RHTML2", 40),   memo("NABOUT"),      memo("RABOUT")};
    case OptionSets: return {whole("OPTID"), chars("DISPTITLE", 30), memo("OPTIONS")};
    case TaxRegions: return {px("Region", 'A', 40), px("Rate", 'N'), px("Use", 'L'), px("CantDelete", 'L')};
    case PriceSheet:
        return {px("BuyPrice", '$'),   px("TaxRate", 'N'),    px("Weight", 'I'),
                px("QtyWeight", 'I'),  px("NMUpRate", 'N'),   px("RMUpRate", 'N'),
                px("NMUpAmount", '$'), px("RMUpAmount", '$'), px("UseAmount", 'L')};
    case RetailDeliveryMethods:
    case ResellerDeliveryMethods: return {px("Use", 'L'), px("Name", 'A', 40), px("Charge", '$')};
    case RetailPersonalDetails:
    case ResellerPersonalDetails: return {px("Use", 'L'), px("Name", 'A', 40), px("Max", 'I'), px("Size", 'I')};
    case RetailPaymentMethods:
    case ResellerPaymentMethods: return {px("Use", 'L'), px("Name", 'A', 40)};
    case RetailShipping:
    case ResellerShipping:
        return {px("RangeTo", 'I'), px("OField", 'I'), px("A", '$'), px("B", '$'),
                px("C", '$'),       px("D", '$'),      px("E", '$'), px("F", '$')};
    default: return {};
    }
}

FieldList registryFields()
{
    return {chars("PLNAME", 40),   chars("DBPATH", 25),   whole("NEXTCATID"),      whole("NEXTOPTID"),
            whole("CALCMETH", 3),  chars("UGVERSION", 3), chars("APTHUMB", 40),    flag("APBOTH"),
            flag("APNSPEC"),       flag("APRSPEC"),       chars("APURLADDR", 250), whole("APSDESC", 3),
            amount("APBUYPRICE"),  chars("BWGHT", 10),    chars("MWGHT", 10),      amount("BPERMWGHT"),
            amount("DEFTAX"),      amount("DEFNMUP"),     amount("DEFRMUP"),       whole("DEFNSHIP", 3),
            whole("DEFRSHIP", 3),  amount("DEFWEIGHT"),   amount("DEFQWEIGHT"),    whole("DEFQTYPE", 3),
            whole("TAXOPTION", 3), chars("RNSHIPOPT", 6)};
}

FieldList oldProductFields()
{
    return {chars("CODE", 25),   chars("CATEGORY", 40), chars("PRODUCT", 80), amount("BUYPRICE"),
            amount("TAXRATE"),   amount("NORMALMU"),    amount("RESELLERMU"), chars("URLADDRESS", 250),
            flag("NSPEC"),       flag("RSPEC"),         whole("NSHIP", 3),    whole("RSHIP", 3),
            amount("WEIGHT"),    amount("QTYWEIGHT"),   flag("USEBOTH"),      chars("THUMBNAIL", 30),
            chars("PNAME1", 30), chars("PNAME2", 30),   chars("PNAME3", 30),  chars("PNAME4", 30),
            memo("POPT1"),       memo("POPT2"),         memo("POPT3"),        memo("POPT4"),
            flag("NL1"),         flag("NL2"),           flag("NL3"),          flag("NL4"),
            memo("PDESC"),       whole("DISPTYPE", 6)};
}

FieldList oldCategoryFields()
{
    return {chars("CATEGORY", 40), chars("PICFILE", 40), chars("NHTML1", 40), chars("NHTML2", 40),
            chars("RHTML1", 40),   chars("RHTML2", 40),  memo("NABOUT"),      memo("RABOUT")};
}

} // namespace zt::ListSchema
