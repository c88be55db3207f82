// The test helper that writes a list folder of the older version.
#include "support/OldListBuilder.h"
#include "core/pricelist/ListSchema.h"
#include "core/tables/Table.h"
#include "support/TestUtil.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using zt::OldShippingTable;
using zt::Table;
using zt::test::OldListBuilder;
using zt::test::TempFolder;

namespace {

// Opens read-only and records a failed open without stopping the test, so it returns null and each
// caller's ASSERT_TRUE ends the test there.
std::unique_ptr<Table> openTable(const QString& path)
{
    QString error;
    auto t = Table::open(path, &error, Table::Access::ReadOnly);
    EXPECT_TRUE(t) << error.toStdString();
    return t;
}

TEST(OldListBuilder, WritesTheOldTablesTheCheckoutTablesAndTheShippingFile)
{
    TempFolder dir;
    const QString folder = dir.file("Price Lists/Default");
    // Only the retail side is filled in. The read-back below checks the cost at [1][5] and the
    // rnShipOpt text the builder derives from this table.
    OldShippingTable shipping;
    shipping.retail.rangeCount = 2;
    shipping.retail.bounds = {10, 0, 0, 0, 0, 0};
    shipping.retail.costs[1][5] = 9.75;
    shipping.retail.weightBased = true;
    QString error;
    // The second category is given with the lower-case key "category" and is read back as "Paint"
    // under "Category", so the builder matches field keys without regard to case. Product B2 names
    // a category, Garden, that has no category row, and it is still written.
    ASSERT_TRUE(OldListBuilder(folder)
                    .addCategory({{"CATEGORY", "Tools"}, {"PICFILE", "tools.gif"}, {"NABOUT", "About\r\ntools"}})
                    .addCategory({{"category", "Paint"}})
                    .addProduct({{"CODE", "A1"},
                                 {"CATEGORY", "Tools"},
                                 {"PRODUCT", "Hammer"},
                                 {"BUYPRICE", 12.5},
                                 {"NSHIP", 2},
                                 {"USEBOTH", true},
                                 {"PNAME1", "Size"},
                                 {"POPT1", "Small\r\nLarge"}})
                    .addProduct({{"CODE", "B2"}, {"CATEGORY", "Garden"}})
                    .setShipping(shipping)
                    .write(&error))
        << error.toStdString();

    // The second category was given no PicFile, so that field reads back as empty text. The CR LF
    // pair in NAbout survives the round trip.
    auto cats = openTable(folder + "/CatPics.Dbf");
    ASSERT_TRUE(cats);
    EXPECT_EQ(cats->fields().size(), zt::ListSchema::oldCategoryFields().size());
    ASSERT_EQ(cats->rowCount(), 2);
    ASSERT_TRUE(cats->first());
    EXPECT_EQ(cats->text(u"Category"), "Tools");
    EXPECT_EQ(cats->text(u"NAbout"), "About\r\ntools");
    ASSERT_TRUE(cats->next());
    EXPECT_EQ(cats->text(u"Category"), "Paint");
    EXPECT_EQ(cats->text(u"PicFile"), "");

    // PName2 was never set and reads back as empty text. POpt1 keeps its CR LF line break.
    auto products = openTable(folder + "/PriceLst.Dbf");
    ASSERT_TRUE(products);
    ASSERT_EQ(products->rowCount(), 2);
    ASSERT_TRUE(products->first());
    EXPECT_EQ(products->text(u"Product"), "Hammer");
    EXPECT_EQ(products->number(u"BuyPrice"), 12.5);
    EXPECT_EQ(products->integer(u"NShip"), 2);
    EXPECT_TRUE(products->logical(u"UseBoth"));
    EXPECT_EQ(products->text(u"POpt1"), "Small\r\nLarge");
    EXPECT_EQ(products->text(u"PName2"), "");

    // Covers three checkout tables for each of the two sides. Each must hold exactly one row whose
    // values equal checkoutRow for that table. Values are compared as strings, so a stored number
    // and its given text still match.
    for (zt::ListTable column : {zt::ListTable::RetailDeliveryMethods, zt::ListTable::RetailPersonalDetails,
                                 zt::ListTable::RetailPaymentMethods, zt::ListTable::ResellerDeliveryMethods,
                                 zt::ListTable::ResellerPersonalDetails, zt::ListTable::ResellerPaymentMethods}) {
        const QString name = zt::ListSchema::fileName(zt::ListSchema::ListNameSet, column);
        auto t = openTable(folder + "/" + name);
        ASSERT_TRUE(t) << name.toStdString();
        ASSERT_EQ(t->rowCount(), 1) << name.toStdString();
        ASSERT_TRUE(t->first());
        const QVariantMap row = OldListBuilder::checkoutRow(column);
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            EXPECT_EQ(t->value(it.key()).toString(), it.value().toString()) << name.toStdString();
    }

    OldShippingTable back;
    ASSERT_TRUE(OldShippingTable::read(folder + "/SHTable.Dat", &back, &error)) << error.toStdString();
    // The default layout gives a 520-byte file; the Short layout in the next test gives 512.
    EXPECT_EQ(QFile(folder + "/SHTable.Dat").size(), 520);
    EXPECT_EQ(back.retail.costs[1][5], 9.75);
    EXPECT_EQ(back.rnShipOpt(), "T00F00");

    // Only these files: no index files, no shipping files of the new layout.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name).join(' ').toStdString(),
              "CatPics.Dbf CatPics.Dbt NDMeth.db NPDet.db NPMeth.db PriceLst.Dbf PriceLst.Dbt RDMeth.db RPDet.db "
              "RPMeth.db SHTable.Dat");

    // The old product table as another dBASE reader sees it.
    const auto r = zt::test::runPythonPeer("dbfpeer.py", {"dump", folder + "/PriceLst.Dbf"});
    // The external reader must exit with 0. Its JSON holds a "rows" array keyed by the upper-case
    // field names.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(r.out).object().value("rows").toArray();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toObject().value("CATEGORY").toString(), "Tools");
    EXPECT_EQ(rows[0].toObject().value("POPT1").toString(), "Small\r\nLarge");
    EXPECT_EQ(rows[0].toObject().value("BUYPRICE").toDouble(), 12.5);
    EXPECT_EQ(rows[1].toObject().value("CATEGORY").toString(), "Garden");
}

TEST(OldListBuilder, ShortShippingFileOrNoneAndNoReplacing)
{
    TempFolder dir;
    QString error;
    ASSERT_TRUE(OldListBuilder(dir.file("short")).setShipping({}, OldShippingTable::Layout::Short).write(&error))
        << error.toStdString();
    // Shipping is given as an empty table, so only the Short layout decides the 512-byte size.
    EXPECT_EQ(QFile(dir.file("short/SHTable.Dat")).size(), 512);

    // Without setShipping no SHTable.Dat is written, and a product table with no rows is still
    // created.
    ASSERT_TRUE(OldListBuilder(dir.file("none")).write(&error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(dir.file("none/SHTable.Dat")));
    auto products = openTable(dir.file("none/PriceLst.Dbf"));
    ASSERT_TRUE(products);
    EXPECT_EQ(products->rowCount(), 0);
    // Releases the open product table before the same folder is written to again.
    products.reset();

    // A second write into a folder that already holds a list fails with a message instead of
    // replacing it. A product field unknown to the table also fails the write.
    EXPECT_FALSE(OldListBuilder(dir.file("none")).write(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(OldListBuilder(dir.file("bad")).addProduct({{"NOSUCHFIELD", 1}}).write(&error));
}

} // namespace
