// Writers that are not written yet: each writes nothing and lets the run go on. Delete a writer from this file when
// its real definition is added.
#include "generator/PageWriters.h"

namespace zt {

bool writeCheckoutPage(GenerationContext&, ShopSide)
{
    return true;
}

bool writeFramesetPage(GenerationContext&, ShopSide)
{
    return true;
}

bool writeCategoryPages(GenerationContext&, ShopSide)
{
    return true;
}

bool writeSpecialsPage(GenerationContext&, ShopSide)
{
    return true;
}

bool writeOrderScript(GenerationContext&)
{
    return true;
}

}  // namespace zt
