// The installed files the build makes from assets/: the template tables, the registry, the
// information-file template and the help files, read back from the build tree (a working
// program folder), and the asset builder's refusal of a bad source.
#include "support/TestUtil.h"

#include "core/base/CodePage.h"
#include "core/pricelist/ListSchema.h"
#include "core/tables/Table.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

using namespace zt;
namespace LS = zt::ListSchema;

namespace {

// The executables sit at the top of the build tree, which is the program folder.
QString programDir()
{
    // The folder of the command-line executable stands for the installed program folder.
    return QFileInfo(QStringLiteral(ZT_CLI_PATH)).absolutePath();
}
QString dbFile(const QString& name)
{
    return programDir() + QStringLiteral("/Db-d/") + name;
}
QString assetsSource()
{
    // The assets source lies two folders above the fixtures folder.
    return QDir::cleanPath(QStringLiteral(ZT_FIXTURES_DIR "/../../assets"));
}
QString builderPath()
{
    return programDir() + QStringLiteral("/tools/make-assets/zt-make-assets");
}

std::unique_ptr<Table> openTemplate(LS::NameSet set, zt::ListTable column)
{
    QString error;
    // Opened read-only, so the tests leave the build tree's installed files as they are.
    auto table = Table::open(dbFile(LS::fileName(set, column)), &error, Table::Access::ReadOnly);
    // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that returns
    // a value; each caller ASSERTs on the returned table.
    EXPECT_TRUE(table) << error.toStdString();
    return table;
}

QSet<qint64> keysOf(Table& table, const char* field)
{
    QSet<qint64> keys;
    // Equal keys collapse in the set, so comparing its size with the row count finds duplicates.
    for (table.first(); !table.atEnd(); table.next())
        keys.insert(table.integer(QString::fromLatin1(field)));
    return keys;
}

void expectSameFields(const FieldList& actual, const FieldList& expected, const QString& what)
{
    // An ASSERT here stops the comparison, so the indexing below stays within both lists.
    ASSERT_EQ(actual.size(), expected.size()) << what.toStdString();
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].name, expected[i].name) << what.toStdString();
        EXPECT_EQ(actual[i].type, expected[i].type) << what.toStdString() << " " << expected[i].name.toStdString();
        EXPECT_EQ(actual[i].kind, expected[i].kind) << what.toStdString() << " " << expected[i].name.toStdString();
        // The width is compared only when the schema gives a positive width; a width of 0 in the
        // schema lets any width pass.
        if (expected[i].width > 0) {
            EXPECT_EQ(actual[i].width, expected[i].width)
                << what.toStdString() << " " << expected[i].name.toStdString();
        }
    }
}

TEST(Assets, EveryTemplateTableAndTheRegistryHaveExactlyTheirFields)
{
    // Both template sets and every list table in copy order; the registry is checked after them
    // against its own field list.
    for (auto set : {LS::SampleTemplateSet, LS::EmptyTemplateSet}) {
        for (zt::ListTable column : LS::tableCopyOrder()) {
            auto table = openTemplate(set, column);
            ASSERT_TRUE(table);
            expectSameFields(table->fields(), LS::fields(column), LS::fileName(set, column));
        }
    }
    QString error;
    auto registry = Table::open(dbFile(QStringLiteral("Sequences.Dbf")), &error, Table::Access::ReadOnly);
    ASSERT_TRUE(registry) << error.toStdString();
    expectSameFields(registry->fields(), LS::registryFields(), QStringLiteral("Sequences.Dbf"));
}

