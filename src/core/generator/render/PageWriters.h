#pragma once

#include "core/base/ShopSide.h"

#include <QByteArray>
#include <QStringList>

#include <atomic>
#include <vector>

namespace zt {

class PriceListStore;
class GenerationContext;
class PricePagePlan;
class ProductGrid;
class ProductRows;
class Table;
struct PlannedCategory;
struct ReadFailure;
struct SpecialsScan;

// The page writers of a generation run, called by GenerationRun in the order of the output tree:
// front page; navigation headers (retail, then reseller); checkout pages; frameset pages with the cart script;
// retail category and specials pages; reseller category and specials pages; the order script or template.
// Reseller calls are made only when COther/RCreate is set.
//
// Each writer opens its own file(s) through the context (openPage / openScript), writes, and closes them.
// It returns false when the run must end (an I/O or table error); the message is then in ctx.errorString()
// (use ctx.fail(text) for errors that do not come from the output file). Missing insert files are not errors.

// {ShopFile}{ext} in the upload folder.
bool writeFrontPage(GenerationContext& ctx);
// "nnav"{ext} in the upload folder, "rnav"{ext} in the reseller folder.
bool writeNavigationPage(GenerationContext& ctx, ShopSide side);
// "ncout"{ext} / "rcout"{ext}.
bool writeCheckoutPage(GenerationContext& ctx, ShopSide side);
// "retail"{ext} / "reseller"{ext}: the frameset page with the cart, order summary, shipping, tax and price script.
bool writeFramesetPage(GenerationContext& ctx, ShopSide side);
// "n1"{ext} .. "nN"{ext} / "r1"{ext} .. "rN"{ext}: one page per row of the category table, in its order.
bool writeCategoryPages(GenerationContext& ctx, ShopSide side);
// "n0"{ext} / "r0"{ext}, from ctx.specials().
bool writeSpecialsPage(GenerationContext& ctx, ShopSide side);
// The two halves of the price pages, which a run may do on two threads at once: reading the tables into the plan
// and the rows (they touch no output), and writing the pages from them (they touch no table). The reading grid and
// the writing grids are made ready (ProductGrid::prepare) before either starts.
void readCategoryPages(PriceListStore& data, ProductGrid& reader, ProductRows& rows, PricePagePlan& plan);
// The same in parts, so that threads can read at once, each through a product table of its own (ordered by CATID):
// the rows of the category table with the parts of both sides, and then their pages, each reader taking the next
// page not yet taken from next until none is left.
std::vector<PlannedCategory> collectCategories(PriceListStore& data, ReadFailure* end);
void readPages(Table& products, ProductGrid& reader, ProductRows& rows, const std::vector<PlannedCategory>& list,
               std::atomic<int>& next, PricePagePlan& plan);
void readSpecials(Table& specials, ProductGrid& reader, ProductRows& rows, PricePagePlan& plan);
// The same in two parts: finding the specials (any thread, the specials table its own meanwhile), then reading
// the rows the category pages did not read and handing the list over.
void scanSpecials(Table& specials, SpecialsScan& scan);
void finishSpecials(Table& specials, SpecialsScan& scan, ProductGrid& reader, ProductRows& rows, PricePagePlan& plan);
bool writePlannedCategoryPages(GenerationContext& ctx, ShopSide side, PricePagePlan& plan, const ProductRows& rows,
                               ProductGrid& grid);
bool writePlannedSpecialsPage(GenerationContext& ctx, ShopSide side, const ProductRows& rows,
                              const ReadFailure& failure, ProductGrid& grid);
// The order scripts' price data: its records as UTF-8 lines (LF), or the error that kept them from being read.
struct PriceData {
    QByteArray records;
    QString error;
};
// Makes the price data's option sets and products from the rows the price pages were written from; retail alone,
// or both sides.
PriceData makePriceData(const GenerationContext& ctx, const ProductRows& rows, bool reseller);
// The order script files chosen by CGI/ScriptName (cgi-bin or upload folder), with the scripts' price data made from
// the run's product rows (from the product table when the context keeps none). After the price pages.
bool writeOrderScript(GenerationContext& ctx);
// ".htaccess" in the upload folder (the pages' encoding) and, with an order script, in the cgi-bin folder (the
// orders page and the scripts' data not served); a ".htaccess" of the user's own is left alone.
bool writeServerRules(GenerationContext& ctx);
// The lines of the rule that keeps a browser from the orders page and the scripts' data files.
const QStringList& denyRules();
// The orders page in the folder CGI/OrderFilePath names: a folder typed without its final "/" gets one.
QString ordersPagePath(const QString& folder);

} // namespace zt
