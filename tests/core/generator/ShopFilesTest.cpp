// What a run does to the files already in the shop's folders: the pictures the pages name are copied beside them,
// a file whose bytes would not change is left alone, and the files of earlier runs that are no longer written go
// while the user's own files stay.
#include "GeneratorFixture.h"
#include "core/generator/publish/GenerationManifest.h"
#include "core/generator/publish/ShopPaths.h"
#include "core/pricelist/ListSchema.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QMap>

using namespace zt;
using namespace zt::test;

namespace {

class ShopFilesTest : public GeneratorFixture {
protected:
    void SetUp() override
    {
        GeneratorFixture::SetUp();
        newList();
        settings.setFlag(u"COther/RCreate", true);
    }

    QString imageDir() const { return Paths(dir.path()).native(data->currentListDir() + RelPath::ImageDir); }
    QString cgiDir() const { return Paths(dir.path()).native(data->currentListDir() + RelPath::CgiDir); }

    void addCategory(qint64 id, const QString& name, const QString& picture = QString())
    {
        Table& cats = *data->table(ListTable::Categories);
        ASSERT_TRUE(cats.append() && cats.setValue(u"CATEGORY", name) && cats.setValue(u"CATID", id) &&
                    cats.setValue(u"PICFILE", picture) && cats.post())
            << cats.errorString().toStdString();
    }
    void addProduct(qint64 category, const QString& code, const QString& thumbnail, bool special = false)
    {
        Table& products = *data->table(ListTable::Products);
        ASSERT_TRUE(products.append() && products.setValue(u"CATID", category) && products.setValue(u"CODE", code) &&
                    products.setValue(u"THUMBNAIL", thumbnail) && products.setValue(u"NSPEC", special) &&
                    products.post())
            << products.errorString().toStdString();
    }

    // Every file of the shop's folders (upload and cgi-bin) by its path relative to the list folder.
    QMap<QString, QFileInfo> shopFiles() const
    {
        QMap<QString, QFileInfo> files;
        for (const QString& folder : {uploadDir(), cgiDir()}) {
            QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QFileInfo info(it.next());
                files.insert(info.filePath().mid(listDir().size()), info);
            }
        }
        return files;
    }
    // Sets every file of the shop back to an old time, so that a file written again shows.
    void ageShopFiles(const QDateTime& when)
    {
        for (const QFileInfo& info : shopFiles()) {
            QFile file(info.filePath());
            ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime))
                << info.filePath().toStdString();
        }
    }
    QString run()
    {
        messages.log.clear();
        return generate() ? QString() : messages.log.join(QLatin1Char('\n'));
    }
};

TEST_F(ShopFilesTest, ThePicturesThePagesNameAreCopiedBesideThemAndTheMissingOnesListed)
{
    withOpenList([&] {
        addCategory(100, QStringLiteral("Hats"), QStringLiteral("hat.gif"));
        addProduct(100, QStringLiteral("H1"), QStringLiteral("h1.jpg"), true);
        addProduct(100, QStringLiteral("H2"), QStringLiteral("gone.jpg"));
        addProduct(100, QStringLiteral("H3"), QStringLiteral("h1.jpg")); // the same picture again
    });
    settings.setText(u"Shop/Logo", QStringLiteral("Logo.GIF")); // the file is "logo.gif"
    settings.setText(u"Shop/BGImage", QStringLiteral("bg.png"));
    settings.setText(u"Frame/RBGImage", QStringLiteral("rnav.png"));
    settings.setText(u"Spec/Pic", QStringLiteral("offers.gif"));
    settings.setFlag(u"COther/UseSameThumb", false);  // reseller thumbnails from the reseller folder
    settings.setFlag(u"COther/UseSameCatPics", true); // reseller category pictures from the folder above
    settings.setText(u"COut/NBGImage", QStringLiteral("../secret.gif"));
    settings.setText(u"COut/RBGImage", QStringLiteral("..\\secret.gif"));
    settings.setText(u"Frame/NBGImage", QStringLiteral("https://example.com/sky.png")); // on the web: not a file
    for (const char* name : {"logo.gif", "bg.png", "rnav.png", "hat.gif", "offers.gif", "h1.jpg"})
        writeFile(imageDir() + QString::fromLatin1(name), QByteArray("picture ") + name);
    writeFile(listDir() + QStringLiteral("secret.gif"), "not for the shop");

    ASSERT_EQ(run(), QString());
    const struct {
        const char* copy; // relative to the upload folder
        const char* source;
    } copies[] = {
        {"Logo.GIF", "logo.gif"},     {"bg.png", "bg.png"}, {"tradeacc/rnav.png", "rnav.png"}, {"hat.gif", "hat.gif"},
        {"offers.gif", "offers.gif"}, {"h1.jpg", "h1.jpg"}, {"tradeacc/h1.jpg", "h1.jpg"},
    };
    for (const auto& c : copies)
        EXPECT_EQ(readFile(uploadDir() + QString::fromLatin1(c.copy)), QByteArray("picture ") + c.source) << c.copy;
    // Nothing where no page looks for it, and nothing from outside "image files".
    for (const char* absent :
         {"rnav.png", "tradeacc/hat.gif", "tradeacc/offers.gif", "secret.gif", "tradeacc/secret.gif", "sky.png"})
        EXPECT_FALSE(QFileInfo::exists(uploadDir() + QString::fromLatin1(absent))) << absent;

    // One line per picture not copied, naming the page and what names the picture; the run still completes.
    // The reseller page that names "gone.jpg" as well is not listed again.
    const QStringList expected = {
        QStringLiteral("n1.html: the picture \"gone.jpg\" of product H2 is not in the \"image files\" folder"),
        QStringLiteral("ncout.html: the picture \"../secret.gif\" of COut/NBGImage is not a bare file name and is "
                       "not copied"),
        QStringLiteral("tradeacc/rcout.html: the picture \"..\\secret.gif\" of COut/RBGImage is not a bare file name "
                       "and is not copied"),
    };
    EXPECT_EQ(result.pictureWarnings, expected);
    const QStringList told = messages.log.filter(QStringLiteral("Pictures not copied"));
    ASSERT_EQ(told.size(), 1) << messages.log.join(u'\n').toStdString();
    EXPECT_EQ(told.first(), QStringLiteral("message: Pictures not copied into the shop:\n") + expected.join(u'\n'));
    EXPECT_TRUE(messages.log.last().startsWith(QStringLiteral("message: Finished Generating files in: ")));
}

