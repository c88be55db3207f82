// CommandLine: QCommandLineParser reading words the way zantrove-cli reads them.
#include "cli/CommandLine.h"

#include "support/TestUtil.h"

#include <gtest/gtest.h>

using zt::cli::CommandLine;

namespace {

// A parser with one option that takes a FILE value (info) and one flag. Every call to parse
// replaces the results of the one before, which lets a single object be reused across parses.
CommandLine makeLine()
{
    return CommandLine(QStringLiteral("usage: test"),
                       {QCommandLineOption(QStringLiteral("info"), QString(), QStringLiteral("FILE")),
                        QCommandLineOption(QStringLiteral("flag"))});
}

TEST(CommandLine, OnlyWordsWithTwoDashesAreOptions)
{
    CommandLine line = makeLine();
    ASSERT_TRUE(line.parse({"-x", "--flag", "-", "--info", "--not-an-option", "last"})) << line.error().toStdString();
    // "-x" and "-" have a single dash, so they stay arguments and are kept in the order given.
    EXPECT_EQ(line.arguments(), QStringList({"-x", "-", "last"}));
    EXPECT_TRUE(line.isSet(QStringLiteral("flag")));
    // An option's value is the next word, even when that word starts with two dashes.
    EXPECT_EQ(line.value(QStringLiteral("info")), QStringLiteral("--not-an-option"));
}

TEST(CommandLine, ValuesComeBackAsGivenAndTheLastOneCounts)
{
    CommandLine line = makeLine();
    ASSERT_TRUE(line.parse({"--info", "-a", "--info", "--", "--info", "--b=c"}));
    // values keeps every value in order, including "--" and "--b=c", while value gives only the
    // last.
    EXPECT_EQ(line.values(QStringLiteral("info")), QStringList({"-a", "--", "--b=c"}));
    EXPECT_EQ(line.value(QStringLiteral("info")), QStringLiteral("--b=c"));
}

TEST(CommandLine, FaultsAreToldInTheProgramsWords)
{
    const struct {
        QStringList words;
        const char* error;
    } cases[] = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"a", "--"}, "unknown option \"--\""},
        {{"--info=f"}, "unknown option \"--info=f\""},
        {{"--flag=1"}, "unknown option \"--flag=1\""},
        {{"---x"}, "unknown option \"---x\""},
        {{"a", "--info"}, "--info needs a value"},
        {{"--bogus", "--info"}, "unknown option \"--bogus\""},
    };
    // A new parser for each case, so the error checked is the one this case produced.
    for (const auto& c : cases) {
        CommandLine line = makeLine();
        EXPECT_FALSE(line.parse(c.words)) << c.error;
        EXPECT_EQ(line.error(), QString::fromUtf8(c.error));
    }
}

TEST(CommandLine, OptionsBeforeTheFirstArgumentOnly)
{
    CommandLine line = makeLine();
    // From the first non-option word on, every word is an argument, even "--bogus", which would
    // otherwise fail.
    line.stopOptionsAtFirstArgument();
    ASSERT_TRUE(line.parse({"--flag", "-cmd", "--info", "x", "--bogus"}));
    EXPECT_EQ(line.arguments(), QStringList({"-cmd", "--info", "x", "--bogus"}));
    EXPECT_FALSE(line.isSet(QStringLiteral("info")));
}

TEST(CommandLine, StopsAtTheFirstWordThatMeetsTheCheck)
{
    // The check runs as words are read; once it returns true, parsing stops and the remaining
    // words are never read.
    const auto twoArguments = [](const CommandLine& read) { return read.arguments().size() > 1; };
    CommandLine line = makeLine();
    ASSERT_TRUE(line.parse({"a", "b", "--bogus"}, twoArguments));
    EXPECT_TRUE(line.stopped());

    // Here "--bogus" comes before the second argument, so it is reached before the check can stop
    // parsing.
    ASSERT_FALSE(line.parse({"a", "--bogus", "b"}, twoArguments));
    EXPECT_FALSE(line.stopped());
    EXPECT_EQ(line.error(), QStringLiteral("unknown option \"--bogus\""));

    // A value is not missing while its word is still to come.
    ASSERT_TRUE(
        line.parse({"--info", "a", "b"}, [](const CommandLine& read) { return read.isSet(QStringLiteral("info")); }));
    // The check holds as soon as --info has its value "a", so "b" is never read.
    EXPECT_TRUE(line.stopped());
    EXPECT_EQ(line.value(QStringLiteral("info")), QStringLiteral("a"));
    ASSERT_TRUE(line.parse({"--info", "a"}, twoArguments));
    // Running out of words without the check holding still succeeds, but stopped stays false.
    EXPECT_FALSE(line.stopped());
}

} // namespace
