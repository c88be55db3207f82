/*
 * Builds the registry form for the list's weight units: two text boxes and one positive-number box
 * inside a titled group, which goes into the base dialog's field grid. loadFields runs last, once
 * every box has been added, so all three start with the stored values.
 */
#include "gui/catalogue/WeightUnitsDialog.h"

#include <QGridLayout>
#include <QGroupBox>

WeightUnitsDialog::WeightUnitsDialog(zt::Table& registry, zt::UserMessages& messages, QWidget* parent)
    : RegistryDialog(registry, messages, QStringLiteral("frmIntWeights"), QStringLiteral("Weight Unit Setup"), parent)
{
    using Kind = zt::RowFields::Kind;
    auto* group = new QGroupBox(QStringLiteral("Weight Units"), this);
    group->setObjectName(QStringLiteral("weightUnitsBox"));
    auto* grid = new QGridLayout(group);
    addBox(grid, 0, 0, QStringLiteral("dbBWght"), QStringLiteral("&Base Unit Symbol:"), QStringLiteral("BWGHT"),
           Kind::Text);
    addBox(grid, 1, 0, QStringLiteral("dbMWght"), QStringLiteral("&Major Unit Symbol:"), QStringLiteral("MWGHT"),
           Kind::Text);
    addBox(grid, 2, 0, QStringLiteral("dbBPerMWght"), QStringLiteral("Base &Units per Major:"),
           QStringLiteral("BPERMWGHT"), Kind::Positive);
    fieldsLayout()->addWidget(group, 0, 0);
    loadFields();
}
