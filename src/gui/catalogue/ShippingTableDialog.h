#pragma once

#include "core/base/ShopSide.h"

#include <QDialog>

class QAction;
class QButtonGroup;
class QCheckBox;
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
    ShippingTableDialog(zt::PriceListStore& data, zt::UserMessages& messages, zt::ShopSide side, QWidget* parent = nullptr);
    ~ShippingTableDialog() override;

    int exec() override;
    // Empty when the window opened; otherwise why it cannot.
    const QString& openingError() const { return m_openingError; }

    QTableView* dbShip() const { return m_dbShip; }
    QCheckBox* chkWeightBased() const { return m_chkWeightBased; }
    QButtonGroup* radQty() const { return m_radQty; }
    QButtonGroup* radCosts() const { return m_radCosts; }
    QPushButton* spdInsertRange() const { return m_spdInsertRange; }
    QPushButton* spdEditRange() const { return m_spdEditRange; }
    QPushButton* spdDelRange() const { return m_spdDelRange; }
    QPushButton* spdExit() const { return m_spdExit; }
    QMenu* popShip() const { return m_popShip; }
    QTextEdit* helpPane() const { return m_help; }

public slots:
    void spdInsertRangeClick();
    void spdEditRangeClick();
    void spdDelRangeClick();
    void spdExitClick();
    void chkWeightBasedClick();
    void radQtyClick();
    void radCostsClick();

private:
    zt::Table* ranges() const;
    // Puts the range table's cursor on the grid's current row.
    // Reads the rows again (the range texts follow the options) and selects the cursor's row.
    void reloadRanges();
    // Runs the range editor on the row buffer; posts on accept, cancels otherwise.
    void runRangeEditor(bool rangeToVisible);
    void saveOption(int option, int value);
    // Sets the option controls from the stored RNSHIPOPT; false with m_openingError.
    bool showOptions();

    zt::PriceListStore& m_data;
    zt::UserMessages& m_messages;
    zt::ShopSide m_side;
    QString m_openingError;
    zt::TableModel* m_model;

    QTableView* m_dbShip;
    QCheckBox* m_chkWeightBased;
    QButtonGroup* m_radQty;
    QButtonGroup* m_radCosts;
    QPushButton* m_spdInsertRange;
    QPushButton* m_spdEditRange;
    QPushButton* m_spdDelRange;
    QPushButton* m_spdExit;
    QMenu* m_popShip;
    QAction* m_insertRange;
    QAction* m_modifyRange;
    QAction* m_deleteRange;
    QTextEdit* m_help;
};
