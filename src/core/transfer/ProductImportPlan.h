#pragma once

#include "core/base/Csv.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace zt {

class PriceListStore;
class Progress;

namespace ProductTransfer {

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

} // namespace ProductTransfer
} // namespace zt
