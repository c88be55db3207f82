#include "core/transfer/ProductImportWriter.h"

#include "core/pricelist/ListFields.h"
#include "core/pricelist/PriceListStore.h"
#include "core/tables/Table.h"
#include "core/transfer/ProductRecord.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <array>
#include <utility>
#include <vector>

namespace zt::ProductTransfer {
namespace {

using namespace ListSchema;

// Sets the product fields that differ from `old` (all of them for a new row). Memo text is
// only set when it changes: every set memo takes a new block in the memo file.
bool writeProduct(Table& t, const ProductFields& f, const ProductValues& v, const ProductValues* old)
{
    auto text = [&](int field, const QString& value, const QString* before) {
        return (before && *before == value) || t.setValue(field, value);
    };
    auto amount = [&](int field, double value, const double* before) {
        return (before && sameAmount(*before, value)) || t.setValue(field, value);
    };
    auto whole = [&](int field, qint64 value, const qint64* before) {
        return (before && *before == value) || t.setValue(field, static_cast<double>(value));
    };
    auto flag = [&](int field, bool value, const bool* before) {
        return (before && *before == value) || t.setValue(field, value);
    };
    const qint64 ship = v.retailShipping, rship = v.resellerShipping, qty = v.quantityType;
    const qint64 oldShip = old ? old->retailShipping : 0, oldRShip = old ? old->resellerShipping : 0,
                 oldQty = old ? old->quantityType : 0;
    bool ok = text(f.code, v.code, old ? &old->code : nullptr) &&
              text(f.product, v.product, old ? &old->product : nullptr) &&
              whole(f.catId, v.catId, old ? &old->catId : nullptr) &&
              amount(f.buy, v.buyPrice, old ? &old->buyPrice : nullptr) &&
              amount(f.tax, v.taxFactor, old ? &old->taxFactor : nullptr) &&
              amount(f.retail, v.retailMarkUp, old ? &old->retailMarkUp : nullptr) &&
              amount(f.reseller, v.resellerMarkUp, old ? &old->resellerMarkUp : nullptr) &&
              text(f.url, v.url, old ? &old->url : nullptr) &&
              flag(f.nSpec, v.retailSpecial, old ? &old->retailSpecial : nullptr) &&
              flag(f.rSpec, v.resellerSpecial, old ? &old->resellerSpecial : nullptr) &&
              whole(f.nShip, ship, old ? &oldShip : nullptr) && whole(f.rShip, rship, old ? &oldRShip : nullptr) &&
              text(f.thumbnail, v.thumbnail, old ? &old->thumbnail : nullptr) &&
              flag(f.useBoth, v.useBoth, old ? &old->useBoth : nullptr) &&
              amount(f.weight, v.weight, old ? &old->weight : nullptr) &&
              amount(f.qtyWeight, v.qtyWeight, old ? &old->qtyWeight : nullptr) &&
              whole(f.dispType, qty, old ? &oldQty : nullptr);
    for (int i = 0; ok && i < 4; ++i) {
        ok = whole(f.opt[i], v.optionId[i], old ? &old->optionId[i] : nullptr) &&
             flag(f.nl[i], v.newLine[i], old ? &old->newLine[i] : nullptr);
    }
    if (ok && (!old || old->description != v.description) && !(v.description.isEmpty() && !old))
        ok = t.setValue(f.desc, v.description);
    return ok;
}

// The writes of one import, to be undone if a later one fails.
class Journal {
public:
    void appended(ListTable table, qint64 slot) { m_appended[index(table)].insert(slot); }
    // A changed row's values before the import; the field `unread` was not read (nor changed).
    void changed(qint64 slot, QList<QVariant> before, int unread = -1)
    {
        m_changed.insert(slot, {std::move(before), unread});
    }

