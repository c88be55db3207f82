#pragma once

#include "gui/catalogue/RegistryDialog.h"

class QComboBox;

// "Default Values Setup": the values a new product starts with (registry fields DEFTAX,
// DEFNMUP, DEFRMUP, DEFWEIGHT, DEFQWEIGHT; the selectors cboDefQtyType, cboDefNShip and
// cboDefRShip hold DEFQTYPE, DEFNSHIP and DEFRSHIP as item indexes).
class DefaultRatesDialog : public RegistryDialog {
    Q_OBJECT
public:
    DefaultRatesDialog(zt::Table& registry, zt::UserMessages& messages, QWidget* parent = nullptr);

    QComboBox* cboDefQtyType() const { return m_cboDefQtyType; }
    QComboBox* cboDefNShip() const { return m_cboDefNShip; }
    QComboBox* cboDefRShip() const { return m_cboDefRShip; }

protected:
    bool storeExtra() override;

private:
    QComboBox* m_cboDefQtyType;
    QComboBox* m_cboDefNShip;
    QComboBox* m_cboDefRShip;
};
