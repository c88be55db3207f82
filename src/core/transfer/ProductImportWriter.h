#pragma once

#include "core/transfer/ProductImportPlan.h"

#include <QString>

namespace zt {

class PriceListStore;
class Progress;

namespace ProductTransfer {

// Writes a plan without refusals into the open list. The product, category and option-set
// tables are copied into the list's staging folder, the plan is written into the copies, and
// the commit of a ListJournal puts all three in place at once; the store's tables are then
// opened again on the new versions, with the catalogue window's cursors where they stood.
// A failure before the commit (a full disk, a row a table refuses) removes the copies and
// leaves the list as it was. A process that dies halfway leaves the list as it was or with
// the whole import, once recoverList() has run at the next opening.
bool applyImport(PriceListStore& data, const ImportPlan& plan, Progress* progress, QString* error);

} // namespace ProductTransfer
} // namespace zt
