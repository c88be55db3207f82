#pragma once

#include "gui/catalogue/RegistryDialog.h"

class QComboBox;

// "Default Values Setup": the values a new product starts with (registry fields DEFTAX,
// DEFNMUP, DEFRMUP, DEFWEIGHT, DEFQWEIGHT; the selectors quantityTypeChoice, retailShippingChoice and
// resellerShippingChoice hold DEFQTYPE, DEFNSHIP and DEFRSHIP as item indexes).
class DefaultRatesDialog : public RegistryDialog {
    Q_OBJECT
public:
    DefaultRatesDialog(zt::Table& registry, zt::UserMessages& messages, QWidget* parent = nullptr);

    QComboBox* quantityTypeChoice() const { return m_quantityTypeChoice; }
    QComboBox* retailShippingChoice() const { return m_retailShippingChoice; }
    QComboBox* resellerShippingChoice() const { return m_resellerShippingChoice; }

protected:
    bool storeExtra() override;

private:
    QComboBox* m_quantityTypeChoice;
    QComboBox* m_retailShippingChoice;
    QComboBox* m_resellerShippingChoice;
};