    // Undoes every noted write, in one pass over each table. Returns false with *error
    // when a write of the undo fails.
    bool undo(PriceListStore& data, QString* error)
    {
        bool ok = true;
        for (ListTable column : {ListTable::Products, ListTable::OptionSets, ListTable::Categories}) {
            Table* t = data.table(column);
            const QSet<qint64>& appended = m_appended[index(column)];
            if (appended.isEmpty() && (column != ListTable::Products || m_changed.isEmpty()))
                continue;
            t->cancel();
            t->clearRange();
            t->setOrder({});
            bool more = t->first();
            while (more && !t->atEnd()) {
                const qint64 slot = t->slot();
                if (appended.contains(slot)) {
                    if (!t->deleteRow()) {
                        ok = false;
                        if (error)
                            *error = t->errorString();
                        more = t->next();
                    } else {
                        // The cursor is on the next row, or on the new last row when the
                        // deleted one was last (already seen: step past it).
                        more = !t->atEnd();
                        if (more && t->slot() < slot)
                            more = t->next();
                    }
                    continue;
                }
                if (column == ListTable::Products) {
                    const auto it = m_changed.constFind(slot);
                    if (it != m_changed.cend() && !restore(*t, it->first, it->second)) {
                        ok = false;
                        if (error)
                            *error = t->errorString();
                        t->cancel();
                    }
                }
                more = t->next();
            }
        }
        return ok;
    }

private:
    // Gives the current row its values before the import; the field `skip` was not read.
    static bool restore(Table& t, const QList<QVariant>& before, int skip)
    {
        if (!t.edit())
            return false;
        for (int i = 0; i < before.size(); ++i) {
            if (i == skip)
                continue;
            const QVariant now = t.value(i);
            if (now == before[i])
                continue;
            if (!t.setValue(i, before[i]))
                return false;
        }
        return t.post();
    }

