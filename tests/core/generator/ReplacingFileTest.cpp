// Files of a run replace the old ones whole: a run killed midway leaves every file old or new, and the next run
// removes the temporary files it left.
#include "core/base/ReplacingFile.h"
#include "GeneratorFixture.h"
#include "core/pricelist/ListSchema.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>

#include <cerrno>

using namespace zt;
using namespace zt::test;

namespace {

TEST(ReplacingFile, ReplacesWholeKeepingThePermissionsOrLeavesTheOldFile)
{
    TempFolder dir;
    const QString page = dir.file(QStringLiteral("page.html"));
    writeFile(page, QByteArray(1000, 'x'));
    ASSERT_TRUE(QFile::setPermissions(page, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QFileDevice::Permissions kept = QFile::permissions(page);
    ReplacingFile file;
    ASSERT_TRUE(file.open(page) && file.write("new") && file.write(" page"));
    EXPECT_EQ(readFile(page), QByteArray(1000, 'x')); // not before it is whole
    ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
    EXPECT_EQ(readFile(page), QByteArray("new page"));
    EXPECT_EQ(QFile::permissions(page), kept);

    // Discarded, or failing to take the place of a folder: the old stays and no temporary file is left.
    ASSERT_TRUE(file.open(page) && file.write("half"));
    file.discard();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.html")));
    EXPECT_EQ(ReplacingFile::writeWhole(dir.file(QStringLiteral("taken.html")), "page"),
              QStringLiteral("Cannot create the file %1: %2")
                  .arg(dir.file(QStringLiteral("taken.html")), qt_error_string(EISDIR)));
    EXPECT_EQ(readFile(page), QByteArray("new page"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("page.html")});
}

TEST(ReplacingFile, HoldsOnlyARegularFileWithTheSameBytes)
{
    TempFolder dir;
    const QString page = dir.file(QStringLiteral("page.html"));
    const QByteArray big(200 * 1024, 'a'); // more than one block read
    QByteArray bigLastByte = big;
    bigLastByte[bigLastByte.size() - 1] = 'b';
    const struct {
        QByteArray there;
        QByteArray bytes;
        bool same;
    } cases[] = {
        {"<HTML>\r\n", "<HTML>\r\n", true},
        {"", "", true},
        {"<HTML>\r\n", "<html>\r\n", false}, // the same size
        {"<HTML>", "<HTML>\r\n", false},
        {"<HTML>\r\n", "<HTML>", false},
        {big, big, true},
        {big, bigLastByte, false},
    };
    for (const auto& c : cases) {
        writeFile(page, c.there);
        EXPECT_EQ(ReplacingFile::holds(page, c.bytes), c.same)
            << c.there.left(20).constData() << " / " << c.bytes.left(20).constData();
    }
    // No file, and a link to a file with the same bytes: the link is to be replaced, not kept.
    EXPECT_FALSE(ReplacingFile::holds(dir.file(QStringLiteral("none.html")), ""));
    writeFile(page, "same");
    const QString link = dir.file(QStringLiteral("link.html"));
    ASSERT_TRUE(QFile::link(page, link));
    EXPECT_FALSE(ReplacingFile::holds(link, "same"));
}

TEST(ReplacingFile, BySpareTheOldContentBecomesTheSpareForTheNextWrite)
{
    TempFolder dir;
    const QString page = dir.file(QStringLiteral("shop/page.html"));
    const QString spare = dir.file(QStringLiteral(".zt-tmp/shop/page.html"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("shop")));
    // The first write makes the file; each one after exchanges it with the spare, written over.
    for (const char* content : {"first", "second page", "third"}) {
        EXPECT_EQ(ReplacingFile::writeBySpare(page, content, spare), QString());
        EXPECT_EQ(readFile(page), QByteArray(content));
    }
    EXPECT_EQ(readFile(spare), QByteArray("second page"));
    ASSERT_TRUE(QFile::setPermissions(page, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QFileDevice::Permissions kept = QFile::permissions(page);
    EXPECT_EQ(ReplacingFile::writeBySpare(page, "fourth", spare), QString());
    EXPECT_EQ(QFile::permissions(page), kept);
    EXPECT_EQ(readFile(spare), QByteArray("third"));

    // A link is replaced, not written through; a folder in the file's place stays, with the error.
    writeFile(dir.file(QStringLiteral("elsewhere.txt")), "keep me");
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("elsewhere.txt")), dir.file(QStringLiteral("shop/linked.html"))));
    EXPECT_EQ(ReplacingFile::writeBySpare(dir.file(QStringLiteral("shop/linked.html")), "page",
                                          dir.file(QStringLiteral(".zt-tmp/shop/linked.html"))),
              QString());
    EXPECT_FALSE(QFileInfo(dir.file(QStringLiteral("shop/linked.html"))).isSymLink());
    EXPECT_EQ(readFile(dir.file(QStringLiteral("shop/linked.html"))), QByteArray("page"));
    EXPECT_EQ(readFile(dir.file(QStringLiteral("elsewhere.txt"))), QByteArray("keep me"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("shop/taken.html")));
    EXPECT_EQ(ReplacingFile::writeBySpare(dir.file(QStringLiteral("shop/taken.html")), "page",
                                          dir.file(QStringLiteral(".zt-tmp/shop/taken.html"))),
              QStringLiteral("Cannot create the file %1: %2")
                  .arg(dir.file(QStringLiteral("shop/taken.html")), qt_error_string(EISDIR)));
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("shop/taken.html"))).isDir());
}

