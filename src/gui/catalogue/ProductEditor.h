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
class FormChangeWatch;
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

    // The category the product belongs to: the current category for a new product, the product's own otherwise.
    QComboBox* categoryChoice() const { return m_categoryChoice; }
    QLineEdit* codeBox() const { return m_codeBox; }
    QLineEdit* nameBox() const { return m_nameBox; }
    QLineEdit* urlBox() const { return m_urlBox; }
    QLineEdit* thumbnailBox() const { return m_thumbnailBox; }
    QCheckBox* displayBothBox() const { return m_displayBothBox; }
    QCheckBox* retailSpecialBox() const { return m_retailSpecialBox; }
    QCheckBox* resellerSpecialBox() const { return m_resellerSpecialBox; }
    QPlainTextEdit* descriptionBox() const { return m_descriptionBox; }
    QLineEdit* buyPriceBox() const { return m_buyPriceBox; }
    QLineEdit* taxRateBox() const { return m_taxRateBox; }
    QLabel* taxRateLabel() const { return m_taxRateLabel; }
    QLineEdit* weightBox() const { return m_weightBox; }
    QLineEdit* quantityWeightBox() const { return m_quantityWeightBox; }
    QLineEdit* retailMarkUpRateBox() const { return m_retailMarkUpRateBox; }
    QLineEdit* resellerMarkUpRateBox() const { return m_resellerMarkUpRateBox; }
    QLineEdit* retailMarkUpAmountBox() const { return m_retailMarkUpAmountBox; }
    QLineEdit* resellerMarkUpAmountBox() const { return m_resellerMarkUpAmountBox; }
    QWidget* ratesPanel() const { return m_ratesPanel; }
    QWidget* amountsPanel() const { return m_amountsPanel; }
    QGroupBox* calculatedPanel() const { return m_calculatedPanel; }
    // The read-only box of a calculated sheet field ("CalcNTaxInc"), or nullptr.
    QLineEdit* calcBox(const QString& field) const;
    QPushButton* useRateButton() const { return m_useRateButton; }
    QPushButton* useAmountButton() const { return m_useAmountButton; }
    QPushButton* showCalculatedButton() const { return m_showCalculatedButton; }
    QComboBox* retailShippingChoice() const { return m_retailShippingChoice; }
    QComboBox* resellerShippingChoice() const { return m_resellerShippingChoice; }
    QComboBox* quantityTypeChoice() const { return m_quantityTypeChoice; }
    QTableView* optionSetView() const { return m_optionSetView; }
    QListWidget* chosenOptionSets() const { return m_chosenOptionSets; }
    QListWidget* chosenOptionSetIds() const { return m_chosenOptionSetIds; }
    QPushButton* addOptionSetButton() const { return m_addOptionSetButton; }
    QPushButton* removeOptionSetButton() const { return m_removeOptionSetButton; }
    QPushButton* chooseThumbnailButton() const { return m_chooseThumbnailButton; }
    QPushButton* acceptButton() const { return m_acceptButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

public slots:
    void saveAndClose();
    void cancel();
    void addOptionSet();
    void removeOptionSet();
    void chooseThumbnail();
    // Either mark-up button was pressed.
    void switchMarkUpMode();
    void toggleCalculatedValues();

protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;

private:
    zt::FormChangeWatch* m_changes = nullptr;
    zt::Table& products() const;
    zt::Table& sheet() const;
    void updateOptionButtons();
    void showCalculated();
    // Puts the calculated-values panel's box for a field in place.
    QLineEdit* makeCalcBox(const char* field, QWidget* parent);
    bool writeProductRow(QString* error);
    // Fills the category box with every category of the list and selects the one with this CATID.
    bool loadCategories(qint64 current, QString* error);
    void addOptionEntry(qint64 id, const QString& title, bool newLine);

    zt::PriceListStore& m_data;
    zt::UserMessages& m_messages;
    Mode m_mode = Mode::Add;
    zt::RowBinder* m_productBinder;
    zt::RowBinder* m_sheetBinder = nullptr;
    zt::TableModel* m_optionModel;

    QLabel* m_categoryLabel;
    QComboBox* m_categoryChoice;
    QLineEdit* m_codeBox;
    QLineEdit* m_nameBox;
    QLineEdit* m_urlBox;
    QLineEdit* m_thumbnailBox;
    QCheckBox* m_displayBothBox;
    QCheckBox* m_retailSpecialBox;
    QCheckBox* m_resellerSpecialBox;
    QPlainTextEdit* m_descriptionBox;
    QLineEdit* m_buyPriceBox;
    QLineEdit* m_taxRateBox;
    QLabel* m_taxRateLabel;
    QLabel* m_taxPercentLabel;
    QLineEdit* m_weightBox;
    QLineEdit* m_quantityWeightBox;
    QLineEdit* m_retailMarkUpRateBox;
    QLineEdit* m_resellerMarkUpRateBox;
    QLineEdit* m_retailMarkUpAmountBox;
    QLineEdit* m_resellerMarkUpAmountBox;
    QWidget* m_ratesPanel;
    QWidget* m_amountsPanel;
    QGroupBox* m_calculatedPanel;
    QList<QLineEdit*> m_calcBoxes;
    QButtonGroup* m_markUpMode;
    QPushButton* m_useRateButton;
    QPushButton* m_useAmountButton;
    QPushButton* m_showCalculatedButton;
    QComboBox* m_retailShippingChoice;
    QComboBox* m_resellerShippingChoice;
    QComboBox* m_quantityTypeChoice;
    QTableView* m_optionSetView;
    QListWidget* m_chosenOptionSets;
    QListWidget* m_chosenOptionSetIds;
    QPushButton* m_addOptionSetButton;
    QPushButton* m_removeOptionSetButton;
    QPushButton* m_chooseThumbnailButton;
    QPushButton* m_acceptButton;
    QPushButton* m_cancelButton;
    QLabel* m_problemLabel;
};