TEST(Assets, SampleCatalogueIsConsistent)
{
    auto categories = openTemplate(LS::SampleTemplateSet, zt::ListTable::Categories);
    auto options = openTemplate(LS::SampleTemplateSet, zt::ListTable::OptionSets);
    auto products = openTemplate(LS::SampleTemplateSet, zt::ListTable::Products);
    ASSERT_TRUE(categories && options && products);

    const QSet<qint64> catIds = keysOf(*categories, "CATID");
    const QSet<qint64> optIds = keysOf(*options, "OPTID");
    // Unique keys: with a duplicate the set would be smaller than the row count.
    EXPECT_EQ(catIds.size(), categories->rowCount()) << "category keys are unique";
    EXPECT_EQ(optIds.size(), options->rowCount()) << "option-set keys are unique";
    EXPECT_GE(catIds.size(), 3);
    EXPECT_GE(optIds.size(), 2);
    for (options->first(); !options->atEnd(); options->next()) {
        EXPECT_FALSE(options->text(u"DISPTITLE").isEmpty());
        // The options of a set are stored one per line with CR LF between them, and a set needs at
        // least two.
        EXPECT_GE(options->text(u"OPTIONS").split(QStringLiteral("\r\n")).size(), 2) << "one option per line";
    }

    QSet<QString> codes;
    QSet<qint64> usedCategories;
    int specials = 0;
    for (products->first(); !products->atEnd(); products->next()) {
        const QString code = products->text(u"CODE");
        EXPECT_FALSE(codes.contains(code)) << "duplicate code " << code.toStdString();
        codes.insert(code);
        // Every product's category key has to be one of the categories read above.
        EXPECT_TRUE(catIds.contains(products->integer(u"CATID"))) << code.toStdString();
        usedCategories.insert(products->integer(u"CATID"));
        for (const char* slot : {"OPTID1", "OPTID2", "OPTID3", "OPTID4"}) {
            const qint64 id = products->integer(QString::fromLatin1(slot));
            // -1 marks an empty option slot; any other value has to name an existing option set.
            EXPECT_TRUE(id == -1 || optIds.contains(id)) << code.toStdString() << " " << slot << " = " << id;
        }
        EXPECT_GT(products->number(u"BUYPRICE"), 0) << code.toStdString();
        // The tax rate is a multiplier, so a 10% tax is stored as 1.1 and must lie from 1.0 up to
        // but not including 2.0.
        EXPECT_GE(products->number(u"TAXRATE"), 1.0) << "a factor, not a percentage: " << code.toStdString();
        EXPECT_LT(products->number(u"TAXRATE"), 2.0) << code.toStdString();
        EXPECT_GE(products->integer(u"NSHIP"), 0);
        EXPECT_LE(products->integer(u"NSHIP"), 6);
        EXPECT_GE(products->integer(u"DISPTYPE"), 0);
        EXPECT_LE(products->integer(u"DISPTYPE"), 6);
        EXPECT_FALSE(products->text(u"PDESC").isEmpty()) << code.toStdString();
        // The logicals add as 0 or 1, so a product that is special on either side counts once.
        specials += products->logical(u"NSPEC") || products->logical(u"RSPEC");
    }
    EXPECT_GE(codes.size(), 10);
    // Together with the check above, the sets are equal only when every category has at least one
    // product.
    EXPECT_EQ(usedCategories, catIds) << "every category has products";
    EXPECT_GE(specials, 1);
}

TEST(Assets, TaxRegionsHaveOneDefaultRegionInUseAndThePriceSheetOneRow)
{
    auto regions = openTemplate(LS::SampleTemplateSet, zt::ListTable::TaxRegions);
    ASSERT_TRUE(regions);
    int defaults = 0;
    for (regions->first(); !regions->atEnd(); regions->next()) {
        EXPECT_FALSE(regions->text(u"Region").isEmpty());
        // CantDelete marks the default region; exactly one row must have it, and that row must be
        // in use.
        if (regions->logical(u"CantDelete")) {
            ++defaults;
            EXPECT_TRUE(regions->logical(u"Use")) << "the default region is always used";
        }
    }
    EXPECT_EQ(defaults, 1);
    EXPECT_GE(regions->rowCount(), 2);

    auto sheet = openTemplate(LS::SampleTemplateSet, zt::ListTable::PriceSheet);
    ASSERT_TRUE(sheet);
    // The price sheet table holds a single row.
    EXPECT_EQ(sheet->rowCount(), 1);
}

