#include "core/pricelist/ListOperations.h"

#include "core/base/UserMessages.h"
#include "core/pricelist/ListFields.h"
#include "core/pricelist/ListUpgrade.h"
#include "core/pricelist/Paths.h"
#include "core/pricelist/PriceListStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zt {
namespace {

using namespace ListSchema;

const QString kListPrefix = QStringLiteral("Price Lists\\List ");

// Deletes the plain files of a folder (not sub-folders, not names starting with ".")
// and removes the folder.
bool clearAndRemove(const QString& folder, QString* error)
{
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::System)) {
        if (name.startsWith(QLatin1Char('.')))
            continue;
        if (!QFile::remove(dir.filePath(name))) {
            if (error)
                *error = QStringLiteral("%1: cannot delete the file").arg(dir.filePath(name));
            return false;
        }
    }
    if (!QDir().rmdir(folder)) {
        if (error)
            *error = QStringLiteral("%1: cannot remove the folder").arg(folder);
        return false;
    }
    return true;
}

// Creates one folder level; an existing folder is fine.
void makeFolder(const QString& path)
{
    if (!QFileInfo(path).isDir())
        QDir().mkdir(path);
}

} // namespace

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
    if (!m_data.openTaxRegionTemplate(&message))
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
    if (!reg.post()) {
        const QString postError = reg.errorString();
        reg.cancel();
        return failed(postError);
    }
    m_data.setCurrentListDir(reg.text(field::ListFolder));

    const QString list = m_data.listPath();
    makeFolder(list);
    for (const char* sub : {"cgi-bin", "html inserts", "image files", "upload files"})
        makeFolder(m_data.listPath(QString::fromLatin1(sub)));
    makeFolder(m_data.listPath(QStringLiteral("upload files\\tradeacc")));
    if (!QFileInfo(list).isDir())
        return failed(QStringLiteral("%1: cannot create the folder").arg(list));
    if (!fillFromTemplates(startEmpty, &message))
        return failed(message);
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
                                                     const std::function<void()>& showWindow, QString* error)
{
    auto failed = [error](const QString& message) {
        if (error)
            *error = message;
        return Result::Failed;
    };
    Table& reg = *m_data.registry();
    m_data.setCurrentListDir(reg.text(field::ListFolder));
    QString message;
    if (QFileInfo::exists(m_data.listPath(fileName(ListNameSet, ListTable::Products)))) {
        const QString version = reg.text(field::UpgradeVersion).trimmed();
        if (version == QLatin1String("1e")) {
            if (!upgradeListToV2(m_data, askMethod(), progress, &message))
                return failed(message);
        } else if (version != QLatin1String("2")) {
            if (error)
                *error = QStringLiteral("Sorry but Zantrove No Longer Supports Versions 1.1d and Below");
            return Result::Unsupported;
        }
    } else if (!fillFromTemplates(false, &message)) {
        return failed(message);
    }
    if (!m_data.ensureDefaultInfoFile(&message) || !m_data.markListCurrentVersion(&message))
        return failed(message);
    if (!m_data.openListTables(&message)) {
        m_data.closeListTables();
        return failed(message);
    }
    showWindow();
    m_data.closeListTables();
    m_data.packListTables();
    return Result::Done;
}

bool ListOperations::backUpPriceList(bool confirmed)
{
    if (!confirmed &&
        !m_messages.question(QStringLiteral("BackUp Current PriceList - This Will REPLACE any Existing Backup")))
        return false;
    m_data.setCurrentListDir(m_data.registry()->text(field::ListFolder));
    const QString backupRoot = RelPath::BackupDir;
    const QString scratch = m_data.paths().native(backupRoot + RelPath::SpareDir);
    QString message;
    if (QFileInfo(scratch).isDir() && !clearAndRemove(scratch, &message)) {
        m_messages.error(message);
        return false;
    }
    const QString notCompleted = QStringLiteral("Error - BackUp Not Completed");
    if (!QDir().mkdir(scratch)) {
        m_messages.message(notCompleted);
        return false;
    }
    if (!PriceListStore::copyTableFiles(m_data.listPath(), scratch, ListNameSet, false, &message)) {
        m_messages.message(notCompleted);
        return false;
    }
    QString target = m_data.paths().native(backupRoot + m_data.currentListDir());
    if (target.endsWith(QLatin1Char('/')))
        target.chop(1);
    if (QFileInfo(target).isDir() && !clearAndRemove(target, &message)) {
        m_messages.message(notCompleted);
        return false;
    }
    QString from = scratch;
    if (from.endsWith(QLatin1Char('/')))
        from.chop(1);
    if (!QDir().rename(from, target)) {
        m_messages.message(notCompleted);
        return false;
    }
    m_messages.message(QStringLiteral("BackUp of Price-List Completed"));
    return true;
}

} // namespace zt
