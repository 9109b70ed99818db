/*
 * Tests parseCommandLine by passing it argument lists and looking at the CommandLine it returns.
 * Good lists must leave the error empty and fill in the fields; bad ones must put a one-line
 * message naming the culprit into the error. The cases also fix the defaults, the limits of the
 * numbers and how the card file is told from the options.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavolen {
namespace {

TEST(CommandLine, NoArgumentsRunTheWindowWithoutACard) {
    const CommandLine line = parseCommandLine({});
    EXPECT_TRUE(line.error.empty());
    EXPECT_FALSE(line.headless);
    EXPECT_FALSE(line.run.cardFile);
    EXPECT_FALSE(line.run.frameLimit);
    EXPECT_FALSE(line.seed);
    EXPECT_EQ(line.startTick, 0);
    EXPECT_EQ(line.scale, 3); // 960 x 720
}

TEST(CommandLine, EveryOptionTakesItsValue) {
    const CommandLine line =
        parseCommandLine({"--headless", "--script", "s.txt", "--frames", "3000", "--trace", "t.csv", "--seed",
                          "4294967295", "--start-tick", "1573039", "--scale", "5", "--fullscreen", "card.txt"});
    ASSERT_TRUE(line.error.empty()) << line.error;
    EXPECT_TRUE(line.headless);
    EXPECT_TRUE(line.fullscreen);
    EXPECT_EQ(line.scriptFile, "s.txt");
    EXPECT_EQ(line.run.frameLimit, 3000);
    EXPECT_EQ(line.run.traceFile, std::filesystem::path("t.csv"));
    EXPECT_EQ(line.seed, 4294967295u);
    EXPECT_EQ(line.startTick, 1573039);
    EXPECT_EQ(line.scale, 5);
    EXPECT_EQ(line.run.cardFile, std::filesystem::path("card.txt"));
}

TEST(CommandLine, TheFirstOtherArgumentNamesTheCardAndTheRestAreIgnored) {
    // Options still count after the card name. The last "--frames" stands behind "--", so it is
    // one more ignored argument and not an option that lacks its value.
    const CommandLine line = parseCommandLine({"first.txt", "--headless", "second.txt", "--", "--frames"});
    ASSERT_TRUE(line.error.empty()) << line.error;
    EXPECT_TRUE(line.headless);
    EXPECT_EQ(line.run.cardFile, std::filesystem::path("first.txt"));
    EXPECT_FALSE(line.run.frameLimit);
}

TEST(CommandLine, DoubleDashEndsTheOptions) {
    // Behind "--" even a known option is a plain argument: "--help" becomes the card file and
    // "--bogus" is ignored instead of refused.
    const CommandLine line = parseCommandLine({"--headless", "--", "--help", "--bogus"});
    ASSERT_TRUE(line.error.empty()) << line.error;
    EXPECT_FALSE(line.help);
    EXPECT_EQ(line.run.cardFile, std::filesystem::path("--help"));
}

TEST(CommandLine, AScriptMakesTheRunHeadless) {
    // The script alone is enough, without "--headless".
    EXPECT_TRUE(parseCommandLine({"--script", "s.txt"}).headless);
}

TEST(CommandLine, HelpAndVersion) {
    EXPECT_TRUE(parseCommandLine({"--help"}).help);
    EXPECT_TRUE(parseCommandLine({"--version"}).version);
    const std::string usage = usageText();
    // A list kept by hand: a new option has to be added here for its place in the usage text to be
    // checked.
    for (const char* option : {"--headless", "--script", "--frames", "--trace", "--seed", "--start-tick",
                               "--scale", "--fullscreen", "--help", "--version"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

struct BadCase {
    std::vector<std::string> args;
    // Text that must occur in the message: the option, or the refused value in its quotes.
    std::string named;
};

TEST(CommandLine, BadOptionsAndValuesGiveAMessageNamingThem) {
    // Option names are case-sensitive, so "--Frames" is unknown. A value that starts with a dash
    // is still taken as the value, which is why "-3" is quoted as a bad number. "3x" shows that
    // the whole text must be a number, and the 23-digit count that overflow is refused, not
    // wrapped.
    const BadCase cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--headless", "--Frames", "3"}, "--Frames"},
        {{"--frames"}, "--frames"},
        {{"--frames", "0"}, "'0'"},
        {{"--frames", "-3"}, "'-3'"},
        {{"--frames", "3x"}, "'3x'"},
        {{"--frames", ""}, "--frames"},
        {{"--seed", "4294967296"}, "'4294967296'"},
        {{"--seed", "-1"}, "--seed"},
        {{"--start-tick", "1573040"}, "'1573040'"},
        {{"--start-tick", "-1"}, "--start-tick"},
        {{"--scale", "0"}, "--scale"},
        {{"--scale", "17"}, "--scale"},
        {{"--trace"}, "--trace"},
        {{"--script"}, "--script"},
        {{"--frames", "99999999999999999999999"}, "--frames"},
    };
    for (const BadCase& row : cases) {
        const CommandLine line = parseCommandLine(row.args);
        EXPECT_NE(line.error.find(row.named), std::string::npos) << row.named << ": " << line.error;
        EXPECT_EQ(line.error.find('\n'), std::string::npos);
    }
}

// Written as a number so that a change to the constant, which callers see as the exit code, does
// not pass unnoticed.
TEST(CommandLine, TheUsageErrorCodeIs64) { EXPECT_EQ(usageExitCode, 64); }

} // namespace
} // namespace tavolen
