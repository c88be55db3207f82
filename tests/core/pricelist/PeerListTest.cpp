// A list folder whose tables were all written by other tools (python3-dbf and pxlib) opens
// and shows its prices.
#include "core/base/UserMessages.h"
#include "core/pricelist/ListOperations.h"
#include "core/pricelist/PriceListStore.h"
#include "support/ProgramFolder.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace zt;
using zt::test::ProgramFolder;

namespace {

// Answers every question with yes and drops every other message, so openPriceList runs with no one
// at the screen.
class NoMessages : public UserMessages {
public:
    void error(const QString&) override {}
    void information(const QString&) override {}
    void message(const QString&) override {}
    bool question(const QString&) override { return true; }
};

// python3-dbf's field list for a dBASE table of the list.
QString dbfSpec(const FieldList& fields)
{
    // Builds one spec per field in schema order: character fields as "NAME C(width)", numeric as
    // "NAME N(width,decimals)", any other type as the name and its type letter, joined with "; ".
    QStringList specs;
    for (const FieldDef& f : fields) {
        switch (f.type) {
        case 'C': specs.append(QStringLiteral("%1 C(%2)").arg(f.name).arg(f.width)); break;
        case 'N': specs.append(QStringLiteral("%1 N(%2,%3)").arg(f.name).arg(f.width).arg(f.decimals)); break;
        default: specs.append(QStringLiteral("%1 %2").arg(f.name, QString(QLatin1Char(f.type)))); break;
        }
    }
    return specs.join(QStringLiteral("; "));
}

void writeDbf(const QString& path, ListTable column, const QJsonArray& rows)
{
    // The field spec and the rows go to dbfpeer.py's create command as one compact JSON argument;
    // a non-zero exit fails with the tool's stderr.
    const QJsonObject spec{{"fields", dbfSpec(ListSchema::fields(column))}, {"rows", rows}};
    const auto r = zt::test::runPythonPeer(
        QStringLiteral("dbfpeer.py"),
        {QStringLiteral("create"), path, QString::fromUtf8(QJsonDocument(spec).toJson(QJsonDocument::Compact))});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
}

// pxpeer's input: a tab-separated field line, then the rows.
void writeDb(const QString& folder, const QString& path, ListTable column, const QStringList& rows)
{
    QStringList header;
    // Alphanumeric fields carry their width, as "NAME:A:width"; other types give only "NAME:type".
    for (const FieldDef& f : ListSchema::fields(column))
        header.append(f.type == 'A' ? QStringLiteral("%1:A:%2").arg(f.name).arg(f.width)
                                    : QStringLiteral("%1:%2").arg(f.name, QString(QLatin1Char(f.type))));
    // The input goes to a file in the list folder, is fed to pxpeer on stdin through /bin/sh, and
    // is removed afterwards.
    const QString input = QDir(folder).filePath(QStringLiteral("pxpeer-input.txt"));
    zt::test::writeFile(
        input, (header.join(QLatin1Char('\t')) + QLatin1Char('\n') + rows.join(QLatin1Char('\n')) + QLatin1Char('\n'))
                   .toUtf8());
    // Each path is put in single quotes so the spaces in folder names such as "Price Lists"
    // survive the shell.
    const auto r =
        zt::test::run(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"),
                       QStringLiteral("'%1' create '%2' < '%3'").arg(QStringLiteral(ZT_PXPEER_PATH), path, input)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile::remove(input);
}

TEST(PeerList, TablesWrittenByOtherToolsOpenAsAList)
{
    // The store starts closed so every table can be written by the other tools before the program
    // opens any of them.
    ProgramFolder folder(ProgramFolder::Store::Closed);
    ASSERT_TRUE(folder.ok()) << folder.error().toStdString();
    // This is the folder that the registry row's DBPATH below names.
    const QString list = folder.native(QStringLiteral("Price Lists\\Peer\\"));
    ASSERT_TRUE(QDir().mkpath(list));

    using namespace ListSchema;
    // Values follow the program's stored form: TAXRATE 1.2 is a multiplier for 20 % tax, and
    // NORMALMU 4 is a mark-up amount.
    writeDbf(list + QStringLiteral("PriceLst.Dbf"), ListTable::Products,
             {QJsonObject{{"CODE", "W1"},
                          {"PRODUCT", "Woolly hat"},
                          {"CATID", 3},
                          {"BUYPRICE", 8},
                          {"TAXRATE", 1.2},
                          {"NORMALMU", 4},
                          {"RESELLERMU", 2},
                          {"NSPEC", true},
                          {"OPTID1", 0},
                          {"OPTID2", -1},
                          {"OPTID3", -1},
                          {"OPTID4", -1},
                          {"PDESC", "Warm.\r\nHand made."},
                          {"DISPTYPE", 2}}});
    writeDbf(list + QStringLiteral("CatPics.Dbf"), ListTable::Categories,
             {QJsonObject{{"CATEGORY", "Hats"}, {"CATID", 3}, {"NABOUT", "Hats for cold days"}}});
    writeDbf(list + QStringLiteral("SelOpts.Dbf"), ListTable::OptionSets,
             {QJsonObject{{"OPTID", 0}, {"DISPTITLE", "Size"}, {"OPTIONS", "Small\r\nLarge"}}});
    writeDb(list, list + QStringLiteral("TaxRegions.db"), ListTable::TaxRegions, {QStringLiteral("Home\t20\tT\tT")});
    writeDb(list, list + QStringLiteral("TmpPriceDetails.db"), ListTable::PriceSheet,
            {QStringLiteral("0\t0\t0\t1\t0\t0\t0\t0\tF")});
    for (ListTable column : {ListTable::RetailDeliveryMethods, ListTable::ResellerDeliveryMethods})
        writeDb(list, list + fileName(ListNameSet, column), column, {QStringLiteral("T\tPost\t2.5")});
    for (ListTable column : {ListTable::RetailPersonalDetails, ListTable::ResellerPersonalDetails})
        writeDb(list, list + fileName(ListNameSet, column), column, {QStringLiteral("T\tName\t40\t20")});
    for (ListTable column : {ListTable::RetailPaymentMethods, ListTable::ResellerPaymentMethods})
        writeDb(list, list + fileName(ListNameSet, column), column, {QStringLiteral("T\tCheque")});
    // Two shipping rows: bound 5, then -1 for the open-ended last range.
    for (ListTable column : {ListTable::RetailShipping, ListTable::ResellerShipping})
        writeDb(list, list + fileName(ListNameSet, column), column,
                {QStringLiteral("5\t0\t1\t2\t3\t4\t5\t6"), QStringLiteral("-1\t1\t2\t3\t4\t5\t6\t7")});

    // The store is opened only once every file of the list exists.
    ASSERT_TRUE(folder.openStore()) << folder.error().toStdString();
    PriceListStore& data = folder.data();
    QString error;
    Table& reg = *data.registry();
    // The registry row points at the list, uses calculation method 1 and shipping options
    // "F00F00", so neither side is weight based and ranges print as plain numbers.
    ASSERT_TRUE(reg.append() && reg.setValue(u"PLNAME", QStringLiteral("Peer")) &&
                reg.setValue(u"DBPATH", QStringLiteral("Price Lists\\Peer\\")) &&
                reg.setValue(u"UGVERSION", QStringLiteral("2")) && reg.setValue(u"CALCMETH", 1) &&
                reg.setValue(u"RNSHIPOPT", QStringLiteral("F00F00")) && reg.post());
    NoMessages messages;
    ListOperations ops(data, messages);
    bool shown = false;
    // The third callback runs once the list is shown; shown records that it ran at all.
    const auto result =
        ops.openPriceList([] { return 0; }, nullptr,
                          [&] {
                              shown = true;
                              Table& prod = *data.table(ListTable::Products);
                              // CATID 3 matches the one category row, so the product is listed
                              // under it.
                              EXPECT_EQ(prod.rowCount(), 1); // under the current category
                              EXPECT_EQ(prod.text(u"PDESC"), "Warm.\r\nHand made.");
                              // Method 1 puts tax on the buy price: 8 + 4 + 8 × 0.2 = 13.6.
                              EXPECT_NEAR(prod.number(u"NPriceInc"), 13.6, 1e-9);
                              // The first range has bound 5 and nothing before it, so it reads "1
                              // to 5".
                              EXPECT_EQ(data.table(ListTable::RetailShipping)->text(u"CalcRange"), "1 to 5");
                              auto specials = data.openSpecials(&error);
                              ASSERT_TRUE(specials);
                              // NSPEC true makes W1 the only special.
                              EXPECT_TRUE(PriceListStore::firstSpecial(*specials));
                              EXPECT_EQ(specials->text(u"CODE"), "W1");
                              EXPECT_FALSE(PriceListStore::nextSpecial(*specials));
                          },
                          &error);
    EXPECT_EQ(result, ListOperations::Result::Done) << error.toStdString();
    EXPECT_TRUE(shown);
}

} // namespace
