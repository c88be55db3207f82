// Registry rows from the configuration files of the older version.
#include "core/pricelist/OldRegistryImport.h"
#include "core/pricelist/ListSchema.h"
#include "core/tables/Table.h"
#include "support/OldListBuilder.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <gtest/gtest.h>

using zt::Table;
using zt::test::OldListBuilder;
using zt::test::TempFolder;
using zt::test::writeFile;

namespace {

using Settings = QList<QPair<QString, QString>>;

// The program folder of a test, with an empty registry open in it.
class Program {
public:
    // Creates Db-d/Sequences.Dbf with the registry fields and opens it with the default access. If
    // either step fails, registry stays null and the failure is recorded.
    Program()
    {
        QString error;
        QDir(m_dir.path()).mkdir("Db-d");
        const QString path = m_dir.file("Db-d/Sequences.Dbf");
        EXPECT_TRUE(Table::create(path, zt::ListSchema::registryFields(), &error)) << error.toStdString();
        registry = Table::open(path, &error);
        EXPECT_TRUE(registry) << error.toStdString();
    }
    QString dir() const { return m_dir.path(); }

    // ASSERT_TRUE ends only this helper, so the test continues with whatever files exist.
    void lists(const QStringList& names) const
    {
        QString error;
        ASSERT_TRUE(OldListBuilder::writeListsConfig(dir(), names, &error)) << error.toStdString();
    }
    void settings(const Settings& values) const
    {
        QString error;
        ASSERT_TRUE(OldListBuilder::writeSettingsConfig(dir(), values, &error)) << error.toStdString();
    }

    // Imports and expects success; returns the rows added.
    int import()
    {
        // count starts at -1, so an import that never sets it fails the comparison with rowCount.
        // That comparison holds only because the registry started empty and earlier imports in the
        // same test added nothing.
        QString error;
        int count = -1;
        EXPECT_TRUE(zt::importOldRegistry(dir(), *registry, &error, &count)) << error.toStdString();
        EXPECT_EQ(count, registry->rowCount());
        return count;
    }
    QString importError()
    {
        // No count pointer is passed here; only the failure and its message matter.
        QString error;
        EXPECT_FALSE(zt::importOldRegistry(dir(), *registry, &error));
        return error;
    }

    // Each row's values of these fields, in order.
    QList<QVariantList> rows(const QStringList& fields)
    {
        QList<QVariantList> out;
        // Walks from the first row until atEnd, which leaves the cursor past the last row.
        for (registry->first(); !registry->atEnd(); registry->next()) {
            QVariantList row;
            for (const QString& f : fields)
                row.append(registry->value(f));
            out.append(row);
        }
        return out;
    }

