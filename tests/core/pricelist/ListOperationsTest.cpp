// Price lists in a fresh program folder: New, opening, backup, the store services and the
// upgrade of lists left by the older version.
#include "core/pricelist/ListOperations.h"
#include "core/base/UserMessages.h"
#include "core/pricelist/ListBackups.h"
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

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <gtest/gtest.h>

using namespace zt;
using zt::test::ProgramFolder;

namespace {

using zt::test::RecordedMessages;

// Each test gets a fresh program folder whose store starts closed. start() opens it and builds the
// ListOperations under test over the store's data and the recorded messages.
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
        // ops is dropped before the store is opened again and made afresh after, so it never
        // refers to the data of an earlier opening.
        ops.reset();
        ASSERT_TRUE(folder.openStore()) << folder.error().toStdString();
        data = &folder.data();
        ops = std::make_unique<ListOperations>(*data, messages);
    }

    // New, accepted with these details.
    QString newList(const QString& name, bool empty = false, int method = 1)
    {
        // Makes a list from the sample or the empty template with the given calculation method. It
        // returns the new current list folder as a relative path with backslashes, such as "Price
        // Lists\Default\".
        EXPECT_TRUE(folder.makeList(name, empty ? ProgramFolder::Template::Empty : ProgramFolder::Template::Sample,
                                    method, std::nullopt, &messages))
            << folder.error().toStdString();
        return data->currentListDir();
    }

    // The first callback answers the option-set method question with the given method, and 0 gives
    // no method. The window callback runs while the list is open. Without an error pointer the
    // message goes to a local and is dropped.
    ListOperations::Result open(const std::function<void()>& window, int method = 0, QString* error = nullptr)
    {
        QString ignored;
        return ops->openPriceList([method] { return method; }, nullptr, window, error ? error : &ignored);
    }

    QString native(const QString& relative) const { return folder.native(relative); }

    // Gives -1 for a table that is not open, so a closed table can be told apart from an empty
    // one.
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
    // The first list gets the folder "Default" and later ones are numbered from 1.
    EXPECT_EQ(newList(QStringLiteral("Shop")), "Price Lists\\Default\\");
    EXPECT_EQ(newList(QStringLiteral("Second")), "Price Lists\\List 1\\");

    // Cancelled: no row, no folder.
    QString error;
    // A callback returning false cancels New: the registry keeps its two rows and no folder "List
    // 2" is made.
    EXPECT_EQ(ops->newList([](PriceListStore&, bool*) { return false; }, &error), ListOperations::Result::Cancelled);
    EXPECT_EQ(data->registry()->rowCount(), 2);
    EXPECT_FALSE(QFileInfo::exists(native(QStringLiteral("Price Lists\\List 2"))));

    // Numbers compare as numbers: with lists 9 and 10 registered, the next is 11.
    Table& reg = *data->registry();
    // With "List 9" and "List 10" registered, a string comparison would make 9 the highest. The
    // result must be 11, the highest number plus one.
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
        // Every table of the list's name set must be there, for both templates.
        for (ListTable column : ListSchema::tableCopyOrder())
            EXPECT_TRUE(QFileInfo::exists(native(list + ListSchema::fileName(ListSchema::ListNameSet, column))))
                << ListSchema::fileName(ListSchema::ListNameSet, column).toStdString();
        // None of the files matching these patterns may remain in the new list folder.
        const QStringList left =
            QDir(native(list))
                .entryList({QStringLiteral("Pl*"), QStringLiteral("cp*"), QStringLiteral("*2.*")}, QDir::Files);
        EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
    }
    data->selectList(sample, nullptr);
    EXPECT_EQ(open([&] {
                  // The range is cleared first so the counts cover the whole table.
                  data->table(ListTable::Products)->clearRange();
                  EXPECT_GT(rows(ListTable::Products), 0);
                  EXPECT_GT(rows(ListTable::Categories), 0);
              }),
              ListOperations::Result::Done);
    data->selectList(QStringLiteral("Empty"), nullptr);
    // The calculation method chosen at New, 3 here, is stored with the list.
    EXPECT_EQ(data->calcMethod(), 3);
    EXPECT_EQ(open([&] {
                  data->table(ListTable::Products)->clearRange();
                  EXPECT_EQ(rows(ListTable::Products), 0);
                  EXPECT_EQ(rows(ListTable::Categories), 0);
                  EXPECT_GT(rows(ListTable::RetailPersonalDetails), 0);
              }),
              ListOperations::Result::Done);
    // Once the window callback returns, the list's tables are closed again.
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
    // The information file is replaced with content of its own. Later openings must leave it as it
    // is, which shows it is made only when missing.
    zt::test::writeFile(info, "[Mine]\r\nKept=1\r\n");

    // A product deleted in the window is gone from the file after the close.
    qint64 before = 0;
    // The first product is deleted in the window. After the close the table file has one row
    // fewer, so the deleted row has been packed out.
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
    // A list opened by this version is marked with version "2" in the registry.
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
    // For each case the list's files are saved, some tables removed and the version set. The
    // opening must then be refused and change no file, and the saved files are put back for the
    // next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version + c.removed.join(QLatin1Char(',')).toStdString());
        zt::test::TempFolder saved;
        for (const QString& f : QDir(native(list)).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(native(list) + f, saved.file(f)));
        for (const QString& stem : c.removed) {
            // Every file belonging to the table goes, not only the .Dbf.
            for (const QString& f : Table::tableFiles(native(list) + stem + QStringLiteral(".Dbf")))
                QFile::remove(f);
        }
        Table& reg = *data->registry();
        ASSERT_TRUE(reg.edit() && reg.setValue(u"UGVERSION", QString::fromLatin1(c.version)) && reg.post());
        const QStringList before = QDir(native(list)).entryList(QDir::Files);
        QString error;
        // A method is given, so the refusal cannot come from a missing method answer.
        EXPECT_EQ(open([] { ADD_FAILURE() << "the window must not open"; }, 1, &error), ListOperations::Result::Failed);
        EXPECT_EQ(error, native(list) + "PriceLst.Dbf: the list's product table is missing; the list was not opened");
        EXPECT_EQ(QDir(native(list)).entryList(QDir::Files), before);
        // QFile::copy does not overwrite, so each file is removed before its saved copy is put
        // back.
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
    // A version below the supported ones is refused before the window opens. The registry, the
    // product table and the missing information file all stay as they were.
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
    // Cut to 40 bytes, the table no longer opens. It must be named in the error and left byte for
    // byte.
    QFile::resize(products, 40);
    const QByteArray before = zt::test::readFile(products);
    QString error;
    bool shown = false;
    EXPECT_EQ(open([&] { shown = true; }, 0, &error), ListOperations::Result::Failed);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(error.contains(QStringLiteral("PriceLst.Dbf"))) << error.toStdString();
    EXPECT_EQ(zt::test::readFile(products), before);
    // Tables opened before the failure are closed again.
    EXPECT_EQ(data->table(ListTable::Categories), nullptr); // what was opened is closed again
}

