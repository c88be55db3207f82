#pragma once

class QWidget;

namespace zt {

class DataModule;
class UserMessages;

// The two windows a price list opens into. Each runs modally on the list that is open in
// `data` (the manager's Product Details and Shop Generation Details, or --open on the
// command line) and returns when the user closes it; the caller then closes and packs the list.
void runCatalogueWindow(DataModule& data, UserMessages& messages, QWidget* parent);
void runShopWindow(DataModule& data, UserMessages& messages, QWidget* parent);

} // namespace zt