    std::unique_ptr<Table> registry;

private:
    TempFolder m_dir;
};

// Sets the process locale for one test and puts the old one back.
class LocaleScope {
public:
    // m_saved is default-constructed before this body runs, so it holds the locale that was in
    // effect until now.
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

// The four amount fields that fall back together when any one of them fails to parse.
const QStringList kAmountFields{"DEFTAX", "DEFNMUP", "DEFRMUP", "APBUYPRICE"};

TEST(OldRegistryImport, NoConfigurationFilesImportNothing)
{
    Program p;
    EXPECT_EQ(p.import(), 0);
    // Settings alone name no list either.
    p.settings({{"CalcMeth", "2"}});
    EXPECT_EQ(p.import(), 0);
    // Nor does a list file without the section.
    QDir(p.dir()).mkdir("Price Lists");
    // The list file exists, but its only section is [Other] rather than [PriceLists].
    writeFile(p.dir() + "/Price Lists/ZT2001.Cfg", "[Other]\r\nList0=A\r\n");
    EXPECT_EQ(p.import(), 0);
}

TEST(OldRegistryImport, ListsWithoutSettingsTakeTheDefaults)
{
    Program p;
    p.lists({"Shop"});
    ASSERT_EQ(p.import(), 1);
    Table& r = *p.registry;
    ASSERT_TRUE(r.first());
    EXPECT_EQ(r.text(u"PLNAME"), "Shop");
    // The first list's folder is always Default, with backslashes and a trailing one.
    EXPECT_EQ(r.text(u"DBPATH"), "Price Lists\\Default\\");
    EXPECT_EQ(r.integer(u"NEXTOPTID"), 0);
    EXPECT_EQ(r.integer(u"NEXTCATID"), 0);
    EXPECT_EQ(r.integer(u"TAXOPTION"), 0);
    EXPECT_EQ(r.text(u"UGVERSION"), "1");
    EXPECT_EQ(r.integer(u"CALCMETH"), 1);
    EXPECT_EQ(r.text(u"BWGHT"), "g");
    EXPECT_EQ(r.text(u"MWGHT"), "Kg");
    EXPECT_EQ(r.number(u"BPERMWGHT"), 1000);
    EXPECT_EQ(r.text(u"RNSHIPOPT"), "F00F00");
    EXPECT_EQ(r.number(u"DEFTAX"), 20);
    EXPECT_EQ(r.number(u"DEFNMUP"), 20);
    EXPECT_EQ(r.number(u"DEFRMUP"), 10);
    EXPECT_EQ(r.number(u"APBUYPRICE"), 1);
    EXPECT_EQ(r.integer(u"DEFNSHIP"), 0);
    EXPECT_EQ(r.integer(u"DEFRSHIP"), 0);
    EXPECT_EQ(r.number(u"DEFWEIGHT"), 1);
    EXPECT_EQ(r.number(u"DEFQWEIGHT"), 1);
    EXPECT_EQ(r.integer(u"DEFQTYPE"), 2);
    EXPECT_EQ(r.text(u"APTHUMB"), "");
    EXPECT_FALSE(r.logical(u"APBOTH"));
    EXPECT_FALSE(r.logical(u"APNSPEC"));
    EXPECT_FALSE(r.logical(u"APRSPEC"));
    EXPECT_EQ(r.text(u"APURLADDR"), "");
    EXPECT_EQ(r.integer(u"APSDESC"), 0);
    // Every field is set: the zeros and empty flags are values, not nulls.
    for (const char16_t* f : {u"NEXTOPTID", u"TAXOPTION", u"DEFNSHIP", u"APSDESC", u"APBOTH"})
        EXPECT_FALSE(r.isNull(QStringView(f))) << QString::fromUtf16(f).toStdString();
}

TEST(OldRegistryImport, EveryRowGetsEverySetting)
{
    Program p;
    p.lists({"Caf\u00e9 \u20ac", "Second", "Third"});
    // The settings show how values are read. Surrounding blanks and double or single quotes are
    // stripped ("  oz  " becomes oz, "\"lb\"" becomes lb). "5junk" gives 5. For the flags, "7"
    // reads as true and "0" as false. The unknown key is ignored. With no shipping file RNSHIPOPT
    // is "F00F00".
    p.settings({{"Upg", "1e"},
                {"CalcMeth", "3"},
                {"BWght", "  oz  "},
                {"MWght", "\"lb\""},
                {"BperM", "16"},
                {"DefTax", "12.5"},
                {"DefNMarkup", "35"},
                {"DefRMarkup", "  7.25 "},
                {"ApBuyPrice", "0.5"},
                {"DefNShip", "4"},
                {"DefRShip", "5junk"},
                {"DefWgt", "250"},
                {"DefQtyWgt", "-3"},
                {"DefQtyType", "1"},
                {"ApThumb", "thumb.gif"},
                {"ApBoth", "1"},
                {"ApNSpec", "0"},
                {"ApRSpec", "7"},
                {"ApURL", "'http://example.com/a b'"},
                {"ShortDesc", "1"},
                {"Unrelated", "ignored"}});
    ASSERT_EQ(p.import(), 3);
    const QStringList fields{"PLNAME",    "UGVERSION",  "CALCMETH", "BWGHT",      "MWGHT",    "BPERMWGHT",
                             "DEFTAX",    "DEFNMUP",    "DEFRMUP",  "APBUYPRICE", "DEFNSHIP", "DEFRSHIP",
                             "DEFWEIGHT", "DEFQWEIGHT", "DEFQTYPE", "APTHUMB",    "APBOTH",   "APNSPEC",
                             "APRSPEC",   "APURLADDR",  "APSDESC",  "RNSHIPOPT"};
    const auto rows = p.rows(fields);
    ASSERT_EQ(rows.size(), 3);
    const QStringList names{"Caf\u00e9 \u20ac", "Second", "Third"};
    for (int i = 0; i < 3; ++i) {
        const QVariantList expected{
            names[i], "1e",    3.0,   "oz", "lb", 16.0,        12.5, 35.0,  7.25, 0.5,
            4.0,      5.0,     250.0, -3.0, 1.0,  "thumb.gif", true, false, true, "http://example.com/a b",
            1.0,      "F00F00"};
        for (int f = 0; f < fields.size(); ++f) {
            const QVariant got = rows[i][f];
            if (expected[f].typeId() == QMetaType::Double)
                EXPECT_EQ(got.toDouble(), expected[f].toDouble()) << i << " " << fields[f].toStdString();
            else
                EXPECT_EQ(got, expected[f])
                    << i << " " << fields[f].toStdString() << ": " << got.toString().toStdString();
        }
    }
}

TEST(OldRegistryImport, ListNamesEndAtTheFirstMissingOrEmptyKey)
{
    struct Case {
        QByteArray file;
        QStringList expected;
    };
    // Names are read from List0 up and stop at the first missing key, the first empty value, a
    // blank-only value or a quoted empty value. With no List0 there are no names. Section and key
    // names match without regard to case, and the keys' order in the file does not matter. When
    // the section repeats, only its first occurrence is read.
    const Case cases[] = {
        {"[PriceLists]\r\nList0=A\r\nList1=B\r\nList2=\r\nList3=D\r\n", {"A", "B"}},
        {"[PriceLists]\r\nList0=A\r\nList2=C\r\n", {"A"}},
        {"[PriceLists]\r\nList1=B\r\n", {}},
        {"[PriceLists]\r\nList0=A\r\nList1=   \r\nList2=C\r\n", {"A"}},
        {"[PriceLists]\r\nList0=A\r\nList1=\"\"\r\nList2=C\r\n", {"A"}},
        {"[pricelists]\r\nLIST1=B\r\nlist0=A\r\n", {"A", "B"}},
        {"[PriceLists]\r\nList0=A\r\n[PriceLists]\r\nList1=B\r\n", {"A"}},
    };
    for (const Case& c : cases) {
        Program p;
        QDir(p.dir()).mkdir("Price Lists");
        writeFile(p.dir() + "/Price Lists/ZT2001.Cfg", c.file);
        p.import();
        QStringList names;
        for (const QVariantList& row : p.rows({"PLNAME"}))
            names.append(row[0].toString());
        EXPECT_EQ(names, c.expected) << c.file.toStdString();
    }
}

// DBPATH comes from the row's index, not its name: index 0 is Default and index i is "List i", so
// 10 and 11 keep both digits.
TEST(OldRegistryImport, FolderOfEachListWithBackslashes)
{
    Program p;
    QStringList names;
    for (int i = 0; i < 12; ++i)
        names.append(QStringLiteral("List number %1").arg(i));
    p.lists(names);
    ASSERT_EQ(p.import(), 12);
    const auto rows = p.rows({"DBPATH", "PLNAME"});
    ASSERT_EQ(rows.size(), 12);
    EXPECT_EQ(rows[0][0], "Price Lists\\Default\\");
    EXPECT_EQ(rows[1][0], "Price Lists\\List 1\\");
    EXPECT_EQ(rows[2][0], "Price Lists\\List 2\\");
    EXPECT_EQ(rows[10][0], "Price Lists\\List 10\\");
    EXPECT_EQ(rows[11][0], "Price Lists\\List 11\\");
    EXPECT_EQ(rows[11][1], "List number 11");
}

TEST(OldRegistryImport, OneBadNumberTextGivesAllFourTheirFallbacks)
{
    struct Case {
        const char* key;
        const char* value;
    };
    // Each case spoils one of the four amounts, and the row must then hold 20, 20, 10 and 1 for
    // all four. Unlike "5junk" for DefRShip, these amount texts are not cut back to a leading
    // number. Grouped digits, a percent sign, inf and nan are all rejected.
    const Case cases[] = {
        {"DefTax", "abc"},     {"DefNMarkup", "12,5"}, {"DefRMarkup", ""},    {"ApBuyPrice", "1.2.3"},
        {"DefTax", "1,000.5"}, {"ApBuyPrice", "5%"},   {"DefRMarkup", "inf"}, {"DefNMarkup", "nan"},
    };
    for (const Case& c : cases) {
        Program p;
        p.lists({"A"});
        Settings s{{"DefTax", "17.5"}, {"DefNMarkup", "30"}, {"DefRMarkup", "15"}, {"ApBuyPrice", "2"}};
        for (auto& pair : s) {
            if (pair.first == QLatin1String(c.key))
                pair.second = QString::fromLatin1(c.value);
        }
        p.settings(s);
        ASSERT_EQ(p.import(), 1) << c.key << "=" << c.value;
        const QVariantList expected{20.0, 20.0, 10.0, 1.0};
        EXPECT_EQ(p.rows(kAmountFields).value(0), expected) << c.key << "=" << c.value;
    }
}

TEST(OldRegistryImport, NumberTextsFollowTheLocaleDecimalSeparator)
{
    // LocaleScope puts the earlier default locale back when this test ends.
    const LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    {
        Program p;
        p.lists({"A"});
        // With the German locale a comma is the decimal separator, so "17,5" gives 17.5 and
        // "2,125" gives 2.125.
        p.settings({{"DefTax", "17,5"}, {"DefNMarkup", "30"}, {"DefRMarkup", "0,25"}, {"ApBuyPrice", "2,125"}});
        ASSERT_EQ(p.import(), 1);
        EXPECT_EQ(p.rows(kAmountFields).value(0), (QVariantList{17.5, 30.0, 0.25, 2.125}));
    }
    {
        // A point is no decimal separator here, and a group separator is no part of a number.
        for (const char* tax : {"17.5", "1.017,5"}) {
            Program p;
            p.lists({"A"});
            p.settings({{"DefTax", tax}, {"DefNMarkup", "30"}, {"DefRMarkup", "0,25"}, {"ApBuyPrice", "2"}});
            ASSERT_EQ(p.import(), 1);
            EXPECT_EQ(p.rows(kAmountFields).value(0), (QVariantList{20.0, 20.0, 10.0, 1.0})) << tax;
        }
    }
    {
        // Without the settings file the defaults are texts with a point: they fail here, and the
        // fallbacks are the same numbers.
        Program p;
        p.lists({"A"});
        ASSERT_EQ(p.import(), 1);
        EXPECT_EQ(p.rows(kAmountFields).value(0), (QVariantList{20.0, 20.0, 10.0, 1.0}));
    }
}

// Folder, file, section and key names are matched without regard to case. Here the settings file
// is ZANTROVE2001.CFG with an upper-case section and key.
TEST(OldRegistryImport, FilesAreFoundWithoutRegardToCase)
{
    Program p;
    QDir(p.dir()).mkdir("PRICE LISTS");
    writeFile(p.dir() + "/PRICE LISTS/zt2001.cfg", "[PriceLists]\r\nList0=Upper folder\r\n");
    writeFile(p.dir() + "/ZANTROVE2001.CFG", "[SETTINGS]\r\nCALCMETH=2\r\n");
    ASSERT_EQ(p.import(), 1);
    EXPECT_EQ(p.rows({"PLNAME", "CALCMETH"}).value(0), (QVariantList{"Upper folder", 2.0}));
}

TEST(OldRegistryImport, ValuesTheRegistryCannotHoldStopBeforeAnyRow)
{
    {
        // The third name is too long: not even the first two are added.
        Program p;
        // A 41-character name is too long for the field. The import checks all names first, so no
        // row is added, and the error names both the key List2 and the file.
        p.lists({"A", "B", QString(41, QLatin1Char('x'))});
        const QString error = p.importError();
        EXPECT_TRUE(error.contains("List2")) << error.toStdString();
        EXPECT_TRUE(error.contains("ZT2001.Cfg")) << error.toStdString();
        EXPECT_EQ(p.registry->rowCount(), 0);
        // Browse state shows that no row was left half-inserted.
        EXPECT_EQ(p.registry->state(), Table::State::Browse);
    }
    {
        // A setting too wide for its field fails on the first row, which is not posted.
        Program p;
        p.lists({"A", "B"});
        // "12345" is too wide for CALCMETH. The error names the field, and the first row is never
        // posted.
        p.settings({{"CalcMeth", "12345"}});
        const QString error = p.importError();
        EXPECT_TRUE(error.contains("CALCMETH")) << error.toStdString();
        EXPECT_EQ(p.registry->rowCount(), 0);
        EXPECT_EQ(p.registry->state(), Table::State::Browse);
    }
    {
        Program p;
        p.lists({"A"});
        // A folder with the settings file's name cannot be read as a file. The import fails with
        // an error naming that file.
        QDir(p.dir()).mkdir("Zantrove2001.Cfg"); // a folder where the file should be
        const QString error = p.importError();
        EXPECT_TRUE(error.contains("Zantrove2001.Cfg")) << error.toStdString();
        EXPECT_EQ(p.registry->rowCount(), 0);
    }
}

TEST(OldRegistryImport, RegistryOpensInPython3Dbf)
{
    Program p;
    p.lists({"Caf\u00e9", "Two"});
    p.settings({{"DefTax", "12.5"}, {"ApBoth", "1"}, {"Upg", "1e"}});
    ASSERT_EQ(p.import(), 2);
    const QString path = p.registry->path();
    // Closes the registry so the external reader sees all of the rows written.
    p.registry.reset();
    const auto r = zt::test::runPythonPeer("dbfpeer.py", {"dump", path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(r.out).object().value("rows").toArray();
    ASSERT_EQ(rows.size(), 2);
    const QJsonObject first = rows[0].toObject();
    EXPECT_EQ(first.value("PLNAME").toString(), QString::fromUtf8("Caf\u00e9"));
    EXPECT_EQ(first.value("DBPATH").toString(), "Price Lists\\Default\\");
    EXPECT_EQ(first.value("DEFTAX").toDouble(), 12.5);
    EXPECT_EQ(first.value("APBOTH").toBool(), true);
    EXPECT_EQ(first.value("UGVERSION").toString(), "1e");
    EXPECT_EQ(first.value("RNSHIPOPT").toString(), "F00F00");
    // The second list's folder comes from its index, as "List 1".
    EXPECT_EQ(rows[1].toObject().value("DBPATH").toString(), "Price Lists\\List 1\\");
}

} // namespace
