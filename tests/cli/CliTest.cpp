/*
 * Runs the built zantrove-cli with an unknown command and expects status 1 and some stderr text.
 */
#include "support/TestUtil.h"

#include <gtest/gtest.h>

TEST(Cli, UnknownCommandFails)
{
    const auto r = zt::test::run(QStringLiteral(ZT_CLI_PATH), {QStringLiteral("no-such-command")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(r.err.isEmpty());
}
