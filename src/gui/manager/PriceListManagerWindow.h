#pragma once

#include "core/pricelist/ListOperations.h"

#include <QMainWindow>

#include <functional>

class QLabel;
class QTableView;
class QToolBar;
class QToolButton;
class ProgressDialog;

namespace zt {
class PriceListStore;
class TableModel;
class UserMessages;
} // namespace zt

// The price-list manager: the program's main window over the registry of price lists,
// with the operations on lists (New, Modify, Back Up, Product Details, Shop Generation
// Details), help, the about box and Exit, which is the only way out of the program.
class PriceListManagerWindow : public QMainWindow {
    Q_OBJECT
public:
    // Which window opening a list shows.
    enum ListWindowKind { ProductDetails = 0, ShopGeneration = 1 };

    PriceListManagerWindow(zt::PriceListStore& data, zt::UserMessages& messages, QWidget* parent = nullptr);
    ~PriceListManagerWindow() override;

    // The window shown while a list is open (modal; the list's tables are open meanwhile).
    using ListWindow = std::function<void(ListWindowKind)>;
    void setListWindow(ListWindow window) { m_listWindow = std::move(window); }
    // The question for the option-set method of an upgrade; the upgrade dialog by default.
    void setAskMethod(std::function<int()> ask) { m_askMethod = std::move(ask); }

    // True once the program has been told to end (Exit answered Yes, or an unsupported list).
    bool hasEnded() const { return m_ended; }

    QTableView* priceListGrid() const { return m_grid; }
    zt::TableModel* model() const { return m_model; }
    ProgressDialog* progress() const { return m_progress; }
    QToolButton* button(const QString& objectName) const;

    // Reads the registry again and selects its current row.
    void refreshGrid();

public slots:
    void openProductDetails();
    void openShopGeneration();
    void backUpList();
    // Restore...: lists the selected list's backups and puts the chosen one back.
    void restoreList();
    void showHelp();
    void exitProgram();
    void newList();
    void modifyList();
    void deleteList();
    void showAbout();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QToolButton* addButton(QToolBar* bar, const QString& name, const QString& caption, const QString& hint,
                           const QIcon& icon, void (PriceListManagerWindow::*slot)());
    bool registryEmpty();
    QWidget* buildFirstListPrompt(QWidget* parent);
    // Puts the registry's cursor on the grid's selected row.
    void syncSelection();
    void openPriceList(ListWindowKind kind);
    void endProgram();

    zt::PriceListStore& m_data;
    zt::UserMessages& m_messages;
    zt::ListOperations m_ops;
    zt::TableModel* m_model;
    QTableView* m_grid;
    QLabel* m_label;
    // Shown in place of the grid while there is no list.
    QWidget* m_firstListPrompt;
    ProgressDialog* m_progress;
    ListWindow m_listWindow;
    std::function<int()> m_askMethod;
    bool m_ended = false;
};