// The files of a zip archive with their contents, by name; folders end in '/' and hold nothing.
QMap<QString, QByteArray> archiveFiles(const QString& path)
{
    QMap<QString, QByteArray> files;
    int code = 0;
    // Opened read-only; on failure libzip's error code goes to code and the test is marked failed.
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!zip) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return files;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        const QString name = QString::fromUtf8(zip_get_name(zip, zip_uint64_t(i), 0));
        QByteArray bytes;
        // A folder entry reads as no data, and an entry that cannot be opened is also stored with
        // empty contents.
        if (zip_file_t* f = zip_fopen_index(zip, zip_uint64_t(i), 0)) {
            char buffer[4096];
            zip_int64_t n = 0;
            while ((n = zip_fread(f, buffer, sizeof buffer)) > 0)
                bytes.append(buffer, n);
            zip_fclose(f);
        }
        files.insert(name, bytes);
    }
    // zip_discard closes the archive without writing anything back.
    zip_discard(zip);
    return files;
}

// The files below a folder with their contents, by relative path ('/' separated), leaving out what backups leave
// out.
QMap<QString, QByteArray> folderFiles(const QString& folder)
{
    QMap<QString, QByteArray> files;
    const QDir base(folder);
    // Hidden files are included, so only ListBackups::leftOut decides what is skipped. That
    // matches what an archive holds.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = base.relativeFilePath(path);
        // relativeFilePath gives '/'-separated paths, the same form as the archive's names.
        if (!ListBackups::leftOut(relative))
            files.insert(relative, zt::test::readFile(path));
    }
    return files;
}

// Drops the folder entries, those whose name ends in '/', so an archive's map can be compared with
// folderFiles, which lists only files.
QMap<QString, QByteArray> withoutFolders(QMap<QString, QByteArray> files)
{
    for (auto it = files.begin(); it != files.end();)
        it = it.key().endsWith(QLatin1Char('/')) ? files.erase(it) : std::next(it);
    return files;
}

