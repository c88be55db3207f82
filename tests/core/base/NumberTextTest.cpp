// Numbers as plain text: the three roundings side by side.
#include "core/base/NumberText.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zt;

namespace {

// Each row is checked against all three formatters. Without decimals, formatPlainNumber gives the
// shortest text, so 1/3 prints 16 digits. With decimals, it rounds and drops trailing zeros, so
// 12.5 at 2 decimals stays "12.5". formatFixedNumber always keeps exactly that many places. The
// 2.675 row is where they part: plain rounding gives 2.67 and fixed gives 2.68.
TEST(NumberText, EachFormatterRoundsItsOwnWay)
{
    struct Case {
        double value;
        int decimals;
        const char* shortest; // formatPlainNumber(value)
        const char* rounded;  // formatPlainNumber(value, decimals)
        const char* fixed;    // formatFixedNumber(value, decimals)
    };
    // Negative zero and -0.001 rounded to 2 places both come out unsigned, as "0" or "0.00". 1e21
    // prints every digit in all three forms.
    const Case cases[] = {
        {0, 2, "0", "0", "0.00"},
        {-0.0, 2, "0", "0", "0.00"},
        {12.5, 2, "12.5", "12.5", "12.50"},
        {2.675, 2, "2.675", "2.67", "2.68"}, // the double lies just below 2.675
        {-0.001, 2, "-0.001", "0", "0.00"},
        {1.0 / 3, 6, "0.3333333333333333", "0.333333", "0.333333"},
        {1e21, 0, "1000000000000000000000", "1000000000000000000000", "1000000000000000000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatPlainNumber(c.value), QLatin1String(c.shortest)) << c.value;
        EXPECT_EQ(formatPlainNumber(c.value, c.decimals), QLatin1String(c.rounded)) << c.value;
        QByteArray fixed;
        ASSERT_TRUE(formatFixedNumber(c.value, c.decimals, &fixed)) << c.value;
        EXPECT_EQ(fixed, QByteArray(c.fixed)) << c.value;
    }

    // Infinity splits the three: the shortest form gives an empty string, the rounded form "inf",
    // and the fixed form fails.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(formatPlainNumber(inf), QString());
    EXPECT_EQ(formatPlainNumber(inf, 2), QLatin1String("inf"));
    // The buffer starts as "x" to prove that a failed formatFixedNumber leaves it unwritten.
    QByteArray untouched("x");
    EXPECT_FALSE(formatFixedNumber(inf, 2, &untouched));
    EXPECT_EQ(untouched, QByteArray("x"));
}

} // namespace
