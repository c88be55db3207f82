#pragma once

#include "core/base/Csv.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace zt {

class PriceListStore;
class Progress;

// Products and categories of the open list to and from spreadsheet files: one row per
// product, categories by name, option sets by title, prices as the list stores them (tax
// rate and mark-ups shown as percentages too, and the derived prices for reading only).
//
// An import is planned first: the file is read and every row checked against the list
// without writing anything; the plan counts what would be added, updated and left alone
// and lists every refused row. Only a plan without refusals is applied, and then every row
// goes in or none does.
namespace ProductTransfer {

// The titles of the file's columns, in the order they are written.
enum Column {
    Category,
    Code,
    ShortDescription,
    DetailedDescription,
    BuyPrice,
    TaxRate,
    RetailMarkUp,
    RetailMarkUpRate,
    ResellerMarkUp,
    ResellerMarkUpRate,
    Weight,
    QtyWeight,
    RetailShipping,
    ResellerShipping,
    QuantityType,
    Thumbnail,
    DisplayBoth,
    UrlAddress,
    RetailSpecial,
    ResellerSpecial,
    OptionSet1,
    NewLine1,
    OptionSet2,
    NewLine2,
    OptionSet3,
    NewLine3,
    OptionSet4,
    NewLine4,
    RetailTaxAmount,
    ResellerTaxAmount,
    RetailPriceEx,
    ResellerPriceEx,
    RetailPriceInc,
    ResellerPriceInc,
    ColumnCount
};
QString columnTitle(int column);
// The derived prices: written, never read back.
bool isReadOnly(int column);

struct ExportOptions {
    Csv::Format format;
    QString category; // only the products of the category of this name; empty: every category
};

// The products of the open list as a file's bytes: categories in the list's order, the
// products of each in the catalogue window's order. *count gets the number of products.
bool exportProducts(PriceListStore& data, const ExportOptions& options, Progress* progress, QByteArray* out, int* count,
                    QString* error);
// The same into a file, which is replaced only when it is complete.
bool exportProductsToFile(PriceListStore& data, const QString& path, const ExportOptions& options, Progress* progress,
                          int* count, QString* error);

// A product's stored values, as they will be written.
struct ProductValues {
    QString code, product, description, url, thumbnail;
    qint64 catId = 0;
    int newCategory = -1; // index into ImportPlan::newCategories when the category is created
    double buyPrice = 0, taxFactor = 1, retailMarkUp = 0, resellerMarkUp = 0, weight = 0, qtyWeight = 1;
    int retailShipping = 0, resellerShipping = 0, quantityType = 0;
    bool useBoth = false, retailSpecial = false, resellerSpecial = false;
    std::array<qint64, 4> optionId{-1, -1, -1, -1};
    std::array<int, 4> newOptionSet{-1, -1, -1, -1}; // index into ImportPlan::newOptionSets
    std::array<bool, 4> newLine{};
};

struct Refusal {
    int line = 0; // the line of the file where the row starts
    QString column;
    QString reason;
};

struct ImportPlan {
    QString fileName;
    Csv::Format format;
    int rows = 0;      // product rows of the file (empty rows are skipped)
    int added = 0;     // new codes
    int updated = 0;   // codes of the list whose values change
    int unchanged = 0; // codes of the list that the file gives as they are
    int notInFile = 0; // products of the list the file does not name; they stay as they are
    QStringList newCategories;
    QStringList newOptionSets;
    QStringList ignoredColumns; // columns of the file this program does not know
    std::vector<Refusal> refusals;

    struct Change {
        bool add = false;
        bool newDescription = true; // an update that changes the detailed description
        ProductValues values;
    };
    std::vector<Change> changes; // the rows to add and to update, in file order

    bool canImport() const { return refusals.empty(); }
    // The number of rows with at least one refusal.
    int refusedRows() const;
    // What the import would do, as lines of text for the command line and the preview.
    QStringList summaryLines() const;
    QStringList refusalLines() const;
};

// Reads and checks a file against the open list; writes nothing. Fails (with *error) only
// when the file as a whole cannot be used: unreadable, not text in the encoding, no header
// with a "Code" column. Refused rows are part of the plan.
bool planImport(PriceListStore& data, const QByteArray& bytes, const Csv::ReadOptions& options, Progress* progress,
                ImportPlan* plan, QString* error);
bool planImportFile(PriceListStore& data, const QString& path, const Csv::ReadOptions& options, Progress* progress,
                    ImportPlan* plan, QString* error);

// The folder of the list, below its own folder, that holds the copy of the catalogue tables
// while an import writes.
QString safeCopyFolderName();

// Writes a plan without refusals into the open list's tables. Before the first write the
// product, category and option-set tables are copied into the safe-copy folder; every write
// is noted, and when one fails the noted writes are undone (appended rows deleted, changed
// rows given their old values) and the copy removed. Only when undoing fails too does the
// copy stay, and *error says so. A copy left by an import that never finished is not
// overwritten: the import refuses to start until it has been dealt with.
bool applyImport(PriceListStore& data, const ImportPlan& plan, Progress* progress, QString* error);

} // namespace ProductTransfer
} // namespace zt
