#pragma once

#include "core/pricelist/ListOperations.h"

#include <QStringList>

#include <functional>

namespace zt::cli {

// lists, new, prices and backup: the commands that work on the program folder's price lists.
bool isListCommand(const QString& command);
int runListCommand(const QString& programDir, const QString& command, const QStringList& args);

} // namespace zt::cli

namespace zt {
class PriceListStore;
} // namespace zt

namespace zt::cli {

// Selects LIST in the open registry and opens it as the manager's Product Details does,
// running body while it is open; an older list is upgraded with `method` (1 or 2), and
// without one the command fails naming --option-method. Returns body's status, or 1.
// `hold` is how the list lock is held while body runs: Read for a command that only reads,
// Write for one that writes the list's tables.
int withOpenList(PriceListStore& data, ListOperations& ops, const QString& list, int method, ListOperations::Hold hold,
                 const std::function<int()>& body);

} // namespace zt::cli