    std::array<QSet<qint64>, 3> m_appended;
    QHash<qint64, std::pair<QList<QVariant>, int>> m_changed;
};

} // namespace

QString safeCopyFolderName()
{
    return QStringLiteral("Before Import");
}

bool applyImport(PriceListStore& data, const ImportPlan& plan, Progress* progress, QString* error)
{
    if (!plan.canImport())
        return failWith(
            error, QStringLiteral("%1 rows of the file are refused; nothing was imported").arg(plan.refusedRows()));
    Table* prod = data.table(ListTable::Products);
    Table* cats = data.table(ListTable::Categories);
    Table* opts = data.table(ListTable::OptionSets);
    if (!prod || !cats || !opts)
        return failWith(error, QStringLiteral("the list's tables are not open"));
    if (plan.changes.empty())
        return true;
    const ProductFields f(*prod);
    if (!f.complete())
        return failWith(error, QStringLiteral("%1: the product table lacks fields of this version").arg(prod->path()));

    // The safe copy: the three catalogue tables as they are, until the import has finished.
    const QString safe = data.listPath(safeCopyFolderName());
    if (QFileInfo::exists(safe))
        return failWith(error, QStringLiteral("an earlier import into this list did not finish: the folder \"%1\" "
                                              "holds the list's product, category and option-set tables as they "
                                              "were before it. Put those files back into the list's folder (or "
                                              "remove the folder if the list is as it should be), then import again")
                                   .arg(QDir::toNativeSeparators(safe)));
    if (!QDir().mkpath(safe))
        return failWith(error, QStringLiteral("%1: cannot create the folder").arg(safe));
    for (ListTable column : {ListTable::Products, ListTable::Categories, ListTable::OptionSets}) {
        for (const QString& file : Table::tableFiles(data.listPath(fileName(ListNameSet, column)))) {
            QString message;
            if (!PriceListStore::copyDataFile(file, QDir(safe).filePath(QFileInfo(file).fileName()), &message)) {
                QDir(safe).removeRecursively();
                return failWith(error, message);
            }
        }
    }

    // Where the catalogue window's cursors stand, to put them back afterwards.
    const qint64 catRow = cats->row();
    const qint64 prodSlot = prod->slot();
    const qint64 optRow = opts->row();

    Journal journal;
    QString failure;
    auto failed = [&](Table& t) {
        failure = t.errorString();
        t.cancel();
        return false;
    };
    auto write = [&]() -> bool {
        Steps steps(progress, QStringLiteral("Importing products"),
                    static_cast<qint64>(plan.changes.size()) + plan.newCategories.size() + plan.newOptionSets.size());
        // Keys come from the registry counters. A counter can lag behind the keys a table
        // already holds (a list made from the sample tables starts its counters at 0), so a
        // key in use is passed over and the next one taken.
        auto nextFreeKey = [&](const QString& counter, const QSet<qint64>& used) {
            qint64 key = -1;
            do {
                key = data.nextSequenceValue(counter, &failure);
            } while (key >= 0 && used.contains(key));
            return key;
        };
        auto keysOf = [](Table& t, QStringView field) {
            QSet<qint64> keys;
            for (bool more = t.first(); more && !t.atEnd(); more = t.next())
                keys.insert(t.integer(field));
            return keys;
        };
        std::vector<qint64> categoryKeys;
        const QSet<qint64> usedCategoryKeys =
            plan.newCategories.isEmpty() ? QSet<qint64>() : keysOf(*cats, field::CategoryId);
        for (const QString& name : plan.newCategories) {
            const qint64 key = nextFreeKey(QStringLiteral("NextCatID"), usedCategoryKeys);
            if (key < 0)
                return false;
            if (!cats->append() || !cats->setValue(field::CategoryName, name) ||
                !cats->setValue(field::CategoryId, static_cast<double>(key)) || !cats->post())
                return failed(*cats);
            journal.appended(ListTable::Categories, cats->slot());
            categoryKeys.push_back(key);
            steps.tick();
        }
        std::vector<qint64> optionKeys;
        const QSet<qint64> usedOptionKeys =
            plan.newOptionSets.isEmpty() ? QSet<qint64>() : keysOf(*opts, field::OptionSetId);
        for (const QString& title : plan.newOptionSets) {
            const qint64 key = nextFreeKey(QStringLiteral("NextOptID"), usedOptionKeys);
            if (key < 0)
                return false;
            if (!opts->append() || !opts->setValue(field::OptionSetId, static_cast<double>(key)) ||
                !opts->setValue(field::OptionSetTitle, title) || !opts->post())
                return failed(*opts);
            journal.appended(ListTable::OptionSets, opts->slot());
            optionKeys.push_back(key);
            steps.tick();
        }
        auto resolved = [&](ProductValues v) {
            if (v.newCategory >= 0)
                v.catId = categoryKeys[static_cast<size_t>(v.newCategory)];
            v.newCategory = -1;
            for (int i = 0; i < 4; ++i) {
                if (v.newOptionSet[i] >= 0)
                    v.optionId[i] = optionKeys[static_cast<size_t>(v.newOptionSet[i])];
                v.newOptionSet[i] = -1;
            }
            return v;
        };

        // Updates in one pass over the products in file order, then the new rows.
        QHash<QString, const ImportPlan::Change*> updates;
        updates.reserve(static_cast<qsizetype>(plan.changes.size()));
        for (const auto& change : plan.changes) {
            if (!change.add)
                updates.insert(change.values.code, &change);
        }
        prod->clearRange();
        prod->setOrder({});
        if (!updates.isEmpty()) {
            for (bool ok = prod->first(); ok && !prod->atEnd(); ok = prod->next()) {
                const auto it = updates.constFind(prod->text(f.code));
                if (it == updates.cend())
                    continue;
                // The row as it is, for the undo. A description that stays is not read: it is
                // neither written nor undone.
                const ImportPlan::Change& change = **it;
                QList<QVariant> before;
                before.reserve(prod->fieldCount());
                for (int i = 0; i < prod->fieldCount(); ++i)
                    before.append(i == f.desc && !change.newDescription ? QVariant() : prod->value(i));
                ProductValues old = fromValues(before, f);
                if (!change.newDescription)
                    old.description = change.values.description;
                const qint64 slot = prod->slot();
                if (!prod->edit() || !writeProduct(*prod, f, resolved(change.values), &old) || !prod->post())
                    return failed(*prod);
                journal.changed(slot, std::move(before), change.newDescription ? -1 : f.desc);
                steps.tick();
            }
            if (!prod->errorString().isEmpty())
                return failed(*prod);
        }
        for (const auto& change : plan.changes) {
            if (!change.add)
                continue;
            if (!prod->append() || !writeProduct(*prod, f, resolved(change.values), nullptr) || !prod->post())
                return failed(*prod);
            journal.appended(ListTable::Products, prod->slot());
            steps.tick();
        }
        return true;
    };

    const bool ok = write();
    bool undone = true;
    QString undoError;
    if (!ok)
        undone = journal.undo(data, &undoError);

    // The catalogue window's view: products of the current category in CATID order.
    prod->setOrder({field::CategoryId.toString()});
    if (catRow >= 0)
        cats->moveTo(catRow);
    if (optRow >= 0)
        opts->moveTo(optRow);
    data.followCurrentCategory();
    if (prodSlot >= 0) {
        for (bool more = prod->first(); more && !prod->atEnd() && prod->slot() != prodSlot; more = prod->next()) {
        }
        if (prod->atEnd())
            prod->first();
    }

    if (ok || undone)
        QDir(safe).removeRecursively();
    if (ok)
        return true;
    if (undone)
        return failWith(error, QStringLiteral("the import failed and nothing was imported: %1").arg(failure));
    return failWith(error, QStringLiteral("the import failed (%1) and undoing it failed too (%2). The list's product, "
                                          "category and option-set tables as they were before the import are in "
                                          "the folder \"%3\"; close the list and put those files back into its "
                                          "folder")
                               .arg(failure, undoError, QDir::toNativeSeparators(safe)));
}

} // namespace zt::ProductTransfer
