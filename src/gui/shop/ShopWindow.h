#pragma once

class QWidget;

namespace zt {

class DataModule;
class UserMessages;

// The shop generation window of the list that is open in `data` (the manager's Shop Generation
// Details, or --open on the command line), run modally; returns when the user closes it. The
// caller then closes and packs the list.
void runShopWindow(DataModule& data, UserMessages& messages, QWidget* parent);

} // namespace zt
