// Price lists in a fresh program folder: New, opening, backup, the store services and the
// upgrade of lists left by the older version.
#include "core/pricelist/ListOperations.h"
#include "core/base/UserMessages.h"
#include "core/pricelist/ListJournal.h"
#include "core/pricelist/ListLock.h"
#include "core/pricelist/ListUpgrade.h"
#include "core/pricelist/Paths.h"
#include "core/pricelist/PriceListStore.h"
#include "support/ListHolder.h"
#include "support/OldListBuilder.h"
#include "support/ProgramFolder.h"
#include "support/RecordedMessages.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace zt;
using zt::test::ProgramFolder;

namespace {

using zt::test::RecordedMessages;

class ListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.ok()) << folder.error().toStdString();
        start();
    }

    // Opens the folder's store afresh, as the program does when it starts.
    void start()
    {
        ops.reset();
        ASSERT_TRUE(folder.openStore()) << folder.error().toStdString();
        data = &folder.data();
        ops = std::make_unique<ListOperations>(*data, messages);
    }

    // New, accepted with these details.
    QString newList(const QString& name, bool empty = false, int method = 1)
    {
        EXPECT_TRUE(folder.makeList(name, empty ? ProgramFolder::Template::Empty : ProgramFolder::Template::Sample,
                                    method, std::nullopt, &messages))
            << folder.error().toStdString();
        return data->currentListDir();
    }

    ListOperations::Result open(const std::function<void()>& window, int method = 0, QString* error = nullptr)
    {
        QString ignored;
        return ops->openPriceList([method] { return method; }, nullptr, window, error ? error : &ignored);
    }

    QString native(const QString& relative) const { return folder.native(relative); }

    qint64 rows(ListTable column)
    {
        Table* t = data->table(column);
        return t ? t->rowCount() : -1;
    }

    ProgramFolder folder{ProgramFolder::Store::Closed};
    RecordedMessages messages;
    PriceListStore* data = nullptr;
    std::unique_ptr<ListOperations> ops;
};

TEST_F(ListsTest, NewNumbersFoldersAndCancelLeavesNothing)
{
    EXPECT_EQ(newList(QStringLiteral("Shop")), "Price Lists\\Default\\");
    EXPECT_EQ(newList(QStringLiteral("Second")), "Price Lists\\List 1\\");

    // Cancelled: no row, no folder.
    QString error;
    EXPECT_EQ(ops->newList([](PriceListStore&, bool*) { return false; }, &error), ListOperations::Result::Cancelled);
    EXPECT_EQ(data->registry()->rowCount(), 2);
    EXPECT_FALSE(QFileInfo::exists(native(QStringLiteral("Price Lists\\List 2"))));

    // Numbers compare as numbers: with lists 9 and 10 registered, the next is 11.
    Table& reg = *data->registry();
    for (const char* path : {"Price Lists\\List 9\\", "Price Lists\\List 10\\"}) {
        ASSERT_TRUE(reg.append());
        ASSERT_TRUE(reg.setValue(u"DBPATH", QString::fromLatin1(path)));
        ASSERT_TRUE(reg.post());
    }
    EXPECT_EQ(ops->nextListFolder(), "Price Lists\\List 11\\");
}

TEST_F(ListsTest, NewFillsTheFolderFromEitherTemplateSet)
{
    const QString sample = newList(QStringLiteral("Sample"));
    const QString empty = newList(QStringLiteral("Empty"), true, 3);
    for (const QString& list : {sample, empty}) {
        for (const char* sub : {"cgi-bin", "html inserts", "image files", "Upload Files\\tradeacc"})
            EXPECT_TRUE(QFileInfo(native(list + QString::fromLatin1(sub))).isDir()) << sub;
        for (ListTable column : ListSchema::tableCopyOrder())
            EXPECT_TRUE(QFileInfo::exists(native(list + ListSchema::fileName(ListSchema::ListNameSet, column))))
                << ListSchema::fileName(ListSchema::ListNameSet, column).toStdString();
        const QStringList left =
            QDir(native(list))
                .entryList({QStringLiteral("Pl*"), QStringLiteral("cp*"), QStringLiteral("*2.*")}, QDir::Files);
        EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
    }
    data->selectList(sample, nullptr);
    EXPECT_EQ(open([&] {
                  data->table(ListTable::Products)->clearRange();
                  EXPECT_GT(rows(ListTable::Products), 0);
                  EXPECT_GT(rows(ListTable::Categories), 0);
              }),
              ListOperations::Result::Done);
    data->selectList(QStringLiteral("Empty"), nullptr);
    EXPECT_EQ(data->calcMethod(), 3);
    EXPECT_EQ(open([&] {
                  data->table(ListTable::Products)->clearRange();
                  EXPECT_EQ(rows(ListTable::Products), 0);
                  EXPECT_EQ(rows(ListTable::Categories), 0);
                  EXPECT_GT(rows(ListTable::RetailPersonalDetails), 0);
              }),
              ListOperations::Result::Done);
    EXPECT_EQ(data->table(ListTable::Products), nullptr); // closed after the window
}

