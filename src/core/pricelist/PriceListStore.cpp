/*
 * Owns the open registry table and the tables of the current price list, and gives them what the
 * program reads from and requires of them. Registry rows get display fields; the product,
 * price-sheet and shipping tables get calculated price and range fields; and list tables get a
 * write guard. The usual order is openRegistry, then selectList to make the chosen list the
 * current registry row, then openListTables. Calculated prices call calcMethod() on each read, so
 * they follow the current registry row. While another copy holds the edit lock, writes are refused
 * with m_readOnlyReason. Otherwise each guarded list-table write takes an exclusive ListLock on
 * the table's folder.
 */
#include "core/pricelist/PriceListStore.h"

#include "core/base/NumberText.h"
#include "core/base/ReplacingFile.h"
#include "core/pricelist/ListFields.h"
#include "core/pricelist/ListJournal.h"
#include "core/pricelist/ListLock.h"
#include "core/pricelist/OldRegistryImport.h"
#include "core/pricelist/PriceCalc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace zt {
namespace {

using namespace ListSchema;

// DBPATH in a comparable form: backslashes, a trailing backslash, no surrounding blanks.
QString normalFolder(QString folder)
{
    // For example, " Price Lists/List 1 " becomes "Price Lists\List 1\", and an empty or blank
    // folder stays empty.
    folder = folder.trimmed();
    folder.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('\\');
    return folder;
}

QVariant optional(const std::optional<double>& v)
{
    // An unset value becomes a null QVariant, so a field under an unknown method reads as empty
    // rather than 0.
    return v ? QVariant(*v) : QVariant();
}

} // namespace

// The list folder is the default list until setCurrentListDir chooses another.
PriceListStore::PriceListStore(const Paths& paths) : m_paths(paths), m_currentListDir(RelPath::DefaultListDir) {}

PriceListStore::~PriceListStore()
{
    closeListTables();
}

void PriceListStore::setCurrentListDir(const QString& dir)
{
    // nextSequenceValue compares the registry's ListFolder text with this value as it stands, so a
    // row matches there only when it is stored in this same form.
    m_currentListDir = normalFolder(dir);
}

QStringList PriceListStore::listTableFiles() const
{
    QStringList files;
    // Gives one path per table of the list name set, in ListTable order from 0 to kTableCount-1,
    // each below the current list folder.
    for (int i = 0; i < kTableCount; ++i)
        files.append(m_currentListDir + fileName(ListNameSet, static_cast<ListTable>(i)));
    return files;
}

// ---------------------------------------------------------------- registry

bool PriceListStore::openRegistry(QString* error)
{
    // The previous registry is released before the file is opened again.
    m_registry.reset();
    const QString path = m_paths.native(RelPath::DbDir + RelPath::RegistryFile);
    m_registry = Table::open(path, error);
    // A program folder on read-only media (or without the right to write) still serves the commands that only read:
    // the registry opens for reading, and a write to it is refused then.
    if (!m_registry && QFileInfo::exists(path) && !QFileInfo(path).isWritable())
        m_registry = Table::open(path, error, Table::Access::ReadOnly);
    if (!m_registry)
        return false;
    // The calculated fields are added on every open, because each open gives a new Table object.
    addRegistryFields(*m_registry);
    // An empty registry is filled from the older version's registry in the program folder, and its
    // first row is then made current.
    if (m_registry->isEmpty()) {
        if (!importOldRegistry(m_paths.programDir(), *m_registry, error))
            return false;
        m_registry->first();
    }
    return true;
}

