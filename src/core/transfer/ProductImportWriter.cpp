/*
 * Applies an import plan to the open list through a staging journal, under an exclusive list lock.
 * The product, category and option-set tables are copied beside the list, and the new categories
 * and option sets are appended to the copies first, so their keys are known. Existing products are
 * then updated in one stored-order pass and new products appended; writeProduct sets only the
 * fields whose values differ. Only a fully written import is handed to the journal and committed,
 * and a failed write discards the copies. Once the journal has decided, the store's shown tables
 * are reopened and the catalogue cursors put back.
 */
#include "core/transfer/ProductImportWriter.h"

#include "core/pricelist/ListFields.h"
#include "core/pricelist/ListJournal.h"
#include "core/pricelist/ListLock.h"
#include "core/pricelist/PriceListStore.h"
#include "core/tables/Table.h"
#include "core/transfer/ProductRecord.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <vector>

namespace zt::ProductTransfer {
namespace {

using namespace ListSchema;

// Sets the product fields that differ from `old` (all of them for a new row). Memo text is
// only set when it changes: every set memo takes a new block in the memo file.
bool writeProduct(Table& t, const ProductFields& f, const ProductValues& v, const ProductValues* old)
{
    // Each helper skips the write when an earlier value is given and equal, and otherwise returns
    // what setValue returns, so the && chain below stops at the first field the table refuses.
    auto text = [&](int field, const QString& value, const QString* before) {
        return (before && *before == value) || t.setValue(field, value);
    };
    // Amounts are compared at eight decimals: an old 1.0 and a new 1.000000004 both round to
    // 100000000, so nothing is written.
    auto amount = [&](int field, double value, const double* before) {
        return (before && sameAmount(*before, value)) || t.setValue(field, value);
    };
    auto whole = [&](int field, qint64 value, const qint64* before) {
        return (before && *before == value) || t.setValue(field, static_cast<double>(value));
    };
    auto flag = [&](int field, bool value, const bool* before) {
        return (before && *before == value) || t.setValue(field, value);
    };
    // Shipping classes and the quantity type are widened to qint64 so that whole() can take their
    // old values through its qint64 pointer.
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
    // The memo is written for an update whose text differs, and for a new row only when the text
    // is not empty, so a new product without a description takes no memo block.
    if (ok && (!old || old->description != v.description) && !(v.description.isEmpty() && !old))
        ok = t.setValue(f.desc, v.description);
    return ok;
}

} // namespace

// An empty plan returns true before any lock or journal is taken, so nothing on disk is touched.
bool applyImport(PriceListStore& data, const ImportPlan& plan, Progress* progress, QString* error)
{
    if (!plan.canImport())
        return failWith(
            error, QStringLiteral("%1 rows of the file are refused; nothing was imported").arg(plan.refusedRows()));
    Table* shownProd = data.table(ListTable::Products);
    Table* shownCats = data.table(ListTable::Categories);
    Table* shownOpts = data.table(ListTable::OptionSets);
    if (!shownProd || !shownCats || !shownOpts)
        return failWith(error, QStringLiteral("the list's tables are not open"));
    if (plan.changes.empty())
        return true;
    // The fields are checked on the shown table before anything is staged; the writer later takes
    // its indexes from the staged copy of that table.
    if (!ProductFields(*shownProd).complete())
        return failWith(error,
                        QStringLiteral("%1: the product table lacks fields of this version").arg(shownProd->path()));

    // The whole import goes under the list lock: no other program reads or writes the list meanwhile.
    QString busy;
    const auto lock = ListLock::acquire(data.listPath(), ListLock::Mode::Exclusive, data.lockPurpose(), &busy);
    // When the list is busy, busy holds the lock's own message and the import stops with it.
    if (!lock)
        return failWith(error, busy);

    // The import writes new versions of the product, category and option-set tables beside
    // the list's own, which stay as they are until the journal puts all three in place.
    ListJournal journal(data.listPath());
    QString message;
    if (!journal.begin(&message))
        return failWith(error, message);
    // All three tables are staged before the first write, so the commit can swap them as a set.
    for (ListTable column : {ListTable::Products, ListTable::Categories, ListTable::OptionSets}) {
        if (!journal.stageCopy(fileName(ListNameSet, column), &message))
            return failWith(error, message);
    }

    // Where the catalogue window's cursors stand, to put them back afterwards.
    const qint64 catRow = shownCats->row();
    const qint64 prodSlot = shownProd->slot();
    const qint64 optRow = shownOpts->row();

    QString failure;
    // Keeps the table's message, cancels its pending edit or append, and returns false, so a
    // caller can write return failed(t).
    auto failed = [&](Table& t) {
        failure = t.errorString();
        t.cancel();
        return false;
    };
    auto write = [&]() -> bool {
        // Opens a staged copy exclusively with an empty order, so first() and next() walk the rows
        // as stored; on failure Table::open fills failure.
        auto open = [&](ListTable column) {
            auto table = Table::open(journal.staged(fileName(ListNameSet, column)), &failure, Table::Access::Exclusive);
            if (table)
                table->setOrder({});
            return table;
        };
        const std::unique_ptr<Table> newProd = open(ListTable::Products);
        // Each table opens only when the one before it opened, so failure keeps the first error
        // and newOpts is null whenever any open failed.
        const std::unique_ptr<Table> newCats = newProd ? open(ListTable::Categories) : nullptr;
        const std::unique_ptr<Table> newOpts = newCats ? open(ListTable::OptionSets) : nullptr;
        if (!newOpts)
            return false;
        Table* prod = newProd.get();
        Table* cats = newCats.get();
        Table* opts = newOpts.get();
        // Indexes come from the staged product table, the one that is being written.
        const ProductFields f(*prod);
        // One tick per change, new category and new option set: for example, 950 changes, 40
        // categories and 10 option sets make 1000 ticks, shown as 100 steps of 10.
        Steps steps(progress, QStringLiteral("Importing products"),
                    static_cast<qint64>(plan.changes.size()) + plan.newCategories.size() + plan.newOptionSets.size());
        // Keys come from the registry counters. A counter can lag behind the keys a table
        // already holds (a list made from the sample tables starts its counters at 0), so a
        // key in use is passed over and the next one taken.
        auto nextFreeKey = [&](const QString& counter, const QSet<qint64>& used) {
            qint64 key = -1;
            // A negative key means the counter failed and failure says why; it ends the loop and,
            // through the caller, the whole write.
            do {
                key = data.nextSequenceValue(counter, &failure);
            } while (key >= 0 && used.contains(key));
            return key;
        };
        auto keysOf = [](Table& t, QStringView field) {
            // Reads every key a staged table holds; this runs only when something is to be
            // created.
            QSet<qint64> keys;
            for (bool more = t.first(); more && !t.atEnd(); more = t.next())
                keys.insert(t.integer(field));
            return keys;
        };
        std::vector<qint64> categoryKeys;
        const QSet<qint64> usedCategoryKeys =
            plan.newCategories.isEmpty() ? QSet<qint64>() : keysOf(*cats, field::CategoryId);
        // Categories and option sets are made before any product, so resolved() can turn plan
        // indexes into real keys: categoryKeys[i] is the key of plan.newCategories[i].
        for (const QString& name : plan.newCategories) {
            const qint64 key = nextFreeKey(QStringLiteral("NextCatID"), usedCategoryKeys);
            if (key < 0)
                return false;
            if (!cats->append() || !cats->setValue(field::CategoryName, name) ||
                !cats->setValue(field::CategoryId, static_cast<double>(key)) || !cats->post())
                return failed(*cats);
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
            optionKeys.push_back(key);
            steps.tick();
        }
        auto resolved = [&](ProductValues v) {
            // The plan indexes are replaced by the keys made above and then reset to -1, so the
            // values are those of an ordinary product.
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
        // Updates are found by code; a plan from planImport refuses any code held by more than one
        // product, so each code here names a single row.
        for (const auto& change : plan.changes) {
            if (!change.add)
                updates.insert(change.values.code, &change);
        }
        // With the range and order cleared, the walk covers every product in stored order, not
        // just one category's products.
        prod->clearRange();
        prod->setOrder({});
        if (!updates.isEmpty()) {
            for (bool ok = prod->first(); ok && !prod->atEnd(); ok = prod->next()) {
                const auto it = updates.constFind(prod->text(f.code));
                if (it == updates.cend())
                    continue;
                // The row as it is, to write only what changes. A description that stays is not
                // read: it is not written either.
                const ImportPlan::Change& change = **it;
                QList<QVariant> before;
                before.reserve(prod->fieldCount());
                for (int i = 0; i < prod->fieldCount(); ++i)
                    before.append(i == f.desc && !change.newDescription ? QVariant() : prod->value(i));
                ProductValues old = fromValues(before, f);
                // Giving old the new description makes writeProduct see no change and leave the
                // memo alone.
                if (!change.newDescription)
                    old.description = change.values.description;
                if (!prod->edit() || !writeProduct(*prod, f, resolved(change.values), &old) || !prod->post())
                    return failed(*prod);
                steps.tick();
            }
            // An error string after the loop means the walk stopped on a read error, not at the
            // end of the table.
            if (!prod->errorString().isEmpty())
                return failed(*prod);
        }
        // New products are appended after the existing rows, in file order.
        for (const auto& change : plan.changes) {
            if (!change.add)
                continue;
            if (!prod->append() || !writeProduct(*prod, f, resolved(change.values), nullptr) || !prod->post())
                return failed(*prod);
            steps.tick();
        }
        return true;
    };

    bool ok = write();
    if (ok) {
        // Only a write that succeeded in full reaches the journal: the three staged copies are
        // registered and then committed together.
        for (ListTable column : {ListTable::Products, ListTable::Categories, ListTable::OptionSets})
            journal.replaceTable(fileName(ListNameSet, column));
        ok = journal.commit(&failure);
    } else {
        // The list's own tables were never written, so discarding the staged copies leaves the
        // list as it was.
        journal.discard();
    }
    // An undecided journal means nothing took effect. A decided journal after a failed commit goes
    // on to refresh the view and returns the message below.
    if (!ok && !journal.decided())
        return failWith(error, QStringLiteral("the import failed and nothing was imported: %1").arg(failure));

    // The window's tables show the list as it is now: the new versions.
    QString reopenError;
    // Every table is reopened even after one fails; only the first error is kept.
    for (Table* t : {shownProd, shownCats, shownOpts}) {
        if (!t->reopen() && reopenError.isEmpty())
            reopenError = t->errorString();
    }

    // The catalogue window's view: products of the current category in CATID order.
    shownProd->setOrder({QStringLiteral("CATID")});
    // Categories and option sets go back to their row numbers; the product cursor is then found
    // again by slot, after followCurrentCategory() has set the products for the current category.
    if (catRow >= 0)
        shownCats->moveTo(catRow);
    if (optRow >= 0)
        shownOpts->moveTo(optRow);
    data.followCurrentCategory();
    if (prodSlot >= 0) {
        // Steps through the products to the saved slot; when that product is no longer in view,
        // the cursor goes to the first row.
        for (bool more = shownProd->first(); more && !shownProd->atEnd() && shownProd->slot() != prodSlot;
             more = shownProd->next()) {
        }
        if (shownProd->atEnd())
            shownProd->first();
    }

    if (!ok)
        return failWith(error, QStringLiteral("the import is written, but putting it in place stopped (%1); it is "
                                              "finished when the list is opened again")
                                   .arg(failure));
    if (!reopenError.isEmpty())
        return failWith(
            error,
            QStringLiteral("the import is done, but the list's tables could not be read again: %1").arg(reopenError));
    return true;
}

} // namespace zt::ProductTransfer