TEST(Assets, EveryRangeTableEndsWithTheOpenEndedRow)
{
    for (auto set : {LS::SampleTemplateSet, LS::EmptyTemplateSet}) {
        for (zt::ListTable column : {zt::ListTable::RetailShipping, zt::ListTable::ResellerShipping}) {
            const std::string name = LS::fileName(set, column).toStdString();
            auto table = openTemplate(set, column);
            ASSERT_TRUE(table);
            // From one to six rows per shipping range table.
            ASSERT_GE(table->rowCount(), 1) << name;
            EXPECT_LE(table->rowCount(), 6) << name;
            qint64 previous = 0;
            // File order: the ordinary rows rising, the open-ended row last.
            for (table->first(); !table->atEnd(); table->next()) {
                // row() counts from 0, so the last row is at rowCount() - 1.
                const bool last = table->row() == table->rowCount() - 1;
                if (last) {
                    EXPECT_EQ(table->integer(u"RangeTo"), -1) << name;
                    EXPECT_EQ(table->integer(u"OField"), 1) << name;
                } else {
                    // The ordinary rows must have strictly rising RangeTo values above 0, and
                    // OField is 0 on them and 1 on the last row, whose RangeTo is -1.
                    EXPECT_GT(table->integer(u"RangeTo"), previous) << name;
                    EXPECT_EQ(table->integer(u"OField"), 0) << name;
                    previous = table->integer(u"RangeTo");
                }
                // In the empty set every cost column A to F is zero on every row.
                if (set == LS::EmptyTemplateSet) {
                    for (const char* cost : {"A", "B", "C", "D", "E", "F"}) {
                        EXPECT_EQ(table->money(QString::fromLatin1(cost)), 0.0) << name;
                    }
                }
            }
            // The sample set has two ranges plus the open-ended row; the empty set has the
            // open-ended row alone.
            const qint64 rows = set == LS::SampleTemplateSet ? 3 : 1; // two ranges and the open-ended row
            EXPECT_EQ(table->rowCount(), rows) << name;
        }
    }
}

TEST(Assets, EmptySetHasNoCatalogueAndBothSetsHaveCheckoutRows)
{
    for (zt::ListTable column : {zt::ListTable::Products, zt::ListTable::Categories, zt::ListTable::OptionSets}) {
        auto table = openTemplate(LS::EmptyTemplateSet, column);
        ASSERT_TRUE(table);
        // The empty set ships no products, categories or option sets.
        EXPECT_TRUE(table->isEmpty()) << LS::fileName(LS::EmptyTemplateSet, column).toStdString();
    }
    for (auto set : {LS::SampleTemplateSet, LS::EmptyTemplateSet}) {
        for (zt::ListTable column : {zt::ListTable::RetailDeliveryMethods, zt::ListTable::RetailPersonalDetails,
                                     zt::ListTable::RetailPaymentMethods, zt::ListTable::ResellerDeliveryMethods,
                                     zt::ListTable::ResellerPersonalDetails, zt::ListTable::ResellerPaymentMethods}) {
            auto table = openTemplate(set, column);
            ASSERT_TRUE(table);
            int used = 0;
            for (table->first(); !table->atEnd(); table->next()) {
                EXPECT_FALSE(table->text(u"Name").isEmpty());
                // Each checkout table needs a name on every row and at least one row in use.
                used += table->logical(u"Use");
                if (column == zt::ListTable::RetailPersonalDetails ||
                    column == zt::ListTable::ResellerPersonalDetails) {
                    EXPECT_GT(table->integer(u"Max"), 0);
                    EXPECT_GT(table->integer(u"Size"), 0);
                    // For personal details, Size lies between 1 and Max.
                    EXPECT_LE(table->integer(u"Size"), table->integer(u"Max"));
                }
            }
            EXPECT_GE(used, 1) << LS::fileName(set, column).toStdString();
        }
    }
}

