// The specials page of a shop side: the products marked as specials for that side, from every category, in the
// frame of a category page with the title, picture, insert files and about text of the "Spec" settings.
#include "core/generator/read/PricePagePlan.h"
#include "core/generator/render/GenerationContext.h"
#include "core/generator/render/PageWriters.h"
#include "core/generator/render/ProductGrid.h"
#include "core/pricelist/ListFields.h"
#include "core/pricelist/PriceListStore.h"
#include "core/settings/SettingNames.h"
#include "core/settings/ShopSettings.h"
#include "core/tables/Table.h"

namespace zt {

void scanSpecials(Table& specials, SpecialsScan& scan)
{
    const int retail = specials.fieldIndex(field::RetailSpecial);
    const int reseller = specials.fieldIndex(field::ResellerSpecial);
    for (bool row = PriceListStore::firstSpecial(specials); row; row = PriceListStore::nextSpecial(specials)) {
        scan.found.push_back({specials.slot(), specials.logical(retail), specials.logical(reseller)});
        scan.tableRows.push_back(specials.row());
    }
    scan.error = specials.errorString();
}

void finishSpecials(Table& specials, SpecialsScan& scan, ProductGrid& reader, ProductRows& rows, PricePagePlan& plan)
{
    rows.reserve(specials.slotCount());
    // The rows of specials that no category page read (a product of no category) are read now, in the order of the
    // specials; a failure ends the list there, before a failure of the scan that came after it.
    ReadFailure failure;
    for (size_t i = 0; i < scan.found.size() && !plan.cancelled(); ++i) {
        if (rows.find(scan.found[i].slot))
            continue;
        QString bad;
        if (!specials.moveTo(scan.tableRows[i]) || !reader.readInto(specials, rows, &bad)) {
            failure = bad.isEmpty() ? ReadFailure{specials.errorString()} : ReadFailure{bad, true};
            scan.found.resize(i);
            break;
        }
    }
    if (failure.isEmpty() && !scan.error.isEmpty())
        failure = {scan.error};
    rows.setSpecials(std::move(scan.found));
    plan.endSpecials(failure);
}

void readSpecials(Table& specials, ProductGrid& reader, ProductRows& rows, PricePagePlan& plan)
{
    SpecialsScan scan;
    scanSpecials(specials, scan);
    finishSpecials(specials, scan, reader, rows, plan);
}

bool writePlannedSpecialsPage(GenerationContext& ctx, ShopSide side, const ProductRows& rows,
                              const ReadFailure& failure, ProductGrid& grid)
{
    const ShopSettings& s = ctx.settings();
    const bool retail = side == ShopSide::Retail;
    PricePageParts parts;
    parts.picture = s.text(setting::SpecialsPicture);
    parts.pictureSetting = setting::SpecialsPicture.toString();
    parts.title = s.text(setting::GridTitle, side);
    parts.insert1 = s.text(setting::CategoryInsert1, side);
    parts.insert2 = s.text(setting::CategoryInsert2, side);
    parts.about = s.lines(setting::SpecialsAbout, side);

    if (!ctx.openPage(side, ctx.paths().specialsPage(side)) || !writePricePageTop(ctx, side, parts, grid))
        return false;
    // Rows special for the other side only are skipped and use no item number.
    int item = 0;
    for (const ProductRows::Special& special : rows.specials()) {
        if (!(retail ? special.retail : special.reseller))
            continue;
        const ProductRow* row = rows.find(special.slot);
        if (!row)
            return ctx.fail(QStringLiteral("A special product of the list was not read"));
        if (!grid.writeRow(*row, item++))
            return false;
    }
    if (!failure.isEmpty())
        return failure.unencodable ? grid.failOn(failure.text) : ctx.fail(failure.text);
    return writePricePageBottom(ctx, parts) && ctx.closeFile();
}

bool writeSpecialsPage(GenerationContext& ctx, ShopSide side)
{
    if (!ctx.specials() && !ctx.reopenSpecials())
        return false;
    ProductRows local; // when the run keeps no rows
    ProductRows& rows = ctx.productRows() ? *ctx.productRows() : local;
    ProductGrid grid(ctx, side);
    grid.prepare();
    ReadFailure failure;
    if (!rows.specialsKnown()) { // the first specials page of the run reads them
        PricePagePlan plan;
        readSpecials(*ctx.specials(), grid, rows, plan);
        failure = plan.waitSpecials();
    }
    return writePlannedSpecialsPage(ctx, side, rows, failure, grid);
}

} // namespace zt