TEST_F(ShopFilesTest, OnlyWhatChangedIsWrittenAndTheRestKeepsItsTime)
{
    withOpenList([&] {
        addCategory(100, QStringLiteral("Hats"));
        addProduct(100, QStringLiteral("H1"), QStringLiteral("h1.jpg"));
    });
    writeFile(imageDir() + QStringLiteral("h1.jpg"), "first picture");
    settings.setIndex(u"CGI/ScriptName", 1); // an order script in cgi-bin as well
    ASSERT_EQ(run(), QString());
    const int files = result.filesWritten;
    EXPECT_EQ(result.filesLeftAlone, 0);
    EXPECT_EQ(files, shopFiles().size());
    EXPECT_TRUE(shopFiles().contains(cgiDir().mid(listDir().size()) + QStringLiteral("ztvmail.pl")))
        << shopFiles().keys().join(u' ').toStdString();

    const QDateTime old = QDateTime::fromString(QStringLiteral("2001-02-03T04:05:06Z"), Qt::ISODate);
    ageShopFiles(old);
    ASSERT_EQ(run(), QString());
    EXPECT_EQ(result.filesWritten, 0);
    EXPECT_EQ(result.filesLeftAlone, files);
    EXPECT_EQ(result.filesRemoved, 0);
    for (const QFileInfo& info : shopFiles())
        EXPECT_EQ(info.lastModified(), old) << info.filePath().toStdString();

    // A new front page title changes the front page alone; a picture changed in "image files" is copied again
    // (the same size, other bytes).
    settings.setText(u"Shop/PTitle", QStringLiteral("Hats and more"));
    writeFile(imageDir() + QStringLiteral("h1.jpg"), "other picture");
    ASSERT_EQ(run(), QString());
    EXPECT_EQ(result.filesWritten, 2); // the front page and the picture (both sides' pages show the one copy)
    EXPECT_EQ(result.filesLeftAlone, files - 2);
    QStringList newer;
    const QMap<QString, QFileInfo> after = shopFiles();
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (it.value().lastModified() != old)
            newer.append(it.key());
    }
    const QString upload = uploadDir().mid(listDir().size());
    EXPECT_EQ(newer, QStringList({upload + QStringLiteral("h1.jpg"), upload + QStringLiteral("shop.html")}));
    EXPECT_EQ(readFile(uploadDir() + QStringLiteral("h1.jpg")), QByteArray("other picture"));
}

