// The category price pages: one page per row of the category table, with the category's picture, title, insert
// files and about text around the products display grid of its products.
#include "core/generator/read/PricePagePlan.h"
#include "core/generator/render/GenerationContext.h"
#include "core/generator/render/PageWriters.h"
#include "core/generator/render/ProductGrid.h"
#include "core/pricelist/ListFields.h"
#include "core/pricelist/PriceListStore.h"
#include "core/tables/Table.h"

namespace zt {

// Builds one PlannedCategory per row of the category table, each with two sets of parts (index 0
// retail, 1 reseller). Picture and title are the same for both sides, while the inserts and the
// about text come from each side's own fields. When the table is not open, it sets *end and
// returns an empty list.
std::vector<PlannedCategory> collectCategories(PriceListStore& data, ReadFailure* end)
{
    std::vector<PlannedCategory> list;
    Table* categories = data.table(ListTable::Categories);
    if (!categories) {
        *end = {QStringLiteral("The category and product tables of the list are not open")};
        return list;
    }
    const int id = categories->fieldIndex(field::CategoryId);
    const int picture = categories->fieldIndex(field::CategoryPicture);
    const int title = categories->fieldIndex(field::CategoryName);
    const int insert1[2] = {categories->fieldIndex(field::RetailHtml1), categories->fieldIndex(field::ResellerHtml1)};
    const int insert2[2] = {categories->fieldIndex(field::RetailHtml2), categories->fieldIndex(field::ResellerHtml2)};
    const int about[2] = {categories->fieldIndex(field::RetailAbout), categories->fieldIndex(field::ResellerAbout)};
    // The cursor of the category table is put back where it stood.
    const qint64 startRow = categories->row();
    for (bool row = categories->first(); row; row = categories->next()) {
        PlannedCategory category;
        category.id = categories->number(id);
        for (int side = 0; side < 2; ++side) {
            PricePageParts& parts = category.parts[side];
            parts.picture = categories->text(picture);
            parts.title = categories->text(title);
            parts.insert1 = categories->text(insert1[side]);
            parts.insert2 = categories->text(insert2[side]);
            // A null about field leaves parts.about empty; otherwise textLines splits the stored
            // text into lines.
            if (!categories->isNull(about[side]))
                parts.about = textLines(categories->text(about[side]));
        }
        list.push_back(std::move(category));
    }
    *end = categories->errorString().isEmpty() ? ReadFailure{} : ReadFailure{categories->errorString()};
    // A negative start row means the cursor stood on no row, so it stays where the walk ended.
    if (startRow >= 0)
        categories->moveTo(startRow);
    return list;
}

// Takes category indexes from the shared counter, so each index is taken once. It stops when the
// list runs out or plan.shouldRead declines, and ends with plan.flush.
void readPages(Table& products, ProductGrid& reader, ProductRows& rows, const std::vector<PlannedCategory>& list,
               std::atomic<int>& next, PricePagePlan& plan)
{
    // The products of a category in the order of the CATEGORY index (the table is in that order).
    for (int i = next++; i < int(list.size()) && plan.shouldRead(i); i = next++) {
        const PlannedCategory& category = list[size_t(i)];
        PlannedPage page;
        page.parts[0] = category.parts[0];
        page.parts[1] = category.parts[1];
        // setRange limits the walk to this category's products. If it fails, the page keeps no
        // products and the check below picks up the table's error.
        if (products.setRange(field::CategoryId, category.id)) {
            for (bool product = products.first(); product; product = products.next()) {
                QString bad;
                if (!reader.readInto(products, rows, &bad)) {
                    // An empty bad means the table read failed. Otherwise bad holds text readInto
                    // could not take, flagged unencodable, and the writer reports that through the
                    // grid.
                    page.failure = bad.isEmpty() ? ReadFailure{products.errorString()} : ReadFailure{bad, true};
                    break;
                }
                // Only the slot is kept; the row itself lives in rows and is found by slot when
                // the page is written.
                page.productSlots.push_back(products.slot());
            }
        }
        if (page.failure.isEmpty() && !products.errorString().isEmpty())
            page.failure = {products.errorString()};
        const bool failed = !page.failure.isEmpty();
        plan.addPage(i, std::move(page));
        // After a failed page no further category is read, and the writer stops at that page.
        if (failed)
            break;
    }
    plan.flush();
}

void readCategoryPages(PriceListStore& data, ProductGrid& reader, ProductRows& rows, PricePagePlan& plan)
{
    if (!data.table(ListTable::Products) || !data.table(ListTable::Categories))
        return plan.setPages(0, {QStringLiteral("The category and product tables of the list are not open")});
    // A product table of its own: the list's stays as the windows show it.
    QString error;
    // A separate product table, so the ordering set next does not move the list's own table.
    const std::unique_ptr<Table> products = data.openSpecials(&error);
    if (!products)
        return plan.setPages(0, {error});
    // Ordering by category id is what lets setRange in readPages cover exactly one category's
    // products.
    if (!products->setOrder({field::CategoryId.toString()}))
        return plan.setPages(0, {products->errorString()});
    rows.reserve(products->slotCount());
    ReadFailure end;
    const std::vector<PlannedCategory> list = collectCategories(data, &end);
    // The page count and the category walk's end failure are set before any page is read. The
    // writer reports that failure only after the last page.
    plan.setPages(int(list.size()), end);
    std::atomic<int> next = 0;
    readPages(*products, reader, rows, list, next, plan);
}

// Writes the pages in plan order until plan.page returns null; plan page i becomes category page i
// + 1. at picks the side's parts: 0 retail, 1 reseller.
bool writePlannedCategoryPages(GenerationContext& ctx, ShopSide side, PricePagePlan& plan, const ProductRows& rows,
                               ProductGrid& grid)
{
    const int at = side == ShopSide::Retail ? 0 : 1;
    for (int i = 0;; ++i) {
        const PlannedPage* page = plan.page(i);
        if (!page)
            break;
        const PricePageParts& parts = page->parts[at];
        if (!ctx.openPage(side, ctx.paths().categoryPage(side, i + 1)) || !writePricePageTop(ctx, side, parts, grid))
            return false;
        int item = 0;
        for (const qint64 slot : page->productSlots) {
            const ProductRow* row = rows.find(slot);
            if (!row)
                return ctx.fail(QStringLiteral("A product of the list was not read"));
            if (!grid.writeRow(*row, item++))
                return false;
        }
        // The products read before a failure are written first, then the failure ends the run. An
        // unencodable failure goes through the grid's failOn, any other through ctx.fail.
        if (!page->failure.isEmpty())
            return page->failure.unencodable ? grid.failOn(page->failure.text) : ctx.fail(page->failure.text);
        if (!writePricePageBottom(ctx, parts) || !ctx.closeFile())
            return false;
    }
    // Once every page is written, a failure from the category walk still fails the run.
    return plan.pagesFailure().isEmpty() || ctx.fail(plan.pagesFailure().text);
}

bool writeCategoryPages(GenerationContext& ctx, ShopSide side)
{
    ProductRows local; // when the run keeps no rows
    // With rows kept by the run, reading fills the same store the writer looks up by slot.
    ProductRows& rows = ctx.productRows() ? *ctx.productRows() : local;
    ProductGrid grid(ctx, side);
    // The grid is prepared before reading because readCategoryPages uses it as the product reader.
    grid.prepare();
    PricePagePlan plan;
    readCategoryPages(ctx.data(), grid, rows, plan);
    return writePlannedCategoryPages(ctx, side, plan, rows, grid);
}

} // namespace zt
