// The emulator's start, frame loop and stop, run headless on the real binary: the configuration
// file it needs, the closing lines, the start banner, the key table cleared at install, the
// midnight wrap of the tick count, and the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

using e2e::runTavolen;
using e2e::ScratchDir;

const std::string title = "Tavolen version RC5 (29-11-99)";
constexpr std::array<std::uint8_t, 3> yellow = {255, 255, 0}; // palette entry 24

// The order is whatever directory_iterator gives, so callers compare only an empty or a one-name
// list.
std::vector<std::string> entriesOf(const ScratchDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// Standard output of a normal end: the title, a credits line, an empty line (no colour codes,
// as standard output is a pipe here).
void expectClosingLines(const std::string& out) {
    const auto lines = e2e::textLines(out);
    // T, LF, C, LF, LF splits into three lines, the last one empty. A failed ASSERT leaves only
    // this helper, not the test that called it, but keeps the indexing below within the list.
    ASSERT_EQ(lines.size(), 3u) << out;
    EXPECT_EQ(lines[0], title);
    EXPECT_FALSE(lines[1].empty());
    EXPECT_EQ(lines[1].find('\x1b'), std::string::npos);
    EXPECT_EQ(lines[2], "");
    // textLines also turns a lone CR into an empty line, so the final LF is checked by itself.
    EXPECT_EQ(out.back(), '\n');
}

TEST(Foundation, MissingConfigurationEndsTheRunWithError2AndWritesNothing) {
    ScratchDir dir;
    dir.write("script.txt", "1 shot early.png\n5 key down Escape\n");
    const auto result =
        runTavolen(dir, {"--headless", "--script", "script.txt", "--trace", "trace.csv", "--frames", "5"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("Runtime error 2 at TAVOLEN.INI (open)"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    // The script asks for a shot at tick 1 and the command line for a trace, yet neither may be
    // left behind: the script file must be the only entry.
    EXPECT_EQ(entriesOf(dir), std::vector<std::string>{"script.txt"});
}

TEST(Foundation, EscapeAtTick100EndsAfterFrame99WithTheClosingLines) {
    ScratchDir dir;
    dir.write("TAVOLEN.INI", e2e::standardIni());
    dir.write("script.txt", "# the run ends when Escape is seen after a frame\n100 key down Escape\n");
    // No --frames is given, so Escape alone has to end the run; if it did not, run would kill the
    // program at its time limit and report -2.
    const auto result = runTavolen(dir, {"--headless", "--script", "script.txt", "--trace", "trace.csv"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    expectClosingLines(result.out);
    EXPECT_EQ(result.err, "");
    const e2e::Trace trace(dir.read("trace.csv"));
    // Frames 0 to 99 come before the key at tick 100, which makes 100 rows. With the default start
    // tick, tick and frame number are the same.
    ASSERT_EQ(trace.frames(), 100u);
    for (std::size_t frame = 0; frame < trace.frames(); ++frame) {
        EXPECT_EQ(trace.at(frame, "frame"), static_cast<std::int64_t>(frame));
        EXPECT_EQ(trace.at(frame, "ticks"), static_cast<std::int64_t>(frame));
    }
    // A completed run leaves this file, and the tests of refused input look for its absence to
    // show that the run did not get that far.
    EXPECT_TRUE(dir.exists("Control.Dat"));
}

TEST(Foundation, BannerShowsInYellowAtTheFootForItsTimeThenGoesOut) {
    ScratchDir dir;
    dir.write("TAVOLEN.INI", e2e::standardIni());
    dir.write("script.txt", "1 shot banner.png\n80 shot later.png\n");
    const auto result = runTavolen(dir, {"--headless", "--script", "script.txt", "--frames", "90"});
    ASSERT_EQ(result.exitCode, 0) << result.err;

    const e2e::Shot banner = e2e::readShot(dir / "banner.png");
    ASSERT_EQ(banner.width, 320);
    ASSERT_EQ(banner.height, 200);
    const e2e::PixelBounds text = e2e::boundsOfColour(banner, yellow);
    EXPECT_GT(text.count, 20);
    EXPECT_EQ(text.left, 5);
    EXPECT_GE(text.top, 191);
    EXPECT_LE(text.bottom, 198);
    // The seven cells span pixels 5 to 60 and the seventh starts at 5 + 48 = 53, so the right edge
    // has to fall from 54 to 60.
    EXPECT_LE(text.right, 5 + 7 * 8 - 1); // seven characters of eight pixels
    EXPECT_GT(text.right, 5 + 6 * 8);     // the seventh is drawn
    EXPECT_EQ(e2e::litPixels(banner), text.count); // no card: nothing else lights

    const e2e::Shot later = e2e::readShot(dir / "later.png");
    EXPECT_EQ(e2e::litPixels(later), 0);
}

TEST(Foundation, EscapeHeldBeforeTheLoopCountsAsUpUntilItsNextMakeCode) {
    ScratchDir dir;
    dir.write("TAVOLEN.INI", e2e::standardIni());
    dir.write("held.txt", "0 key down Escape\n");
    auto result = runTavolen(dir, {"--headless", "--script", "held.txt", "--frames", "20", "--trace", "held.csv"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    expectClosingLines(result.out);
    // All 20 frames must run although Escape goes down at tick 0 and the script does not release
    // it.
    EXPECT_EQ(e2e::Trace(dir.read("held.csv")).frames(), 20u);

    // The typematic repeat of the held key is a new make code: that one ends the run.
    dir.write("repeat.txt", "0 key down Escape\n10 key down Escape\n");
    result = runTavolen(dir, {"--headless", "--script", "repeat.txt", "--frames", "20", "--trace", "repeat.csv"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The second key down comes at tick 10, after frames 0 to 9.
    EXPECT_EQ(e2e::Trace(dir.read("repeat.csv")).frames(), 10u);
}

TEST(Foundation, TheTickCountWrapsAtMidnightWithoutStallingTheLoop) {
    ScratchDir dir;
    dir.write("TAVOLEN.INI", e2e::standardIni());
    const auto result =
        runTavolen(dir, {"--headless", "--start-tick", "1573030", "--frames", "40", "--trace", "trace.csv"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const e2e::Trace trace(dir.read("trace.csv"));
    ASSERT_EQ(trace.frames(), 40u);
    for (std::size_t frame = 0; frame < 40; ++frame) {
        // Frame 9 is tick 1573039, the last of the day, and frame 10 is tick 0; frame 39, the
        // last, is tick 29.
        const std::int64_t expected = frame < 10 ? 1573030 + static_cast<std::int64_t>(frame)
                                                 : static_cast<std::int64_t>(frame) - 10;
        EXPECT_EQ(trace.at(frame, "ticks"), expected) << "frame " << frame;
    }
}

TEST(Foundation, TheBannerSetJustBeforeMidnightGoesOutAfterTheWrap) {
    ScratchDir dir;
    dir.write("TAVOLEN.INI", e2e::standardIni());
    // Script ticks count on from the start tick through midnight: 1573120 is 80 ticks past it,
    // 90 ticks after the banner was set.
    dir.write("script.txt", "1573035 shot before.png\n1573120 shot after.png\n");
    const auto result =
        runTavolen(dir, {"--headless", "--start-tick", "1573030", "--frames", "100", "--script", "script.txt"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The earlier shot proves that the banner was lit, without which a dark later shot would show
    // nothing.
    EXPECT_GT(e2e::boundsOfColour(e2e::readShot(dir / "before.png"), yellow).count, 20);
    EXPECT_EQ(e2e::litPixels(e2e::readShot(dir / "after.png")), 0);
}

struct IniCase {
    const char* name;
    std::string content;
    bool auto1; // whether the file still sets AUTO1, which moves player 1's vertical pot
};

// Each row pairs an odd file with whether AUTO1 should end up set, so the test shows not just that
// the program survives but also which settings it took.
std::vector<IniCase> badIniCases() {
    std::string junk;
    for (int i = 0; i < 4096; ++i) {
        // 131 is odd, so each run of 256 steps yields every byte value once, among them NUL, CR,
        // LF and Ctrl-Z. The first three are 7, 138 and 13.
        junk.push_back(static_cast<char>((i * 131 + 7) % 256));
    }
    std::string junkWithoutEnd = junk; // no Ctrl-Z, so the lines after it are read
    std::erase(junkWithoutEnd, '\x1a');
    const std::string megabyteLine(1 << 20, 'X');
    // standardIni sets AUTO1=0, so rows built on it need a later AUTO1=1 to be read. Reading stops
    // at Ctrl-Z: in the mid-line case the AUTO1=0 before it stands, and AUT cut off by it sets
    // nothing. The row with NULs inside lines passes its length, 11, because the string would
    // otherwise end at the first NUL; its literal is split so that \0 and 1 do not join into one
    // octal escape.
    return {
        {.name = "binary junk", .content = junk, .auto1 = false},
        {.name = "binary junk then settings", .content = junkWithoutEnd + "\r\n" + e2e::standardIni("AUTO1=1\r\n"), .auto1 = true},
        {.name = "NUL bytes", .content = std::string(1000, '\0') + "\r\n" + e2e::standardIni("AUTO1=1\r\n"), .auto1 = true},
        {.name = "NUL bytes inside lines", .content = std::string("AUTO1\0=\0" "1\r\n", 11), .auto1 = true},
        {.name = "a 1 MB line", .content = megabyteLine + "\r\n" + e2e::standardIni("AUTO1=1"), .auto1 = true},
        {.name = "a 1 MB line of a key", .content = "AUTO1=1" + megabyteLine, .auto1 = true},
        {.name = "no line end at all", .content = "AUTO1=1", .auto1 = true},
        {.name = "Ctrl-Z in mid-line", .content = e2e::standardIni("AUTO1=1\r\nAUTO1=0\x1a\r\nAUTO1=1\r\n"), .auto1 = false},
        {.name = "Ctrl-Z before the key", .content = e2e::standardIni("AUT\x1a" "O1=1\r\nAUTO1=1\r\n"), .auto1 = false},
        {.name = "empty", .content = "", .auto1 = false},
        {.name = "only line ends", .content = std::string(5000, '\r'), .auto1 = false},
    };
}

TEST(Foundation, BadConfigurationTextNeverCrashes) {
    for (const IniCase& row : badIniCases()) {
        SCOPED_TRACE(row.name);
        ScratchDir dir;
        dir.write("TAVOLEN.INI", row.content);
        const auto result = runTavolen(dir, {"--headless", "--frames", "3", "--trace", "trace.csv"});
        // A crash would show here as 128 plus the signal number. A failed ASSERT also skips the
        // remaining rows, and SCOPED_TRACE adds the row's name to the message.
        ASSERT_EQ(result.exitCode, 0) << result.err;
        expectClosingLines(result.out);
        const e2e::Trace trace(dir.read("trace.csv"));
        ASSERT_EQ(trace.frames(), 3u);
        // AUTO1 steers player 1's vertical pot after the ball (resting at 6200) in the first frame.
        if (row.auto1) {
            // Without AUTO1 the pot reads 500 in the first frame, so a different value shows that
            // the setting was taken.
            EXPECT_NE(trace.at(0, "p1Vertical"), 500);
        } else {
            EXPECT_EQ(trace.at(0, "p1Vertical"), 500);
        }
    }
}

struct ScriptCase {
    std::string script;
    int badLine;
};

TEST(Foundation, AScriptWithABadLineIsRefusedNamingTheLine) {
    const ScriptCase cases[] = {
        {"1 key down Escape\n2 kick down A\n", 2},
        {"# comment\n\nten key down A\n", 3},
        {"1 key down\n", 1},
        {"1 key sideways A\n", 1},
        {"1 key down NoSuchKey\n", 1},
        {"1 key down scan:0\n", 1},
        {"1 key down scan:128\n", 1},
        {"1 mouse 10\n", 1},
        {"1 mouse -1 5\n", 1},
        {"1 button middle down\n", 1},
        {"1 button left\n", 1},
        {"1 shot\n", 1},
        {"-5 key down A\n", 1},
        {"1 shot a.png\r\n2 shot b.png\r\n3\r\n", 3},
        {"1 key down A\n\x01\x02\xff\xfe\n", 2},
    };
    for (const ScriptCase& row : cases) {
        SCOPED_TRACE(row.script);
        ScratchDir dir;
        dir.write("TAVOLEN.INI", e2e::standardIni());
        dir.write("script.txt", row.script);
        const auto result = runTavolen(dir, {"--headless", "--script", "script.txt", "--frames", "2"});
        EXPECT_EQ(result.exitCode, 64);
        EXPECT_NE(result.err.find("line " + std::to_string(row.badLine)), std::string::npos) << result.err;
        // The first LF must also be the last character. An empty err would pass this too, since
        // npos equals 0 - 1 in size_t, but the check above rules that out.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
        EXPECT_FALSE(dir.exists("Control.Dat"));
        EXPECT_EQ(result.out, "");
    }
}

TEST(Foundation, AMissingScriptIsAUsageError) {
    ScratchDir dir;
    dir.write("TAVOLEN.INI", e2e::standardIni());
    const auto result = runTavolen(dir, {"--headless", "--script", "absent.txt", "--frames", "2"});
    // A script that cannot be found counts as bad usage, 64, unlike a missing TAVOLEN.INI or card
    // file, which ends the run with error 2.
    EXPECT_EQ(result.exitCode, 64);
    EXPECT_NE(result.err.find("absent.txt"), std::string::npos) << result.err;
    EXPECT_FALSE(dir.exists("Control.Dat"));
}

struct OptionCase {
    std::vector<std::string> args;
    std::string named; // what the message must name
};

TEST(Foundation, UnknownOptionsAndBadValuesExitWith64NamingThem) {
    // named is the offending value in some rows and the option in others: many must be quoted
    // back, whereas 0 need only be reported under --frames. 1573040 is one past the last tick of
    // the day, and --frames=3 is refused as a whole because a value has to be its own argument.
    const OptionCase cases[] = {
        {{"--headless", "--bogus"}, "--bogus"},
        {{"--frames=3"}, "--frames=3"},
        {{"--headless", "--frames", "many"}, "many"},
        {{"--headless", "--frames", "0"}, "--frames"},
        {{"--headless", "--frames"}, "--frames"},
        {{"--headless", "--seed", "-1"}, "--seed"},
        {{"--headless", "--start-tick", "1573040"}, "--start-tick"},
        {{"--headless", "--start-tick", "12x"}, "12x"},
        {{"--scale", "0"}, "--scale"},
        {{"--headless", "--script"}, "--script"},
        {{"--HEADLESS"}, "--HEADLESS"},
    };
    for (const OptionCase& row : cases) {
        SCOPED_TRACE(row.named);
        ScratchDir dir;
        dir.write("TAVOLEN.INI", e2e::standardIni());
        const auto result = runTavolen(dir, row.args);
        EXPECT_EQ(result.exitCode, 64);
        EXPECT_NE(result.err.find(row.named), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(dir.exists("Control.Dat"));
    }
}

TEST(Foundation, HelpAndVersionAnswerAndExitWithoutRunning) {
    ScratchDir dir; // no TAVOLEN.INI: neither needs one
    const auto help = runTavolen(dir, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option : {"--headless", "--script", "--frames", "--trace", "--seed", "--start-tick",
                               "--scale", "--fullscreen", "--version"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    const auto version = runTavolen(dir, {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_NE(version.out.find(title), std::string::npos) << version.out;
    EXPECT_TRUE(entriesOf(dir).empty());
}

TEST(Foundation, DoubleDashEndsTheOptionsAndOnlyTheFirstArgumentNamesTheCard) {
    ScratchDir dir;
    dir.write("TAVOLEN.INI", e2e::standardIni());
    // After "--" an option-like word is the card file's name.
    auto result = runTavolen(dir, {"--headless", "--frames", "2", "--", "--frames"});
    EXPECT_EQ(result.exitCode, 2);
    // Error 2 naming --frames shows that the word was tried as a file, as bad usage would have
    // given 64.
    EXPECT_NE(result.err.find("Runtime error 2 at --frames"), std::string::npos) << result.err;

    dir.write("card.txt", "2-4\n");
    // absent.txt does not exist and would cause error 2 if it were opened as a card, so exit code
    // 0 shows that arguments after the first are ignored.
    result = runTavolen(dir, {"--headless", "--frames", "2", "--trace", "trace.csv", "card.txt", "absent.txt",
                              "--", "more"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(e2e::Trace(dir.read("trace.csv")).at(1, "player2On"), 1); // card.txt was read
}

TEST(Foundation, ShotsAfterTheLastFrameAreNotWritten) {
    ScratchDir dir;
    dir.write("TAVOLEN.INI", e2e::standardIni());
    dir.write("script.txt", "3 shot in.png\n50 shot out.png\n");
    // Ten frames cover ticks 0 to 9, so the shot at 3 is due and the one at 50 is dropped without
    // an error.
    const auto result = runTavolen(dir, {"--headless", "--script", "script.txt", "--frames", "10"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(dir.exists("in.png"));
    EXPECT_FALSE(dir.exists("out.png"));
}

} // namespace
