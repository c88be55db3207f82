#pragma once

#include <QDialog>

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QTextEdit;

namespace zt {
class FormChangeWatch;
class PriceListStore;
class Table;
class TableModel;
class UserMessages;
} // namespace zt

// The general details of a price list: its name, calculation method and tax-rate option
// (fields of the registry's current row, which the caller has appended or put in edit
// state and posts or cancels), and the tax regions (posted to the tax-region table at
// once, wherever the caller has pointed it).
class PriceListDetailsDialog : public QDialog {
    Q_OBJECT
public:
    PriceListDetailsDialog(zt::PriceListStore& data, zt::UserMessages& messages, QWidget* parent = nullptr);
    ~PriceListDetailsDialog() override;

    // "Start with an Empty Price-List": read by New, disabled by Modify.
    bool startEmpty() const;
    void setStartEmptyEnabled(bool enabled);

    QLineEdit* nameEdit() const { return m_nameEdit; }
    QCheckBox* startEmptyBox() const { return m_startEmptyBox; }
    QButtonGroup* calcMethodGroup() const { return m_calcMethodGroup; }
    QButtonGroup* taxOptionGroup() const { return m_taxOptionGroup; }
    QGroupBox* taxRegionBox() const { return m_taxRegionBox; }
    QTableView* taxRegionGrid() const { return m_taxRegionGrid; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QPushButton* addRegionButton() const { return m_addRegionButton; }
    QPushButton* editRegionButton() const { return m_editRegionButton; }
    QPushButton* deleteRegionButton() const { return m_deleteRegionButton; }
    QMenu* regionMenu() const { return m_regionMenu; }
    QAction* newRegionAction() const { return m_newRegionAction; }
    QAction* editRegionAction() const { return m_editRegionAction; }
    QAction* deleteRegionAction() const { return m_deleteRegionAction; }
    QAction* useRegionAction() const { return m_useRegionAction; }
    QTextEdit* helpPane() const { return m_help; }

public slots:
    void saveDetails();
    void cancelDetails();
    void updateTaxRegionBox();
    void addTaxRegion();
    void editTaxRegion();
    void deleteTaxRegion();
    void toggleRegionUse();
    // Sets the context menu's items for the current row (called before the menu opens).
    void prepareRegionMenu();

protected:
    void done(int result) override;

private:
    zt::FormChangeWatch* m_changes = nullptr;
    zt::Table& regions() const;
    // Modify: when the new method changes prices, asks first, naming how many and one example.
    bool confirmMethodChange(int method);
    bool hasRegions() const;
    bool isDefaultRegion() const;
    // Puts the tax-region table's cursor on the grid's current row.
    // Runs the tax region editor on the row buffer; posts on OK, cancels otherwise.
    void runRegionEditor(bool useEnabled);
    void reloadRegions();

    zt::PriceListStore& m_data;
    zt::UserMessages& m_messages;
    zt::TableModel* m_regionModel;

    QLineEdit* m_nameEdit;
    QCheckBox* m_startEmptyBox;
    QButtonGroup* m_calcMethodGroup;
    QButtonGroup* m_taxOptionGroup;
    QGroupBox* m_taxRegionBox;
    QTableView* m_taxRegionGrid;
    QPushButton* m_okButton;
    QPushButton* m_cancelButton;
    QPushButton* m_addRegionButton;
    QPushButton* m_editRegionButton;
    QPushButton* m_deleteRegionButton;
    QMenu* m_regionMenu;
    QAction* m_newRegionAction;
    QAction* m_editRegionAction;
    QAction* m_deleteRegionAction;
    QAction* m_useRegionAction;
    QTextEdit* m_help;
};
