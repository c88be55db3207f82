#pragma once

#include "core/base/ShopSide.h"
#include "core/generator/render/ModernPage.h"

#include <QList>
#include <QStringList>

namespace zt {

class GenerationContext;

// The personal details of a side's checkout page that are in use: their names, and the position of each in the
// detail table (from 1), which names its field ("pdet" + position).
struct CheckoutDetails {
    QStringList names;
    QList<int> positions;
};

// The functions the switches of today's browsers add to a side's cart script, written before "</SCRIPT>" of the
// frameset page: keepbag (the one place the bag is saved, called last by every function that changes the bag),
// restorebag (called at once, as the frameset loads), note (a short message in the content frame), ztloaded (the
// frameset's onload), fitheader, setqty, savedetails, restoredetails and checkdetails.
bool writeBagScript(GenerationContext& ctx, ShopSide side, const ModernPage& modern, const CheckoutDetails& details);

} // namespace zt