TEST_F(ListsTest, OpeningMakesMissingTablesAndTheInfoFileOnceAndPacks)
{
    const QString list = newList(QStringLiteral("Shop"));
    // A registered list whose folder lost its tables gets the sample tables again.
    for (const QString& f : QDir(native(list)).entryList(QDir::Files))
        QFile::remove(native(list) + f);
    QString error;
    ASSERT_EQ(open([] {}, 0, &error), ListOperations::Result::Done) << error.toStdString();
    const QString info = native(list + QStringLiteral("Default.If2"));
    ASSERT_TRUE(QFileInfo::exists(info));
    zt::test::writeFile(info, "[Mine]\r\nKept=1\r\n");

    // A product deleted in the window is gone from the file after the close.
    qint64 before = 0;
    ASSERT_EQ(open([&] {
                  Table& prod = *data->table(ListTable::Products);
                  prod.clearRange();
                  before = prod.rowCount();
                  prod.first();
                  EXPECT_TRUE(prod.deleteRow());
              }),
              ListOperations::Result::Done);
    EXPECT_EQ(zt::test::readFile(info), QByteArray("[Mine]\r\nKept=1\r\n"));
    auto prod = Table::open(native(list + QStringLiteral("PriceLst.Dbf")), &error);
    ASSERT_TRUE(prod);
    EXPECT_EQ(prod->rowCount(), before - 1);
    data->registry()->first();
    EXPECT_EQ(data->registry()->text(u"UGVERSION"), "2");
}

TEST_F(ListsTest, ListWithoutItsProductTableIsNotFilledOverItsOtherTables)
{
    // The sample tables would replace what is left: a list that still has its categories or
    // option sets, or one that waits for its upgrade, is refused and stays as it is.
    const struct {
        const char* version;
        QStringList removed; // stems of the tables whose files go
    } cases[] = {
        {"2", {"PriceLst"}},
        {"2", {"PriceLst", "CatPics"}},
        {"1e", {"PriceLst", "CatPics", "SelOpts"}},
    };
    const QString list = newList(QStringLiteral("Shop"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version + c.removed.join(QLatin1Char(',')).toStdString());
        zt::test::TempFolder saved;
        for (const QString& f : QDir(native(list)).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(native(list) + f, saved.file(f)));
        for (const QString& stem : c.removed) {
            for (const QString& f : Table::tableFiles(native(list) + stem + QStringLiteral(".Dbf")))
                QFile::remove(f);
        }
        Table& reg = *data->registry();
        ASSERT_TRUE(reg.edit() && reg.setValue(u"UGVERSION", QString::fromLatin1(c.version)) && reg.post());
        const QStringList before = QDir(native(list)).entryList(QDir::Files);
        QString error;
        EXPECT_EQ(open([] { ADD_FAILURE() << "the window must not open"; }, 1, &error), ListOperations::Result::Failed);
        EXPECT_EQ(error, native(list) + "PriceLst.Dbf: the list's product table is missing; the list was not opened");
        EXPECT_EQ(QDir(native(list)).entryList(QDir::Files), before);
        for (const QString& f : QDir(saved.path()).entryList(QDir::Files)) {
            QFile::remove(native(list) + f);
            ASSERT_TRUE(QFile::copy(saved.file(f), native(list) + f));
        }
    }
}