bool PriceListStore::selectList(const QString& nameOrFolder, QString* error)
{
    auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    if (!m_registry)
        return fail(QStringLiteral("the registry is not open"));
    // The argument is tried both as a folder and as a name.
    const QString folder = normalFolder(nameOrFolder);
    qint64 byName = -1;
    int named = 0;
    for (m_registry->first(); !m_registry->atEnd(); m_registry->next()) {
        // A folder match returns at once, with the registry left on that row, even when earlier
        // rows share the name.
        if (normalFolder(m_registry->text(field::ListFolder)).compare(folder, Qt::CaseInsensitive) == 0)
            return true;
        if (m_registry->text(field::ListName).trimmed().compare(nameOrFolder.trimmed(), Qt::CaseInsensitive) == 0) {
            if (byName < 0)
                byName = m_registry->row();
            ++named;
        }
    }
    // A read error that ends the scan early is reported instead of "no price list".
    if (!m_registry->errorString().isEmpty())
        return fail(m_registry->errorString());
    if (named > 1)
        return fail(QStringLiteral("%1 price lists are named \"%2\": give the list's folder instead (see \"lists\")")
                        .arg(named)
                        .arg(nameOrFolder.trimmed()));
    // moveTo's failure is reported with the table's own message.
    if (byName >= 0)
        return m_registry->moveTo(byName) || fail(m_registry->errorString());
    return fail(QStringLiteral("no price list is named \"%1\"").arg(nameOrFolder));
}

