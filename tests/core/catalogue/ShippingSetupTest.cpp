// The shipping options of RNSHIPOPT: reading a side's three characters, changing one of
// them and saving the registry row, and the range limit.
#include "support/SampleList.h"

#include "core/catalogue/ShippingSetup.h"

#include <gtest/gtest.h>

using namespace zt;
using zt::test::SampleList;
namespace SS = zt::ShippingSetup;

namespace {

// Each side owns three characters of RNSHIPOPT: retail characters 0–2 and reseller 3–5. In each
// triple, the first is T or F for weight based, the second the grouping digit and the third the
// cost mode. Text past six characters is dropped. Missing characters are filled from "F00F00", so
// "T1" with reseller cost mode 1 becomes "T10" then "F01", giving "T10F01".
TEST(ShippingSetup, AnOptionReplacesOnlyItsSidesCharacter)
{
    const struct {
        const char* stored;
        ShopSide side;
        SS::Option option;
        int value;
        const char* expected;
    } cases[] = {
        {"F00F00", ShopSide::Retail, SS::Option::WeightBased, 1, "T00F00"},
        {"T11T11", ShopSide::Retail, SS::Option::WeightBased, 0, "F11T11"},
        {"F00F00", ShopSide::Retail, SS::Option::Grouping, 1, "F10F00"},
        {"F00F00", ShopSide::Retail, SS::Option::CostMode, 1, "F01F00"},
        {"F00F00", ShopSide::Reseller, SS::Option::WeightBased, 1, "F00T00"},
        {"F00F00", ShopSide::Reseller, SS::Option::Grouping, 1, "F00F10"},
        {"T11T11", ShopSide::Reseller, SS::Option::CostMode, 0, "T11T10"},
        // Only the first six characters; missing ones as a new list has them.
        {"F00F00XY", ShopSide::Retail, SS::Option::Grouping, 0, "F00F00"},
        {"T1", ShopSide::Reseller, SS::Option::CostMode, 1, "T10F01"},
        {"", ShopSide::Retail, SS::Option::WeightBased, 1, "T00F00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SS::withOption(QString::fromLatin1(c.stored), c.side, c.option, c.value),
                  QString::fromLatin1(c.expected))
            << c.stored << " side " << static_cast<int>(c.side) << " option " << static_cast<int>(c.option);
}

// Only an upper-case T counts as weight based. A non-digit, or a missing character, where the
// chosen side expects a digit fails with a message quoting it; the missing one appears as ''. The
// X in "F0XF00" lies in the retail triple, so reading the reseller side succeeds.
TEST(ShippingSetup, ReadingNeedsDigitsWhereDigitsBelong)
{
    SS::SideOptions o;
    QString error;
    ASSERT_TRUE(SS::readOptions(QStringLiteral("T10F01"), ShopSide::Retail, &o, &error));
    EXPECT_TRUE(o.weightBased);
    EXPECT_EQ(o.grouping, 1);
    EXPECT_EQ(o.costMode, 0);
    ASSERT_TRUE(SS::readOptions(QStringLiteral("T10F01"), ShopSide::Reseller, &o, &error));
    EXPECT_FALSE(o.weightBased);
    EXPECT_EQ(o.grouping, 0);
    EXPECT_EQ(o.costMode, 1);
    // Anything but "T" is not weight based.
    ASSERT_TRUE(SS::readOptions(QStringLiteral("t00x00"), ShopSide::Reseller, &o, &error));
    EXPECT_FALSE(o.weightBased);

    EXPECT_FALSE(SS::readOptions(QStringLiteral("F0XF00"), ShopSide::Retail, &o, &error));
    EXPECT_EQ(error, QStringLiteral("'X' is not a valid integer value"));
    EXPECT_FALSE(SS::readOptions(QStringLiteral("F00F0"), ShopSide::Reseller, &o, &error));
    EXPECT_EQ(error, QStringLiteral("'' is not a valid integer value"));
    EXPECT_TRUE(SS::readOptions(QStringLiteral("F0XF00"), ShopSide::Reseller, &o, &error));
}

// Grouping 1 and then weight based on the reseller side turn the new list's "F00F00" into
// "F00T10". The registry is back in Browse, and reopening the file read-only shows the value is
// already on disk.
TEST(ShippingSetup, SavingWritesTheRegistryRowAtOnce)
{
    SampleList list;
    ASSERT_TRUE(list.setUp()) << qPrintable(list.error());
    QString error;
    ASSERT_TRUE(SS::saveOption(list.registry(), ShopSide::Reseller, SS::Option::Grouping, 1, &error))
        << qPrintable(error);
    ASSERT_TRUE(SS::saveOption(list.registry(), ShopSide::Reseller, SS::Option::WeightBased, 1, &error));
    EXPECT_EQ(list.registry().state(), Table::State::Browse);

    // A fresh look at the file.
    auto registry =
        Table::open(list.data().paths().native(QStringLiteral("Db-d\\Sequences.Dbf")), &error, Table::Access::ReadOnly);
    ASSERT_TRUE(registry) << qPrintable(error);
    ASSERT_TRUE(registry->first());
    EXPECT_EQ(registry->text(u"RNSHIPOPT"), QStringLiteral("F00T10"));
}

// Adding is allowed while fewer than six ranges exist.
TEST(ShippingSetup, SixRangesAtMost)
{
    EXPECT_TRUE(SS::canAddRange(0));
    EXPECT_TRUE(SS::canAddRange(5));
    EXPECT_FALSE(SS::canAddRange(6));
    EXPECT_FALSE(SS::canAddRange(7));
}

} // namespace