TEST(Assets, InformationFileHoldsEveryKeyInItsSectionAsCrLfWindows1252)
{
    const QByteArray bytes = test::readFile(dbFile(QStringLiteral("Default.If")));
    ASSERT_FALSE(bytes.isEmpty());
    // Every '\n' must belong to a CR LF pair, so a bare LF makes the two counts differ.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << "every line ends in CR LF";
    EXPECT_TRUE(bytes.endsWith("\r\n"));

    // Named keys of each section, and the Lines sections with their colour key.
    const QMap<QString, int> namedKeys{
        {QStringLiteral("File Info"), 1},    {QStringLiteral("Shop"), 35},   {QStringLiteral("Frame"), 48},
        {QStringLiteral("Spec"), 73},        {QStringLiteral("COut"), 62},   {QStringLiteral("COrd"), 148},
        {QStringLiteral("CGI"), 9},          {QStringLiteral("CRtn"), 138},  {QStringLiteral("COther"), 14},
        {QStringLiteral("CAlternative"), 2}, {QStringLiteral("Publish"), 9}, {QStringLiteral("Modern"), 18}};
    const QMap<QString, QString> lineSections{{QStringLiteral("Shop About"), QStringLiteral("AboutTxt")},
                                              {QStringLiteral("Shop Postal"), QStringLiteral("PostalTxt")},
                                              {QStringLiteral("Shop Meta"), QString()},
                                              {QStringLiteral("Spec NAbout"), QStringLiteral("NAboutTxt")},
                                              {QStringLiteral("Spec RAbout"), QStringLiteral("RAboutTxt")},
                                              {QStringLiteral("COut NAbout"), QStringLiteral("NOInfoTxt")},
                                              {QStringLiteral("COut RAbout"), QStringLiteral("ROInfoTxt")},
                                              {QStringLiteral("COrd NSend"), QStringLiteral("NSendMsgTxt")},
                                              {QStringLiteral("COrd RSend"), QStringLiteral("RSendMsgTxt")},
                                              {QStringLiteral("CRtn NComp"), QStringLiteral("NCompMsgTxt")},
                                              {QStringLiteral("CRtn RComp"), QStringLiteral("RCompMsgTxt")}};

    QMap<QString, QMap<QString, QString>> ini;
    QString section;
    for (const QString& line : CodePage::windows1252().decode(bytes).split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QLatin1Char('['))) {
            // The brackets are cut off at both ends, and indexing the map creates the section even
            // when no keys follow it.
            section = line.mid(1, line.size() - 2);
            ini[section];
        } else if (line.contains(QLatin1Char('=')) && !line.startsWith(QLatin1Char(';'))) {
            // Lines starting with ';' are skipped; the key is the text before the first '=' and
            // the value is everything after it, '=' signs included.
            ini[section].insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
        }
    }
    // The section count must be exact, so an unexpected extra section fails here.
    EXPECT_EQ(ini.size(), namedKeys.size() + lineSections.size());
    for (auto it = namedKeys.begin(); it != namedKeys.end(); ++it)
        EXPECT_EQ(ini.value(it.key()).size(), it.value()) << it.key().toStdString();
    for (auto it = lineSections.begin(); it != lineSections.end(); ++it) {
        const auto& keys = ini.value(it.key());
        // Each Lines section holds its text as numbered lines, starting with L0.
        EXPECT_TRUE(keys.contains(QStringLiteral("L0"))) << it.key().toStdString() << " has text";
        // Shop Meta has no colour key, so its empty name skips this check.
        if (!it.value().isEmpty()) {
            EXPECT_TRUE(keys.contains(it.value())) << it.key().toStdString();
        }
    }
    EXPECT_EQ(ini[QStringLiteral("File Info")].value(QStringLiteral("V")), QStringLiteral("v2.0"));
    // What a shopper sees is filled in, for both shops.
    for (const char* key : {"NView", "RView", "NCheckOut", "NFull", "NIsEmpty", "NQty", "NAdded3"})
        EXPECT_FALSE(ini[QStringLiteral("Frame")].value(QLatin1String(key)).isEmpty()) << key;
    for (const char* key : {"NSBTitle", "RSBTitle", "NCBTitle", "NCapTotal", "NRemove"})
        EXPECT_FALSE(ini[QStringLiteral("COrd")].value(QLatin1String(key)).isEmpty()) << key;
    // The CGI e-mail address must at least contain an '@'.
    EXPECT_TRUE(ini[QStringLiteral("CGI")].value(QStringLiteral("EMail")).contains(QLatin1Char('@')));
    // Every new list's shop is made for today's browsers, on both sides.
    for (const char* key : {"NKeepBag", "NPhone", "NAccess", "NComfort", "RKeepBag", "RPhone", "RAccess", "RComfort"})
        EXPECT_EQ(ini[QStringLiteral("Modern")].value(QLatin1String(key)), QStringLiteral("1")) << key;
}

