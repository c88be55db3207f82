// The category price pages: one page per row of the category table, with the category's picture, title, insert
// files and about text around the products display grid of its products.
#include "generator/GenerationContext.h"
#include "generator/PageWriters.h"
#include "generator/ProductGrid.h"
#include "store/DataModule.h"
#include "store/Table.h"

namespace zt {

bool writeCategoryPages(GenerationContext& ctx, ShopSide side)
{
    DataModule& data = ctx.data();
    Table* categories = data.table(ListSchema::CatPics);
    Table* products = data.table(ListSchema::PriceLst);
    if (!categories || !products)
        return ctx.fail(QStringLiteral("The category and product tables of the list are not open"));
    const bool retail = side == ShopSide::Retail;
    const QString stem = retail ? QStringLiteral("n") : QStringLiteral("r");
    const QString letter = retail ? QStringLiteral("N") : QStringLiteral("R");
    const QString insert1 = letter + QStringLiteral("HTML1");
    const QString insert2 = letter + QStringLiteral("HTML2");
    const QString about = letter + QStringLiteral("ABOUT");

    // The products of a category in the order of the CATEGORY index; the cursor of the category table is put back
    // where it stood when the pages are done.
    if (!products->setOrder({QStringLiteral("CATID")}))
        return ctx.fail(products->errorString());
    const qint64 startRow = categories->row();
    ProductGrid grid(ctx, side);
    bool ok = true;
    int page = 0;
    for (bool row = categories->first(); ok && row; row = categories->next()) {
        ++page;
        data.followCurrentCategory();
        PricePageParts parts;
        parts.picture = categories->text(u"PICFILE");
        parts.title = categories->text(u"CATEGORY");
        parts.insert1 = categories->text(insert1);
        parts.insert2 = categories->text(insert2);
        if (!categories->isNull(about))
            parts.about = textLines(categories->text(about));
        ok =
            ctx.openPage(side, ctx.pageName(stem + QString::number(page))) && writePricePageTop(ctx, side, parts, grid);
        int item = 0;
        for (bool product = ok && products->first(); ok && product; product = products->next())
            ok = grid.writeRow(*products, item++);
        if (ok && !products->errorString().isEmpty())
            ok = ctx.fail(products->errorString());
        ok = ok && writePricePageBottom(ctx, parts) && ctx.closeFile();
    }
    if (ok && !categories->errorString().isEmpty())
        ok = ctx.fail(categories->errorString());
    if (startRow >= 0)
        categories->moveTo(startRow);
    data.followCurrentCategory();
    return ok;
}

} // namespace zt
