#pragma once

#include "core/base/ShopSide.h"

#include <QDialog>

#include <memory>

class QAction;
class QButtonGroup;
class QCheckBox;
class QMenu;
class QPushButton;
class QTableView;
class QTextEdit;

namespace zt {
class PriceListStore;
class RowEditFlow;
class Table;
class TableModel;
class UserMessages;
} // namespace zt

// "Ship & Handling Costs Setup": one side's shipping-and-handling range table (NShip.db for
// retail, RShip.db for reseller) and that side's three options of the registry's RNSHIPOPT.
// Options are saved the moment they change; a range row is saved or discarded when the range
// editor closes, so "Exit Screen" has nothing left to save.
//
// When the stored options cannot be read (a letter where a digit belongs), exec() shows the
// conversion error and returns Rejected without showing the window.
class ShippingTableDialog : public QDialog {
    Q_OBJECT
public:
    ShippingTableDialog(zt::PriceListStore& data, zt::UserMessages& messages, zt::ShopSide side,
                        QWidget* parent = nullptr);
    ~ShippingTableDialog() override;

    int exec() override;
    // Empty when the window opened; otherwise why it cannot.
    const QString& openingError() const { return m_openingError; }

    QTableView* rangeView() const { return m_rangeView; }
    QCheckBox* weightBasedBox() const { return m_weightBasedBox; }
    QButtonGroup* quantityBasisGroup() const { return m_quantityBasisGroup; }
    QButtonGroup* costModeGroup() const { return m_costModeGroup; }
    QPushButton* addRangeButton() const { return m_addRangeButton; }
    QPushButton* editRangeButton() const { return m_editRangeButton; }
    QPushButton* deleteRangeButton() const { return m_deleteRangeButton; }
    QPushButton* exitButton() const { return m_exitButton; }
    QMenu* rangeMenu() const { return m_rangeMenu; }
    QTextEdit* helpPane() const { return m_help; }

public slots:
    void addRange();
    void editRange();
    void deleteRange();
    void closeWindow();
    void saveWeightBased();
    void saveQuantityBasis();
    void saveCostMode();

private:
    zt::Table* ranges() const;
    // Puts the range table's cursor on the grid's current row.
    // Reads the rows again (the range texts follow the options) and selects the cursor's row.
    void reloadRanges();
    // The range editor of the row in insert or edit state.
    std::unique_ptr<QDialog> makeRangeEditor(zt::Table& table, bool rangeToVisible);
    void saveOption(int option, int value);
    // Sets the option controls from the stored RNSHIPOPT; false with m_openingError.
    bool showOptions();

    zt::PriceListStore& m_data;
    zt::UserMessages& m_messages;
    zt::ShopSide m_side;
    QString m_openingError;
    zt::TableModel* m_model;

    QTableView* m_rangeView;
    QCheckBox* m_weightBasedBox;
    QButtonGroup* m_quantityBasisGroup;
    QButtonGroup* m_costModeGroup;
    QPushButton* m_addRangeButton;
    QPushButton* m_editRangeButton;
    QPushButton* m_deleteRangeButton;
    QPushButton* m_exitButton;
    QMenu* m_rangeMenu;
    QAction* m_addRangeAction;
    QAction* m_editRangeAction;
    QAction* m_deleteRangeAction;
    QTextEdit* m_help;
    std::unique_ptr<zt::RowEditFlow> m_flow;
};