TEST_F(ListsTest, EachBackupIsADatedArchiveOfTheWholeListButItsOutputAndTheLastTenStay)
{
    const QString list = newList(QStringLiteral("Shop"));
    const QString backups = native(QStringLiteral("Backup Files\\") + list);
    ASSERT_EQ(open([] {}), ListOperations::Result::Done); // gives the list its Default.If2
    // Two files go into the generated output folders, "Upload Files" and "cgi-bin", which the
    // archive must leave out.
    zt::test::writeFile(native(list + QStringLiteral("html inserts\\about.html")), "<p>About us</p>");
    zt::test::writeFile(native(list + QStringLiteral("image files\\jumper.jpg")), "JPEG");
    zt::test::writeFile(native(list + QStringLiteral("Winter.If2")), "[Shop]\r\n");
    zt::test::writeFile(native(list + QStringLiteral("Upload Files\\index.html")), "generated");
    zt::test::writeFile(native(list + QStringLiteral("cgi-bin\\order.pl")), "generated");

    // Answering no to the question makes no backup at all.
    messages.defaultAnswer = false;
    EXPECT_FALSE(ops->backUpPriceList());
    EXPECT_TRUE(ops->backups().isEmpty());
    messages.defaultAnswer = true;
    ASSERT_TRUE(ops->backUpPriceList()) << messages.log.join(u'\n').toStdString();
    EXPECT_EQ(messages.log.first(), "question: BackUp Current PriceList - The Last 10 Backups of the List Are Kept");
    const QList<BackupArchive> first = ops->backups();
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(messages.log.last(),
              QStringLiteral("message: BackUp of Price-List Completed\n\nSaved as %1").arg(first[0].path));
    EXPECT_EQ(QFileInfo(first[0].path).dir().absolutePath(), QDir(backups).absolutePath());
    // The archive's name carries the day it was made in ISO form, and made is within a minute of
    // now.
    EXPECT_TRUE(first[0].fileName.contains(QDate::currentDate().toString(Qt::ISODate)))
        << first[0].fileName.toStdString();
    EXPECT_LE(qAbs(first[0].made.secsTo(QDateTime::currentDateTime())), 60);
    EXPECT_EQ(first[0].size, QFileInfo(first[0].path).size());

    // Every file of the list (tables, information files, inserts, images) but the generated output and the locks.
    const QMap<QString, QByteArray> archived = archiveFiles(first[0].path);
    // The archive holds exactly the list's files that backups do not leave out, plus folder
    // entries.
    EXPECT_EQ(withoutFolders(archived), folderFiles(native(list)));
    for (const char* name : {"PriceLst.Dbf", "Default.If2", "Winter.If2", "html inserts/about.html",
                             "image files/jumper.jpg", "html inserts/", "image files/"})
        EXPECT_TRUE(archived.contains(QString::fromLatin1(name))) << name;
    // No entry may come from the output folders or be a hidden name, whatever the letter case.
    for (const QString& name : archived.keys())
        EXPECT_TRUE(!name.startsWith(QLatin1String("Upload Files"), Qt::CaseInsensitive) &&
                    !name.startsWith(QLatin1String("cgi-bin"), Qt::CaseInsensitive) && !name.startsWith('.'))
            << name.toStdString();

    // Eleven more: the newest ten stay, newest first.
    for (int i = 0; i < 11; ++i)
        ASSERT_TRUE(ops->backUpPriceList(true));
    // Twelve backups in all: the newest ten stay, so the first one made is gone.
    const QList<BackupArchive> kept = ops->backups();
    ASSERT_EQ(kept.size(), 10);
    EXPECT_FALSE(QFileInfo::exists(first[0].path));
    for (qsizetype i = 1; i < kept.size(); ++i)
        EXPECT_GE(kept[i - 1].made, kept[i].made);
    // The backup folder holds exactly the ten archives, with no unfinished file beside them.
    EXPECT_EQ(QDir(backups).entryList(QDir::Files | QDir::Hidden).size(), 10);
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
        // Stages a copy of the product table and deletes one row from the copy only.
        ASSERT_TRUE(journal.begin(&error) && journal.stageCopy(products, &error)) << error.toStdString();
        {
            auto prod = Table::open(journal.staged(products), &error);
            ASSERT_TRUE(prod && prod->deleteRow()) << error.toStdString();
        }
        changed = zt::test::readFile(journal.staged(products));
        journal.replaceTable(products);
        // The hook lets steps run only until the change is decided. The commit then stops with its
        // journal written but not carried out.
        journal.setStopHook([&journal](int) { return !journal.decided(); });
        EXPECT_FALSE(journal.commit(&error));
        ASSERT_TRUE(journal.decided());
    }
    ASSERT_TRUE(ops->backUpPriceList(true));
    ASSERT_EQ(ops->backups().size(), 1);
    // The backup first finishes the decided change. The archive and the list itself both hold the
    // table with the row deleted.
    EXPECT_EQ(archiveFiles(ops->backups()[0].path).value(products), changed);
    EXPECT_EQ(zt::test::readFile(native(list) + products), changed);
}

TEST_F(ListsTest, AKilledBackupLeavesNoArchiveAndTheNextOneClearsUp)
{
    const QString list = newList(QStringLiteral("Shop"));
    const QString backups = native(QStringLiteral("Backup Files\\") + list);
    ASSERT_TRUE(ops->backUpPriceList(true));
    // What a backup killed while writing leaves: its unfinished archive, named for its process.
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const QString partial = QDir(backups).filePath(QStringLiteral("2020-01-01_00-00-00.zip.part-%1").arg(gone));
    zt::test::writeFile(partial, "PK half");
    // An unfinished ".part-" file is not counted as a backup.
    EXPECT_EQ(ops->backups().size(), 1);
    ASSERT_TRUE(ops->backUpPriceList(true));
    // The next backup removes the dead process's unfinished archive.
    EXPECT_FALSE(QFileInfo::exists(partial));
    EXPECT_EQ(ops->backups().size(), 2);
}

TEST_F(ListsTest, AListWhoseTablesDoNotOpenIsNotBackedUp)
{
    const QString list = newList(QStringLiteral("Shop"));
    ASSERT_TRUE(ops->backUpPriceList(true));
    // The product table becomes a file that no longer opens.
    zt::test::writeFile(native(list + QStringLiteral("PriceLst.Dbf")), "not a table");
    EXPECT_FALSE(ops->backUpPriceList(true));
    ASSERT_FALSE(messages.log.isEmpty());
    // The backup is refused with an error naming the table, and no archive is added.
    EXPECT_TRUE(messages.log.last().startsWith(QStringLiteral("error: Error - BackUp Not Completed: ")))
        << messages.log.last().toStdString();
    EXPECT_TRUE(messages.log.last().contains(QStringLiteral("PriceLst.Dbf"))) << messages.log.last().toStdString();
    EXPECT_EQ(ops->backups().size(), 1);
}

