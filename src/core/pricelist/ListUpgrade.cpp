#include "core/pricelist/ListUpgrade.h"

#include "core/base/Progress.h"
#include "core/pricelist/ListFields.h"
#include "core/pricelist/OldShippingTable.h"
#include "core/pricelist/PriceListStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace zt {
namespace {

using namespace ListSchema;

// Sub-folder of the list folder that holds the list's files while it is upgraded.
const QString kSafeCopy = QStringLiteral("Before Upgrade");

class NoProgress : public Progress {
public:
    void start(const QString&, int) override {}
    void step() override {}
    void finish() override {}
};

// The plain files of a folder (no sub-folders).
QStringList plainFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

bool copyPlainFiles(const QString& from, const QString& to, QString* error)
{
    for (const QString& name : plainFiles(from)) {
        if (!PriceListStore::copyDataFile(QDir(from).filePath(name), QDir(to).filePath(name), error))
            return false;
    }
    return true;
}

// Puts the safe copy back: the list folder's plain files are replaced by the copy's.
bool restoreSafeCopy(const QString& list, const QString& safe, QString* error)
{
    for (const QString& name : plainFiles(list)) {
        if (!QFile::remove(QDir(list).filePath(name))) {
            if (error)
                *error = QStringLiteral("%1: cannot remove the file").arg(QDir(list).filePath(name));
            return false;
        }
    }
    if (!copyPlainFiles(safe, list, error))
        return false;
    QDir(safe).removeRecursively();
    return true;
}

// Removes the files of a table with the given extensions (any letter case).
void removeTableFiles(const QString& list, const QString& stemName, const QStringList& extensions)
{
    for (const QString& file : Table::tableFiles(QDir(list).filePath(stemName + QStringLiteral(".x")))) {
        const QString suffix = QFileInfo(file).suffix();
        for (const QString& ext : extensions) {
            if (suffix.compare(ext, Qt::CaseInsensitive) == 0)
                QFile::remove(file);
        }
    }
}

class Upgrade {
public:
    Upgrade(PriceListStore& data, int method, Progress& progress)
        : m_data(data), m_method(method), m_progress(progress), m_list(data.listPath())
    {
    }

    bool run(QString* error)
    {
        m_error = error;
        return copyTemplates() && convertCategories() && convertProducts() && convertShipping();
    }

private:
    bool fail(const QString& message)
    {
        if (m_error)
            *m_error = message;
        return false;
    }

    QString file(NameSet set, ListTable table) const { return QDir(m_list).filePath(fileName(set, table)); }
    QString file(const QString& name) const { return m_data.paths().native(m_data.currentListDir() + name); }

    std::unique_ptr<Table> open(const QString& path, Table::Access access = Table::Access::Exclusive)
    {
        QString message;
        auto table = Table::open(path, &message, access);
        if (!table)
            fail(message);
        return table;
    }

    bool rename(NameSet set, ListTable table)
    {
        QString message;
        return Table::rename(file(set, table), file(ListNameSet, table), &message) || fail(message);
    }

    bool copyTemplates()
    {
        QString message;
        if (!PriceListStore::copyTableFiles(m_data.paths().native(RelPath::DbDir), m_list, EmptyTemplateSet, true,
                                            &message))
            return fail(message);
        return rename(EmptyTemplateSet, ListTable::OptionSets);
    }

