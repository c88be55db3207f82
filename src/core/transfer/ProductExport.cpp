/*
 * Writes the products of a price list as CSV bytes, either all of them or only those of one named
 * category. The three list tables are opened in turn. Categories and option-set titles are read
 * into memory first. Each product row then becomes one record of ColumnCount cells, kept under its
 * category's key. The records are encoded category by category only after every row has been read.
 * The file variant writes the finished bytes whole, so nothing reaches the disk when reading or
 * encoding fails.
 */
#include "core/transfer/ProductExport.h"

#include "core/base/NumberText.h"
#include "core/base/ReplacingFile.h"
#include "core/pricelist/ListFields.h"
#include "core/pricelist/PriceCalc.h"
#include "core/pricelist/PriceListStore.h"
#include "core/tables/Table.h"
#include "core/transfer/ProductColumns.h"
#include "core/transfer/ProductRecord.h"

#include <QHash>
#include <QSet>

#include <utility>
#include <vector>

namespace zt::ProductTransfer {
namespace {

using namespace ListSchema;

// An invalid value becomes an empty cell; any other is written with two decimals, so 12.5 becomes
// "12.50".
QString money(const QVariant& value)
{
    return value.isValid() ? QString::number(value.toDouble(), 'f', 2) : QString();
}
QString yesNo(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Stored classes below kShipNone are letters counted from A, so 0 gives "A" and 2 gives "C". Any
// other value, such as -1, is written as its plain number rather than dropped.
QString shipText(qint64 value)
{
    if (value >= 0 && value < kShipNone)
        return QString(QChar(u'A' + static_cast<char16_t>(value)));
    if (value == kShipNone)
        return QStringLiteral("none");
    return QString::number(value);
}

// Falls back to the number when PriceCalc gives no name for it, so an unnamed stored type still
// appears in the cell.
QString qtyTypeText(qint64 value)
{
    const QString name = PriceCalc::qtyTypeName(static_cast<int>(value));
    return name.isEmpty() ? QString::number(value) : name;
}

} // namespace

bool exportProducts(PriceListStore& data, const ExportOptions& options, Progress* progress, QByteArray* out, int* count,
                    QString* error)
{
    QString message;
    // Each table is opened only when the one before it opened. So message holds the first failure,
    // and a null prod covers all three cases.
    auto cats = openReadOnly(data, ListTable::Categories, &message);
    auto opts = cats ? openReadOnly(data, ListTable::OptionSets, &message) : nullptr;
    auto prod = opts ? openReadOnly(data, ListTable::Products, &message) : nullptr;
    if (!prod)
        return failWith(error, message);
    data.addProductFields(*prod);

    // Categories in the list's order; a key that occurs twice is written once.
    std::vector<std::pair<qint64, QString>> categories;
    QSet<qint64> seenKeys;
    // The filter compares names exactly. Several categories may share the chosen name under
    // different keys, and all of them are kept.
    for (bool ok = cats->first(); ok && !cats->atEnd(); ok = cats->next()) {
        const QString name = cats->text(field::CategoryName);
        const qint64 key = cats->integer(field::CategoryId);
        if (!options.category.isEmpty() && name != options.category)
            continue;
        if (!seenKeys.contains(key)) {
            seenKeys.insert(key);
            categories.emplace_back(key, name);
        }
    }
    // The loop also ends when first() or next() fails, so an error here means the categories were
    // read only in part.
    if (!cats->errorString().isEmpty())
        return failWith(error, cats->errorString());
    if (!options.category.isEmpty() && categories.empty())
        return failWith(error, QStringLiteral("the list has no category named \"%1\"").arg(options.category));

    // The first title read for an option-set key wins. A product whose key is not listed here gets
    // an empty title from value().
    QHash<qint64, QString> titles;
    for (bool ok = opts->first(); ok && !opts->atEnd(); ok = opts->next()) {
        const qint64 key = opts->integer(field::OptionSetId);
        if (!titles.contains(key))
            titles.insert(key, opts->text(field::OptionSetTitle));
    }
    if (!opts->errorString().isEmpty())
        return failWith(error, opts->errorString());

    const ProductFields f(*prod);
    if (!f.complete())
        return failWith(error, QStringLiteral("%1: the product table lacks fields of this version").arg(prod->path()));
    // Positions are looked up by name after addProductFields. derived[0] and [1] are the two
    // rates; derived[2] to [7] are the amounts written as money at the end of each record.
    const int derived[] = {prod->fieldIndex(u"ActualNMarkUpRate"), prod->fieldIndex(u"ActualRMarkUpRate"),
                           prod->fieldIndex(u"NTaxAmount"),        prod->fieldIndex(u"RTaxAmount"),
                           prod->fieldIndex(u"NPriceEx"),          prod->fieldIndex(u"RPriceEx"),
                           prod->fieldIndex(u"NPriceInc"),         prod->fieldIndex(u"RPriceInc")};

    // The products of each category, in file order (the catalogue's CATID order keeps ties
    // in file order, so this is the order the window shows).
    QHash<qint64, std::vector<QStringList>> byCategory;
    QHash<qint64, QString> names;
    for (const auto& [key, name] : categories) {
        // Every chosen category gets a bucket up front, even an empty one. A product therefore
        // belongs to a chosen category exactly when find() succeeds below.
        byCategory.insert(key, {});
        names.insert(key, name);
    }
    {
        Steps steps(progress, QStringLiteral("Reading products"), prod->rowCount());
        for (bool ok = prod->first(); ok && !prod->atEnd(); ok = prod->next()) {
            steps.tick();
            const qint64 catId = prod->integer(f.catId);
            const auto bucket = byCategory.find(catId);
            if (bucket == byCategory.end())
                continue; // another category, or none the catalogue shows
            const ProductValues v = readProduct(*prod, f);
            QStringList cells;
            cells.reserve(ColumnCount);
            // Cells are appended in column order. The tax rate is rebuilt from the factor, so 1.15
            // gives 15, with two fewer decimals than amounts. The actual mark-up rates get four
            // decimals, the precision that planning an import compares at.
            cells << names.value(catId) << v.code << v.product << v.description
                  << formatPlainNumber(v.buyPrice, kAmountDecimals)
                  << formatPlainNumber((v.taxFactor - 1) * 100, kAmountDecimals - 2)
                  << formatPlainNumber(v.retailMarkUp, kAmountDecimals)
                  << formatPlainNumber(prod->value(derived[0]).toDouble(), 4)
                  << formatPlainNumber(v.resellerMarkUp, kAmountDecimals)
                  << formatPlainNumber(prod->value(derived[1]).toDouble(), 4)
                  << formatPlainNumber(v.weight, kAmountDecimals) << formatPlainNumber(v.qtyWeight, kAmountDecimals)
                  << shipText(v.retailShipping) << shipText(v.resellerShipping) << qtyTypeText(v.quantityType)
                  << v.thumbnail << yesNo(v.useBoth) << v.url << yesNo(v.retailSpecial) << yesNo(v.resellerSpecial);
            for (int i = 0; i < 4; ++i)
                cells << titles.value(v.optionId[i]) << yesNo(v.newLine[i]);
            for (int i = 2; i < 8; ++i)
                cells << money(prod->value(derived[i]));
            if (!prod->value(derived[0]).isValid())
                cells[RetailMarkUpRate].clear();
            if (!prod->value(derived[1]).isValid())
                cells[ResellerMarkUpRate].clear();
            bucket->push_back(std::move(cells));
        }
        if (!prod->errorString().isEmpty())
            return failWith(error, prod->errorString());
    }

    Csv::Writer writer(options.format);
    QStringList header;
    for (int c = 0; c < ColumnCount; ++c)
        header << columnTitle(c);
    writer.addRecord(header, nullptr);
    int written = 0;
    // Writing follows the categories vector, not the hash, so categories come out in list order
    // and each bucket in file order.
    for (const auto& [key, name] : categories) {
        for (const QStringList& cells : byCategory.value(key)) {
            QString cellError;
            if (!writer.addRecord(cells, &cellError)) {
                // Name the column rather than its number.
                const int cell = cellError.section(QLatin1Char(':'), 0, 0).section(QLatin1Char(' '), 1).toInt();
                return failWith(error,
                                QStringLiteral("product %1, column \"%2\": %3 in %4")
                                    .arg(cells[Code], columnTitle(cell - 1), cellError.section(QLatin1String(": "), 1),
                                         Csv::encodingName(options.format.encoding)));
            }
            ++written;
        }
    }
    // count and out are set only once every record has been encoded, so a failure leaves both as
    // the caller had them.
    if (count)
        *count = written;
    *out = writer.bytes();
    return true;
}

bool exportProductsToFile(PriceListStore& data, const QString& path, const ExportOptions& options, Progress* progress,
                          int* count, QString* error)
{
    QByteArray bytes;
    if (!exportProducts(data, options, progress, &bytes, count, error))
        return false;
    QString reason;
    // writeWhole reports failure with a non-empty result and fills reason. Sync::Now asks for the
    // data to be synced when it is written.
    if (!ReplacingFile::writeWhole(path, bytes, ReplacingFile::Sync::Now, &reason).isEmpty())
        return failWith(error, QStringLiteral("%1: cannot write the file: %2").arg(path, reason));
    return true;
}

} // namespace zt::ProductTransfer