TEST_F(ListsTest, RestorePutsTheBackupBackAfterBackingUpTheListAsItIs)
{
    const QString list = newList(QStringLiteral("Shop"));
    zt::test::writeFile(native(list + QStringLiteral("html inserts\\about.html")), "<p>About us</p>");
    ASSERT_TRUE(ops->backUpPriceList(true));
    const BackupArchive saved = ops->backups().first();
    // The list's files as the archive holds them. After the restore the folder must match this
    // again.
    const QMap<QString, QByteArray> before = folderFiles(native(list));

    // Work after the backup: a renamed category, new shop texts, an insert gone and another added, a new table
    // file, a generated shop.
    {
        QString error;
        auto cats = Table::open(native(list + QStringLiteral("CatPics.Dbf")), &error);
        ASSERT_TRUE(cats && cats->first() && cats->edit() && cats->setValue(u"CATEGORY", QStringLiteral("Later")) &&
                    cats->post())
            << error.toStdString();
    }
    zt::test::writeFile(native(list + QStringLiteral("Default.If2")), "[Shop]\r\nPTitle=Later\r\n");
    ASSERT_TRUE(QFile::remove(native(list + QStringLiteral("html inserts\\about.html"))));
    zt::test::writeFile(native(list + QStringLiteral("html inserts\\news.html")), "<p>News</p>");
    zt::test::writeFile(native(list + QStringLiteral("Extra.Dbf")), "later");
    zt::test::writeFile(native(list + QStringLiteral("Upload Files\\index.html")), "generated");
    const QMap<QString, QByteArray> later = folderFiles(native(list));
    ASSERT_NE(later, before);

    messages.log.clear();
    messages.defaultAnswer = false;
    // Declining the question leaves the later list untouched.
    EXPECT_FALSE(ops->restorePriceList(saved));
    EXPECT_EQ(folderFiles(native(list)), later);
    messages.defaultAnswer = true;
    ASSERT_TRUE(ops->restorePriceList(saved)) << messages.log.join(u'\n').toStdString();

    EXPECT_EQ(folderFiles(native(list)), before);
    // Generated output is left out of both the backup and the restore, so the later output file
    // stays.
    EXPECT_EQ(zt::test::readFile(native(list + QStringLiteral("Upload Files\\index.html"))), "generated");
    EXPECT_FALSE(hasUnfinishedChange(native(list)));
    // The list as it was before the restore is the newest backup, and the message says where.
    const QList<BackupArchive> now = ops->backups();
    // The restore first backs up the list as it was. That backup is the newest archive and holds
    // the later files.
    ASSERT_EQ(now.size(), 2);
    EXPECT_EQ(withoutFolders(archiveFiles(now[0].path)), later);
    EXPECT_TRUE(messages.log.first().startsWith(QStringLiteral("question [Restore]: Restore the Backup of ")));
    EXPECT_TRUE(messages.log.last().startsWith(QStringLiteral("message: Price-List Restored from the Backup of ")));
    EXPECT_TRUE(messages.log.last().endsWith(now[0].path)) << messages.log.last().toStdString();
    // And the restored list opens with its old row.
    QString category;
    ASSERT_EQ(open([&] { category = data->table(ListTable::Categories)->text(u"CATEGORY"); }),
              ListOperations::Result::Done);
    // The restored category table no longer has the row renamed "Later".
    EXPECT_NE(category, QStringLiteral("Later"));
}

