#pragma once

class QWidget;

namespace zt {

class PriceListStore;
class UserMessages;

// The Products page's Import and Export buttons. Both work on the list that is open in
// `data`; messages go through `messages`.
//
// exportProductsDialog asks for the file, the delimiter and encoding and whether to write
// every category or only the current one, then writes the file with progress.
// importProductsDialog asks for the file, reads and checks it with progress, shows the
// preview (products added, updated, left alone, every refused row and why) and imports
// only when the user goes on; then all rows go in or none do. Afterwards the caller
// reloads its grids: categories and option sets may have been added.
void exportProductsDialog(PriceListStore& data, UserMessages& messages, QWidget* parent);
void importProductsDialog(PriceListStore& data, UserMessages& messages, QWidget* parent);

} // namespace zt
