#pragma once

#include "gui/catalogue/RegistryDialog.h"

// "Weight Unit Setup": the list's weight units (registry fields BWGHT, MWGHT, BPERMWGHT).
// The number of base units per major unit must be above 0: range texts divide by it.
class WeightUnitsDialog : public RegistryDialog {
    Q_OBJECT
public:
    WeightUnitsDialog(zt::Table& registry, zt::UserMessages& messages, QWidget* parent = nullptr);
};
