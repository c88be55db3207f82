#pragma once

#include "core/pricelist/ListSchema.h"

#include <QString>

#include <optional>
#include <vector>

namespace zt {

class PriceListStore;

// The catalogue window's and editors' look-ups and bulk deletions on the open list, done as
// direct table operations. Look-ups read the list's files through a cursor of their own, so
// they see every row of the list whatever the range and state of the store's tables;
// deletions go through the store's tables so that their cursors stay right.
// Failures return nullopt or false with the table engine's message in *error.
namespace CatalogueStatements {

// Whether a product of the whole list has exactly this code.
std::optional<bool> productCodeExists(PriceListStore& data, const QString& code, QString* error);

// Whether another category has exactly this name: every category but the one with CATID
// exceptCatId (none excepted when it is empty, as for a new row).
std::optional<bool> categoryNameTaken(PriceListStore& data, const QString& name, std::optional<qint64> exceptCatId,
                                      QString* error);

// Whether any product of the whole list refers to this option set in one of its four slots.
std::optional<bool> optionSetInUse(PriceListStore& data, qint64 optId, QString* error);

// The display title of the option set with this OPTID; nullopt when there is none.
std::optional<QString> optionSetTitle(PriceListStore& data, qint64 optId, QString* error);

// Every category of the list as CATID and name, in the order the catalogue shows them (file order).
struct CategoryEntry {
    qint64 id = 0;
    QString name;
};
std::optional<std::vector<CategoryEntry>> categories(PriceListStore& data, QString* error);

// Takes the next identifier from a registry counter ("NEXTCATID", "NEXTOPTID") for a new
// row of the table `table` whose key field is keyField. An identifier that a row of the
// table already holds (a list made from the sample tables starts its counters at 0) is
// passed over, so a new row never shares its key. -1 with *error on failure.
qint64 takeNewIdentifier(PriceListStore& data, const QString& counter, ListTable table, const QString& keyField,
                         QString* error);

// Deletes every product the product table shows (the products of the current category).
bool deleteShownProducts(PriceListStore& data, QString* error);

// Deletes every option set with this OPTID.
bool deleteOptionSet(PriceListStore& data, qint64 optId, QString* error);

} // namespace CatalogueStatements
} // namespace zt
