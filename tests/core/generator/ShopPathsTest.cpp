// The names of the files a generation run writes.
#include "core/generator/publish/ShopPaths.h"
#include "core/settings/ShopSettings.h"

#include <gtest/gtest.h>

using namespace zt;

TEST(ShopPaths, NamesEveryPageOfTheRunInItsOrder)
{
    ShopSettings s;
    s.setText(u"COther/FileExt", QStringLiteral(".shtml"));
    s.setIndex(u"Shop/File", 0);
    s.setText(u"Shop/RDir", QStringLiteral("trade"));
    s.setFlag(u"COther/RCreate", true);
    // With two categories the retail category pages run n1, n2 and then n0, and every reseller
    // page follows its retail counterpart group under the Shop/RDir folder, "trade" here.
    EXPECT_EQ(ShopPaths(s).pageFiles(2),
              (QStringList{"index.shtml", "nnav.shtml", "trade/rnav.shtml", "ncout.shtml", "trade/rcout.shtml",
                           "retail.shtml", "trade/reseller.shtml", "n1.shtml", "n2.shtml", "n0.shtml", "trade/r1.shtml",
                           "trade/r2.shtml", "trade/r0.shtml"}));
    s.setFlag(u"COther/RCreate", false);
    s.setText(u"COther/FileExt", QString());
    // With reseller pages off and an empty extension, names end in ".html" and each reseller name
    // drops out; with no categories only n0 is left.
    EXPECT_EQ(ShopPaths(s).pageFiles(0),
              (QStringList{"index.html", "nnav.html", "ncout.html", "retail.html", "n0.html"}));
}

TEST(ShopPaths, FrontPageAndExtensionComeFromTheSettings)
{
    const struct {
        int file;
        const char* ext;
        const char* front;
    } cases[] = {
        {0, "", "index.html"}, {1, "htm", "default.htm"}, {2, ".shtml", "shop.shtml"}, {7, "asp", "index.asp"}};
    // Shop/File picks the front page's base name (0 and 7 give "index", 1 "default", 2 "shop"),
    // and the extension gains a dot only when it lacks one, so {1, "htm"} gives "default.htm".
    for (const auto& c : cases) {
        ShopSettings s;
        s.setIndex(u"Shop/File", c.file);
        s.setText(u"COther/FileExt", QString::fromLatin1(c.ext));
        const ShopPaths paths(s);
        EXPECT_EQ(paths.frontPage(), QString::fromLatin1(c.front)) << c.file << c.ext;
        EXPECT_EQ(paths.pageFiles(0).first(), paths.frontPage());
        // A category page name carries no folder, so reseller category 12 with "htm" is "r12.htm".
        EXPECT_EQ(paths.categoryPage(ShopSide::Reseller, 12), QStringLiteral("r12") + paths.ext());
    }
}

TEST(ShopPaths, TheOrderScriptFollowsTheScriptChoice)
{
    const struct {
        int choice;
        QStringList names;
        bool inCgiFolder;
    } cases[] = {{0, {}, true},
                 {1, {"ztvmail.pl", "ztvprices.txt"}, true},
                 {2, {"ztvmail.cgi", "ztvprices.txt"}, true},
                 {3, {"template_file.txt"}, false},
                 {4, {"ztvfile.pl", "orders.html", "ztvprices.txt"}, true}};
    // Choice 0 writes no order script; choice 3 is the only one whose file stays out of the
    // cgi-bin folder.
    for (const auto& c : cases) {
        ShopSettings s;
        s.setIndex(u"CGI/ScriptName", c.choice);
        QStringList names;
        const ShopPaths paths(s);
        for (const ShopPaths::ScriptFile& file : paths.orderScriptFiles()) {
            names << file.name;
            EXPECT_EQ(file.inCgiFolder, c.inCgiFolder) << c.choice;
        }
        EXPECT_EQ(names, c.names) << c.choice;
    }
}

TEST(ShopPaths, WithoutAListThereAreNoFolders)
{
    ShopSettings s;
    s.setText(u"Shop/RDir", QStringLiteral("partners"));
    ShopPaths paths(s);
    EXPECT_EQ(paths.rDir(), QStringLiteral("partners"));
    EXPECT_TRUE(paths.uploadDir().isEmpty());
    // The third page name is the reseller navigation page, which now takes the folder set here
    // rather than the "partners" of Shop/RDir.
    paths.setResellerFolder(QStringLiteral("tradeacc"));
    EXPECT_EQ(paths.pageFiles(0).at(2), QStringLiteral("tradeacc/rnav") + paths.ext());
}
