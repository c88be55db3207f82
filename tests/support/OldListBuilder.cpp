/*
 * Builds a price-list folder in the older table layout, plus the two CR LF, Windows-1252
 * configuration files, for upgrade tests. The builder only gathers category rows, product rows and
 * an optional shipping table. write() then creates each table through Table::create, open, append,
 * setValue and post, adds the six checkout tables with one generated row each, and writes the
 * shipping file last. The static helpers write the configuration files through QSaveFile.
 */
#include "support/OldListBuilder.h"

#include "core/base/CodePage.h"
#include "core/pricelist/ListSchema.h"
#include "core/tables/Table.h"

#include <QDir>
#include <QSaveFile>

namespace zt::test {
namespace {

// Sets the message when the caller passed somewhere to put it, and always returns false, so
// failures can return it directly.
bool setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

// Creates the table, then appends each row, setting its fields in the map's key order and posting
// it. It stops at the first failure. A create or open failure has already filled error; a row
// failure copies the table's errorString. An empty row list leaves an empty table.
bool writeTable(const QString& path, const FieldList& fields, const QList<QVariantMap>& rows, QString* error)
{
    if (!Table::create(path, fields, error))
        return false;
    auto table = Table::open(path, error);
    if (!table)
        return false;
    for (const QVariantMap& row : rows) {
        bool ok = table->append();
        for (auto it = row.cbegin(); ok && it != row.cend(); ++it)
            ok = table->setValue(it.key(), it.value());
        if (!ok || !table->post())
            return setError(error, table->errorString());
    }
    return true;
}

// An INI file of one section, CR LF, Windows-1252, written byte for byte.
bool writeConfig(const QString& path, const QString& section, const QList<QPair<QString, QString>>& pairs,
                 QString* error)
{
    // For section "Settings" and one pair ("A", "1"), the text is "[Settings]\r\nA=1\r\n".
    QString text = QLatin1Char('[') + section + QStringLiteral("]\r\n");
    for (const auto& [key, value] : pairs)
        text += key + QLatin1Char('=') + value + QStringLiteral("\r\n");
    QByteArray bytes;
    // Encoding fails when the text holds a character Windows-1252 lacks; checkText's description
    // of it becomes the error.
    if (!CodePage::windows1252().encode(text, bytes))
        return setError(error, CodePage::windows1252().checkText(text));
    // QSaveFile writes aside and only commit() puts the file at path, so a failed write leaves no
    // partial file there.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return setError(error, QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return true;
}

} // namespace

OldListBuilder::OldListBuilder(const QString& folder) : m_folder(folder) {}

OldListBuilder& OldListBuilder::addCategory(const QVariantMap& row)
{
    m_categories.append(row);
    return *this;
}

OldListBuilder& OldListBuilder::addProduct(const QVariantMap& row)
{
    m_products.append(row);
    return *this;
}

OldListBuilder& OldListBuilder::setShipping(const OldShippingTable& table, OldShippingTable::Layout layout)
{
    // emplace replaces any table set earlier, so the last call wins.
    m_shipping.emplace(table, layout);
    return *this;
}

QVariantMap OldListBuilder::checkoutRow(ListTable column)
{
    using namespace ListSchema;
    QVariantMap row{{"Use", true}, {"Name", stem(ListNameSet, column)}};
    if (column == ListTable::RetailDeliveryMethods || column == ListTable::ResellerDeliveryMethods)
        row.insert("Charge", 2.5);
    if (column == ListTable::RetailPersonalDetails || column == ListTable::ResellerPersonalDetails) {
        row.insert("Max", 40);
        row.insert("Size", 20);
    }
    return row;
}

bool OldListBuilder::write(QString* error) const
{
    using namespace ListSchema;
    if (!QDir().mkpath(m_folder))
        return setError(error, QStringLiteral("Cannot create the folder %1").arg(m_folder));
    const QDir dir(m_folder);
    // The category and product tables come first; a failure in either stops before any checkout
    // table is written.
    if (!writeTable(dir.filePath(fileName(ListNameSet, ListTable::Categories)), oldCategoryFields(), m_categories,
                    error) ||
        !writeTable(dir.filePath(fileName(ListNameSet, ListTable::Products)), oldProductFields(), m_products, error))
        return false;
    for (ListTable column :
         {ListTable::RetailDeliveryMethods, ListTable::RetailPersonalDetails, ListTable::RetailPaymentMethods,
          ListTable::ResellerDeliveryMethods, ListTable::ResellerPersonalDetails, ListTable::ResellerPaymentMethods}) {
        if (!writeTable(dir.filePath(fileName(ListNameSet, column)), fields(column), {checkoutRow(column)}, error))
            return false;
    }
    if (m_shipping)
        return m_shipping->first.write(dir.filePath(QStringLiteral("SHTable.Dat")), m_shipping->second, error);
    return true;
}

bool OldListBuilder::writeListsConfig(const QString& programDir, const QStringList& names, QString* error)
{
    const QString folder = QDir(programDir).filePath(QStringLiteral("Price Lists"));
    if (!QDir().mkpath(folder))
        return setError(error, QStringLiteral("Cannot create the folder %1").arg(folder));
    QList<QPair<QString, QString>> pairs;
    // Index i names the key, so names {"A", "B"} give List0=A and List1=B; no names give the
    // section header alone.
    for (int i = 0; i < names.size(); ++i)
        pairs.append({QStringLiteral("List%1").arg(i), names[i]});
    return writeConfig(QDir(folder).filePath(QStringLiteral("ZT2001.Cfg")), QStringLiteral("PriceLists"), pairs, error);
}

bool OldListBuilder::writeSettingsConfig(const QString& programDir, const QList<QPair<QString, QString>>& settings,
                                         QString* error)
{
    return writeConfig(QDir(programDir).filePath(QStringLiteral("Zantrove2001.Cfg")), QStringLiteral("Settings"),
                       settings, error);
}

} // namespace zt::test
