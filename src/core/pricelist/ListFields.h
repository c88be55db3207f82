/*
 * Gives, as compile-time string views, the names that the list's three dBASE tables and the
 * registry table store on the disk, grouped by table. Code refers to a field by one of these
 * constants and never by a literal of its own.
 */
#pragma once

#include <QStringView>

// The names of the fields of the list's dBASE tables and of the registry, as stored in the
// files. ListSchema builds the tables from the same names, so a field and its name here
// cannot drift apart. The table engine matches names without regard to case.
namespace zt::field {

// ---- products (PriceLst.Dbf)
inline constexpr QStringView ProductCode = u"CODE";
// Each name is a QStringView over a char16_t literal with static storage, so it needs no
// allocation and stays valid for the whole program; inline constexpr gives one definition to every
// translation unit that includes this header.
inline constexpr QStringView ProductName = u"PRODUCT";
inline constexpr QStringView CategoryId = u"CATID"; // also the key of the categories
inline constexpr QStringView BuyPrice = u"BUYPRICE";
inline constexpr QStringView TaxRate = u"TAXRATE";
inline constexpr QStringView RetailMarkup = u"NORMALMU";
// dBASE field names hold at most ten characters; this one and several others use all ten, so a
// renamed or added field must keep within that limit.
inline constexpr QStringView ResellerMarkup = u"RESELLERMU";
inline constexpr QStringView UrlAddress = u"URLADDRESS";
inline constexpr QStringView RetailSpecial = u"NSPEC";
inline constexpr QStringView ResellerSpecial = u"RSPEC";
inline constexpr QStringView RetailShipping = u"NSHIP";
inline constexpr QStringView ResellerShipping = u"RSHIP";
inline constexpr QStringView Thumbnail = u"THUMBNAIL";
inline constexpr QStringView DisplayBoth = u"USEBOTH";
inline constexpr QStringView Weight = u"WEIGHT";
inline constexpr QStringView QuantityWeight = u"QTYWEIGHT";
inline constexpr QStringView OptionSetId1 = u"OPTID1";
inline constexpr QStringView OptionSetId2 = u"OPTID2";
inline constexpr QStringView OptionSetId3 = u"OPTID3";
inline constexpr QStringView OptionSetId4 = u"OPTID4";
inline constexpr QStringView OptionNewLine1 = u"NL1";
inline constexpr QStringView OptionNewLine2 = u"NL2";
inline constexpr QStringView OptionNewLine3 = u"NL3";
inline constexpr QStringView OptionNewLine4 = u"NL4";
inline constexpr QStringView Description = u"PDESC";
inline constexpr QStringView QuantityType = u"DISPTYPE";

// ---- categories (CatPics.Dbf); the key is CategoryId
inline constexpr QStringView CategoryName = u"CATEGORY";
inline constexpr QStringView CategoryPicture = u"PICFILE";
inline constexpr QStringView RetailHtml1 = u"NHTML1";
inline constexpr QStringView RetailHtml2 = u"NHTML2";
inline constexpr QStringView ResellerHtml1 = u"RHTML1";
inline constexpr QStringView ResellerHtml2 = u"RHTML2";
inline constexpr QStringView RetailAbout = u"NABOUT";
inline constexpr QStringView ResellerAbout = u"RABOUT";

// ---- option sets (SelOpts.Dbf)
inline constexpr QStringView OptionSetId = u"OPTID";
// Field names only have to differ within their own table, so another table may use the same name
// for another field.
inline constexpr QStringView OptionSetTitle = u"DISPTITLE";
inline constexpr QStringView OptionLines = u"OPTIONS";

// ---- the registry (Db-d\Sequences.Dbf): one row per price list
inline constexpr QStringView ListName = u"PLNAME";
// Any new field of the registry belongs among these names, so that ListSchema builds the table
// from them.
inline constexpr QStringView ListFolder = u"DBPATH";
inline constexpr QStringView NextCategoryId = u"NEXTCATID";
inline constexpr QStringView NextOptionSetId = u"NEXTOPTID";
inline constexpr QStringView CalcMethod = u"CALCMETH";
inline constexpr QStringView UpgradeVersion = u"UGVERSION";
inline constexpr QStringView ApplyThumbnail = u"APTHUMB";
inline constexpr QStringView ApplyDisplayBoth = u"APBOTH";
inline constexpr QStringView ApplyRetailSpecial = u"APNSPEC";
inline constexpr QStringView ApplyResellerSpecial = u"APRSPEC";
inline constexpr QStringView ApplyUrlAddress = u"APURLADDR";
inline constexpr QStringView ApplyShortDescription = u"APSDESC";
inline constexpr QStringView ApplyBuyPrice = u"APBUYPRICE";
inline constexpr QStringView BaseWeightUnit = u"BWGHT";
inline constexpr QStringView MajorWeightUnit = u"MWGHT";
inline constexpr QStringView BaseUnitsPerMajor = u"BPERMWGHT";
inline constexpr QStringView DefaultTaxRate = u"DEFTAX";
inline constexpr QStringView DefaultRetailMarkup = u"DEFNMUP";
inline constexpr QStringView DefaultResellerMarkup = u"DEFRMUP";
inline constexpr QStringView DefaultRetailShipping = u"DEFNSHIP";
inline constexpr QStringView DefaultResellerShipping = u"DEFRSHIP";
inline constexpr QStringView DefaultWeight = u"DEFWEIGHT";
inline constexpr QStringView DefaultQuantityWeight = u"DEFQWEIGHT";
inline constexpr QStringView DefaultQuantityType = u"DEFQTYPE";
inline constexpr QStringView TaxOption = u"TAXOPTION";
// Because the engine matches names without case, no two names of one table here may differ only in
// their letter case.
inline constexpr QStringView ShippingOptions = u"RNSHIPOPT";

} // namespace zt::field
