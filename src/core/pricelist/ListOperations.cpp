#include "core/pricelist/ListOperations.h"

#include "core/base/UserMessages.h"
#include "core/pricelist/ListBackups.h"
#include "core/pricelist/ListFields.h"
#include "core/pricelist/ListJournal.h"
#include "core/pricelist/ListLock.h"
#include "core/pricelist/ListUpgrade.h"
#include "core/pricelist/Paths.h"
#include "core/pricelist/PriceCalc.h"
#include "core/pricelist/PriceListStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>

#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>

namespace zt {
namespace {

using namespace ListSchema;

const QString kListPrefix = QStringLiteral("Price Lists\\List ");
// A list that `new` is making: its folder is filled under this prefix beside the list folders, then renamed.
const QString kNewPrefix = QStringLiteral(".zt-new-");
// In a list folder that has taken its name but whose registry row may not be posted yet.
const QString kNewMarker = QStringLiteral(".zantrove-new");

// A native folder path without its trailing separator.
QString withoutSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// True when a registry row names the list folder `name` (a folder of "Price Lists").
bool registered(Table& reg, const QString& name)
{
    const QString wanted = RelPath::PriceListsDir + name;
    const qint64 row = reg.row();
    bool found = false;
    for (reg.first(); !reg.atEnd() && !found; reg.next()) {
        QString path = reg.text(field::ListFolder).trimmed();
        while (path.endsWith(QLatin1Char('\\')))
            path.chop(1);
        found = path.compare(wanted, Qt::CaseInsensitive) == 0;
    }
    if (row >= 0)
        reg.moveTo(row);
    return found;
}

// Makes a folder that is not there yet: the system's reason when it cannot ("No space left on device"), or empty.
QString makeFolder(const QString& path)
{
    if (QFileInfo(path).isDir() || ::mkdir(QFile::encodeName(path).constData(), 0777) == 0)
        return QString();
    return qt_error_string(errno);
}

} // namespace

void dropUnfinishedNewLists(PriceListStore& data)
{
    const QDir lists(data.paths().native(RelPath::PriceListsDir));
    Table* reg = data.registry();
    if (!reg || !lists.exists())
        return;
    for (const QString& name : lists.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString folder = lists.filePath(name);
        const bool staging = name.startsWith(kNewPrefix);
        if (!staging && !QFileInfo::exists(QDir(folder).filePath(kNewMarker)))
            continue;
        // A `new` that still runs holds the folder's lock.
        QString busy;
        auto lock = ListLock::acquire(folder, ListLock::Mode::Exclusive, QStringLiteral("clean-up"), &busy, 0);
        if (!lock)
            continue;
        if (!staging && registered(*reg, name)) {
            QFile::remove(QDir(folder).filePath(kNewMarker));
            continue;
        }
        lock.reset();
        QDir(folder).removeRecursively();
    }
}

QString openInDesktopMessage(const QString& folder, const QString& holder)
{
    return QStringLiteral("%1: the list is open in the desktop program (%2); close it there first")
        .arg(QDir::toNativeSeparators(folder), holder);
}

ListOperations::ListOperations(PriceListStore& data, UserMessages& messages) : m_data(data), m_messages(messages) {}

QString ListOperations::nextListFolder()
{
    Table& reg = *m_data.registry();
    if (reg.isEmpty())
        return RelPath::DefaultListDir;
    qint64 largest = 0;
    bool any = false;
    for (reg.first(); !reg.atEnd(); reg.next()) {
        const QString path = reg.text(field::ListFolder);
        if (!path.startsWith(QStringLiteral("Price Lists\\List")))
            continue;
        any = true;
        const qsizetype end = path.lastIndexOf(QLatin1Char('\\'));
        const qint64 number = path.mid(kListPrefix.size(), end - kListPrefix.size()).trimmed().toLongLong();
        largest = std::max(largest, number);
    }
    return kListPrefix + QString::number(any ? largest + 1 : 1) + QLatin1Char('\\');
}

ListOperations::Result ListOperations::newList(const DetailsDialog& dialog, QString* error)
{
    auto failed = [error](const QString& message) {
        if (error)
            *error = message;
        return Result::Failed;
    };
    QString message;
    dropUnfinishedNewLists(m_data);
    // The regions are edited on a copy of the template, which goes into the list once it is made; a cancelled
    // New leaves the template as it was.
    const QTemporaryDir work;
    if (!work.isValid())
        return failed(QStringLiteral("Cannot create a temporary folder: %1").arg(work.errorString()));
    struct CloseRegions {
        PriceListStore& data;
        ~CloseRegions() { data.closeTaxRegions(); }
    } closeRegions{m_data};
    if (!m_data.openTaxRegionTemplate(work.path(), &message))
        return failed(message);
    Table& reg = *m_data.registry();
    const QString folder = nextListFolder();
    m_data.setCalcFieldsPaused(true);
    struct Unpause {
        PriceListStore& data;
        ~Unpause() { data.setCalcFieldsPaused(false); }
    } unpause{m_data};

    const struct {
        const char* field;
        QVariant value;
    } initial[] = {
        {"DBPATH", folder},
        {"NEXTOPTID", 0},
        {"NEXTCATID", 0},
        {"UGVERSION", QStringLiteral("2")},
        {"BWGHT", QStringLiteral("g")},
        {"MWGHT", QStringLiteral("Kg")},
        {"BPERMWGHT", 1000},
        {"DEFTAX", 20},
        {"DEFNMUP", 20},
        {"DEFRMUP", 10},
        {"APBUYPRICE", 1},
        {"DEFNSHIP", 0},
        {"DEFRSHIP", 0},
        {"DEFWEIGHT", 1},
        {"DEFQWEIGHT", 1},
        {"DEFQTYPE", 2},
        {"APTHUMB", QString()},
        {"APBOTH", false},
        {"APNSPEC", false},
        {"APRSPEC", false},
        {"APURLADDR", QString()},
        {"APSDESC", 0},
        {"RNSHIPOPT", QStringLiteral("F00F00")},
    };
    if (!reg.append())
        return failed(reg.errorString());
    for (const auto& v : initial) {
        if (!reg.setValue(QString::fromLatin1(v.field), v.value)) {
            reg.cancel();
            return failed(reg.errorString());
        }
    }
    bool startEmpty = false;
    if (!dialog(m_data, &startEmpty)) {
        reg.cancel();
        return Result::Cancelled;
    }
    // The folder is made and filled under a name of its own, takes its final name complete, and only then is the
    // registry row posted: a `new` cut short leaves no registered list, and what it left of a folder goes at the
    // next start (dropUnfinishedNewLists). The folder carries a marker until the row is posted.
    QString relative = reg.text(field::ListFolder).trimmed();
    if (!relative.endsWith(QLatin1Char('\\')))
        relative += QLatin1Char('\\');
    const qsizetype cut = relative.lastIndexOf(QLatin1Char('\\'), relative.size() - 2);
    const QString stagingRelative = relative.left(cut + 1) + kNewPrefix + relative.mid(cut + 1).chopped(1) +
                                    QLatin1Char('-') + QString::number(QCoreApplication::applicationPid()) +
                                    QLatin1Char('\\');
    const QString target = withoutSlash(m_data.paths().native(relative));
    const QString staging = withoutSlash(m_data.paths().native(stagingRelative));
    auto cancelled = [&](const QString& reason) {
        reg.cancel();
        m_data.closeTaxRegions();
        QDir(staging).removeRecursively();
        m_data.setCurrentListDir(QString());
        return failed(reason);
    };
    if (QFileInfo(target).exists() && !(QFileInfo(target).isDir() && QDir(target).isEmpty()))
        return cancelled(QStringLiteral("%1: the folder already exists; no list was made").arg(target));
    QDir(staging).removeRecursively();
    if (const QString reason = makeFolder(staging); !reason.isEmpty())
        return cancelled(QStringLiteral("%1: cannot create the folder: %2").arg(staging, reason));
    {
        auto lock = ListLock::acquire(staging, ListLock::Mode::Exclusive, m_data.lockPurpose(), &message);
        if (!lock)
            return cancelled(message);
        QFile marker(QDir(staging).filePath(kNewMarker));
        if (!marker.open(QIODevice::WriteOnly))
            return cancelled(QStringLiteral("%1: %2").arg(marker.fileName(), marker.errorString()));
        marker.close();
        m_data.setCurrentListDir(stagingRelative);
        for (const char* sub : {"cgi-bin", "html inserts", "image files", "upload files", "upload files/tradeacc"}) {
            const QString subFolder = QDir(staging).filePath(QString::fromLatin1(sub));
            if (const QString reason = makeFolder(subFolder); !reason.isEmpty())
                return cancelled(QStringLiteral("%1: cannot create the folder: %2").arg(subFolder, reason));
        }
        if (!fillFromTemplates(startEmpty, &message) || !m_data.keepTaxRegions(&message))
            return cancelled(message);
        // The folder keeps its lock across the rename: a clean-up started meanwhile leaves it alone.
        if (::rename(QFile::encodeName(staging).constData(), QFile::encodeName(target).constData()) != 0)
            return cancelled(QStringLiteral("%1: cannot put the new list in place: %2")
                                 .arg(target, QString::fromLocal8Bit(std::strerror(errno))));
        m_data.setCurrentListDir(relative);
        if (!reg.post()) {
            const QString postError = reg.errorString();
            reg.cancel();
            QDir(target).removeRecursively();
            return failed(postError);
        }
        QFile::remove(QDir(target).filePath(kNewMarker));
    }
    m_data.setCurrentListDir(reg.text(field::ListFolder));
    return Result::Done;
}

bool ListOperations::fillFromTemplates(bool empty, QString* error)
{
    const NameSet set = empty ? EmptyTemplateSet : SampleTemplateSet;
    const QString list = m_data.listPath();
    if (!PriceListStore::copyTableFiles(m_data.paths().native(RelPath::DbDir), list, set, false, error))
        return false;
    const QList<ListTable> renamed =
        empty ? QList<ListTable>{ListTable::Products,
                                 ListTable::Categories,
                                 ListTable::OptionSets,
                                 ListTable::RetailDeliveryMethods,
                                 ListTable::RetailPersonalDetails,
                                 ListTable::RetailPaymentMethods,
                                 ListTable::ResellerDeliveryMethods,
                                 ListTable::ResellerPersonalDetails,
                                 ListTable::ResellerPaymentMethods,
                                 ListTable::RetailShipping,
                                 ListTable::ResellerShipping}
              : QList<ListTable>{ListTable::Products, ListTable::Categories, ListTable::OptionSets};
    for (ListTable column : renamed) {
        if (stem(set, column) == stem(ListNameSet, column))
            continue;
        if (!Table::rename(QDir(list).filePath(fileName(set, column)),
                           QDir(list).filePath(fileName(ListNameSet, column)), error))
            return false;
    }
    return true;
}

std::optional<ListOperations::MethodChange> ListOperations::methodChange(int oldMethod, int newMethod, QString* error)
{
    MethodChange change;
    const QString folder = m_data.registry()->text(field::ListFolder);
    const QString path = m_data.paths().native(folder + fileName(ListNameSet, ListTable::Products));
    if (Table::tableFiles(path).isEmpty())
        return change; // a list never opened has no products yet
    auto products = Table::open(path, error, Table::Access::ReadOnly);
    if (!products)
        return std::nullopt;
    const auto cents = [](const std::optional<double>& v) { return v ? std::llround(*v * 100) : -1LL; };
    for (bool ok = products->first(); !products->atEnd(); ok = products->next()) {
        if (!ok) {
            if (error)
                *error = products->errorString();
            return std::nullopt;
        }
        ++change.products;
        const double b = products->number(field::BuyPrice);
        const double t = products->number(field::TaxRate);
        const double n = products->number(field::RetailMarkup);
        const double r = products->number(field::ResellerMarkup);
        const PriceCalc::ProductPrices before = PriceCalc::product(b, t, n, r, oldMethod);
        const PriceCalc::ProductPrices after = PriceCalc::product(b, t, n, r, newMethod);
        bool changed = false;
        for (ShopSide side : kShopSides) {
            changed = changed || cents(before.priceInc[side]) != cents(after.priceInc[side]) ||
                      cents(before.priceEx[side]) != cents(after.priceEx[side]);
        }
        if (!changed)
            continue;
        if (change.changed++ > 0)
            continue;
        change.exampleCode = products->text(field::ProductCode);
        change.exampleName = products->text(field::ProductName);
        const ShopSide side = cents(before.priceInc[ShopSide::Retail]) != cents(after.priceInc[ShopSide::Retail])
                                  ? ShopSide::Retail
                                  : ShopSide::Reseller;
        change.examplePrice = side == ShopSide::Retail ? QStringLiteral("retail price inc. tax")
                                                       : QStringLiteral("reseller price inc. tax");
        change.before = before.priceInc[side].value_or(0);
        change.after = after.priceInc[side].value_or(0);
    }
    return change;
}

bool ListOperations::canModify()
{
    const QString folder = m_data.registry()->text(field::ListFolder);
    if (!QFileInfo::exists(m_data.paths().native(folder + fileName(ListNameSet, ListTable::TaxRegions)))) {
        m_messages.error(QStringLiteral("Must Select \"Product Details\" 1st to Upgrade Price-List to v2.0"));
        return false;
    }
    return true;
}

ListOperations::Result ListOperations::openPriceList(const std::function<int()>& askMethod, Progress* progress,
                                                     const std::function<void()>& showWindow, QString* error, Hold hold)
{
    auto failed = [error](const QString& message) {
        if (error)
            *error = message;
        return Result::Failed;
    };
    Table& reg = *m_data.registry();
    m_data.setCurrentListDir(reg.text(field::ListFolder));
    QString message;
    // The list lock: for the whole run when the caller holds the list; else exclusively while the list is made
    // ready (a change left halfway finished, upgraded, filled, given its information file). A list without a
    // folder is left to the steps to report.
    const QString folder = m_data.listPath();
    const bool hasFolder = QFileInfo(folder).isDir();
    std::optional<ListLock> held;
    if (hasFolder && hold == Hold::Write) {
        if (const QString editor = ListLock::editingHolder(folder); !editor.isEmpty())
            return failed(openInDesktopMessage(folder, editor));
    }
    if (hasFolder && hold == Hold::Write &&
        !(held = ListLock::acquire(folder, ListLock::Mode::Exclusive, m_data.lockPurpose(), &message)))
        return failed(message);
    const QString products = m_data.listPath(fileName(ListNameSet, ListTable::Products));
    const QString version = reg.text(field::UpgradeVersion).trimmed();
    std::optional<ListLock> preparing;
    if (hasFolder && !held &&
        (hasUnfinishedChange(folder) || !QFileInfo::exists(products) || version == QLatin1String("1e") ||
         !QFileInfo::exists(m_data.listPath(RelPath::DefaultInfoFile))) &&
        !(preparing = ListLock::acquire(folder, ListLock::Mode::Exclusive, m_data.lockPurpose(), &message)))
        return failed(message);
    // A change that a process left halfway is finished or dropped before anything else.
    if (!recoverList(folder, &message))
        return failed(message);
    if (QFileInfo::exists(products)) {
        if (version == QLatin1String("1e")) {
            // An upgrade whose tables went in place before the registry row was marked is done.
            if (!hasCurrentProductLayout(products) && !upgradeListToV2(m_data, askMethod(), progress, &message))
                return failed(message);
        } else if (version != QLatin1String("2")) {
            if (error)
                *error = QStringLiteral("Sorry but Zantrove No Longer Supports Versions 1.1d and Below");
            return Result::Unsupported;
        }
    } else if (version == QLatin1String("1e") ||
               !Table::tableFiles(m_data.listPath(fileName(ListNameSet, ListTable::Categories))).isEmpty() ||
               !Table::tableFiles(m_data.listPath(fileName(ListNameSet, ListTable::OptionSets))).isEmpty()) {
        // The sample tables would take the place of the list's own tables.
        return failed(QStringLiteral("%1: the list's product table is missing; the list was not opened").arg(products));
    } else if (!fillFromTemplates(false, &message)) {
        return failed(message);
    }
    if (!m_data.ensureDefaultInfoFile(&message) || !m_data.markListCurrentVersion(&message))
        return failed(message);
    preparing.reset();
    if (hasFolder && hold == Hold::Read &&
        !(held = ListLock::acquire(folder, ListLock::Mode::Shared, m_data.lockPurpose(), &message)))
        return failed(message);
    if (hasFolder && hold == Hold::Edit && !m_data.claimEditing(&message))
        return failed(message);
    struct ReleaseEditing {
        PriceListStore& data;
        ~ReleaseEditing() { data.releaseEditing(); }
    } releaseEditing{m_data};
    if (!m_data.openListTables(&message)) {
        m_data.closeListTables();
        return failed(message);
    }
    showWindow();
    m_data.closeListTables();
    held.reset();
    // A window that saw the list read-only leaves the packing to the one that edits it; the one that edits it keeps
    // its claim until the packing is done.
    const bool packs = hold != Hold::Edit || m_data.holdsEditing();
    // Packing rewrites the tables: only when no other program uses the list, and without waiting for one.
    QString busy;
    if (hasFolder && packs) {
        if (auto packing = ListLock::acquire(folder, ListLock::Mode::Exclusive, m_data.lockPurpose(), &busy, 0))
            m_data.packListTables();
    }
    return Result::Done;
}

ListBackups ListOperations::backupsOfSelectedList()
{
    m_data.setCurrentListDir(m_data.registry()->text(field::ListFolder));
    QString folder = m_data.paths().native(RelPath::BackupDir + m_data.currentListDir());
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return ListBackups(m_data.listPath(), folder);
}

QList<BackupArchive> ListOperations::backups()
{
    return backupsOfSelectedList().list();
}

bool ListOperations::makeBackup(bool checkTables, QString* archive, QString* error, bool prune)
{
    // The copy is of the list as a change a process left halfway makes it, never of a mix.
    if (!recoverList(m_data.listPath(), error))
        return false;
    std::optional<ListLock> lock;
    if (QFileInfo(m_data.listPath()).isDir() &&
        !(lock = ListLock::acquire(m_data.listPath(), ListLock::Mode::Shared, m_data.lockPurpose(), error)))
        return false;
    // A list whose tables do not open is not worth a backup: the good ones stay the newest.
    if (checkTables) {
        for (ListTable column : tableCopyOrder()) {
            const QString table = m_data.listPath(fileName(ListNameSet, column));
            if (!Table::tableFiles(table).isEmpty() && !Table::open(table, error, Table::Access::ReadOnly))
                return false;
        }
    }
    return backupsOfSelectedList().create(archive, error, prune);
}

bool ListOperations::backUpPriceList(bool confirmed)
{
    if (!confirmed &&
        !m_messages.question(QStringLiteral("BackUp Current PriceList - The Last %1 Backups of the List Are Kept")
                                 .arg(ListBackups::Kept)))
        return false;
    m_data.setCurrentListDir(m_data.registry()->text(field::ListFolder));
    QString archive;
    QString message;
    if (!QFileInfo(m_data.listPath()).isDir()) {
        m_messages.error(QStringLiteral("Error - BackUp Not Completed: %1: the list's folder does not exist")
                             .arg(m_data.listPath()));
        return false;
    }
    if (!makeBackup(true, &archive, &message)) {
        m_messages.error(QStringLiteral("Error - BackUp Not Completed: %1").arg(message));
        return false;
    }
    m_messages.message(QStringLiteral("BackUp of Price-List Completed\n\nSaved as %1").arg(archive));
    return true;
}

bool ListOperations::restorePriceList(const BackupArchive& backup, bool confirmed)
{
    const QString when = QLocale().toString(backup.made, QLocale::ShortFormat);
    if (!confirmed &&
        !m_messages.confirm(
            QStringLiteral("Restore the Backup of %1? The Price-List as it is now is backed up first.").arg(when),
            QStringLiteral("Restore")))
        return false;
    m_data.setCurrentListDir(m_data.registry()->text(field::ListFolder));
    const QString folder = m_data.listPath();
    auto failed = [&](const QString& reason) {
        m_messages.error(QStringLiteral("Error - Restore Not Completed: %1").arg(reason));
        return false;
    };
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return failed(QStringLiteral("%1: cannot create the folder").arg(folder));
    if (const QString editor = ListLock::editingHolder(folder); !editor.isEmpty())
        return failed(openInDesktopMessage(folder, editor));
    // Nothing is lost by a restore: the list as it is goes into a backup of its own first, whether its tables
    // open or not (a damaged list is what one restores). The older backups are pruned only once the restore has
    // been made, and never the one restored; a restore that changes nothing leaves no backup behind.
    QString before;
    QString message;
    if (!makeBackup(false, &before, &message, false))
        return failed(message);
    ListBackups backups = backupsOfSelectedList();
    auto lock = ListLock::acquire(folder, ListLock::Mode::Exclusive, m_data.lockPurpose(), &message);
    if (!lock) {
        QFile::remove(before);
        return failed(message);
    }
    bool decided = false;
    if (!backups.restore(backup.path, &message, &decided)) {
        if (!decided) {
            QFile::remove(before);
            return failed(QStringLiteral("%1; the list was not changed").arg(message));
        }
        // The journal stands: the restore is finished now if it can be, else by the next command on the list.
        QString again;
        if (!recoverList(folder, &again)) {
            backups.prune(backup.path);
            return failed(QStringLiteral("%1; the restore is finished when the list is next opened (the list as it "
                                         "was is in %2)")
                              .arg(message, before));
        }
    }
    backups.prune(backup.path);
    m_messages.message(QStringLiteral("Price-List Restored from the Backup of %1\n\nThe Price-List as it was "
                                      "before is saved as %2")
                           .arg(when, before));
    return true;
}

} // namespace zt