    bool convertCategories()
    {
        auto oldCats = open(file(QStringLiteral("CatPics.Dbf")));
        auto oldProds = oldCats ? open(file(QStringLiteral("PriceLst.Dbf")), Table::Access::ReadOnly) : nullptr;
        auto newCats = oldProds ? open(file(EmptyTemplateSet, ListTable::Categories)) : nullptr;
        if (!newCats)
            return false;
        if (oldCats->fieldIndex(field::CategoryName) < 0 || oldProds->fieldIndex(field::CategoryName) < 0)
            return fail(QStringLiteral("%1: the old tables have no CATEGORY field").arg(m_list));

        // Category names that old products use but the old category table lacks are added first.
        QStringList known;
        for (oldCats->first(); !oldCats->atEnd(); oldCats->next())
            known.append(oldCats->text(field::CategoryName));
        QStringList missing;
        for (oldProds->first(); !oldProds->atEnd(); oldProds->next()) {
            if (oldProds->isNull(field::CategoryName))
                continue;
            const QString name = oldProds->text(field::CategoryName);
            if (!known.contains(name) && !missing.contains(name))
                missing.append(name);
        }
        if (!oldProds->errorString().isEmpty())
            return fail(oldProds->errorString());
        std::sort(missing.begin(), missing.end());
        for (const QString& name : missing) {
            if (!oldCats->append() || !oldCats->setValue(field::CategoryName, name) || !oldCats->post())
                return fail(oldCats->errorString());
        }

        m_progress.start(QStringLiteral("Updating CatPics.Dbf to v2.0"), static_cast<int>(oldCats->rowCount()));
        static const char* const copied[] = {"CATEGORY", "PICFILE", "NHTML1", "NHTML2",
                                             "RHTML1",   "RHTML2",  "NABOUT", "RABOUT"};
        for (oldCats->first(); !oldCats->atEnd(); oldCats->next()) {
            QString message;
            const qint64 key = m_data.nextSequenceValue(QStringLiteral("NextCatID"), &message);
            if (key < 0)
                return fail(message);
            if (!newCats->append() || !newCats->setValue(field::CategoryId, static_cast<double>(key)))
                return fail(newCats->errorString());
            for (const char* name : copied) {
                const QString field = QString::fromLatin1(name);
                if (oldCats->fieldIndex(field) < 0)
                    return fail(QStringLiteral("%1: the old table has no field %2").arg(oldCats->path(), field));
                if (!newCats->setValue(field, oldCats->value(field)))
                    return fail(newCats->errorString());
            }
            if (!newCats->post())
                return fail(newCats->errorString());
            m_progress.step();
        }
        if (!oldCats->errorString().isEmpty())
            return fail(oldCats->errorString());
        oldCats.reset();
        newCats.reset();
        removeTableFiles(m_list, QStringLiteral("CatPics"),
                         {QStringLiteral("Dbf"), QStringLiteral("Mdx"), QStringLiteral("Dbt")});
        return rename(EmptyTemplateSet, ListTable::Categories);
    }

    bool convertProducts()
    {
        auto oldProds = open(file(QStringLiteral("PriceLst.Dbf")), Table::Access::ReadOnly);
        auto newProds = oldProds ? open(file(EmptyTemplateSet, ListTable::Products)) : nullptr;
        auto selOpts = newProds ? open(file(ListNameSet, ListTable::OptionSets)) : nullptr;
        auto cats = selOpts ? open(file(ListNameSet, ListTable::Categories), Table::Access::ReadOnly) : nullptr;
        if (!cats)
            return false;
        static const char* const same[] = {"CODE",       "PRODUCT", "BUYPRICE", "TAXRATE", "NORMALMU",  "RESELLERMU",
                                           "URLADDRESS", "NSPEC",   "RSPEC",    "USEBOTH", "THUMBNAIL", "NL1",
                                           "NL2",        "NL3",     "NL4",      "PDESC",   "DISPTYPE"};
        static const char* const whole[] = {"NSHIP", "RSHIP", "WEIGHT", "QTYWEIGHT"};
        for (const char* name : same) {
            if (oldProds->fieldIndex(QString::fromLatin1(name)) < 0)
                return fail(
                    QStringLiteral("%1: the old table has no field %2").arg(oldProds->path(), QString::fromUtf8(name)));
        }
        m_progress.start(QStringLiteral("Upgrading PriceLst Table"), static_cast<int>(oldProds->rowCount()));
        for (oldProds->first(); !oldProds->atEnd(); oldProds->next()) {
            if (!newProds->append())
                return fail(newProds->errorString());
            const qint64 catId = PriceListStore::findCategoryId(*cats, oldProds->text(field::CategoryName));
            if (!newProds->setValue(field::CategoryId, static_cast<double>(catId)))
                return fail(newProds->errorString());
            for (const char* name : same) {
                const QString field = QString::fromLatin1(name);
                if (!newProds->setValue(field, oldProds->value(field)))
                    return fail(newProds->errorString());
            }
            for (const char* name : whole) {
                const QString field = QString::fromLatin1(name);
                if (oldProds->fieldIndex(field) < 0)
                    return fail(QStringLiteral("%1: the old table has no field %2").arg(oldProds->path(), field));
                if (!newProds->setValue(field, std::nearbyint(oldProds->number(field))))
                    return fail(newProds->errorString());
            }
            for (int n = 1; n <= 4; ++n) {
                const QString title = QStringLiteral("PNAME%1").arg(n);
                const QString options = QStringLiteral("POPT%1").arg(n);
                if (oldProds->fieldIndex(title) < 0 || oldProds->fieldIndex(options) < 0)
                    return fail(QStringLiteral("%1: the old table has no field %2").arg(oldProds->path(), title));
                QString message;
                const qint64 id = m_data.convertOptionSet(*oldProds, title, options, m_method, *selOpts, &message);
                if (id < -1)
                    return fail(message);
                if (!newProds->setValue(QStringLiteral("OPTID%1").arg(n), static_cast<double>(id)))
                    return fail(newProds->errorString());
            }
            if (!newProds->post())
                return fail(newProds->errorString());
            m_progress.step();
        }
        if (!oldProds->errorString().isEmpty())
            return fail(oldProds->errorString());
        oldProds.reset();
        newProds.reset();
        removeTableFiles(m_list, QStringLiteral("PriceLst"),
                         {QStringLiteral("Dbf"), QStringLiteral("Mdx"), QStringLiteral("Dbt")});
        return rename(EmptyTemplateSet, ListTable::Products);
    }

