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
// defaultsPages with the sub-pages "Default Rates", "Apply Values", "Other Tools" and
// "International Settings". It shows the open list's registry row read-only, runs the
// dialogs that change it (the row is put into edit state, then posted when the dialog is
// accepted and cancelled otherwise) and the two bulk tools over the products. The current
// product and category are the cursors of the store's product and category tables.
class DefaultsPage : public QWidget {
    Q_OBJECT
public:
    DefaultsPage(PriceListStore& data, UserMessages& messages, QWidget* parent = nullptr);
    ~DefaultsPage() override;

    // defaultsPages.
    QTabWidget* subPages() const { return m_subPages; }
    // Puts the apply tool's selector back to no item (the catalogue window does this when shown).
    void resetApplySelector();
    // Shows the registry row's values again.
    void refresh();

    QPushButton* editDefaultRatesButton() const { return m_editDefaultRatesButton; }
    QPushButton* editApplyValuesButton() const { return m_editApplyValuesButton; }
    QPushButton* editWeightUnitsButton() const { return m_editWeightUnitsButton; }
    QComboBox* applyFieldChoice() const { return m_applyFieldChoice; }
    QComboBox* applyScopeChoice() const { return m_applyScopeChoice; }
    QComboBox* applyValueChoice() const { return m_applyValueChoice; }
    QPushButton* applyButton() const { return m_applyButton; }
    QComboBox* shortDescriptionChoice() const { return m_shortDescriptionChoice; }
    QComboBox* conversionScopeChoice() const { return m_conversionScopeChoice; }
    QPushButton* convertButton() const { return m_convertButton; }

public slots:
    void editDefaultRates();
    void editApplyValues();
    void editWeightUnits();
    void applyValue();
    void convertShortDescriptions();
    // The value box of the apply tool, after applyFieldChoice or applyScopeChoice changed.
    void offerApplyValues();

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
    QPushButton* m_editDefaultRatesButton;
    QPushButton* m_editApplyValuesButton;
    // Apply Values
    QComboBox* m_applyFieldChoice;
    QComboBox* m_applyScopeChoice;
    QComboBox* m_applyValueChoice;
    QPushButton* m_applyButton;
    // Other Tools
    QComboBox* m_shortDescriptionChoice;
    QComboBox* m_conversionScopeChoice;
    QPushButton* m_convertButton;
    // International Settings
    QLabel* m_baseUnitSymbol;
    QLabel* m_majorUnitSymbol;
    QLabel* m_baseUnitsPerMajor;
    QPushButton* m_editWeightUnitsButton;
};

} // namespace zt