class KilledRunTest : public GeneratorFixture {
protected:
    // Every file under the list's upload and script folders by its path there.
    QMap<QString, QByteArray> shopFiles() const
    {
        QMap<QString, QByteArray> files;
        for (const QString& folder : {uploadDir(), listDir() + QStringLiteral("cgi-bin/")}) {
            QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                files.insert(path, readFile(path));
            }
        }
        return files;
    }
    QStringList generateArgs(const QString& info) const
    {
        return {QStringLiteral("--program-dir"), dir.path(), QStringLiteral("generate"), QStringLiteral("Shop"),
                QStringLiteral("--info"),        info,       QStringLiteral("--locale"), QStringLiteral("en_AU")};
    }
    void generateWhole(const QString& info) const
    {
        const ProcessResult r = run(QStringLiteral(ZT_CLI_PATH), generateArgs(info));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
};

TEST_F(KilledRunTest, EveryFileIsOldOrNewAndTheNextRunRemovesTheLeftovers)
{
    newList();
    withOpenList([&] {
        Table& categories = *data->table(ListTable::Categories);
        Table& products = *data->table(ListTable::Products);
        for (int id = 1; id <= 150; ++id) {
            ASSERT_TRUE(categories.append() && categories.setValue(u"CATEGORY", QStringLiteral("Knits %1").arg(id)) &&
                        categories.setValue(u"CATID", id) && categories.post());
            for (int p = 0; p < 20; ++p) {
                ASSERT_TRUE(products.append() && products.setValue(u"CODE", QStringLiteral("K%1-%2").arg(id).arg(p)) &&
                            products.setValue(u"PRODUCT", QStringLiteral("Scarf %1").arg(p)) &&
                            products.setValue(u"CATID", id) && products.setValue(u"BUYPRICE", 10.0 + p) &&
                            products.setValue(u"NORMALMU", 2.0) && products.setValue(u"RESELLERMU", 1.5) &&
                            products.post());
            }
        }
    });
    // The old and the new shop differ on every price page: the background of both sides' pages.
    const QString oldInfo = dir.path() + QStringLiteral("/old.If2");
    const QString newInfo = dir.path() + QStringLiteral("/new.If2");
    QString error;
    settings.setFlag(u"COther/RCreate", true);
    ASSERT_TRUE(settings.save(oldInfo, &error)) << error.toStdString();
    for (const ShopSide side : {ShopSide::Retail, ShopSide::Reseller})
        settings.setColour(u"Spec/{S}BGColBG", 0x336699, side);
    ASSERT_TRUE(settings.save(newInfo, &error)) << error.toStdString();

    generateWhole(newInfo);
    const QMap<QString, QByteArray> fresh = shopFiles();
    generateWhole(oldInfo);
    const QMap<QString, QByteArray> old = shopFiles();
    ASSERT_EQ(old.keys(), fresh.keys());

    // Each trial starts from the old shop, generates the new one and is killed as soon as the page of a category
    // is new: some way into the pages.
    int mixed = 0; // trials that left some files new and some old
    for (const int category : {5, 40, 80, 120}) {
        for (auto it = old.begin(); it != old.end(); ++it)
            writeFile(it.key(), it.value());
        const QString watched = uploadDir() + QStringLiteral("n%1.html").arg(category);
        ASSERT_NE(old[watched], fresh[watched]);
        QProcess generation;
        generation.start(QStringLiteral(ZT_CLI_PATH), generateArgs(newInfo));
        ASSERT_TRUE(generation.waitForStarted());
        while (!generation.waitForFinished(1) && readFile(watched) != fresh[watched]) {
        }
        generation.kill();
        generation.waitForFinished();
        const QMap<QString, QByteArray> now = shopFiles();
        int oldFiles = 0;
        int newFiles = 0;
        for (auto it = old.begin(); it != old.end(); ++it) {
            ASSERT_TRUE(now.contains(it.key())) << category << ": " << it.key().toStdString();
            const QByteArray& content = now[it.key()];
            EXPECT_TRUE(content == it.value() || content == fresh[it.key()])
                << category << ": " << it.key().toStdString();
            oldFiles += content == it.value() && content != fresh[it.key()];
            newFiles += content == fresh[it.key()] && content != it.value();
        }
        mixed += oldFiles > 0 && newFiles > 0;
        for (const QString& path : now.keys())
            EXPECT_TRUE(old.contains(path) || path.endsWith(ReplacingFile::Suffix)) << path.toStdString();
    }
    EXPECT_GT(mixed, 0); // the kills came in the middle of the pages

    // Leftovers of a killed run, whatever its process, go with the next run.
    writeFile(uploadDir() + QStringLiteral("n1.html.4242.zt-tmp"), "half a page");
    writeFile(uploadDir() + QStringLiteral("tradeacc/r1.html.4242.zt-tmp"), "half a page");
    generateWhole(newInfo);
    EXPECT_EQ(shopFiles(), fresh);
}

} // namespace
