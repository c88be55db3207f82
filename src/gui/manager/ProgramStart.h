#pragma once

#include <QString>

#include <memory>

namespace zt {

class PriceListStore;
class Paths;

// Opens the program folder's price-list store for the desktop program: the registry must exist
// and the folders the program writes to must be writable. On failure returns nullptr and a
// message naming the file; nothing has been changed then.
std::unique_ptr<PriceListStore> openProgramFolder(const Paths& paths, QString* error);

} // namespace zt