TEST_F(ListsTest, ABrokenOrForeignArchiveIsRefusedAndTheListStays)
{
    const QString list = newList(QStringLiteral("Shop"));
    ASSERT_TRUE(ops->backUpPriceList(true));
    const QString good = ops->backups().first().path;
    const QString backups = QFileInfo(good).absolutePath();
    const QMap<QString, QByteArray> before = folderFiles(native(list));

    // Damaged: a byte of the product table's compressed data flipped (its checksum no longer matches).
    QByteArray damaged = zt::test::readFile(good);
    const qsizetype at = damaged.indexOf("PriceLst.Dbf") + 40;
    // XOR with 0x55 changes the byte whatever its value, so the archive no longer checks out.
    damaged[at] = char(damaged[at] ^ 0x55);
    // Foreign: a name that leaves the list folder.
    const QString escaping = QDir(backups).filePath(QStringLiteral("2001-01-01_00-00-02.zip"));
    {
        int code = 0;
        zip_t* zip = zip_open(QFile::encodeName(escaping).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        ASSERT_NE(zip, nullptr);
        zip_source_t* src = zip_source_buffer(zip, "x", 1, 0);
        // An entry named "../Escaped.txt" would land in the "Price Lists" folder if it were
        // unpacked as named.
        ASSERT_GE(zip_file_add(zip, "../Escaped.txt", src, 0), 0);
        ASSERT_EQ(zip_close(zip), 0);
    }
    // The three archives are a damaged one, a file that is no zip at all, and the escaping one.
    zt::test::writeFile(QDir(backups).filePath(QStringLiteral("2001-01-01_00-00-01.zip")), damaged);
    zt::test::writeFile(QDir(backups).filePath(QStringLiteral("2001-01-01_00-00-00.zip")), "not a zip");

    for (const char* name : {"2001-01-01_00-00-00.zip", "2001-01-01_00-00-01.zip", "2001-01-01_00-00-02.zip"}) {
        SCOPED_TRACE(name);
        const auto chosen = ListBackups(native(list), backups).find(QString::fromLatin1(name));
        ASSERT_TRUE(chosen);
        messages.log.clear();
        // Each restore is refused with an error, and the list's files stay as before.
        EXPECT_FALSE(ops->restorePriceList(*chosen, true));
        EXPECT_TRUE(messages.log.last().startsWith(QStringLiteral("error: Error - Restore Not Completed: ")))
            << messages.log.last().toStdString();
        EXPECT_EQ(folderFiles(native(list)), before);
        EXPECT_FALSE(QFileInfo::exists(native(QStringLiteral("Price Lists\\Escaped.txt"))));
    }
}

// Writes a zip archive holding these files (a name ending in '/' is a folder).
void writeArchive(const QString& path, const QMap<QString, QByteArray>& files)
{
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(zip, nullptr);
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QByteArray name = it.key().toUtf8();
        if (name.endsWith('/')) {
            // The name is flagged as UTF-8 so names outside ASCII read back as written.
            ASSERT_GE(zip_dir_add(zip, name.constData(), ZIP_FL_ENC_UTF_8), 0);
            continue;
        }
        // libzip reads the buffer only at zip_close and, with freep 0, never frees it. The
        // caller's map keeps the data alive until then.
        zip_source_t* src = zip_source_buffer(zip, it.value().constData(), zip_uint64_t(it.value().size()), 0);
        ASSERT_GE(zip_file_add(zip, name.constData(), src, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(zip), 0);
}

TEST_F(ListsTest, AnArchiveThatIsNoUsableListIsRefusedOnOneLineAndLeavesNothingBehind)
{
    const QString list = newList(QStringLiteral("Shop"));
    ASSERT_EQ(open([] {}), ListOperations::Result::Done);
    ASSERT_TRUE(ops->backUpPriceList(true));
    const QString backups = QFileInfo(ops->backups().first().path).absolutePath();
    const QMap<QString, QByteArray> good = archiveFiles(ops->backups().first().path);
    const QMap<QString, QByteArray> before = folderFiles(native(list));

    QMap<QString, QByteArray> garbled = good;
    // A product table of 600 'x' bytes has the right name but does not open.
    garbled[QStringLiteral("PriceLst.Dbf")] = QByteArray(600, 'x');
    QMap<QString, QByteArray> withTab = good;
    withTab[QStringLiteral("Price\tList.txt")] = "tab";
    QMap<QString, QByteArray> withLineFeed = good;
    withLineFeed[QStringLiteral("image files/a\nb.jpg")] = "line feed";
    QMap<QString, QByteArray> withoutProducts = good;
    withoutProducts.remove(QStringLiteral("PriceLst.Dbf"));
    // Each case gives the archive's name, its files and a fragment the one-line error must
    // contain. Names with a tab or a line feed are shown escaped inside quotes.
    const struct {
        const char* name;
        QMap<QString, QByteArray> files;
        const char* reason;
    } cases[] = {
        {"2001-01-01_00-00-00.zip", {{QStringLiteral("Default.If2"), "[Shop]\r\n"}}, "the table "},
        {"2001-01-01_00-00-01.zip", garbled, "PriceLst.Dbf in the archive does not open"},
        {"2001-01-01_00-00-02.zip", withTab, "\"Price\\tList.txt\""},
        {"2001-01-01_00-00-03.zip", withLineFeed, "\"image files/a\\nb.jpg\""},
        {"2001-01-01_00-00-04.zip", withoutProducts, "the table PriceLst.Dbf is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The archive goes into the backup folder so ListBackups can find it by name.
        writeArchive(QDir(backups).filePath(QString::fromLatin1(c.name)), c.files);
        const auto chosen = ListBackups(native(list), backups).find(QString::fromLatin1(c.name));
        ASSERT_TRUE(chosen);
        // The attempt first backs up the current list and removes that backup again when it fails,
        // so the count must come back to this.
        const qsizetype archives = ops->backups().size();
        messages.log.clear();
        EXPECT_FALSE(ops->restorePriceList(*chosen, true));
        const QString error = messages.log.last();
        EXPECT_TRUE(error.startsWith(QStringLiteral("error: Error - Restore Not Completed: "))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
        EXPECT_TRUE(error.endsWith(QStringLiteral("; the list was not changed"))) << error.toStdString();
        EXPECT_FALSE(error.contains(QLatin1Char('\n'))) << error.toStdString();
        EXPECT_EQ(folderFiles(native(list)), before);
        EXPECT_FALSE(hasUnfinishedChange(native(list)));
        EXPECT_EQ(ops->backups().size(), archives); // the safety backup of the attempt is gone again
        // A refused archive is not deleted.
        EXPECT_TRUE(chosen->path.isEmpty() || QFileInfo::exists(chosen->path));
    }
    // The list still opens with its own products and is not filled from the templates.
    ASSERT_EQ(open([] {}), ListOperations::Result::Done);
    EXPECT_EQ(folderFiles(native(list)), before);
}

TEST_F(ListsTest, RestoringTheOldestOfTenBackupsKeepsIt)
{
    const QString list = newList(QStringLiteral("Shop"));
    const QString backups = native(QStringLiteral("Backup Files\\") + list);
    ASSERT_TRUE(ops->backUpPriceList(true));
    const QString oldest = ops->backups().first().path;
    const QMap<QString, QByteArray> first = archiveFiles(oldest);
    // Fills the backups up to the number kept.
    for (int i = 1; i < ListBackups::Kept; ++i)
        ASSERT_TRUE(ops->backUpPriceList(true));
    ASSERT_EQ(ops->backups().size(), ListBackups::Kept);
    // Backups are listed newest first, so the first one made is the last.
    ASSERT_EQ(ops->backups().last().path, oldest);

    zt::test::writeFile(native(list + QStringLiteral("image files\\new.jpg")), "later");
    // The restore's own backup would push the count over the limit. Pruning must drop another
    // archive, not the one chosen.
    ASSERT_TRUE(ops->restorePriceList(ops->backups().last(), true)) << messages.log.last().toStdString();
    EXPECT_EQ(withoutFolders(first), folderFiles(native(list)));
    EXPECT_TRUE(QFileInfo::exists(oldest));
    EXPECT_EQ(ops->backups().size(), ListBackups::Kept);
    // And again: the chosen archive stays whatever its age.
    ASSERT_TRUE(ops->restorePriceList(*ListBackups(native(list), backups).find(QFileInfo(oldest).fileName()), true))
        << messages.log.last().toStdString();
    EXPECT_TRUE(QFileInfo::exists(oldest));
    EXPECT_EQ(ops->backups().size(), ListBackups::Kept);
}

// Puts exactly these files (relative paths) into the list folder, leaving what backups leave out alone.
void layOut(const QString& folder, const QMap<QString, QByteArray>& files)
{
    const QDir dir(folder);
    // Everything not left out by backups is removed first. Output and lock files stay, as they do
    // across a real restore.
    for (const QString& entry : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (ListBackups::leftOut(entry))
            continue;
        if (QFileInfo(dir.filePath(entry)).isDir())
            QDir(dir.filePath(entry)).removeRecursively();
        else
            QFile::remove(dir.filePath(entry));
    }
    for (auto it = files.begin(); it != files.end(); ++it) {
        // The parent folder is made first for paths in subfolders.
        dir.mkpath(QFileInfo(it.key()).path());
        zt::test::writeFile(dir.filePath(it.key()), it.value());
    }
}

TEST_F(ListsTest, ARestoreCutShortAtAnyStepLeavesTheOldOrTheRestoredList)
{
    const QString list = newList(QStringLiteral("Shop"));
    const QString folder = native(list);
    zt::test::writeFile(native(list + QStringLiteral("html inserts\\about.html")), "<p>About us</p>");
    ASSERT_TRUE(QDir().mkpath(native(list + QStringLiteral("image files\\old"))));
    zt::test::writeFile(native(list + QStringLiteral("image files\\old\\jumper.jpg")), "JPEG old");
    ASSERT_TRUE(ops->backUpPriceList(true));
    const QString archive = ops->backups().first().path;
    const QMap<QString, QByteArray> restored = folderFiles(folder);

    // The list later: a table, an insert and the pictures changed; a folder gone, another added; a file where the
    // archive has a folder.
    QMap<QString, QByteArray> later = restored;
    // CatPics gets the product table's bytes, a valid table file with different content from the
    // archived one.
    later[QStringLiteral("CatPics.Dbf")] = zt::test::readFile(QDir(folder).filePath(QStringLiteral("PriceLst.Dbf")));
    later[QStringLiteral("html inserts/about.html")] = "<p>Later</p>";
    later.remove(QStringLiteral("image files/old/jumper.jpg"));
    // A file now stands where the archive has the folder "image files/old".
    later[QStringLiteral("image files/old")] = "a file now";
    later[QStringLiteral("image files/new/coat.jpg")] = "JPEG new";
    later[QStringLiteral("Extra.Dbf")] = "later";

    const QString backups = QFileInfo(archive).absolutePath();
    for (int stopAt = 0;; ++stopAt) {
        SCOPED_TRACE(stopAt);
        layOut(folder, later);
        ListBackups archives(folder, backups);
        bool stopped = false;
        // Once an operation numbered stopAt or higher comes, stopped latches true and every later
        // step is refused as well. With stopAt 0 the very first step is refused.
        archives.setStopHook([&](int operation) { return !(stopped = stopped || operation >= stopAt); });
        QString error;
        bool decided = false;
        // decided tells whether the restore had reached the point after which recovery finishes it
        // rather than undoing it.
        const bool done = archives.restore(archive, &error, &decided);
        if (done) {
            EXPECT_FALSE(stopped);
            EXPECT_EQ(folderFiles(folder), restored);
            // The restore takes more than five steps, so stops before each of the first six have
            // been tried.
            EXPECT_GT(stopAt, 5);
            break;
        }
        ASSERT_TRUE(stopped) << error.toStdString();
        // What the next command does first.
        ASSERT_TRUE(recoverList(folder, &error)) << error.toStdString();
        // Recovery gives the restored list if the restore was decided, and the later list
        // otherwise.
        EXPECT_EQ(folderFiles(folder), decided ? restored : later);
        EXPECT_FALSE(hasUnfinishedChange(folder));
        // The restore's marker is gone after recovery.
        EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral(".zantrove-restoring"))));
        // A guard against a restore that never finishes.
        ASSERT_LT(stopAt, 200);
    }
}

TEST_F(ListsTest, AKilledBackupsUnfinishedArchivesGoWithTheNextBackup)
{
    const QString list = newList(QStringLiteral("Shop"));
    const QString backups = native(QStringLiteral("Backup Files\\") + list);
    ASSERT_TRUE(ops->backUpPriceList(true));
    // The child exits at once, so its pid belongs to no running process.
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    // The names a killed backup leaves: the archive's, and the one libzip writes it through.
    const QStringList left{QStringLiteral("2020-01-01_00-00-00.zip.part-%1").arg(gone),
                           QStringLiteral("2020-01-01_00-00-00.zip.part-%1.Ab3xYz").arg(gone)};
    // A name carrying this process's own pid stands for a backup still running.
    const QString running = QStringLiteral("2020-01-01_00-00-01.zip.part-%1.Qw12er").arg(::getpid());
    for (const QString& name : left + QStringList{running})
        zt::test::writeFile(QDir(backups).filePath(name), "PK half");
    ASSERT_TRUE(ops->backUpPriceList(true));
    for (const QString& name : left)
        EXPECT_FALSE(QFileInfo::exists(QDir(backups).filePath(name))) << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(backups).filePath(running))); // a backup still running keeps its file
    // Only the two finished archives count as backups.
    EXPECT_EQ(ops->backups().size(), 2);
}