TEST(Assets, HelpFilesAreInPlaceAndTopicsAreRichText)
{
    const QString help = programDir() + QStringLiteral("/Help Files/");
    // The HTML help page must hold the heading with the id "scripts".
    EXPECT_TRUE(test::readFile(help + QStringLiteral("hlp0400.html")).contains("<h2 id=\"scripts\">"));
    const char* topics[] = {
        "cgiscript.rtf",           "otherinfo.rtf",       "taxregionsetup.rtf",  "selopts.rtf",
        "gendetailsforpl.rtf",     "hlpMainDefRates.rtf", "hlpMainApValues.rtf", "hlpMainOthTools.rtf",
        "hlpMainIntSet.rtf",       "hlpMainCats.rtf",     "hlpMainProds.rtf",    "hlpMainSelOpts.rtf",
        "hlpShipHandSetupMain.rtf"};
    for (const char* topic : topics) {
        const QByteArray text = test::readFile(help + QLatin1String(topic));
        // Each RTF topic must start with an ANSI header for code page 1252 and end in a closing
        // brace.
        EXPECT_TRUE(text.startsWith("{\\rtf1\\ansi\\ansicpg1252")) << topic;
        EXPECT_TRUE(text.trimmed().endsWith('}')) << topic;
        // Balanced braces are checked by count only, not by nesting.
        EXPECT_EQ(text.count('{'), text.count('}')) << topic;
    }
    EXPECT_TRUE(QFileInfo(programDir() + QStringLiteral("/Price Lists")).isDir());
    EXPECT_TRUE(QFileInfo(programDir() + QStringLiteral("/Backup Files/Price Lists")).isDir());
}

TEST(Assets, SampleProductsReadTheSameInPythonDbf)
{
    const auto r = test::runPythonPeer(
        QStringLiteral("dbfpeer.py"),
        {QStringLiteral("dumpall"), dbFile(LS::fileName(LS::SampleTemplateSet, zt::ListTable::Products))});
    // The peer's standard error is shown when it fails; on success its standard output is JSON
    // with a "rows" array.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(r.out).object().value(QStringLiteral("rows")).toArray();

    auto products = openTemplate(LS::SampleTemplateSet, zt::ListTable::Products);
    ASSERT_TRUE(products);
    // The rows are compared one by one in file order, so the counts must agree first.
    ASSERT_EQ(rows.size(), products->rowCount());
    int i = 0;
    for (products->first(); !products->atEnd(); products->next(), ++i) {
        const QJsonObject row = rows[i].toObject();
        // The peer must see no deleted records among the rows.
        EXPECT_FALSE(row.value(QStringLiteral("_deleted")).toBool());
        EXPECT_EQ(row.value(QStringLiteral("CODE")).toString(), products->text(u"CODE"));
        EXPECT_EQ(row.value(QStringLiteral("PDESC")).toString(), products->text(u"PDESC"));
        // EXPECT_DOUBLE_EQ allows a difference of a few units in the last place between the two
        // readers.
        EXPECT_DOUBLE_EQ(row.value(QStringLiteral("BUYPRICE")).toDouble(), products->number(u"BUYPRICE"));
        EXPECT_EQ(row.value(QStringLiteral("OPTID1")).toInt(), products->integer(u"OPTID1"));
    }
}

