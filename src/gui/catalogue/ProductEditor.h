#pragma once

#include <QDialog>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace zt {
class PriceListStore;
class RowBinder;
class Table;
class TableModel;
class UserMessages;
} // namespace zt

// The product editor: one product of the current category, added or changed. The catalogue
// window puts the product row into append or edit state and the price sheet
// (TmpPriceDetails) into edit state around it, and saves or discards both by the result.
// Text and check boxes write into the product row as the user types; the prices go into
// the sheet, whose calculated fields show the resulting prices at once, and accepting
// copies the sheet into the product row in the stored form (tax as a factor, mark-ups as
// amounts).
class ProductEditor : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Add, Edit };

    ProductEditor(zt::PriceListStore& data, zt::UserMessages& messages, QWidget* parent = nullptr);
    ~ProductEditor() override;

    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }
    // Loads the open price sheet for the mode (from the defaults of the list, or from the
    // current product row) and saves it; fills the inputs. False with *error on a table failure.
    bool loadSheet(QString* error);

    QLineEdit* txtCode() const { return m_txtCode; }
    QLineEdit* txtProduct() const { return m_txtProduct; }
    QLineEdit* txtURL() const { return m_txtURL; }
    QLineEdit* txtThumbNail() const { return m_txtThumbNail; }
    QCheckBox* chkBoth() const { return m_chkBoth; }
    QCheckBox* chkNSpec() const { return m_chkNSpec; }
    QCheckBox* chkRSpec() const { return m_chkRSpec; }
    QPlainTextEdit* memDesc() const { return m_memDesc; }
    QLineEdit* txtBuyPrice() const { return m_txtBuyPrice; }
    QLineEdit* txtTRate() const { return m_txtTRate; }
    QLabel* lblTaxRate() const { return m_lblTaxRate; }
    QLineEdit* txtWeight() const { return m_txtWeight; }
    QLineEdit* txtQtyWeight() const { return m_txtQtyWeight; }
    QLineEdit* txtNRate() const { return m_txtNRate; }
    QLineEdit* txtRRate() const { return m_txtRRate; }
    QLineEdit* txtNAmount() const { return m_txtNAmount; }
    QLineEdit* txtRAmount() const { return m_txtRAmount; }
    QWidget* panRates() const { return m_panRates; }
    QWidget* panAmounts() const { return m_panAmounts; }
    QGroupBox* pnlProductInfoCalcVals() const { return m_pnlCalc; }
    // The read-only box of a calculated sheet field ("CalcNTaxInc"), or nullptr.
    QLineEdit* calcBox(const QString& field) const;
    QPushButton* spdUseRate() const { return m_spdUseRate; }
    QPushButton* spdUseAmount() const { return m_spdUseAmount; }
    QPushButton* spdShowHideCalc() const { return m_spdShowHideCalc; }
    QComboBox* cboNShip() const { return m_cboNShip; }
    QComboBox* cboRShip() const { return m_cboRShip; }
    QComboBox* cboQtyType() const { return m_cboQtyType; }
    QTableView* grdSelOpts() const { return m_grdSelOpts; }
    QListWidget* lstSelOpts() const { return m_lstSelOpts; }
    QListWidget* lstSelOptID() const { return m_lstSelOptID; }
    QPushButton* spAddOpt() const { return m_spAddOpt; }
    QPushButton* spRemOpt() const { return m_spRemOpt; }
    QPushButton* speedButton8() const { return m_speedButton8; }
    QPushButton* spdAccept() const { return m_spdAccept; }
    QPushButton* spdCancel() const { return m_spdCancel; }

public slots:
    void spdAcceptClick();
    void spdCancelClick();
    void spAddOptClick();
    void spRemOptClick();
    void speedButton8Click();
    // Either mark-up button was pressed.
    void markUpModeClick();
    void spdShowHideCalcClick();

protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;

private:
    zt::Table& products() const;
    zt::Table& sheet() const;
    void updateOptionButtons();
    void showCalculated();
    // Puts the calculated-values panel's box for a field in place.
    QLineEdit* makeCalcBox(const char* field, QWidget* parent);
    bool writeProductRow(QString* error);
    void addOptionEntry(qint64 id, const QString& title, bool newLine);

    zt::PriceListStore& m_data;
    zt::UserMessages& m_messages;
    Mode m_mode = Mode::Add;
    zt::RowBinder* m_productBinder;
    zt::RowBinder* m_sheetBinder = nullptr;
    zt::TableModel* m_optionModel;

    QLabel* m_lblCategory;
    QLineEdit* m_txtCode;
    QLineEdit* m_txtProduct;
    QLineEdit* m_txtURL;
    QLineEdit* m_txtThumbNail;
    QCheckBox* m_chkBoth;
    QCheckBox* m_chkNSpec;
    QCheckBox* m_chkRSpec;
    QPlainTextEdit* m_memDesc;
    QLineEdit* m_txtBuyPrice;
    QLineEdit* m_txtTRate;
    QLabel* m_lblTaxRate;
    QLabel* m_lblTaxPercent;
    QLineEdit* m_txtWeight;
    QLineEdit* m_txtQtyWeight;
    QLineEdit* m_txtNRate;
    QLineEdit* m_txtRRate;
    QLineEdit* m_txtNAmount;
    QLineEdit* m_txtRAmount;
    QWidget* m_panRates;
    QWidget* m_panAmounts;
    QGroupBox* m_pnlCalc;
    QList<QLineEdit*> m_calcBoxes;
    QButtonGroup* m_markUpMode;
    QPushButton* m_spdUseRate;
    QPushButton* m_spdUseAmount;
    QPushButton* m_spdShowHideCalc;
    QComboBox* m_cboNShip;
    QComboBox* m_cboRShip;
    QComboBox* m_cboQtyType;
    QTableView* m_grdSelOpts;
    QListWidget* m_lstSelOpts;
    QListWidget* m_lstSelOptID;
    QPushButton* m_spAddOpt;
    QPushButton* m_spRemOpt;
    QPushButton* m_speedButton8;
    QPushButton* m_spdAccept;
    QPushButton* m_spdCancel;
    QLabel* m_lblProblem;
};
