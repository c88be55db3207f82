/*
 * Implements the catalogue's look-ups and bulk deletions on the open price list. Look-ups go
 * through anyRow, which opens a fresh read-only cursor on a list table and passes each row to a
 * lambda; returning true stops the scan. The lambda may also collect rows as it goes, as
 * categories() does. optionSetInUse and the deletions use the store's own open tables instead, and
 * fail with a message when that table is not open. Failure comes back as nullopt, false or -1,
 * with the message written to *error when error is non-null.
 */
#include "core/catalogue/CatalogueStatements.h"

#include "core/pricelist/ListFields.h"
#include "core/pricelist/ListSchema.h"
#include "core/pricelist/PriceListStore.h"
#include "core/tables/Table.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace zt::CatalogueStatements {

namespace {

// Builds the table's file path from the list name set and the table, so the cursor is separate
// from the store's table of the same name and its position and filter.
std::unique_ptr<Table> openOwnCursor(PriceListStore& data, ListTable listTable, QString* error)
{
    return Table::open(data.listPath(ListSchema::fileName(ListSchema::ListNameSet, listTable)), error,
                       Table::Access::ReadOnly);
}

// A null error pointer is allowed; the message is then dropped.
void setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

// Runs test on every row of a table of the list until it returns true.
template <typename Test>
std::optional<bool> anyRow(PriceListStore& data, ListTable listTable, QString* error, Test test)
{
    // The cursor lives only for this call and closes when table goes out of scope.
    auto table = openOwnCursor(data, listTable, error);
    if (!table)
        return std::nullopt;
    for (bool ok = table->first(); !table->atEnd(); ok = table->next()) {
        if (!ok) {
            setError(error, table->errorString());
            return std::nullopt;
        }
        if (test(*table))
            return true;
    }
    // Reaching the end may also be caused by an error, so the engine's message is checked before
    // reporting that no row matched.
    if (!table->errorString().isEmpty()) {
        setError(error, table->errorString());
        return std::nullopt;
    }
    return false;
}

} // namespace

std::optional<std::vector<CategoryEntry>> categories(PriceListStore& data, QString* error)
{
    std::vector<CategoryEntry> all;
    // The lambda always returns false, so every row is visited. The result is nullopt only when
    // reading failed, which is why the name is misleading.
    const auto failed = anyRow(data, ListTable::Categories, error, [&](const Table& t) {
        all.push_back({t.integer(field::CategoryId), t.text(field::CategoryName)});
        return false;
    });
    if (!failed)
        return std::nullopt;
    return all;
}

std::optional<bool> productCodeExists(PriceListStore& data, const QString& code, QString* error)
{
    return anyRow(data, ListTable::Products, error, [&](const Table& t) { return t.text(field::ProductCode) == code; });
}

std::optional<bool> categoryNameTaken(PriceListStore& data, const QString& name, std::optional<qint64> exceptCatId,
                                      QString* error)
{
    return anyRow(data, ListTable::Categories, error, [&](const Table& t) {
        // With exceptCatId 5, the row with CATID 5 is skipped even when its name is equal, so
        // renaming a category to its own name is not reported as taken.
        return (!exceptCatId || t.integer(field::CategoryId) != *exceptCatId) && t.text(field::CategoryName) == name;
    });
}

std::optional<bool> optionSetInUse(PriceListStore& data, qint64 optId, QString* error)
{
    Table* products = data.table(ListTable::Products);
    if (!products) {
        setError(error, QStringLiteral("The product table is not open"));
        return std::nullopt;
    }
    std::vector<double> values;
    // The four fields are read one after another into the same vector; the first match in any of
    // them ends the search.
    for (const char* field : {"OPTID1", "OPTID2", "OPTID3", "OPTID4"}) {
        if (!products->allNumbers(products->fieldIndex(QString::fromLatin1(field)), &values)) {
            setError(error, products->errorString());
            return std::nullopt;
        }
        for (double v : values) {
            if (v == static_cast<double>(optId))
                return true;
        }
    }
    return false;
}

std::optional<QString> optionSetTitle(PriceListStore& data, qint64 optId, QString* error)
{
    QString title;
    const auto found = anyRow(data, ListTable::OptionSets, error, [&](const Table& t) {
        if (t.integer(field::OptionSetId) != optId)
            return false;
        title = t.text(field::OptionSetTitle);
        return true;
    });
    // Covers both a read failure and an OPTID that matches no row.
    if (!found || !*found)
        return std::nullopt;
    return title;
}

qint64 takeNewIdentifier(PriceListStore& data, const QString& counter, ListTable listTable, const QString& keyField,
                         QString* error)
{
    auto table = openOwnCursor(data, listTable, error);
    if (!table)
        return -1;
    std::vector<double> used;
    if (!table->allNumbers(table->fieldIndex(keyField), &used)) {
        setError(error, table->errorString());
        return -1;
    }
    // Sorted so that each counter value can be checked with a binary search.
    std::sort(used.begin(), used.end());
    // If the counter hands out 0 and then 1, and rows already hold 0, then 0 is passed over and 1
    // is returned.
    for (;;) {
        const qint64 id = data.nextSequenceValue(counter, error);
        if (id < 0)
            return -1;
        if (!std::binary_search(used.begin(), used.end(), static_cast<double>(id)))
            return id;
    }
}

bool deleteShownProducts(PriceListStore& data, QString* error)
{
    Table* products = data.table(ListTable::Products);
    if (!products) {
        setError(error, QStringLiteral("The product table is not open"));
        return false;
    }
    // From the last row backwards, so that each deletion only shortens the view.
    while (!products->isEmpty()) {
        if (!products->last() || !products->deleteRow()) {
            setError(error, products->errorString());
            return false;
        }
    }
    return true;
}

bool deleteOptionSet(PriceListStore& data, qint64 optId, QString* error)
{
    Table* sets = data.table(ListTable::OptionSets);
    if (!sets) {
        setError(error, QStringLiteral("The option set table is not open"));
        return false;
    }
    // Option sets are few: look for the next one from the top after each deletion.
    for (;;) {
        bool found = false;
        // A failed move ends the scan just as reaching the end does.
        for (bool ok = sets->first(); ok && !sets->atEnd(); ok = sets->next()) {
            if (sets->integer(field::OptionSetId) == optId) {
                found = true;
                break;
            }
        }
        if (!found)
            break;
        if (!sets->deleteRow()) {
            setError(error, sets->errorString());
            return false;
        }
    }
    return true;
}

} // namespace zt::CatalogueStatements
