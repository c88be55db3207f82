#pragma once

#include "core/transfer/ProductImportPlan.h"

#include <QString>

namespace zt {

class PriceListStore;
class Progress;

namespace ProductTransfer {

// The folder of the list, below its own folder, that holds the copy of the catalogue tables
// while an import writes.
QString safeCopyFolderName();

// Writes a plan without refusals into the open list's tables. Before the first write the
// product, category and option-set tables are copied into the safe-copy folder; every write
// is noted, and when one fails the noted writes are undone (appended rows deleted, changed
// rows given their old values) and the copy removed. Only when undoing fails too does the
// copy stay, and *error says so. A copy left by an import that never finished is not
// overwritten: the import refuses to start until it has been dealt with.
bool applyImport(PriceListStore& data, const ImportPlan& plan, Progress* progress, QString* error);

} // namespace ProductTransfer
} // namespace zt