std::optional<bool> PriceListStore::listNameTaken(const QString& name, const QString& exceptFolder,
                                                  QString* error) const
{
    // A separate read-only registry is opened, so the store's current row does not move, and the
    // file is read as it is now.
    auto registry = Table::open(m_paths.native(RelPath::DbDir + RelPath::RegistryFile), error, Table::Access::ReadOnly);
    if (!registry)
        return std::nullopt;
    const QString except = normalFolder(exceptFolder);
    for (bool ok = registry->first(); !registry->atEnd(); ok = registry->next()) {
        // first() and next() report read errors; a failed step returns nullopt, so an unreadable
        // row is never counted as "not taken".
        if (!ok) {
            if (error)
                *error = registry->errorString();
            return std::nullopt;
        }
        // The row of exceptFolder is left out of the comparison; an empty exceptFolder leaves none
        // out.
        if (!except.isEmpty() &&
            normalFolder(registry->text(field::ListFolder)).compare(except, Qt::CaseInsensitive) == 0)
            continue;
        if (registry->text(field::ListName).trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString PriceListStore::listNameTakenText(const QString& name)
{
    return QStringLiteral("A price list named \"%1\" already exists: choose another name").arg(name.trimmed());
}

int PriceListStore::calcMethod() const
{
    // Read for every derived price: the field is looked up once per registry table.
    if (!m_registry)
        return 0;
    // The field index is cached per Table object, so a newly opened registry is looked up again.
    if (m_calcMethodTable != m_registry.get()) {
        m_calcMethodTable = m_registry.get();
        m_calcMethodField = m_registry->fieldIndex(field::CalcMethod);
    }
    // Without a registry the method is 0, which product() and sheet() treat as an unknown method.
    return static_cast<int>(m_registry->number(m_calcMethodField));
}

QString PriceListStore::registryText(const char* field) const
{
    return m_registry ? m_registry->text(QString::fromLatin1(field)) : QString();
}

double PriceListStore::registryNumber(const char* field) const
{
    return m_registry ? m_registry->number(QString::fromLatin1(field)) : 0;
}

void PriceListStore::addRegistryFields(Table& registry)
{
    // Wraps each computation so that it returns a null value while m_calcPaused is set.
    auto text = [this](auto compute) {
        return [this, compute](const Table& t) -> QVariant {
            if (m_calcPaused)
                return {};
            return compute(t);
        };
    };
    registry.addCalculatedField(QStringLiteral("CNShip"), FieldKind::Text, text([](const Table& t) {
                                    return PriceCalc::shipClassName(
                                        static_cast<int>(t.integer(field::DefaultRetailShipping)));
                                }));
    registry.addCalculatedField(QStringLiteral("CRShip"), FieldKind::Text, text([](const Table& t) {
                                    return PriceCalc::shipClassName(
                                        static_cast<int>(t.integer(field::DefaultResellerShipping)));
                                }));
    registry.addCalculatedField(QStringLiteral("CQtyType"), FieldKind::Text, text([](const Table& t) {
                                    return PriceCalc::qtyTypeName(
                                        static_cast<int>(t.integer(field::DefaultQuantityType)));
                                }));
    registry.addCalculatedField(QStringLiteral("CShortDesc"), FieldKind::Text, text([](const Table& t) {
                                    return PriceCalc::shortDescName(
                                        static_cast<int>(t.integer(field::ApplyShortDescription)));
                                }));
    registry.addCalculatedField(QStringLiteral("CalcCalcMethod"), FieldKind::Text, text([](const Table& t) {
                                    return PriceCalc::calcMethodName(static_cast<int>(t.integer(field::CalcMethod)));
                                }));
}

// ---------------------------------------------------------------- calculated fields

void PriceListStore::addProductFields(Table& products)
{
    // The derived prices of the current row, under the selected list's method. The stored
    // fields are looked up once: these values are read for every product of a generated shop.
    const int buy = products.fieldIndex(field::BuyPrice);
    const int tax = products.fieldIndex(field::TaxRate);
    const int retail = products.fieldIndex(field::RetailMarkup);
    const int reseller = products.fieldIndex(field::ResellerMarkup);
    // Every read of any price field recomputes all the prices of the row with the current
    // calcMethod(), so a change of the list's method shows at once.
    auto prices = [this, buy, tax, retail, reseller](const Table& t) {
        return PriceCalc::product(t.number(buy), t.number(tax), t.number(retail), t.number(reseller), calcMethod());
    };
    using P = PriceCalc::ProductPrices;
    products.addCalculatedField(QStringLiteral("RealTaxRate"), FieldKind::Number,
                                [prices](const Table& t) { return QVariant(prices(t).realTaxRate); });
    // Each entry registers two fields. As in product(), the first name is the retail side and the
    // second the reseller side. With RealTaxRate this makes nine fields.
    const struct {
        PerSide<const char*> name;
        FieldKind kind;
        QVariant (*pick)(const P&, ShopSide);
    } fields[] = {
        {{"ActualNMarkUpRate", "ActualRMarkUpRate"},
         FieldKind::Number,
         [](const P& p, ShopSide s) { return optional(p.actualMarkUpRate[s]); }},
        {{"NTaxAmount", "RTaxAmount"},
         FieldKind::Money,
         [](const P& p, ShopSide s) { return optional(p.taxAmount[s]); }},
        {{"NPriceEx", "RPriceEx"}, FieldKind::Money, [](const P& p, ShopSide s) { return QVariant(p.priceEx[s]); }},
        {{"NPriceInc", "RPriceInc"}, FieldKind::Money, [](const P& p, ShopSide s) { return optional(p.priceInc[s]); }},
    };
    for (const auto& f : fields) {
        for (ShopSide side : kShopSides) {
            // The capture-less lambdas of the table turn into plain function pointers, so each
            // field captures only prices, pick and side.
            const auto pick = f.pick;
            products.addCalculatedField(QLatin1String(f.name[side]), f.kind,
                                        [prices, pick, side](const Table& t) { return pick(prices(t), side); });
        }
    }
}

void PriceListStore::addPriceSheetFields(Table& sheet)
{
    // The sheet's inputs are read by field name on every read, and the whole sheet is computed for
    // each calculated field read.
    auto compute = [this](const Table& t) {
        PriceCalc::SheetInput in;
        in.buyPrice = t.number(u"BuyPrice");
        in.taxRate = t.number(u"TaxRate");
        in.markUpRate = {t.number(u"NMUpRate"), t.number(u"RMUpRate")};
        in.markUpAmount = {t.number(u"NMUpAmount"), t.number(u"RMUpAmount")};
        in.useAmount = t.logical(u"UseAmount");
        return PriceCalc::sheet(in, calcMethod());
    };
    using S = PriceCalc::SheetPrices;
    const struct {
        PerSide<const char*> name;
        FieldKind kind;
        // A pointer to member picks which pair of SheetPrices an entry shows: five pairs give ten
        // fields.
        PerSide<double> S::*member;
    } fields[] = {
        {{"CalcNTaxAmount", "CalcRTaxAmount"}, FieldKind::Money, &S::taxAmount},
        {{"CalcNMUpAmount", "CalcRMUpAmount"}, FieldKind::Money, &S::markUpAmount},
        {{"CalcNMUpRate", "CalcRMUpRate"}, FieldKind::Number, &S::markUpRate},
        {{"CalcNExTax", "CalcRExTax"}, FieldKind::Money, &S::exTax},
        {{"CalcNTaxInc", "CalcRTaxInc"}, FieldKind::Money, &S::taxInc},
    };
    for (const auto& f : fields) {
        for (ShopSide side : kShopSides) {
            const auto member = f.member;
            sheet.addCalculatedField(QLatin1String(f.name[side]), f.kind, [compute, member, side](const Table& t) {
                return QVariant((compute(t).*member)[side]);
            });
        }
    }
}

void PriceListStore::addRangeFields(Table& ranges, bool retail)
{
    ranges.addCalculatedField(QStringLiteral("CalcRange"), FieldKind::Text, [this, retail](const Table& t) {
        std::vector<double> all;
        // All RangeTo values of the table are collected on each read, because rangeText needs the
        // next lower bound.
        t.allNumbers(t.fieldIndex(u"RangeTo"), &all);
        const int rangeTo = static_cast<int>(t.integer(u"RangeTo"));
        // Reseller ranges show plain whole numbers. Retail ranges use the weight units and options
        // of the current registry row.
        if (!retail)
            return QVariant(PriceCalc::rangeText(
                rangeTo, all, [](double v) { return QString::number(static_cast<qint64>(std::llround(v))); }));
        PriceCalc::WeightUnits units;
        units.base = registryText("BWGHT");
        units.major = registryText("MWGHT");
        units.basePerMajor = registryNumber("BPERMWGHT");
        const QString options = registryText("RNSHIPOPT");
        const QChar separator = QLocale().decimalPoint().at(0);
        // For example, with options starting "T", 1000 base units per major unit and RangeTo
        // values {500, 1500, -1}, the row 1500 shows "501g to 1.500Kg" and the row -1 shows
        // "1.501Kg+".
        return QVariant(PriceCalc::rangeText(
            rangeTo, all, [&](double v) { return PriceCalc::formatRangeValue(v, options, units, separator); }));
    });
}

// ---------------------------------------------------------------- list tables

std::unique_ptr<Table> PriceListStore::openListTable(ListTable column, QString* error, Table::Access access)
{
    const QString path = listPath(fileName(ListNameSet, column));
    auto table = Table::open(path, error, access);
    // A list that cannot be written (read-only media, no right to write) is read as it is.
    if (!table && access == Table::Access::Shared && QFileInfo::exists(path) && !QFileInfo(path).isWritable())
        table = Table::open(path, error, Table::Access::ReadOnly);
    if (!table)
        return nullptr;
    // The guard is added whatever the access, so a read-only table refuses writes with the store's
    // reasons too.
    guardWrites(*table);
    switch (column) {
    case ListTable::Products:
        addProductFields(*table);
        table->setOrder({field::CategoryId.toString()}); // the "CATEGORY" index order
        break;
    case ListTable::PriceSheet: addPriceSheetFields(*table); break;
    case ListTable::RetailShipping:
    case ListTable::ResellerShipping:
        addRangeFields(*table, column == ListTable::RetailShipping);
        table->setOrder({QStringLiteral("OField"), QStringLiteral("RangeTo")}); // the "OField1" index order
        break;
    default: break;
    }
    return table;
}

bool PriceListStore::openListTables(QString* error)
{
    // The list folder is recovered before any of its tables is opened.
    closeListTables();
    if (!recoverList(listPath(), error))
        return false;
    using enum ListTable;
    // The price sheet is left out; openPriceSheet opens it on its own. On a failure the loop
    // stops, and the tables opened before it stay open.
    static const ListTable order[] = {RetailPersonalDetails,
                                      RetailPaymentMethods,
                                      RetailDeliveryMethods,
                                      ResellerPersonalDetails,
                                      ResellerPaymentMethods,
                                      ResellerDeliveryMethods,
                                      TaxRegions,
                                      RetailShipping,
                                      ResellerShipping,
                                      Categories,
                                      Products,
                                      OptionSets};
    for (ListTable column : order) {
        m_tables[index(column)] = openListTable(column, error);
        if (!m_tables[index(column)])
            return false;
    }
    // Once all tables are open, the products are limited to the current category.
    followCurrentCategory();
    return true;
}

bool PriceListStore::openPriceSheet(QString* error)
{
    auto& sheet = m_tables[index(ListTable::PriceSheet)];
    sheet.reset();
    sheet = openListTable(ListTable::PriceSheet, error);
    return sheet != nullptr;
}

void PriceListStore::closeListTables()
{
    for (auto& table : m_tables)
        table.reset();
}

bool PriceListStore::reloadListTables(QString* error)
{
    for (auto& table : m_tables) {
        // Each open table is reopened in place, and the first failure stops the reload and gives
        // that table's message.
        if (table && !table->reopen()) {
            if (error)
                *error = table->errorString();
            return false;
        }
    }
    if (m_registry) {
        // The registry's row is remembered and moved back to after the reopen.
        const qint64 row = m_registry->row();
        if (!m_registry->reopen()) {
            if (error)
                *error = m_registry->errorString();
            return false;
        }
        if (row >= 0)
            m_registry->moveTo(row);
    }
    followCurrentCategory();
    return true;
}

void PriceListStore::packListTables()
{
    for (ListTable column : {ListTable::Categories, ListTable::Products, ListTable::OptionSets}) {
        QString ignored;
        // The store's copy is closed first so that the exclusive open can succeed. Packing errors
        // are ignored, and these three tables stay closed in the store until openListTables runs
        // again.
        m_tables[index(column)].reset();
        auto table = Table::open(listPath(fileName(ListNameSet, column)), &ignored, Table::Access::Exclusive);
        if (table)
            table->pack();
    }
}

bool PriceListStore::openTaxRegionTemplate(const QString& workFolder, QString* error)
{
    auto& tax = m_tables[index(ListTable::TaxRegions)];
    tax.reset();
    const QString name = fileName(SampleTemplateSet, ListTable::TaxRegions);
    // Every file of the template table in Db-d is copied into the work folder, and the work copy
    // is then opened without a write guard.
    for (const QString& file : Table::tableFiles(m_paths.native(RelPath::DbDir + name))) {
        if (!copyDataFile(file, QDir(workFolder).filePath(QFileInfo(file).fileName()), error))
            return false;
    }
    tax = Table::open(QDir(workFolder).filePath(name), error);
    return tax != nullptr;
}

bool PriceListStore::keepTaxRegions(QString* error)
{
    auto& tax = m_tables[index(ListTable::TaxRegions)];
    if (!tax) {
        if (error)
            *error = QStringLiteral("The tax regions are not open");
        return false;
    }
    // The table is closed before its files are copied back under the same file names.
    const QString path = tax->path();
    tax.reset();
    const QString list = listPath();
    // The work copy was made from the template under the list's own name.
    for (const QString& file : Table::tableFiles(path)) {
        if (!copyDataFile(file, QDir(list).filePath(QFileInfo(file).fileName()), error))
            return false;
    }
    return true;
}

void PriceListStore::closeTaxRegions()
{
    m_tables[index(ListTable::TaxRegions)].reset();
}

bool PriceListStore::openListTaxRegions(QString* error)
{
    auto& tax = m_tables[index(ListTable::TaxRegions)];
    tax.reset();
    // The folder comes from the current registry row's DBPATH, not from m_currentListDir.
    const QString folder = normalFolder(registryText("DBPATH"));
    tax = Table::open(m_paths.native(folder + fileName(ListNameSet, ListTable::TaxRegions)), error);
    if (tax)
        guardWrites(*tax);
    return tax != nullptr;
}

bool PriceListStore::claimEditing(QString* error)
{
    if (m_editing)
        return true;
    QString holder;
    // On refusal, holder names the copy that holds the lock.
    auto claim = ListLock::claimEditing(listPath(), m_lockPurpose, &holder, error);
    if (claim) {
        m_editing = std::make_unique<ListLock>(std::move(*claim));
        setReadOnlyReason(QString());
        return true;
    }
    // No claim and no holder is an error, whose message claimEditing has already set.
    if (holder.isEmpty())
        return false;
    // Another copy holding the list is not a failure: the store turns read-only with this reason
    // and returns true.
    setReadOnlyReason(QStringLiteral("This price list is open for editing in another copy of Zantrove (%1), so it "
                                     "is read-only here. Reload when that copy has closed it.")
                          .arg(holder));
    return true;
}

void PriceListStore::releaseEditing()
{
    m_editing.reset();
    setReadOnlyReason(QString());
}

void PriceListStore::setReadOnlyReason(const QString& reason)
{
    m_readOnlyReason = reason;
    if (!m_registry)
        return;
    if (reason.isEmpty()) {
        // With no reason, the guard on the registry is removed.
        m_registry->setWriteGuard(nullptr);
        return;
    }
    // The registry takes no list lock: a non-null token lets a write through, and null refuses it
    // with the reason.
    m_registry->setWriteGuard([this](QString* error) -> std::shared_ptr<void> {
        if (!isReadOnly())
            return std::make_shared<int>(0);
        *error = m_readOnlyReason;
        return nullptr;
    });
}

void PriceListStore::guardWrites(Table& table)
{
    const QString folder = QFileInfo(table.path()).absolutePath();
    // The reason is checked when a write happens, so a later setReadOnlyReason also governs tables
    // opened before it. A non-null ListLock token lets the write go on; null refuses it with the
    // lock's message.
    table.setWriteGuard([this, folder](QString* error) -> std::shared_ptr<void> {
        if (isReadOnly()) {
            *error = m_readOnlyReason;
            return nullptr;
        }
        auto lock = ListLock::acquire(folder, ListLock::Mode::Exclusive, m_lockPurpose, error);
        return lock ? std::make_shared<ListLock>(std::move(*lock)) : nullptr;
    });
}

void PriceListStore::followCurrentCategory()
{
    Table* cat = table(ListTable::Categories);
    Table* prod = table(ListTable::Products);
    if (!cat || !prod)
        return;
    // With no current category no product shows: -1e300 matches no key.
    prod->setRange(field::CategoryId, cat->slot() >= 0 ? cat->number(field::CategoryId) : -1e300);
}

std::unique_ptr<Table> PriceListStore::openSpecials(QString* error)
{
    // A separate read-only products table with price fields but no category range, so it reaches
    // every product.
    auto specials = Table::open(listPath(fileName(ListNameSet, ListTable::Products)), error, Table::Access::ReadOnly);
    if (specials)
        addProductFields(*specials);
    return specials;
}

bool PriceListStore::firstSpecial(Table& specials)
{
    // The first row is tested itself before searching on. The result is false for an empty table
    // or when no row is special.
    return specials.first() && (isSpecial(specials) || nextSpecial(specials));
}

bool PriceListStore::nextSpecial(Table& specials)
{
    const int retail = specials.fieldIndex(field::RetailSpecial);
    const int reseller = specials.fieldIndex(field::ResellerSpecial);
    while (specials.next()) {
        if (specials.logical(retail) || specials.logical(reseller))
            return true;
    }
    return false;
}

bool PriceListStore::isSpecial(const Table& specials)
{
    return specials.logical(field::RetailSpecial) || specials.logical(field::ResellerSpecial);
}

// ---------------------------------------------------------------- store services

bool PriceListStore::copyDataFile(const QString& source, const QString& target, QString* error)
{
    auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1: %2").arg(source, in.errorString()));
    // A file there keeps its bytes until the copy is whole.
    ReplacingFile out;
    if (!out.open(target))
        return fail(QStringLiteral("%1: %2").arg(target, out.reason()));
    // The copy is made in 64 KiB blocks.
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        // A negative count is a read error, and 0 is the end of the source.
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            return fail(QStringLiteral("%1: %2").arg(source, in.errorString()));
        if (n == 0)
            break;
        if (!out.write(buffer.constData(), n))
            return fail(QStringLiteral("%1: %2").arg(target, out.reason()));
    }
    // Any return before this one leaves the copy uncommitted.
    if (!out.commit())
        return fail(QStringLiteral("%1: %2").arg(target, out.reason()));
    return true;
}

bool PriceListStore::copyTableFiles(const QString& sourceDir, const QString& targetDir, NameSet set,
                                    bool firstSevenOnly, QString* error)
{
    const QDir target(targetDir);
    // The target is listed once, before anything is copied.
    const QStringList existing = target.entryList(QDir::Files | QDir::Hidden | QDir::System);
    // The count limits copying to the first tableCopyOrder entries, seven when firstSevenOnly is
    // set.
    const int count = firstSevenOnly ? kFirstSevenCount : kTableCount;
    for (int i = 0; i < count; ++i) {
        const ListTable column = tableCopyOrder()[static_cast<size_t>(i)];
        const QStringList files = Table::tableFiles(QDir(sourceDir).filePath(stem(set, column) + QStringLiteral(".x")));
        for (const QString& file : files) {
            const QString name = QFileInfo(file).fileName();
            // The target's file of the same name in another letter case is replaced too.
            for (const QString& entry : existing) {
                // For example, when "PriceLst.Dbf" is copied over a target holding "PRICELST.DBF",
                // the upper-case file is removed, so no two names differing only in case remain.
                if (entry != name && entry.compare(name, Qt::CaseInsensitive) == 0)
                    QFile::remove(target.filePath(entry));
            }
            if (!copyDataFile(file, target.filePath(name), error))
                return false;
        }
    }
    return true;
}

bool PriceListStore::ensureDefaultInfoFile(QString* error)
{
    const QString info = listPath(RelPath::DefaultInfoFile);
    // An existing info file is kept; otherwise it is copied from Db-d\Default.If.
    if (QFileInfo::exists(info))
        return true;
    return copyDataFile(m_paths.native(RelPath::DbDir + RelPath::InfoTemplate), info, error);
}

bool PriceListStore::markListCurrentVersion(QString* error)
{
    // Marked already: nothing is written (a program folder on read-only media opens its lists too).
    if (m_registry->text(field::UpgradeVersion).trimmed() == QLatin1String("2"))
        return true;
    // The registry must be open and on the list's row. On a failed edit or post the row is
    // cancelled, and the registry's message is returned.
    if (!m_registry->edit() || !m_registry->setValue(field::UpgradeVersion, QStringLiteral("2")) ||
        !m_registry->post()) {
        if (error)
            *error = m_registry->errorString();
        m_registry->cancel();
        return false;
    }
    return true;
}

qint64 PriceListStore::nextSequenceValue(const QString& column, QString* error)
{
    Table& reg = *m_registry;
    // The current row is remembered and moved back to after the scan.
    const qint64 saved = reg.row();
    qint64 value = -1;
    bool ok = true;
    // The registry is shared by every list: another program (a command on another list, or one that held this
    // list before us) may have counted since it was read here. The refused post has read the table again, and
    // the count starts over from what the file holds now.
    for (int attempt = 0; attempt < 3; ++attempt) {
        value = -1;
        ok = true;
        // The row whose ListFolder text equals the current list folder exactly is used: its
        // counter is read, and that value plus one is written. A counter of 41 returns 41 and
        // stores 42.
        for (reg.first(); !reg.atEnd(); reg.next()) {
            if (reg.text(field::ListFolder) != m_currentListDir)
                continue;
            value = reg.integer(column);
            ok = reg.edit() && reg.setValue(column, static_cast<double>(value + 1)) && reg.post();
            if (!ok)
                reg.cancel();
            break;
        }
        // A retry is made, at most three passes in all, only when the post failed and the file has
        // changed on disk. Any other failure stops at once.
        if (ok || !reg.changedOnDisk())
            break;
    }
    if (ok && value < 0)
        value = 0; // no row of that folder: the counter reads 0 and nothing is updated
    // The message is read before moveTo, so it belongs to the failed step.
    const QString message = reg.errorString();
    if (saved >= 0)
        reg.moveTo(saved);
    if (!ok) {
        if (error)
            *error = message;
        return -1;
    }
    return value;
}

qint64 PriceListStore::findOptionSetId(Table& selOpts, const QString& title)
{
    const qint64 saved = selOpts.row();
    qint64 id = -1;
    // Titles must match exactly, letter case included; -1 means none matched, and the row is
    // restored either way.
    for (selOpts.first(); !selOpts.atEnd(); selOpts.next()) {
        if (selOpts.text(field::OptionSetTitle) == title) {
            id = selOpts.integer(field::OptionSetId);
            break;
        }
    }
    if (saved >= 0)
        selOpts.moveTo(saved);
    return id;
}

qint64 PriceListStore::findCategoryId(Table& catPics, const QString& name)
{
    const qint64 saved = catPics.row();
    // Unlike findOptionSetId, a missing name gives 0.
    qint64 id = 0;
    for (catPics.first(); !catPics.atEnd(); catPics.next()) {
        if (catPics.text(field::CategoryName) == name) {
            id = catPics.integer(field::CategoryId);
            break;
        }
    }
    if (saved >= 0)
        catPics.moveTo(saved);
    return id;
}

qint64 PriceListStore::convertOptionSet(Table& oldRow, const QString& titleField, const QString& optionsField,
                                        int method, Table& newSelOpts, QString* error)
{
    // A blank title is the null of a dBASE character field: no option list in that slot.
    const QString title = oldRow.text(titleField);
    if (oldRow.isNull(titleField) || title.isEmpty())
        return -1;
    // Method 1 reuses a set with the same title, method 2 always adds a new set, and any other
    // method adds none.
    if (method == 1) {
        const qint64 id = findOptionSetId(newSelOpts, title);
        if (id >= 0)
            return id;
    } else if (method != 2) {
        return -1;
    }
    const qint64 key = nextSequenceValue(QStringLiteral("NextOptID"), error);
    // -2 marks a failure, kept apart from -1, which means no option set.
    if (key < 0)
        return -2;
    // A new row with the new key, the title and the option lines is added. Any failure cancels the
    // append.
    if (!newSelOpts.append() || !newSelOpts.setValue(field::OptionSetId, static_cast<double>(key)) ||
        !newSelOpts.setValue(field::OptionSetTitle, title) ||
        !newSelOpts.setValue(field::OptionLines, oldRow.text(optionsField)) || !newSelOpts.post()) {
        if (error)
            *error = newSelOpts.errorString();
        newSelOpts.cancel();
        return -2;
    }
    return key;
}

} // namespace zt
