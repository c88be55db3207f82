/*
 * Brings an older list to the current layout in four steps, each stopping the rest on failure.
 * Empty templates are first copied into the journal's staging folder. Categories are then
 * converted, each getting a new key from the NextCatID sequence. Products follow: their category
 * names are turned into those keys by looking them up in the staged categories, and their option
 * lists become option sets. Last, "SHTable.Dat", when present, fills the two range tables and the
 * registry's shipping options. upgradeListToV2 wraps these steps in a ListJournal commit and, when
 * a failure comes before the journal is decided, puts three saved registry values back.
 */
#include "core/pricelist/ListUpgrade.h"

#include "core/base/Progress.h"
#include "core/pricelist/ListFields.h"
#include "core/pricelist/ListJournal.h"
#include "core/pricelist/OldShippingTable.h"
#include "core/pricelist/PriceListStore.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace zt {
namespace {

using namespace ListSchema;

// Stands in when the caller passes no Progress, so the steps can report without checking for null.
class NoProgress : public Progress {
public:
    void start(const QString&, int) override {}
    void step() override {}
    void finish() override {}
};

class Upgrade {
public:
    // Holds references only: the store, progress and journal must outlive run().
    Upgrade(PriceListStore& data, int method, Progress& progress, ListJournal& journal)
        : m_data(data), m_method(method), m_progress(progress), m_journal(journal)
    {
    }

    // The order matters: convertProducts reads the categories that convertCategories staged, and
    // both write into tables that copyTemplates put in staging. The && chain stops at the first
    // failure, leaving its message in *error.
    bool run(QString* error)
    {
        // Kept so that fail() can reach the caller's message slot from every step.
        m_error = error;
        return copyTemplates() && convertCategories() && convertProducts() && convertShipping();
    }

private:
    // Returns false so that callers can write "return fail(...)"; a null error pointer just drops
    // the message.
    bool fail(const QString& message)
    {
        if (m_error)
            *m_error = message;
        return false;
    }

    // The new version of a table, in the staging folder; an old file of the list.
    QString staged(ListTable column) const { return m_journal.staged(fileName(ListNameSet, column)); }
    // An old table of the list, resolved inside the current list folder with native separators.
    QString file(const QString& name) const { return m_data.paths().native(m_data.currentListDir() + name); }

    // Staged tables are opened exclusively by default, since they are written; old tables are
    // opened read-only by the callers. A failed open records its message and returns null.
    std::unique_ptr<Table> open(const QString& path, Table::Access access = Table::Access::Exclusive)
    {
        QString message;
        auto table = Table::open(path, &message, access);
        if (!table)
            fail(message);
        return table;
    }

    // The first seven tables, empty, in the staging folder under the list's names; at the
    // commit they replace the list's tables of those names.
    bool copyTemplates()
    {
        QString message;
        // The whole empty template set lands in staging under the template stems; the loop below
        // gives the first seven tables the list's stems.
        if (!PriceListStore::copyTableFiles(m_data.paths().native(RelPath::DbDir), m_journal.stagingFolder(),
                                            EmptyTemplateSet, true, &message))
            return fail(message);
        for (int i = 0; i < kFirstSevenCount; ++i) {
            const ListTable column = tableCopyOrder()[static_cast<size_t>(i)];
            // The rename happens only when the stems differ; when they match, the copied file
            // already has the list's name.
            if (stem(EmptyTemplateSet, column) != stem(ListNameSet, column) &&
                !Table::rename(m_journal.staged(fileName(EmptyTemplateSet, column)), staged(column), &message))
                return fail(message);
            // Registers the staged table so that the commit replaces the list's table of that
            // name.
            m_journal.replaceTable(fileName(ListNameSet, column));
        }
        return true;
    }