TEST_F(ShopFilesTest, FilesOfEarlierRunsNoLongerWrittenGoAndTheUsersOwnStay)
{
    withOpenList([&] {
        addCategory(100, QStringLiteral("Hats"));
        addCategory(101, QStringLiteral("Scarves"), QStringLiteral("scarf.gif"));
    });
    writeFile(imageDir() + QStringLiteral("scarf.gif"), "scarf");
    // A page left by a run before the program kept its record: not known to be the program's, so it stays.
    writeFile(uploadDir() + QStringLiteral("n7.html"), "an older page");
    ASSERT_EQ(run(), QString());
    ASSERT_TRUE(QFileInfo::exists(uploadDir() + QStringLiteral("n2.html")));
    ASSERT_TRUE(QFileInfo::exists(uploadDir() + QStringLiteral("tradeacc/r2.html")));
    // The user's own files, and a record that names a file outside the list folder (it is never touched).
    writeFile(uploadDir() + QStringLiteral("about-us.html"), "mine");
    writeFile(uploadDir() + QStringLiteral("tradeacc/price-notes.txt"), "mine too");
    writeFile(dir.path() + QStringLiteral("/outside.txt"), "outside");
    QFile manifest(listDir() + GenerationManifest::FileName);
    ASSERT_TRUE(manifest.open(QIODevice::Append));
    manifest.write("../../outside.txt\n/etc/hostname\n");
    manifest.close();

    withOpenList([&] {
        Table& cats = *data->table(ListTable::Categories);
        ASSERT_TRUE(cats.moveTo(1) && cats.deleteRow()) << cats.errorString().toStdString();
    });
    ASSERT_EQ(run(), QString());
    EXPECT_EQ(result.filesRemoved, 3);
    for (const char* gone : {"n2.html", "tradeacc/r2.html", "scarf.gif"})
        EXPECT_FALSE(QFileInfo::exists(uploadDir() + QString::fromLatin1(gone))) << gone;
    for (const char* kept : {"n1.html", "tradeacc/r1.html", "n7.html", "about-us.html", "tradeacc/price-notes.txt"})
        EXPECT_TRUE(QFileInfo::exists(uploadDir() + QString::fromLatin1(kept))) << kept;
    EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/outside.txt")));
    // The record names what this run wrote, and nothing else.
    const QByteArray record = readFile(listDir() + GenerationManifest::FileName);
    EXPECT_TRUE(record.contains("\n" + (uploadDir().mid(listDir().size()) + QStringLiteral("n1.html\n")).toUtf8()))
        << record.constData();
    for (const char* absent : {"n2.html", "n7.html", "about-us", "outside", "hostname"})
        EXPECT_FALSE(record.contains(absent)) << absent;

    // The reseller folder renamed by the run that no longer writes the reseller pages: they are still known as the
    // run's own and go.
    settings.setText(u"Shop/RDir", QStringLiteral("partners"));
    settings.setFlag(u"COther/RCreate", false);
    ASSERT_EQ(run(), QString());
    EXPECT_EQ(foldersIn(uploadDir()), QStringList{QStringLiteral("partners")});
    EXPECT_FALSE(QFileInfo::exists(uploadDir() + QStringLiteral("partners/r1.html")));
    EXPECT_TRUE(QFileInfo::exists(uploadDir() + QStringLiteral("partners/price-notes.txt")));
}

TEST_F(ShopFilesTest, ARunEndedMidwayRemovesNothingAndTheNextCompleteOneDoes)
{
    withOpenList([&] {
        addCategory(100, QStringLiteral("Hats"));
        addCategory(101, QStringLiteral("Scarves"));
    });
    ASSERT_EQ(run(), QString());
    withOpenList([&] {
        Table& cats = *data->table(ListTable::Categories);
        ASSERT_TRUE(cats.moveTo(1) && cats.deleteRow()) << cats.errorString().toStdString();
    });
    // A folder holding a file where the front page goes ends the run on its first page.
    const QString frontPage = uploadDir() + ShopPaths(settings).frontPage();
    ASSERT_TRUE(QFile::remove(frontPage) && QDir().mkpath(frontPage + QStringLiteral("/in-the-way")));
    EXPECT_FALSE(generate());
    EXPECT_EQ(result.filesRemoved, 0);
    EXPECT_TRUE(QFileInfo::exists(uploadDir() + QStringLiteral("n2.html")));
    ASSERT_TRUE(QDir(frontPage).removeRecursively());
    ASSERT_EQ(run(), QString());
    EXPECT_EQ(result.filesRemoved, 2);
    EXPECT_FALSE(QFileInfo::exists(uploadDir() + QStringLiteral("n2.html")));
    EXPECT_FALSE(QFileInfo::exists(uploadDir() + QStringLiteral("tradeacc/r2.html")));
}

} // namespace
