/*
 * Builds the "Default Values Setup" form on top of RegistryDialog: five boxes are added with
 * addBox, each naming a registry field, a value kind and sometimes a "%" suffix, and three
 * drop-down selectors are filled from PriceCalc name functions and preset from integers stored in
 * the registry. The constructor places the plain values in the left column of the grid that
 * fieldsLayout supplies, with the mark-up and shipping groups stacked on the right. storeExtra is
 * the hook that writes the selectors' item indexes back into the registry row.
 */
#include "gui/catalogue/DefaultRatesDialog.h"

#include "core/base/UserMessages.h"
#include "core/pricelist/ListFields.h"
#include "core/pricelist/PriceCalc.h"
#include "core/tables/Table.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

namespace {

using Kind = zt::RowFields::Kind;

// Asks itemName for names 0, 1, 2, ... and stops at the first empty one, so the name function
// alone decides how many items the box gets.
QComboBox* selector(QWidget* parent, const char* name, QString (*itemName)(int), int stored)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    for (int i = 0; !itemName(i).isEmpty(); ++i)
        box->addItem(itemName(i));
    // A stored value outside 0..count-1 leaves the box with no current item instead of clamping.
    // For example, with three names a stored 5 or -1 gives index -1, and storeExtra then leaves
    // that field as it was.
    box->setCurrentIndex(stored >= 0 && stored < box->count() ? stored : -1);
    return box;
}

} // namespace

DefaultRatesDialog::DefaultRatesDialog(zt::Table& registry, zt::UserMessages& messages, QWidget* parent)
    : RegistryDialog(registry, messages, QStringLiteral("frmDefRates"), QStringLiteral("Default Values Setup"), parent)
{
    QGridLayout* grid = fieldsLayout();

    auto* values = new QGridLayout;
    addBox(values, 0, 0, QStringLiteral("dbDefTax"), QStringLiteral("&Tax Rate:"), QStringLiteral("DEFTAX"),
           Kind::TwoPlaces, QStringLiteral("%"));
    addBox(values, 1, 0, QStringLiteral("dbDefWeight"), QStringLiteral("&Weight:"), QStringLiteral("DEFWEIGHT"),
           Kind::Number);
    addBox(values, 2, 0, QStringLiteral("dbDefQWeight"), QStringLiteral("&Qty / Weight:"), QStringLiteral("DEFQWEIGHT"),
           Kind::Number);
    // The registry holds the quantity type as an integer item index, narrowed to int here for the
    // combo box.
    m_quantityTypeChoice = selector(this, "cboDefQtyType", zt::PriceCalc::qtyTypeName,
                                    static_cast<int>(registry.integer(zt::field::DefaultQuantityType)));
    auto* qtyLabel = new QLabel(QStringLiteral("Qty T&ype:"), this);
    // The buddy lets the label's mnemonic, Alt+Y, move focus to the selector, since a combo box
    // has no caption of its own.
    qtyLabel->setBuddy(m_quantityTypeChoice);
    values->addWidget(qtyLabel, 3, 0);
    values->addWidget(m_quantityTypeChoice, 3, 1, 1, 2);

    auto* markUps = new QGroupBox(QStringLiteral("Mark Up Rates"), this);
    markUps->setObjectName(QStringLiteral("markUpsBox"));
    auto* markUpGrid = new QGridLayout(markUps);
    addBox(markUpGrid, 0, 0, QStringLiteral("dbDefNMUp"), QStringLiteral("&Normal:"), QStringLiteral("DEFNMUP"),
           Kind::TwoPlaces, QStringLiteral("%"));
    addBox(markUpGrid, 1, 0, QStringLiteral("dbDefRMUp"), QStringLiteral("&ReSeller:"), QStringLiteral("DEFRMUP"),
           Kind::TwoPlaces, QStringLiteral("%"));

    auto* ship = new QGroupBox(QStringLiteral("S/H Table to Use"), this);
    ship->setObjectName(QStringLiteral("shippingTablesBox"));
    auto* shipGrid = new QGridLayout(ship);
    // Both shipping selectors take their names from the same shipClassName list, so a retail and a
    // reseller index refer to the same set of classes.
    m_retailShippingChoice = selector(this, "cboDefNShip", zt::PriceCalc::shipClassName,
                                      static_cast<int>(registry.integer(zt::field::DefaultRetailShipping)));
    m_resellerShippingChoice = selector(this, "cboDefRShip", zt::PriceCalc::shipClassName,
                                        static_cast<int>(registry.integer(zt::field::DefaultResellerShipping)));
    auto* nLabel = new QLabel(QStringLiteral("Re&tail:"), ship);
    nLabel->setBuddy(m_retailShippingChoice);
    auto* rLabel = new QLabel(QStringLiteral("ReSe&ller:"), ship);
    rLabel->setBuddy(m_resellerShippingChoice);
    shipGrid->addWidget(nLabel, 0, 0);
    shipGrid->addWidget(m_retailShippingChoice, 0, 1);
    shipGrid->addWidget(rLabel, 1, 0);
    shipGrid->addWidget(m_resellerShippingChoice, 1, 1);

    grid->addLayout(values, 0, 0, 2, 1);
    grid->addWidget(markUps, 0, 1);
    grid->addWidget(ship, 1, 1);
    // Called only once every box and selector exists.
    loadFields();
}

// Returns false at the first write the registry refuses, after showing the table's error and
// focusing that selector. Selectors later in the array are then not written, while earlier ones
// already are.
bool DefaultRatesDialog::storeExtra()
{
    // Each selector's item index; a selector without an item keeps the stored value.
    const struct {
        QComboBox* box;
        QStringView field;
    } selectors[] = {{m_quantityTypeChoice, zt::field::DefaultQuantityType},
                     {m_retailShippingChoice, zt::field::DefaultRetailShipping},
                     {m_resellerShippingChoice, zt::field::DefaultResellerShipping}};
    for (const auto& s : selectors) {
        if (s.box->currentIndex() < 0)
            continue;
        if (!m_registry.setValue(s.field, s.box->currentIndex())) {
            m_messages.error(m_registry.errorString());
            s.box->setFocus();
            return false;
        }
    }
    return true;
}