TEST_F(ListsTest, AnUnsupportedVersionIsNeverModified)
{
    const QString list = newList(QStringLiteral("Old"));
    Table& reg = *data->registry();
    ASSERT_TRUE(reg.edit() && reg.setValue(u"UGVERSION", QStringLiteral("1d")) && reg.post());
    const QByteArray products = zt::test::readFile(native(list + QStringLiteral("PriceLst.Dbf")));
    bool shown = false;
    QString error;
    EXPECT_EQ(open([&] { shown = true; }, 1, &error), ListOperations::Result::Unsupported);
    EXPECT_EQ(error, "Sorry but Zantrove No Longer Supports Versions 1.1d and Below");
    EXPECT_FALSE(shown);
    EXPECT_EQ(reg.text(u"UGVERSION"), "1d");
    EXPECT_FALSE(QFileInfo::exists(native(list + QStringLiteral("Default.If2"))));
    EXPECT_EQ(zt::test::readFile(native(list + QStringLiteral("PriceLst.Dbf"))), products);
}

TEST_F(ListsTest, ACorruptTableStopsTheOpeningWithItsName)
{
    const QString list = newList(QStringLiteral("Shop"));
    const QString products = native(list + QStringLiteral("PriceLst.Dbf"));
    QFile::resize(products, 40);
    const QByteArray before = zt::test::readFile(products);
    QString error;
    bool shown = false;
    EXPECT_EQ(open([&] { shown = true; }, 0, &error), ListOperations::Result::Failed);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(error.contains(QStringLiteral("PriceLst.Dbf"))) << error.toStdString();
    EXPECT_EQ(zt::test::readFile(products), before);
    EXPECT_EQ(data->table(ListTable::Categories), nullptr); // what was opened is closed again
}

TEST_F(ListsTest, BackupTwiceKeepsOneCopyOfTheLatest)
{
    const QString list = newList(QStringLiteral("Shop"));
    messages.defaultAnswer = false;
    EXPECT_FALSE(ops->backUpPriceList());
    EXPECT_FALSE(QFileInfo::exists(native(QStringLiteral("Backup Files\\") + list)));
    messages.defaultAnswer = true;
    ASSERT_TRUE(ops->backUpPriceList());
    zt::test::writeFile(native(list + QStringLiteral("TaxRegions.mb")), "later");
    ASSERT_TRUE(ops->backUpPriceList());
    EXPECT_EQ(messages.log.last(), "message: BackUp of Price-List Completed");
    EXPECT_EQ(messages.log.first(), "question: BackUp Current PriceList - This Will REPLACE any Existing Backup");
    const QString backup = native(QStringLiteral("Backup Files\\") + list);
    EXPECT_EQ(zt::test::readFile(backup + QStringLiteral("TaxRegions.mb")), QByteArray("later"));
    EXPECT_TRUE(QFileInfo::exists(backup + QStringLiteral("PriceLst.Dbf")));
    EXPECT_FALSE(QFileInfo::exists(native(QStringLiteral("Backup Files\\Price Lists\\Spare"))));
}

TEST_F(ListsTest, BackupTakesTheListAsAChangeLeftHalfwayMakesIt)
{
    const QString list = newList(QStringLiteral("Shop"));
    const QString products = QStringLiteral("PriceLst.Dbf");
    QByteArray changed;
    {
        // A change whose journal was written when its process died.
        ListJournal journal(native(list));
        QString error;
        ASSERT_TRUE(journal.begin(&error) && journal.stageCopy(products, &error)) << error.toStdString();
        {
            auto prod = Table::open(journal.staged(products), &error);
            ASSERT_TRUE(prod && prod->deleteRow()) << error.toStdString();
        }
        changed = zt::test::readFile(journal.staged(products));
        journal.replaceTable(products);
        journal.setStopHook([&journal](int) { return !journal.decided(); });
        EXPECT_FALSE(journal.commit(&error));
        ASSERT_TRUE(journal.decided());
    }
    ASSERT_TRUE(ops->backUpPriceList(true));
    EXPECT_EQ(zt::test::readFile(native(QStringLiteral("Backup Files\\") + list) + products), changed);
    EXPECT_EQ(zt::test::readFile(native(list) + products), changed);
}

// The files below a folder with their contents, by relative path.
QMap<QString, QByteArray> folderFiles(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path.mid(folder.size()), zt::test::readFile(path));
    }
    return files;
}

