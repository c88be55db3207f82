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
// The upgraded tables are built in the list's staging folder and put in place together by
// the commit of a ListJournal (the old product and category files and "SHTable.Dat" go with
// it); until then the list's files stay as they are. When a step fails before the commit,
// the staging folder goes, the registry row is put back, UGVERSION stays unchanged, and the
// upgrade can be run again. A process that dies halfway leaves the old list or, once
// recoverList() has run, the upgraded one.
bool upgradeListToV2(PriceListStore& data, int method, Progress* progress, QString* error);

// True when the product table at this path has the current layout: the list's upgrade was
// put in place, though its registry row may still name the older version.
bool hasCurrentProductLayout(const QString& productTable);

} // namespace zt