// A small tmpfs mounted over a folder for the life of the object, then filled up; what was in the folder before
// shows again when it goes.
class FullDisk {
public:
    // Mounting needs the privileges that BackupAndRestoreOnAFullDisk checks for. If the mount
    // fails, nothing else is done and mounted() reports false.
    explicit FullDisk(const QString& folder, const QMap<QString, QByteArray>& files = {}) : m_folder(folder)
    {
        m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=4m") == 0;
        if (!m_mounted)
            return;
        // The mount hides what was in the folder, so the given files are written onto the new file
        // system first.
        for (auto it = files.begin(); it != files.end(); ++it) {
            QDir(folder).mkpath(QFileInfo(it.key()).path());
            zt::test::writeFile(QDir(folder).filePath(it.key()), it.value());
        }
        // A name backups leave out, so that it is no part of the list.
        QFile filler(QDir(folder).filePath(QStringLiteral(".zt-filler")));
        // Unbuffered, each write reaches the file system, and the loop ends at the first write
        // that is short or fails for lack of space.
        if (filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            const QByteArray block(4096, 'f');
            while (filler.write(block) == block.size()) {
            }
        }
    }
    ~FullDisk()
    {
        // MNT_DETACH unmounts even while files on it are still open, and the folder's earlier
        // content shows again.
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

private:
    QString m_folder;
    bool m_mounted = false;
};

TEST_F(ListsTest, BackupAndRestoreOnAFullDiskNameTheReasonAndChangeNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    const QString list = newList(QStringLiteral("Shop"));
    ASSERT_EQ(open([] {}), ListOperations::Result::Done);
    ASSERT_TRUE(ops->backUpPriceList(true));
    const BackupArchive saved = ops->backups().first();
    const QString backups = QFileInfo(saved.path).absolutePath();
    // A picture added after the backup. A restore cut short by the full disk must leave it in
    // place.
    zt::test::writeFile(native(list + QStringLiteral("image files\\later.jpg")), QByteArray(20000, 'j'));
    const QMap<QString, QByteArray> before = folderFiles(native(list));
    {
        // The backup folder is mounted over and filled, so the archive cannot be written.
        FullDisk full(backups);
        if (!full.mounted())
            GTEST_SKIP() << "no tmpfs can be mounted here";
        messages.log.clear();
        EXPECT_FALSE(ops->backUpPriceList(true));
        EXPECT_TRUE(messages.log.last().contains(QStringLiteral("No space left on device")))
            << messages.log.last().toStdString();
        // The filler's dot name keeps it out of this listing, and the earlier archive is hidden
        // under the mount. Any file seen would be left by the failed backup.
        EXPECT_EQ(QDir(backups).entryList(QDir::Files), QStringList{}); // no archive, no unfinished one
        EXPECT_EQ(folderFiles(native(list)), before);
    }
    {
        // The list on a full disk: the archive cannot be unpacked.
        QMap<QString, QByteArray> all;
        // Every file of the list, including those backups leave out, so the list looks the same on
        // the full mount.
        const QDir dir(native(list));
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            all.insert(dir.relativeFilePath(path), zt::test::readFile(path));
        }
        FullDisk full(native(list), all);
        ASSERT_TRUE(full.mounted());
        const qsizetype archives = ops->backups().size();
        messages.log.clear();
        EXPECT_FALSE(ops->restorePriceList(saved, true));
        const QString error = messages.log.last();
        EXPECT_TRUE(error.contains(QStringLiteral("No space left on device"))) << error.toStdString();
        EXPECT_TRUE(error.endsWith(QStringLiteral("the list was not changed"))) << error.toStdString();
        EXPECT_EQ(folderFiles(native(list)), before);
        EXPECT_FALSE(hasUnfinishedChange(native(list)));
        // The backup taken before the restore goes to the backup folder, which is no longer full,
        // and is removed again after the failure.
        EXPECT_EQ(ops->backups().size(), archives);
    }
}