TEST_F(ListsTest, AKilledBackupLeavesTheEarlierBackupWholeAndTheNextOneClearsUp)
{
    const QString list = newList(QStringLiteral("Shop"));
    ASSERT_TRUE(ops->backUpPriceList(true));
    const QString backup = native(QStringLiteral("Backup Files\\") + list);
    const auto earlier = folderFiles(backup);
    ASSERT_FALSE(earlier.isEmpty());

    // A file of a table that blocks whoever reads it (a pipe no one writes) holds the child's backup in the middle
    // of its copy, where it is killed.
    zt::test::writeFile(native(list + QStringLiteral("TaxRegions.mb")), "later");
    const QString pipe = native(list) + QStringLiteral("RPMeth.pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(ops->backUpPriceList(true) ? 0 : 1);
    const QString copy = QDir::cleanPath(backup) + QStringLiteral(".backup-incomplete-%1").arg(child);
    for (int i = 0; i < 3000 && !QFileInfo::exists(copy + QStringLiteral("/TaxRegions.mb")); ++i)
        ::usleep(10000);
    EXPECT_TRUE(QFileInfo::exists(copy + QStringLiteral("/TaxRegions.mb")));
    zt::test::killChild(child);
    EXPECT_EQ(folderFiles(backup), earlier);

    ASSERT_TRUE(QFile::remove(pipe));
    ASSERT_TRUE(ops->backUpPriceList(true));
    EXPECT_EQ(zt::test::readFile(backup + QStringLiteral("TaxRegions.mb")), QByteArray("later"));
    const QDir lists(native(QStringLiteral("Backup Files\\Price Lists")));
    EXPECT_EQ(lists.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{QDir(backup).dirName()});
}

TEST_F(ListsTest, AListWhoseTablesDoNotOpenKeepsItsBackup)
{
    const QString list = newList(QStringLiteral("Shop"));
    ASSERT_TRUE(ops->backUpPriceList(true));
    const QString backup = native(QStringLiteral("Backup Files\\") + list);
    const auto earlier = folderFiles(backup);
    zt::test::writeFile(native(list + QStringLiteral("PriceLst.Dbf")), "not a table");
    EXPECT_FALSE(ops->backUpPriceList(true));
    ASSERT_FALSE(messages.log.isEmpty());
    EXPECT_TRUE(messages.log.last().startsWith(QStringLiteral("error: Error - BackUp Not Completed: ")))
        << messages.log.last().toStdString();
    EXPECT_TRUE(messages.log.last().contains(QStringLiteral("PriceLst.Dbf"))) << messages.log.last().toStdString();
    EXPECT_EQ(folderFiles(backup), earlier);
}

TEST_F(ListsTest, ACopyOntoAFullDiskSaysSo)
{
    const QString list = newList(QStringLiteral("Shop"));
    QString error;
    EXPECT_FALSE(PriceListStore::copyDataFile(native(list + QStringLiteral("PriceLst.Dbf")),
                                              QStringLiteral("/dev/full"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("No space left on device"))) << error.toStdString();
}

TEST_F(ListsTest, AnOpenListsWritesWaitForTheListLockAndNameItsHolder)
{
    // A window holds no lock while it is open; each write takes it, and is refused while another program has it.
    const QString list = newList(QStringLiteral("Shop"));
    qputenv("ZANTROVE_LOCK_WAIT_MS", "100");
    ASSERT_EQ(open([&] {
                  Table& cats = *data->table(ListTable::Categories);
                  const pid_t holder = zt::test::holdListInChild(native(list), ListLock::Mode::Exclusive,
                                                                 QStringLiteral("import-products"));
                  ASSERT_GT(holder, 0);
                  ASSERT_TRUE(cats.first() && cats.edit() && cats.setValue(u"CATEGORY", QStringLiteral("Renamed")));
                  EXPECT_FALSE(cats.post());
                  EXPECT_TRUE(cats.errorString().contains(QStringLiteral("import-products is changing it")))
                      << cats.errorString().toStdString();
                  cats.cancel();
                  EXPECT_FALSE(cats.deleteRow());
                  EXPECT_TRUE(cats.errorString().contains(QStringLiteral("import-products is changing it")))
                      << cats.errorString().toStdString();
                  zt::test::killChild(holder);
                  ASSERT_TRUE(cats.edit() && cats.setValue(u"CATEGORY", QStringLiteral("Renamed")));
                  EXPECT_TRUE(cats.post()) << cats.errorString().toStdString();
              }),
              ListOperations::Result::Done);
    qunsetenv("ZANTROVE_LOCK_WAIT_MS");
}

TEST_F(ListsTest, CountersAndLookups)
{
    const QString list = newList(QStringLiteral("Shop"), true);
    QString error;
    EXPECT_EQ(data->nextSequenceValue(QStringLiteral("NextOptID"), &error), 0);
    EXPECT_EQ(data->nextSequenceValue(QStringLiteral("NextOptID"), &error), 1);
    EXPECT_EQ(data->registry()->integer(u"NEXTOPTID"), 2);
    EXPECT_EQ(data->registry()->integer(u"NEXTCATID"), 0);

    auto opts = Table::open(native(list + QStringLiteral("SelOpts.Dbf")), &error);
    ASSERT_TRUE(opts);
    for (const auto& [id, title] : {std::pair{4, "Men's Sizes"}, std::pair{7, "Colour"}}) {
        ASSERT_TRUE(opts->append() && opts->setValue(u"OPTID", id) &&
                    opts->setValue(u"DISPTITLE", QString::fromLatin1(title)) && opts->post());
    }
    EXPECT_EQ(PriceListStore::findOptionSetId(*opts, QStringLiteral("Men's Sizes")), 4);
    EXPECT_EQ(PriceListStore::findOptionSetId(*opts, QStringLiteral("men's sizes")), -1);
    EXPECT_EQ(PriceListStore::findOptionSetId(*opts, QStringLiteral("Colour")), 7);
}

TEST_F(ListsTest, StartUpImportsTheOlderVersionsLists)
{
    folder.closeStore();
    for (const QString& f : QDir(native(QStringLiteral("Db-d"))).entryList({QStringLiteral("Sequences.*")}))
        QFile::remove(native(QStringLiteral("Db-d\\")) + f);
    QString error;
    ASSERT_TRUE(Table::create(native(QStringLiteral("Db-d\\Sequences.Dbf")), ListSchema::registryFields(), &error));
    ASSERT_TRUE(zt::test::OldListBuilder::writeListsConfig(folder.path(),
                                                           {QStringLiteral("Main"), QStringLiteral("Trade")}, &error));
    ASSERT_TRUE(zt::test::OldListBuilder::writeSettingsConfig(
        folder.path(),
        {{QStringLiteral("Upg"), QStringLiteral("1e")}, {QStringLiteral("CalcMeth"), QStringLiteral("2")}}, &error));
    start();
    Table& reg = *data->registry();
    ASSERT_EQ(reg.rowCount(), 2);
    reg.moveTo(1);
    EXPECT_EQ(reg.text(u"PLNAME"), "Trade");
    EXPECT_EQ(reg.text(u"DBPATH"), "Price Lists\\List 1\\");
    EXPECT_EQ(reg.text(u"UGVERSION"), "1e");
    EXPECT_EQ(reg.text(u"CalcCalcMethod"), "MarkUp on (Buy + Tax) - Tax on Buy");
}

// ---------------------------------------------------------------- upgrade

class UpgradeTest : public ListsTest {
protected:
    // Registers an old list in "Price Lists\Default\" and writes its files.
    void makeOldList(const std::optional<OldShippingTable::Layout>& shipping)
    {
        Table& reg = *data->registry();
        ASSERT_TRUE(reg.append() && reg.setValue(u"PLNAME", QStringLiteral("Old")) &&
                    reg.setValue(u"DBPATH", QStringLiteral("Price Lists\\Default\\")) &&
                    reg.setValue(u"UGVERSION", QStringLiteral("1e")) && reg.setValue(u"CALCMETH", 1) &&
                    reg.setValue(u"RNSHIPOPT", QStringLiteral("F00F00")) && reg.post());
        zt::test::OldListBuilder builder(native(QStringLiteral("Price Lists\\Default")));
        builder.addCategory({{"CATEGORY", "Tools"}, {"PICFILE", "tools.gif"}, {"NABOUT", "Good tools"}})
            .addCategory({{"CATEGORY", "Paint"}})
            .addProduct({{"CODE", "H1"},
                         {"CATEGORY", "Tools"},
                         {"PRODUCT", "Hammer"},
                         {"BUYPRICE", 10.0},
                         {"TAXRATE", 1.2},
                         {"NORMALMU", 2.0},
                         {"WEIGHT", 499.6},
                         {"PNAME1", "Size"},
                         {"POPT1", "Small\r\nLarge"}})
            .addProduct({{"CODE", "G1"},
                         {"CATEGORY", "Garden"},
                         {"PRODUCT", "Rake"},
                         {"PNAME1", "Size"},
                         {"POPT1", "Other\r\nOptions"},
                         {"PNAME2", "Men's Colour"},
                         {"POPT2", "Red"}});
        if (shipping) {
            OldShippingTable table;
            table.retail.grouping = 1;
            table.retail.costMode = 1;
            table.retail.rangeCount = 3;
            table.retail.bounds = {5, 0, 10, 0, 0, 0};
            table.retail.costs[0] = {1.5, 2, 3, 4, 5, 6};
            table.retail.weightBased = true;
            table.reseller.rangeCount = 0;
            builder.setShipping(table, *shipping);
        }
        QString error;
        ASSERT_TRUE(builder.write(&error)) << error.toStdString();
    }

    QStringList productOptions(Table& prod)
    {
        QStringList out;
        for (prod.first(); !prod.atEnd(); prod.next())
            out.append(prod.text(u"CODE") + QLatin1Char(':') + prod.text(u"OPTID1") + QLatin1Char('/') +
                       prod.text(u"OPTID2"));
        return out;
    }
};

TEST_F(UpgradeTest, MethodOneSharesSetsByTitleAndCategoriesGetKeys)
{
    makeOldList(OldShippingTable::Layout::Full);
    QString error;
    ASSERT_EQ(open(
                  [&] {
                      Table& cat = *data->table(ListTable::Categories);
                      QStringList cats;
                      for (cat.first(); !cat.atEnd(); cat.next())
                          cats.append(cat.text(u"CATEGORY") + QLatin1Char('=') + cat.text(u"CATID"));
                      // The product's category missing from the old table is added, then all get keys.
                      EXPECT_EQ(cats, (QStringList{"Tools=0", "Paint=1", "Garden=2"}));
                      Table& prod = *data->table(ListTable::Products);
                      prod.clearRange();
                      prod.setOrder({});
                      EXPECT_EQ(productOptions(prod), (QStringList{"H1:0/-1", "G1:0/1"}));
                      prod.first();
                      EXPECT_EQ(prod.number(u"WEIGHT"), 500);
                      EXPECT_NEAR(prod.number(u"NPriceInc"), 14, 1e-9);
                      EXPECT_EQ(data->table(ListTable::OptionSets)->rowCount(), 2);
                      Table& ship = *data->table(ListTable::RetailShipping);
                      QStringList ranges;
                      for (ship.first(); !ship.atEnd(); ship.next())
                          ranges.append(ship.text(u"RangeTo") + QLatin1Char(':') + ship.text(u"A"));
                      // OField order: the bound of 0 in the middle became the open-ended row, last.
                      EXPECT_EQ(ranges, (QStringList{"5:1.5", "10:0", "-1:0"}));
                      EXPECT_EQ(data->table(ListTable::ResellerShipping)->rowCount(), 0);
                  },
                  1, &error),
              ListOperations::Result::Done)
        << error.toStdString();
    Table& reg = *data->registry();
    EXPECT_EQ(reg.text(u"UGVERSION"), "2");
    EXPECT_EQ(reg.text(u"RNSHIPOPT"), "T11F00");
    EXPECT_EQ(reg.integer(u"NEXTCATID"), 3);
    EXPECT_EQ(reg.integer(u"NEXTOPTID"), 2);
    const QString list = native(QStringLiteral("Price Lists\\Default\\"));
    EXPECT_FALSE(QFileInfo::exists(list + QStringLiteral("SHTable.Dat")));
    EXPECT_FALSE(QFileInfo::exists(list + QStringLiteral("Before Upgrade")));
    EXPECT_TRUE(
        QDir(list).entryList({QStringLiteral("Pl2*"), QStringLiteral("cp2*"), QStringLiteral("NS2*")}).isEmpty());
}

TEST_F(UpgradeTest, MethodTwoMakesASetPerProductAndShortShippingFile)
{
    makeOldList(OldShippingTable::Layout::Short);
    QString error;
    ASSERT_EQ(open(
                  [&] {
                      Table& prod = *data->table(ListTable::Products);
                      prod.clearRange();
                      prod.setOrder({});
                      EXPECT_EQ(productOptions(prod), (QStringList{"H1:0/-1", "G1:1/2"}));
                  },
                  2, &error),
              ListOperations::Result::Done)
        << error.toStdString();
    EXPECT_EQ(data->registry()->text(u"RNSHIPOPT"), "F11F00"); // the short layout has no weight flag
}

TEST_F(UpgradeTest, WithoutShippingFileTheTemplateRangesStay)
{
    makeOldList(std::nullopt);
    QString error;
    ASSERT_EQ(open([&] { EXPECT_GT(data->table(ListTable::RetailShipping)->rowCount(), 0); }, 1, &error),
              ListOperations::Result::Done)
        << error.toStdString();
    EXPECT_EQ(data->registry()->text(u"RNSHIPOPT"), "F00F00");
}

TEST_F(UpgradeTest, AnUpgradeInPlaceBeforeTheRegistryWasMarkedIsTakenAsDone)
{
    makeOldList(OldShippingTable::Layout::Full);
    QString error;
    ASSERT_EQ(open([] {}, 1, &error), ListOperations::Result::Done) << error.toStdString();
    // The process died after the commit, before the registry row was marked.
    Table& reg = *data->registry();
    ASSERT_TRUE(reg.edit() && reg.setValue(u"UGVERSION", QStringLiteral("1e")) && reg.post());
    const QString products = native(QStringLiteral("Price Lists\\Default\\PriceLst.Dbf"));
    const QByteArray upgraded = zt::test::readFile(products);

    // No option-set method is asked for, nothing is converted twice.
    ASSERT_EQ(open([&] { EXPECT_EQ(data->table(ListTable::Categories)->rowCount(), 3); }, 0, &error),
              ListOperations::Result::Done)
        << error.toStdString();
    EXPECT_EQ(reg.text(u"UGVERSION"), "2");
    EXPECT_EQ(reg.integer(u"NEXTCATID"), 3);
    EXPECT_EQ(zt::test::readFile(products), upgraded);
}

TEST_F(UpgradeTest, AFailureLosesNothingAndCanBeRunAgain)
{
    makeOldList(OldShippingTable::Layout::Full);
    const QString list = native(QStringLiteral("Price Lists\\Default\\"));
    QStringList before = QDir(list).entryList(QDir::Files);
    const QByteArray products = zt::test::readFile(list + QStringLiteral("PriceLst.Dbf"));
    // A broken shipping file stops the upgrade after categories and products were converted.
    QFile::resize(list + QStringLiteral("SHTable.Dat"), 100);
    const QByteArray shipping = zt::test::readFile(list + QStringLiteral("SHTable.Dat"));

    QString error;
    EXPECT_EQ(open([] { ADD_FAILURE() << "the window must not open"; }, 1, &error), ListOperations::Result::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QDir(list).entryList(QDir::Files), before);
    EXPECT_FALSE(QFileInfo::exists(list + ListJournal::stagingFolderName()));
    EXPECT_EQ(zt::test::readFile(list + QStringLiteral("PriceLst.Dbf")), products);
    EXPECT_EQ(zt::test::readFile(list + QStringLiteral("SHTable.Dat")), shipping);
    Table& reg = *data->registry();
    EXPECT_EQ(reg.text(u"UGVERSION"), "1e");
    EXPECT_EQ(reg.integer(u"NEXTCATID"), 0);
    EXPECT_EQ(reg.integer(u"NEXTOPTID"), 0);

    // Without a method nothing starts; with the file mended the upgrade goes through.
    EXPECT_EQ(open([] {}, 0, &error), ListOperations::Result::Failed);
    EXPECT_EQ(QDir(list).entryList(QDir::Files), before);
    QFile::remove(list + QStringLiteral("SHTable.Dat"));
    EXPECT_EQ(open([] {}, 1, &error), ListOperations::Result::Done) << error.toStdString();
    EXPECT_EQ(reg.integer(u"NEXTCATID"), 3);
}

} // namespace
