#pragma once

class QWidget;

namespace zt {

class DataModule;
class UserMessages;

// The catalogue window of the list that is open in `data` (the manager's Product Details, or
// --open on the command line), run modally; returns when the user closes it. The caller then
// closes and packs the list.
void runCatalogueWindow(DataModule& data, UserMessages& messages, QWidget* parent);

} // namespace zt
