#include "core/pricelist/ListSchema.h"

#include <gtest/gtest.h>

using namespace zt;

// A side's checkout and shipping tables are the files carrying the side's letter.
TEST(ListSchema, SideTablesAreTheFilesOfTheSidesLetter)
{
    const struct {
        ListTable (*table)(ShopSide);
        const char* stem; // after the side's letter
    } cases[] = {
        {ListSchema::deliveryMethods, "DMeth"},
        {ListSchema::personalDetails, "PDet"},
        {ListSchema::paymentMethods, "PMeth"},
        {ListSchema::shipping, "Ship"},
    };
    for (const auto& c : cases) {
        for (ShopSide side : {ShopSide::Retail, ShopSide::Reseller}) {
            EXPECT_EQ(ListSchema::fileName(ListSchema::ListNameSet, c.table(side)),
                      sideLetter(side) + QString::fromLatin1(c.stem) + QStringLiteral(".db"))
                << c.stem;
        }
    }
}

// Each table has its own stem in every name set, and only the first three are dBASE tables.
TEST(ListSchema, EveryTableHasItsOwnFile)
{
    for (auto set : {ListSchema::ListNameSet, ListSchema::SampleTemplateSet, ListSchema::EmptyTemplateSet}) {
        QStringList names;
        for (ListTable table : ListSchema::tableCopyOrder())
            names.append(ListSchema::fileName(set, table).toLower());
        names.removeDuplicates();
        EXPECT_EQ(names.size(), ListSchema::kTableCount) << set;
    }
    EXPECT_EQ(ListSchema::fileName(ListSchema::ListNameSet, ListTable::Products), QStringLiteral("PriceLst.Dbf"));
    EXPECT_EQ(ListSchema::fileName(ListSchema::ListNameSet, ListTable::PriceSheet),
              QStringLiteral("TmpPriceDetails.db"));
}
