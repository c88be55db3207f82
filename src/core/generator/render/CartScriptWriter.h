#pragma once

#include "core/base/ShopSide.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// The writers of the script that the frameset page of a shop side carries besides the cart itself: the tax rate
// array, the shipping arrays and functions, the price functions that make one order line, and the order summary.
// Each writes to the context's current output file; false ends the run (the error is kept in the context).
namespace zt {

class GenerationContext;

// "var wtax = new Array(...);": one multiplier per tax region in use, in the order of the checkout page's list,
// then 1.00,1.00. The same for both sides.
bool writeTaxRateArray(GenerationContext& ctx);
// sht, one shR{k} array per row of the side's shipping range table, and the functions f10, dec2 and calcship.
bool writeShippingScript(GenerationContext& ctx, ShopSide side);
// htmltext, which makes text a shopper typed or picked safe for the pages the script writes, and the functions
// calcprice, calcpricehtml and calcpricehtml2 that work out one cart line.
bool writePriceScript(GenerationContext& ctx, ShopSide side);
// The function verifyorderretail / verifyorderreseller, from its first line to its closing brace.
bool writeOrderSummaryScript(GenerationContext& ctx, ShopSide side);

// ---- values shared by the cart script writers

// The open list's TaxOption: 1 regional tax rates, 0 product-based rates.
int listTaxOption(GenerationContext& ctx);
// The side's characters of the list's RNShipOpt: "1" the shipping charge is for each item (or weight unit), and
// "1" the charge is worked out line by line (otherwise on the whole amount of each class).
QString baseCost(GenerationContext& ctx, ShopSide side);
QString baseQty(GenerationContext& ctx, ShopSide side);
// The two lines "basecost={C};" and "baseqty={Q};" from the side's characters of the list's RNShipOpt.
QString baseCostLine(GenerationContext& ctx, ShopSide side);
QString baseQtyLine(GenerationContext& ctx, ShopSide side);
// Text for a script string literal delimited by quote: the backslash and that quote get a backslash in front, so
// the script sees the text as stored. Everything else stays as it is.
QString scriptLiteral(QStringView text, QChar quote);
// "RetailForm" or "ReSellerForm": the checkout page's form.
QString checkoutFormName(ShopSide side);
// The loop over the cart that adds up its lines: for each item in the cart, rowLines (which price the line and
// leave its amounts in w and w1), then the totals and the weight to ship; after the loop, the shipping by class
// when it is charged on the whole weight.
QStringList cartTotalLoop(const QStringList& rowLines);

// ---- the figures the cart works its totals out with, as its script writes them (the order scripts check an order
// against the same texts); false (the error kept in the context) when a table cannot be read

// The wtax entries: one multiplier per tax region in use, in the order of the checkout page's list, then "1.00" twice.
bool readTaxFactors(GenerationContext& ctx, QStringList* factors);
// One row of the side's shipping range table: its upper bound (-1 for the open-ended row) and the charges of the
// classes A to F.
struct ShippingRow {
    qint64 bound = -1;
    QStringList charges;
};
bool readShippingRows(GenerationContext& ctx, ShopSide side, std::vector<ShippingRow>* rows);
// The dmadd entries: the charge of each delivery method in use, in table order, then "0.00".
bool readDeliveryCharges(GenerationContext& ctx, ShopSide side, QStringList* charges);
// The rate that taxes shipping with product-based tax (COther/SHRate) as a fraction: "10" gives "0.10".
QString shippingTaxFraction(GenerationContext& ctx);

} // namespace zt