TEST_F(ListsTest, RestoreIsRefusedWhileADesktopWindowHasTheList)
{
    const QString list = newList(QStringLiteral("Shop"));
    ASSERT_TRUE(ops->backUpPriceList(true));
    // A child process takes the editing claim on the list, as the desktop window does.
    const pid_t window = zt::test::claimEditingInChild(native(list));
    ASSERT_GT(window, 0);
    EXPECT_FALSE(ops->restorePriceList(ops->backups().first(), true));
    EXPECT_TRUE(messages.log.last().contains(
        QStringLiteral("the list is open in the desktop program (process %1 on ").arg(window)))
        << messages.log.last().toStdString();
    EXPECT_EQ(ops->backups().size(), 1); // refused before anything was done
    // With the claim's holder dead, the same restore goes through.
    zt::test::killChild(window);
    EXPECT_TRUE(ops->restorePriceList(ops->backups().first(), true)) << messages.log.last().toStdString();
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
    // A short lock wait keeps the refused writes below quick.
    qputenv("ZANTROVE_LOCK_WAIT_MS", "100");
    ASSERT_EQ(open([&] {
                  Table& cats = *data->table(ListTable::Categories);
                  const pid_t holder = zt::test::holdListInChild(native(list), ListLock::Mode::Exclusive,
                                                                 QStringLiteral("import-products"));
                  ASSERT_GT(holder, 0);
                  // Starting an edit and setting a value take no lock; only posting or deleting
                  // asks for it.
                  ASSERT_TRUE(cats.first() && cats.edit() && cats.setValue(u"CATEGORY", QStringLiteral("Renamed")));
                  EXPECT_FALSE(cats.post());
                  EXPECT_TRUE(cats.errorString().contains(QStringLiteral("import-products is changing it")))
                      << cats.errorString().toStdString();
                  // The edit is cancelled before the delete is tried on the same row.
                  cats.cancel();
                  EXPECT_FALSE(cats.deleteRow());
                  EXPECT_TRUE(cats.errorString().contains(QStringLiteral("import-products is changing it")))
                      << cats.errorString().toStdString();
                  zt::test::killChild(holder);
                  // With the holder killed, the same change posts.
                  ASSERT_TRUE(cats.edit() && cats.setValue(u"CATEGORY", QStringLiteral("Renamed")));
                  EXPECT_TRUE(cats.post()) << cats.errorString().toStdString();
              }),
              ListOperations::Result::Done);
    // Removed again so later tests wait the usual time.
    qunsetenv("ZANTROVE_LOCK_WAIT_MS");
}

TEST_F(ListsTest, CountersAndLookups)
{
    const QString list = newList(QStringLiteral("Shop"), true);
    QString error;
    // Each call returns the stored value and stores it plus one: 0, then 1, leaving 2 in the
    // registry. The other counter stays at 0.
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
    // The title lookup is case-sensitive and gives -1 when no set matches.
    EXPECT_EQ(PriceListStore::findOptionSetId(*opts, QStringLiteral("men's sizes")), -1);
    EXPECT_EQ(PriceListStore::findOptionSetId(*opts, QStringLiteral("Colour")), 7);
}