    bool convertCategories()
    {
        auto oldCats = open(file(QStringLiteral("CatPics.Dbf")), Table::Access::ReadOnly);
        // Each open runs only when the previous one succeeded, so the first failure's message is
        // the one kept.
        auto oldProds = oldCats ? open(file(QStringLiteral("PriceLst.Dbf")), Table::Access::ReadOnly) : nullptr;
        auto newCats = oldProds ? open(staged(ListTable::Categories)) : nullptr;
        if (!newCats)
            return false;
        // Both old tables must have CATEGORY, since the missing names are gathered from products
        // by that field.
        if (oldCats->fieldIndex(field::CategoryName) < 0 || oldProds->fieldIndex(field::CategoryName) < 0)
            return fail(QStringLiteral("%1: the old tables have no CATEGORY field").arg(m_data.listPath()));

        // Category names that old products use but the old category table lacks come after
        // the old categories, in name order.
        QStringList known;
        for (oldCats->first(); !oldCats->atEnd(); oldCats->next())
            known.append(oldCats->text(field::CategoryName));
        QStringList missing;
        // Null categories are skipped, and each missing name is added once, however many products
        // use it.
        for (oldProds->first(); !oldProds->atEnd(); oldProds->next()) {
            if (oldProds->isNull(field::CategoryName))
                continue;
            const QString name = oldProds->text(field::CategoryName);
            if (!known.contains(name) && !missing.contains(name))
                missing.append(name);
        }
        // A non-empty error string after the loop means the traversal stopped on a read error
        // rather than at the end.
        if (!oldProds->errorString().isEmpty())
            return fail(oldProds->errorString());
        // QString ordering compares UTF-16 code units, so it is case-sensitive: "Zoo" sorts before
        // "apple".
        std::sort(missing.begin(), missing.end());

        // One step for each old category and one for each added name.
        m_progress.start(QStringLiteral("Updating CatPics.Dbf to v2.0"),
                         static_cast<int>(oldCats->rowCount() + missing.size()));
        // Each of these fields is checked on every row; an old table lacking one fails the upgrade
        // at its first row.
        static const char* const copied[] = {"CATEGORY", "PICFILE", "NHTML1", "NHTML2",
                                             "RHTML1",   "RHTML2",  "NABOUT", "RABOUT"};
        for (oldCats->first(); !oldCats->atEnd(); oldCats->next()) {
            QString message;
            // A negative value is the sequence's failure signal; any other value is the new
            // category's key.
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
        // Added categories carry only a key and a name; their other fields stay as the template's
        // new row leaves them.
        for (const QString& name : missing) {
            QString message;
            const qint64 key = m_data.nextSequenceValue(QStringLiteral("NextCatID"), &message);
            if (key < 0)
                return fail(message);
            if (!newCats->append() || !newCats->setValue(field::CategoryId, static_cast<double>(key)) ||
                !newCats->setValue(field::CategoryName, name) || !newCats->post())
                return fail(newCats->errorString());
            m_progress.step();
        }
        return true;
    }

    bool convertProducts()
    {
        auto oldProds = open(file(QStringLiteral("PriceLst.Dbf")), Table::Access::ReadOnly);
        auto newProds = oldProds ? open(staged(ListTable::Products)) : nullptr;
        auto selOpts = newProds ? open(staged(ListTable::OptionSets)) : nullptr;
        // Categories are read from staging, that is, the rows just built with their new keys.
        auto cats = selOpts ? open(staged(ListTable::Categories), Table::Access::ReadOnly) : nullptr;
        if (!cats)
            return false;
        // Copied unchanged; all are checked before any product row is written.
        static const char* const same[] = {"CODE",       "PRODUCT", "BUYPRICE", "TAXRATE", "NORMALMU",  "RESELLERMU",
                                           "URLADDRESS", "NSPEC",   "RSPEC",    "USEBOTH", "THUMBNAIL", "NL1",
                                           "NL2",        "NL3",     "NL4",      "PDESC",   "DISPTYPE"};
        // These are rounded to the nearest whole number with std::nearbyint, whose default mode
        // rounds halves to even: 2.5 becomes 2 and 3.5 becomes 4.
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
            // The lookup runs against the staged categories, so names that convertCategories added
            // resolve too.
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
            // Slots 1 to 4: each PNAMEn/POPTn pair of the old row becomes one option set id in
            // OPTIDn.
            for (int n = 1; n <= 4; ++n) {
                const QString title = QStringLiteral("PNAME%1").arg(n);
                const QString options = QStringLiteral("POPT%1").arg(n);
                if (oldProds->fieldIndex(title) < 0 || oldProds->fieldIndex(options) < 0)
                    return fail(QStringLiteral("%1: the old table has no field %2").arg(oldProds->path(), title));
                QString message;
                const qint64 id = m_data.convertOptionSet(*oldProds, title, options, m_method, *selOpts, &message);
                // Only values below -1 are failures; -1 is stored in OPTIDn like any other id.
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
        return true;
    }

    bool convertShipping()
    {
        const QString datFile = file(QStringLiteral("SHTable.Dat"));
        const bool hasDat = QFileInfo::exists(datFile);
        OldShippingTable old;
        QString message;
        // A missing file is not an error: the range tables then stay as the empty templates left
        // them, and the registry keeps its shipping options.
        if (hasDat && !OldShippingTable::read(datFile, &old, &message))
            return fail(message);
        if (!hasDat)
            return true;
        Table& reg = *m_data.registry();
        // On failure the registry row is cancelled so that it is not left in edit state for the
        // rollback in upgradeListToV2.
        if (!reg.edit() || !reg.setValue(field::ShippingOptions, old.rnShipOpt()) || !reg.post()) {
            reg.cancel();
            return fail(reg.errorString());
        }
        const std::pair<ListTable, const OldShippingTable::Side*> sides[] = {
            {ListTable::RetailShipping, &old.retail}, {ListTable::ResellerShipping, &old.reseller}};
        for (const auto& [column, side] : sides) {
            auto ranges = open(staged(column));
            if (!ranges)
                return false;
            // Removes every row the staged range table holds by deleting the first row until the
            // table is empty.
            while (!ranges->isEmpty()) {
                ranges->first();
                if (!ranges->deleteRow())
                    return fail(ranges->errorString());
            }
            // Only the used ranges become rows. A bound of 0 is written as RangeTo -1 with OField
            // 1, any other bound as itself with OField 0: bounds 500 and 0 give the rows (500, 0)
            // and (-1, 1).
            for (int k = 0; k < side->rangeCount; ++k) {
                const qint32 bound = side->bounds[static_cast<size_t>(k)];
                bool ok = ranges->append() && ranges->setValue(u"RangeTo", bound != 0 ? bound : -1) &&
                          ranges->setValue(u"OField", bound != 0 ? 0 : 1);
                // Cost columns are named by letter from 'A' upward, one for each of kColumns.
                for (int c = 0; ok && c < OldShippingTable::kColumns; ++c)
                    ok = ranges->setValue(QString(QLatin1Char(static_cast<char>('A' + c))),
                                          side->costs[static_cast<size_t>(k)][static_cast<size_t>(c)]);
                if (!ok || !ranges->post())
                    return fail(ranges->errorString());
            }
        }
        // The file is named to the journal so that the commit removes it with the rest.
        m_journal.removeFile(QFileInfo(datFile).fileName());
        return true;
    }

    PriceListStore& m_data;
    // The option-set method (1 or 2), passed to every convertOptionSet call.
    int m_method;
    Progress& m_progress;
    ListJournal& m_journal;
    // Set by run(); null until then.
    QString* m_error = nullptr;
};

} // namespace

bool hasCurrentProductLayout(const QString& productTable)
{
    QString ignored;
    // The open's message is discarded; a table that cannot be opened counts as not current.
    const auto table = Table::open(productTable, &ignored, Table::Access::ReadOnly);
    return table && table->fieldIndex(field::CategoryId) >= 0 && table->fieldIndex(field::CategoryName) < 0;
}

bool upgradeListToV2(PriceListStore& data, int method, Progress* progress, QString* error)
{
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    // Only methods 1 and 2 exist, so any other value fails before the journal or the registry is
    // touched.
    if (method != 1 && method != 2)
        return fail(QStringLiteral("no option-set method was chosen; the list was not upgraded"));
    NoProgress quiet;
    Progress& shown = progress ? *progress : quiet;
    Table& reg = *data.registry();

    // The upgraded tables are built in the list's staging folder; the old ones stay as they
    // are until the commit puts the new ones in place.
    ListJournal journal(data.listPath());
    QString message;
    if (!journal.begin(&message))
        return fail(message);
    // The registry values the upgrade changes, to put back on failure.
    const double nextCat = reg.number(field::NextCategoryId);
    // These are the registry values the steps can change; they are saved before any step runs so
    // that the rollback can restore them.
    const double nextOpt = reg.number(field::NextOptionSetId);
    const QString shipOptions = reg.text(field::ShippingOptions);

    Upgrade upgrade(data, method, shown, journal);
    // The commit runs only after every step has succeeded.
    const bool ok = upgrade.run(&message) && journal.commit(&message);
    // Finishes the progress on success and on failure alike.
    shown.finish();
    if (ok)
        return true;
    // Once the journal is written the upgrade stands: recoverList() finishes it.
    if (journal.decided())
        return fail(message);
    // The staging folder goes first; the registry is then taken out of any pending edit before the
    // saved values are written back.
    journal.discard();
    if (reg.state() != Table::State::Browse)
        reg.cancel();
    // If any value is refused, the edit is cancelled; whichever way that goes, the step's own
    // failure message is what is returned.
    if (reg.edit() && reg.setValue(field::NextCategoryId, nextCat) && reg.setValue(field::NextOptionSetId, nextOpt) &&
        reg.setValue(field::ShippingOptions, shipOptions))
        reg.post();
    else
        reg.cancel();
    return fail(message);
}

} // namespace zt
