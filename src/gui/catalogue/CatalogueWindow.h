#pragma once

#include <QDialog>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class QTextEdit;
class QToolButton;

namespace zt {
enum class ListTable;
class PriceListStore;
class DefaultsPage;
class RowEditFlow;
class Table;
class TableModel;
class ReadOnlyBanner;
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

    enum Page { ValuesPage = 0, CategoriesPage, ProductsPage, OptionSetsPage };

    QTabWidget* pages() const { return m_pages; }
    QTabWidget* defaultsSubPages() const;
    zt::DefaultsPage* defaultsPage() const { return m_defaults; }
    QTableView* categoryView() const { return m_categoryView; }
    QTableView* productView() const { return m_productView; }
    QTableView* optionSetView() const { return m_optionSetView; }
    QPlainTextEdit* optionLines() const { return m_optionLines; }
    QTextEdit* helpPane() const { return m_help; }
    QLabel* helpTitle() const;
    QLabel* currentCategoryLabel() const { return m_categoryLabel; }
    // Shown while the list is read-only here (another copy has it open for editing).
    zt::ReadOnlyBanner* readOnlyBanner() const { return m_readOnlyBanner; }
    // The help file the panel shows ("hlpMainCats.rtf"), or empty when none.
    const QString& helpFile() const { return m_helpFile; }

public slots:
    void addCategory();
    void editCategory();
    void deleteCategory();
    void addProduct();
    void editProduct();
    void deleteProduct();
    void deleteAllProducts();
    void addOptionSet();
    void editOptionSet();
    void deleteOptionSet();
    void setUpRetailShipping();
    void setUpResellerShipping();
    void closeWindow();
    void importProducts();
    void exportProducts();
    // Reads the list again from disk, and takes it for editing if no other copy has it now.
    void reload();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The pages of the three grids, each with its toolbar.
    QWidget* makeCategoriesPage();
    QWidget* makeProductsPage();
    QWidget* makeOptionSetsPage();
    zt::Table* categories() const;
    zt::Table* products() const;
    zt::Table* optionSets() const;
    // True, after saying why, when the list is read-only here: the changing slots stop at once.
    bool refusedAsReadOnly();
    // Shows or hides the read-only banner and enables the parts that change the list.
    void showEditingState();
    // Shows the help of the visible page (and sub-page).
    void showPageHelp();
    void showHelpFile(const QString& fileName, const QString& title);
    // The current category changed: the products follow it.
    void categoryChanged();
    void optionSetChanged();
    // Reads a grid's rows again and selects the table's current row.
    void reloadGrid(QTableView* grid, zt::TableModel* model);
    void reloadAll();
    // The categories (and the products that follow them) or the option sets read again.
    void reloadCategories();
    void reloadOptionSets();
    // Takes the next identifier from the registry's counter into the new row's key field.
    bool takeIdentifier(zt::Table& table, const QString& counter, zt::ListTable tableId, const QString& field,
                        QString* error);
    void runProductEditor(bool add);
    void runShipping(bool retail);
    QToolButton* toolButton(const char* name, const QString& caption, const QString& hint, QWidget* parent);

    zt::PriceListStore& m_data;
    zt::UserMessages& m_messages;
    QTabWidget* m_pages;
    zt::DefaultsPage* m_defaults;
    zt::TitleBanner* m_helpTitle;
    zt::ReadOnlyBanner* m_readOnlyBanner;
    QTextEdit* m_help;
    QString m_helpFile;
    zt::TableModel* m_categoryModel;
    zt::TableModel* m_productModel;
    zt::TableModel* m_optionSetModel;
    QTableView* m_categoryView;
    QTableView* m_productView;
    QTableView* m_optionSetView;
    QPlainTextEdit* m_optionLines;
    QLabel* m_categoryLabel;
    std::unique_ptr<zt::RowEditFlow> m_categoryFlow;
    std::unique_ptr<zt::RowEditFlow> m_productFlow;
    std::unique_ptr<zt::RowEditFlow> m_optionSetFlow;
};

namespace zt {

enum class ListTable;
class PriceListStore;
class UserMessages;

// The catalogue window of the list that is open in `data` (the manager's Product Details, or
// --open on the command line), run modally; returns when the user closes it. The caller then
// closes and packs the list.
void runCatalogueWindow(PriceListStore& data, UserMessages& messages, QWidget* parent);

} // namespace zt