TEST(Assets, ParadoxTemplateReadsInPxlib)
{
    const auto r =
        test::run(QStringLiteral(ZT_PXPEER_PATH),
                  {QStringLiteral("dump"), dbFile(LS::fileName(LS::SampleTemplateSet, zt::ListTable::TaxRegions))});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    auto regions = openTemplate(LS::SampleTemplateSet, zt::ListTable::TaxRegions);
    ASSERT_TRUE(regions);
    // The dump prints a header line and then one line per row.
    ASSERT_EQ(lines.size(), regions->rowCount() + 1);
    EXPECT_EQ(lines[0], QStringLiteral("Region,Rate,Use,CantDelete"));
    regions->first();
    EXPECT_TRUE(lines[1].startsWith(regions->text(u"Region"))) << lines[1].toStdString();
    // The first region must end in ",T,T": Use and CantDelete are both true, so it is the default
    // region.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(",T,T"))) << lines[1].toStdString();
}

// A value a field cannot hold stops the builder with a message naming the source line, and
// the program folder is left as it was; a later good run keeps the user's registry rows.
TEST(Assets, BuilderRefusesABadValueAndKeepsAnExistingRegistry)
{
    test::TempFolder dir;
    const QString assets = dir.file(QStringLiteral("assets"));
    const QString program = dir.file(QStringLiteral("program"));
    // Copies the Db-d and Help Files sources into a temporary assets folder, so the real sources
    // are never changed.
    for (const QString& sub : {QStringLiteral("Db-d"), QStringLiteral("Help Files")}) {
        QDir().mkpath(assets + QLatin1Char('/') + sub);
        const QDir from(assetsSource() + QLatin1Char('/') + sub);
        for (const QString& name : from.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(from.filePath(name), assets + QLatin1Char('/') + sub + QLatin1Char('/') + name));
    }
    QDir().mkpath(program);

    const QString csv = assets + QStringLiteral("/Db-d/Pl3.csv");
    const QByteArray good = test::readFile(csv);
    QByteArray bad = good;
    // The product name is replaced by 81 characters, which the test expects the PRODUCT field to
    // refuse.
    bad.replace("Aran Crew Neck Jumper", QByteArray(81, 'x'));
    // Makes sure the name was present and the replacement really happened.
    ASSERT_NE(bad, good);
    test::writeFile(csv, bad);
    const auto failed = test::run(builderPath(), {assets, program});
    EXPECT_EQ(failed.exitCode, 1);
    const QString message = QString::fromUtf8(failed.err);
    EXPECT_TRUE(message.contains(QStringLiteral("Pl3.csv line 2, field PRODUCT"))) << message.toStdString();
    // After the failure the program folder must still be empty, hidden files included.
    EXPECT_TRUE(QDir(program).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
        << "nothing is left behind";

    test::writeFile(csv, good);
    auto made = test::run(builderPath(), {assets, program});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    QString error;
    {
        // The inner block closes the registry before the builder runs again.
        auto registry = Table::open(program + QStringLiteral("/Db-d/Sequences.Dbf"), &error);
        ASSERT_TRUE(registry) << error.toStdString();
        // A freshly built registry has no rows; one is added and posted so the rebuild below can
        // be checked against it.
        EXPECT_TRUE(registry->isEmpty());
        ASSERT_TRUE(registry->append());
        ASSERT_TRUE(registry->setValue(u"PLNAME", QStringLiteral("My Shop")));
        ASSERT_TRUE(registry->post()) << registry->errorString().toStdString();
    }
    // The second run of the builder runs over a program folder whose registry now holds a row.
    made = test::run(builderPath(), {assets, program});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    auto registry = Table::open(program + QStringLiteral("/Db-d/Sequences.Dbf"), &error);
    ASSERT_TRUE(registry) << error.toStdString();
    // The user's single row must survive the rebuild with its name.
    ASSERT_EQ(registry->rowCount(), 1);
    registry->first();
    EXPECT_EQ(registry->text(u"PLNAME"), QStringLiteral("My Shop"));
    // The rebuild must still produce the table made from Pl3.csv.
    EXPECT_TRUE(QFileInfo::exists(program + QStringLiteral("/Db-d/Pl3.Dbf")));
}

} // namespace
