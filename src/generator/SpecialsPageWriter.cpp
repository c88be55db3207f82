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
    const int mark = specials.fieldIndex(retail ? u"NSPEC" : u"RSPEC");
    int item = 0;
    for (bool row = DataModule::firstSpecial(specials); row; row = DataModule::nextSpecial(specials)) {
        if (specials.logical(mark) && !grid.writeRow(specials, item++))
            return false;
    }
    if (!specials.errorString().isEmpty())
        return ctx.fail(specials.errorString());
    return writePricePageBottom(ctx, parts) && ctx.closeFile();
}

} // namespace zt
