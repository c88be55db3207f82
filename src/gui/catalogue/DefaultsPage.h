#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

class RegistryDialog;

namespace zt {

class PriceListStore;
class UserMessages;

// The catalogue window's first page, "Default && Apply Values": the page control
// PageControl3 with the sub-pages "Default Rates", "Apply Values", "Other Tools" and
// "International Settings". It shows the open list's registry row read-only, runs the
// dialogs that change it (the row is put into edit state, then posted when the dialog is
// accepted and cancelled otherwise) and the two bulk tools over the products. The current
// product and category are the cursors of the store's product and category tables.
class DefaultsPage : public QWidget {
    Q_OBJECT
public:
    DefaultsPage(PriceListStore& data, UserMessages& messages, QWidget* parent = nullptr);
    ~DefaultsPage() override;

    // PageControl3.
    QTabWidget* subPages() const { return m_subPages; }
    // Puts the apply tool's selector back to no item (the catalogue window does this when shown).
    void resetApplySelector();
    // Shows the registry row's values again.
    void refresh();

    QPushButton* spdEditDefValues() const { return m_spdEditDefValues; }
    QPushButton* spdEditApValues() const { return m_spdEditApValues; }
    QPushButton* spdEditWeights() const { return m_spdEditWeights; }
    QComboBox* cboApply() const { return m_cboApply; }
    QComboBox* cboApplyFor() const { return m_cboApplyFor; }
    QComboBox* dbApplyValue() const { return m_dbApplyValue; }
    QPushButton* spdApply() const { return m_spdApply; }
    QComboBox* cboApShortDesc() const { return m_cboApShortDesc; }
    QComboBox* cboToolsApplyFor() const { return m_cboToolsApplyFor; }
    QPushButton* spdToolsApply() const { return m_spdToolsApply; }

public slots:
    void spdEditDefValuesClick();
    void spdEditApValuesClick();
    void spdEditWeightsClick();
    void spdApplyClick();
    void spdToolsApplyClick();
    // The value box of the apply tool, after cboApply or cboApplyFor changed.
    void cboApplyChange();

signals:
    void subPageChanged(int index);
    // A dialog's help button: the help file ("hlpMainDefRates.rtf", ...) to show in the help panel.
    void helpTopicRequested(const QString& fileName);
    // A bulk tool ran: the product table's rows are to be read again (the cursor stands on
    // the product that was current).
    void productsChanged();

private:
    QWidget* makeDefaultRatesPage();
    QWidget* makeApplyValuesPage();
    QWidget* makeOtherToolsPage();
    QWidget* makeIntSettingsPage();
    QLabel* addValue(QWidget* group, const QString& caption, const char* name);
    void runRegistryDialog(RegistryDialog& dialog);

    PriceListStore& m_data;
    UserMessages& m_messages;
    QTabWidget* m_subPages = nullptr;

    // Default Rates
    QLabel* m_defTax;
    QLabel* m_defWeight;
    QLabel* m_defQWeight;
    QLabel* m_defQType;
    QLabel* m_defNMUp;
    QLabel* m_defRMUp;
    QLabel* m_defNShip;
    QLabel* m_defRShip;
    QLabel* m_apThumb;
    QLabel* m_apBuyPrice;
    QLabel* m_apUrl;
    QCheckBox* m_apNSpec;
    QCheckBox* m_apRSpec;
    QCheckBox* m_apBoth;
    QPushButton* m_spdEditDefValues;
    QPushButton* m_spdEditApValues;
    // Apply Values
    QComboBox* m_cboApply;
    QComboBox* m_cboApplyFor;
    QComboBox* m_dbApplyValue;
    QPushButton* m_spdApply;
    // Other Tools
    QComboBox* m_cboApShortDesc;
    QComboBox* m_cboToolsApplyFor;
    QPushButton* m_spdToolsApply;
    // International Settings
    QLabel* m_bWght;
    QLabel* m_mWght;
    QLabel* m_bPerMWght;
    QPushButton* m_spdEditWeights;
};

} // namespace zt