TEST_F(ListsTest, StartUpImportsTheOlderVersionsLists)
{
    // The store is closed and its registry replaced by an empty one, so start() must fill it from
    // the older version's configuration.
    folder.closeStore();
    for (const QString& f : QDir(native(QStringLiteral("Db-d"))).entryList({QStringLiteral("Sequences.*")}))
        QFile::remove(native(QStringLiteral("Db-d\\")) + f);
    QString error;
    ASSERT_TRUE(Table::create(native(QStringLiteral("Db-d\\Sequences.Dbf")), ListSchema::registryFields(), &error));
    // The older configuration names two lists and gives version "1e" and calculation method 2.
    ASSERT_TRUE(zt::test::OldListBuilder::writeListsConfig(folder.path(),
                                                           {QStringLiteral("Main"), QStringLiteral("Trade")}, &error));
    ASSERT_TRUE(zt::test::OldListBuilder::writeSettingsConfig(
        folder.path(),
        {{QStringLiteral("Upg"), QStringLiteral("1e")}, {QStringLiteral("CalcMeth"), QStringLiteral("2")}}, &error));
    start();
    Table& reg = *data->registry();
    ASSERT_EQ(reg.rowCount(), 2);
    // moveTo(1) reaches the second list, "Trade", which gets the folder "List 1".
    reg.moveTo(1);
    EXPECT_EQ(reg.text(u"PLNAME"), "Trade");
    EXPECT_EQ(reg.text(u"DBPATH"), "Price Lists\\List 1\\");
    EXPECT_EQ(reg.text(u"UGVERSION"), "1e");
    // The method number from the old settings is stored as the method's text.
    EXPECT_EQ(reg.text(u"CalcCalcMethod"), "MarkUp on (Buy + Tax) - Tax on Buy");
}

// ---------------------------------------------------------------- upgrade

class UpgradeTest : public ListsTest {
protected:
    // Registers an old list in "Price Lists\Default\" and writes its files.
    void makeOldList(const std::optional<OldShippingTable::Layout>& shipping)
    {
        Table& reg = *data->registry();
        // A registry row for an old list at version "1e" with calculation method 1 in the Default
        // folder.
        ASSERT_TRUE(reg.append() && reg.setValue(u"PLNAME", QStringLiteral("Old")) &&
                    reg.setValue(u"DBPATH", QStringLiteral("Price Lists\\Default\\")) &&
                    reg.setValue(u"UGVERSION", QStringLiteral("1e")) && reg.setValue(u"CALCMETH", 1) &&
                    reg.setValue(u"RNSHIPOPT", QStringLiteral("F00F00")) && reg.post());
        zt::test::OldListBuilder builder(native(QStringLiteral("Price Lists\\Default")));
        // H1 and G1 both have a set titled "Size" with different options, and G1 has a second set.
        // G1's category "Garden" is missing from the category table.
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
        // Three retail ranges with bounds 5, 0 and 10, and none for resellers. Passing no layout
        // writes no shipping file at all.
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

    // One "CODE:OPTID1/OPTID2" entry per product in table order, with -1 for a slot that has no
    // set.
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
                      // Method one shares a set by its title: both products' "Size" become set 0
                      // and "Men's Colour" set 1. H1 has no second set, giving 2 sets in all.
                      EXPECT_EQ(productOptions(prod), (QStringList{"H1:0/-1", "G1:0/1"}));
                      prod.first();
                      // A weight of 499.6 becomes 500.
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
    // Categories got keys 0 to 2 and sets 0 to 1, so the next keys are 3 and 2.
    EXPECT_EQ(reg.text(u"RNSHIPOPT"), "T11F00");
    EXPECT_EQ(reg.integer(u"NEXTCATID"), 3);
    EXPECT_EQ(reg.integer(u"NEXTOPTID"), 2);
    const QString list = native(QStringLiteral("Price Lists\\Default\\"));
    // After a successful upgrade, neither the old shipping file, the pre-upgrade folder nor any
    // file matching these patterns remains.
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
                      // Method two makes a set per product slot: H1's Size is 0, G1's Size and
                      // Colour are 1 and 2.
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
    // Without a shipping file the registry's shipping setting stays as it was.
    EXPECT_EQ(data->registry()->text(u"RNSHIPOPT"), "F00F00");
}

TEST_F(UpgradeTest, AnUpgradeInPlaceBeforeTheRegistryWasMarkedIsTakenAsDone)
{
    makeOldList(OldShippingTable::Layout::Full);
    QString error;
    ASSERT_EQ(open([] {}, 1, &error), ListOperations::Result::Done) << error.toStdString();
    // The process died after the commit, before the registry row was marked.
    Table& reg = *data->registry();
    // Setting the version back to "1e" leaves the registry unmarked while the list's files are
    // already upgraded.
    ASSERT_TRUE(reg.edit() && reg.setValue(u"UGVERSION", QStringLiteral("1e")) && reg.post());
    const QString products = native(QStringLiteral("Price Lists\\Default\\PriceLst.Dbf"));
    const QByteArray upgraded = zt::test::readFile(products);

    // No option-set method is asked for, nothing is converted twice.
    ASSERT_EQ(open([&] { EXPECT_EQ(data->table(ListTable::Categories)->rowCount(), 3); }, 0, &error),
              ListOperations::Result::Done)
        << error.toStdString();
    // The list is marked "2" without a second conversion: the counters and the product table bytes
    // are unchanged.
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
    // Nothing of the failed upgrade remains: the files, the staging folder, the registry version
    // and both counters are all as before.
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
    // With the shipping file gone, the upgrade runs through and the categories get their keys.
    QFile::remove(list + QStringLiteral("SHTable.Dat"));
    EXPECT_EQ(open([] {}, 1, &error), ListOperations::Result::Done) << error.toStdString();
    EXPECT_EQ(reg.integer(u"NEXTCATID"), 3);
}

} // namespace
