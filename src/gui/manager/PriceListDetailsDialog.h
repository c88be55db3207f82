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

    QLineEdit* txtPLName() const { return m_txtPLName; }
    QCheckBox* chkEmpty() const { return m_chkEmpty; }
    QButtonGroup* radCalcMethod() const { return m_radCalcMethod; }
    QButtonGroup* radTaxOpts() const { return m_radTaxOpts; }
    QGroupBox* grpTaxRegions() const { return m_grpTaxRegions; }
    QTableView* grdTaxRegions() const { return m_grdTaxRegions; }
    QPushButton* speedButton1() const { return m_btnOk; }
    QPushButton* speedButton2() const { return m_btnCancel; }
    QPushButton* spdAddTaxRegion() const { return m_spdAdd; }
    QPushButton* spdEditTaxRegion() const { return m_spdEdit; }
    QPushButton* spdDeleteTaxRegion() const { return m_spdDelete; }
    QMenu* popTaxRegions() const { return m_popTaxRegions; }
    QAction* new1() const { return m_new1; }
    QAction* edit1() const { return m_edit1; }
    QAction* delete1() const { return m_delete1; }
    QAction* use1() const { return m_use1; }
    QTextEdit* helpPane() const { return m_help; }

public slots:
    void speedButton1Click();
    void speedButton2Click();
    void radTaxOptsClick();
    void spdAddTaxRegionClick();
    void spdEditTaxRegionClick();
    void spdDeleteTaxRegionClick();
    void use1Click();
    // Sets the context menu's items for the current row (called before the menu opens).
    void popTaxRegionsPopup();

protected:
    void done(int result) override;

private:
    zt::Table& regions() const;
    bool hasRegions() const;
    bool isDefaultRegion() const;
    // Puts the tax-region table's cursor on the grid's current row.
    // Runs the tax region editor on the row buffer; posts on OK, cancels otherwise.
    void runRegionEditor(bool useEnabled);
    void reloadRegions();

    zt::PriceListStore& m_data;
    zt::UserMessages& m_messages;
    zt::TableModel* m_regionModel;

    QLineEdit* m_txtPLName;
    QCheckBox* m_chkEmpty;
    QButtonGroup* m_radCalcMethod;
    QButtonGroup* m_radTaxOpts;
    QGroupBox* m_grpTaxRegions;
    QTableView* m_grdTaxRegions;
    QPushButton* m_btnOk;
    QPushButton* m_btnCancel;
    QPushButton* m_spdAdd;
    QPushButton* m_spdEdit;
    QPushButton* m_spdDelete;
    QMenu* m_popTaxRegions;
    QAction* m_new1;
    QAction* m_edit1;
    QAction* m_delete1;
    QAction* m_use1;
    QTextEdit* m_help;
};