    bool convertShipping()
    {
        const QString datFile = file(QStringLiteral("SHTable.Dat"));
        const bool hasDat = QFileInfo::exists(datFile);
        OldShippingTable old;
        QString message;
        if (hasDat && !OldShippingTable::read(datFile, &old, &message))
            return fail(message);
        if (!rename(EmptyTemplateSet, ListTable::RetailShipping) ||
            !rename(EmptyTemplateSet, ListTable::ResellerShipping))
            return false;
        if (!hasDat)
            return true;
        Table& reg = *m_data.registry();
        if (!reg.edit() || !reg.setValue(field::ShippingOptions, old.rnShipOpt()) || !reg.post()) {
            reg.cancel();
            return fail(reg.errorString());
        }
        const std::pair<ListTable, const OldShippingTable::Side*> sides[] = {
            {ListTable::RetailShipping, &old.retail}, {ListTable::ResellerShipping, &old.reseller}};
        for (const auto& [column, side] : sides) {
            auto ranges = open(file(ListNameSet, column));
            if (!ranges)
                return false;
            while (!ranges->isEmpty()) {
                ranges->first();
                if (!ranges->deleteRow())
                    return fail(ranges->errorString());
            }
            for (int k = 0; k < side->rangeCount; ++k) {
                const qint32 bound = side->bounds[static_cast<size_t>(k)];
                bool ok = ranges->append() && ranges->setValue(u"RangeTo", bound != 0 ? bound : -1) &&
                          ranges->setValue(u"OField", bound != 0 ? 0 : 1);
                for (int c = 0; ok && c < OldShippingTable::kColumns; ++c)
                    ok = ranges->setValue(QString(QLatin1Char(static_cast<char>('A' + c))),
                                          side->costs[static_cast<size_t>(k)][static_cast<size_t>(c)]);
                if (!ok || !ranges->post())
                    return fail(ranges->errorString());
            }
        }
        if (!QFile::remove(datFile))
            return fail(QStringLiteral("%1: cannot remove the file").arg(datFile));
        return true;
    }

    PriceListStore& m_data;
    int m_method;
    Progress& m_progress;
    QString m_list;
    QString* m_error = nullptr;
};

} // namespace

bool upgradeListToV2(PriceListStore& data, int method, Progress* progress, QString* error)
{
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    if (method != 1 && method != 2)
        return fail(QStringLiteral("no option-set method was chosen; the list was not upgraded"));
    NoProgress quiet;
    Progress& shown = progress ? *progress : quiet;
    Table& reg = *data.registry();

    const QString list = data.listPath();
    const QString safe = QDir(list).filePath(kSafeCopy);
    QString message;
    if (QFileInfo(safe).isDir() && !restoreSafeCopy(list, safe, &message))
        return fail(message);
    if (!QDir(list).mkdir(kSafeCopy) || !copyPlainFiles(list, safe, &message)) {
        QDir(safe).removeRecursively();
        return fail(message.isEmpty() ? QStringLiteral("%1: cannot create the folder").arg(safe) : message);
    }
    // The registry values the upgrade changes, to put back on failure.
    const double nextCat = reg.number(field::NextCategoryId);
    const double nextOpt = reg.number(field::NextOptionSetId);
    const QString shipOptions = reg.text(field::ShippingOptions);

    Upgrade upgrade(data, method, shown);
    const bool ok = upgrade.run(&message);
    shown.finish();
    if (ok) {
        QDir(safe).removeRecursively();
        return true;
    }
    QString restoreError;
    if (!restoreSafeCopy(list, safe, &restoreError))
        message += QStringLiteral("; the old files are kept in %1 (%2)").arg(safe, restoreError);
    if (reg.state() != Table::State::Browse)
        reg.cancel();
    if (reg.edit() && reg.setValue(field::NextCategoryId, nextCat) && reg.setValue(field::NextOptionSetId, nextOpt) &&
        reg.setValue(field::ShippingOptions, shipOptions))
        reg.post();
    else
        reg.cancel();
    return fail(message);
}

} // namespace zt
