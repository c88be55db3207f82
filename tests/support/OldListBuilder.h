#pragma once

#include "core/pricelist/ListSchema.h"
#include "core/pricelist/OldShippingTable.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace zt::test {

// Writes a price-list folder as the older version 1.1e left it (its registry row
// carries UGVERSION "1e"), for the upgrade tests:
//   "CatPics.Dbf" (+ ".Dbt")   old category table, ListSchema::oldCategoryFields()
//   "PriceLst.Dbf" (+ ".Dbt")  old product table, ListSchema::oldProductFields()
//   the six checkout tables ("NDMeth.db" ... "RPMeth.db") in the current layout,
//                              one row each: checkoutRow()
//   "SHTable.Dat"              only when setShipping() was called
//
//   OldListBuilder(dir.file("Default"))
//       .addCategory({{"CATEGORY", "Tools"}, {"PICFILE", "tools.gif"}})
//       .addProduct({{"CODE", "A1"}, {"CATEGORY", "Tools"}, {"PNAME1", "Size"}, {"POPT1", "S\r\nM"}})
//       .setShipping(table, OldShippingTable::Layout::Short)
//       .write(&error);
class OldListBuilder {
public:
    explicit OldListBuilder(const QString& folder);

    // A row: field name (any case) -> value, as Table::setValue takes it (QString for
    // text and memo, double or int for numbers, bool for logicals). Fields not named
    // stay null. Rows are written in the order added.
    OldListBuilder& addCategory(const QVariantMap& row);
    OldListBuilder& addProduct(const QVariantMap& row);
    // Writes "SHTable.Dat" with this content in this layout (520 or 512 bytes).
    OldListBuilder& setShipping(const OldShippingTable& table,
                                OldShippingTable::Layout layout = OldShippingTable::Layout::Full);

    // Creates the folder if needed and writes the files; refuses to replace a table.
    bool write(QString* error) const;

    // The row written into a checkout table (one of the six checkout tables):
    // Use true, Name the table's stem ("NDMeth"), Charge 2.5 (DMeth), Max 40 and Size 20 (PDet).
    static QVariantMap checkoutRow(ListTable column);

    // programDir/"Price Lists"/"ZT2001.Cfg": [PriceLists] with List0, List1, ... = names.
    static bool writeListsConfig(const QString& programDir, const QStringList& names, QString* error);
    // programDir/"Zantrove2001.Cfg": [Settings] with the keys and values in order, written as
    // given (so a value may carry blanks or quotes to test the reading rules).
    static bool writeSettingsConfig(const QString& programDir, const QList<QPair<QString, QString>>& settings,
                                    QString* error);

private:
    QString m_folder;
    QList<QVariantMap> m_categories;
    QList<QVariantMap> m_products;
    std::optional<std::pair<OldShippingTable, OldShippingTable::Layout>> m_shipping;
};

} // namespace zt::test
