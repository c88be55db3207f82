#pragma once

#include <QString>

namespace zt {

class PriceListStore;
class Progress;

// Brings the selected list (the registry's current row, the store's current list
// folder) from the older 1.1e layout to the current one: categories get keys, products
// refer to them, option lists become option sets (method 1: one set per title; method 2:
// one set per product and slot), and "SHTable.Dat" becomes the two range tables.
//
// The list's files are copied aside first; when any step fails, the folder and the
// registry row are put back as they were, UGVERSION stays unchanged, and the upgrade can
// be run again. A copy left behind by a killed upgrade is restored before a new attempt.
bool upgradeListToV2(PriceListStore& data, int method, Progress* progress, QString* error);

} // namespace zt
