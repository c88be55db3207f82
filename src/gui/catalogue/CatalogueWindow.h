#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class QTextEdit;
class QToolButton;

namespace zt {
class PriceListStore;
class DefaultsPage;
class Table;
class TableModel;
class TitleBanner;
class UserMessages;
} // namespace zt

// The catalogue window: the open list's categories, the products of the current category and
// the selectable option sets, with the default values and tools on the first page and a help
// panel that follows the visible page. It lists rows, enforces the add, edit and delete rules
// and opens the editors modally; every row is saved or discarded when its editor closes.
class CatalogueWindow : public QDialog {
    Q_OBJECT
public:
    CatalogueWindow(zt::PriceListStore& data, zt::UserMessages& messages, QWidget* parent = nullptr);
    ~CatalogueWindow() override;

    enum Page { DefApValuesPage = 0, CatDetailsPage, ProductsPage, SelOptsPage };

    QTabWidget* pgMain() const { return m_pgMain; }
    QTabWidget* pageControl3() const;
    zt::DefaultsPage* defaultsPage() const { return m_defaults; }
    QTableView* grdCategory() const { return m_grdCategory; }
    QTableView* grdProducts() const { return m_grdProducts; }
    QTableView* grdSelOpts() const { return m_grdSelOpts; }
    QPlainTextEdit* dbmemSelOptsOptions() const { return m_dbmemSelOptsOptions; }
    QTextEdit* helpPane() const { return m_help; }
    QLabel* helpTitle() const;
    QLabel* lblCurrentCategory() const { return m_lblCategory; }
    // The help file the panel shows ("hlpMainCats.rtf"), or empty when none.
    const QString& helpFile() const { return m_helpFile; }

public slots:
    void spdAddCatClick();
    void spdEditCatClick();
    void spdDelCatClick();
    void spdNewProdClick();
    void spdEditProdClick();
    void spdDelProdClick();
    void spdDelAllProdsClick();
    void spdNewSelOptClick();
    void spdEdSelOptClick();
    void spdDelSelOptClick();
    void spdNShipClick();
    void spdRShipClick();
    void spdExitClick();
    void spdImportClick();
    void spdExportClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    zt::Table* categories() const;
    zt::Table* products() const;
    zt::Table* optionSets() const;
    // Shows the help of the visible page (and sub-page).
    void showPageHelp();
    void showHelpFile(const QString& fileName, const QString& title);
    // The current category changed: the products follow it.
    void categoryChanged();
    void optionSetChanged();
    // Puts a table's cursor on its grid's current row.
    // Reads a grid's rows again and selects the table's current row.
    void reloadGrid(QTableView* grid, zt::TableModel* model);
    void reloadAll();
    // Runs an editor on a row the caller appended or put into edit state: saves it when
    // accepted (after beforeSave), discards it otherwise. True when the row was saved.
    bool runRowEditor(zt::Table& table, QDialog& editor, const std::function<bool(QString*)>& beforeSave);
    void runProductEditor(bool add);
    void runShipping(bool retail);
    QToolButton* toolButton(const char* name, const QString& caption, const QString& hint, QWidget* parent);

    zt::PriceListStore& m_data;
    zt::UserMessages& m_messages;
    QTabWidget* m_pgMain;
    zt::DefaultsPage* m_defaults;
    zt::TitleBanner* m_helpTitle;
    QTextEdit* m_help;
    QString m_helpFile;
    zt::TableModel* m_categoryModel;
    zt::TableModel* m_productModel;
    zt::TableModel* m_selOptModel;
    QTableView* m_grdCategory;
    QTableView* m_grdProducts;
    QTableView* m_grdSelOpts;
    QPlainTextEdit* m_dbmemSelOptsOptions;
    QLabel* m_lblCategory;
};

namespace zt {

class PriceListStore;
class UserMessages;

// The catalogue window of the list that is open in `data` (the manager's Product Details, or
// --open on the command line), run modally; returns when the user closes it. The caller then
// closes and packs the list.
void runCatalogueWindow(PriceListStore& data, UserMessages& messages, QWidget* parent);

} // namespace zt
