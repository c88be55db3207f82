// The specials page of a shop side: the products marked as specials for that side, from every category, in the
// frame of a category page with the title, picture, insert files and about text of the "Spec" settings.
#include "generator/GenerationContext.h"
#include "generator/PageWriters.h"
#include "generator/ProductGrid.h"
#include "settings/ShopSettings.h"
#include "store/DataModule.h"
#include "store/Table.h"

namespace zt {

bool writeSpecialsPage(GenerationContext& ctx, ShopSide side)
{
    if (!ctx.specials() && !ctx.reopenSpecials())
        return false;
    Table& specials = *ctx.specials();
    const ShopSettings& s = ctx.settings();
    const bool retail = side == ShopSide::Retail;

    PricePageParts parts;
    parts.picture = s.text(u"Spec/Pic");
    parts.title = s.text(u"Spec/{S}Title", side);
    parts.insert1 = s.text(u"Spec/{S}Html1", side);
    parts.insert2 = s.text(u"Spec/{S}Html2", side);
    parts.about = s.lines(u"Spec {S}About", side);

    ProductGrid grid(ctx, side);
    if (!ctx.openPage(side, ctx.pageName(retail ? QStringLiteral("n0") : QStringLiteral("r0"))) ||
        !writePricePageTop(ctx, side, parts, grid))
        return false;
    // Rows special for the other side only are skipped and use no item number.
    int item = 0;
    ProductRows* kept = ctx.productRows();
    if (kept && kept->specialsKnown()) {
        // The second specials page of the run: the specials and their rows were read for the first.
        for (const ProductRows::Special& special : kept->specials()) {
            if (!(retail ? special.retail : special.reseller))
                continue;
            const ProductRow* row = kept->find(special.slot);
            if (!row)
                return ctx.fail(QStringLiteral("A special product of the list was not read"));
            if (!grid.writeRow(*row, item++))
                return false;
        }
        return writePricePageBottom(ctx, parts) && ctx.closeFile();
    }
    const int mark = specials.fieldIndex(retail ? u"NSPEC" : u"RSPEC");
    const int other = specials.fieldIndex(retail ? u"RSPEC" : u"NSPEC");
    std::vector<ProductRows::Special> found;
    for (bool row = DataModule::firstSpecial(specials); row; row = DataModule::nextSpecial(specials)) {
        const bool here = specials.logical(mark);
        const bool there = specials.logical(other);
        found.push_back({specials.slot(), retail ? here : there, retail ? there : here});
        // A row for the other side only is read now for that side's page.
        if (here ? !grid.writeRow(specials, item++) : !grid.keepRow(specials))
            return false;
    }
    if (!specials.errorString().isEmpty())
        return ctx.fail(specials.errorString());
    if (kept)
        kept->setSpecials(std::move(found));
    return writePricePageBottom(ctx, parts) && ctx.closeFile();
}

} // namespace zt
