// The saved knob settings (Control.Dat), the key assignments file (KeyBoard.Dat) and the trace,
// on the real binary run headless.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

using e2e::runTavolen;
using e2e::ScratchDir;

// The lines follow settingColumns by position: 200 is p1Horizontal, 800 is p2Horizontal, and the
// last two hundreds are speed and wallTrim. The comparison covers the whole text, so the line end
// after the last value counts too.
const std::string defaultSettings = "200\r\n500\r\n500\r\n800\r\n500\r\n500\r\n100\r\n100\r\n";
// The lines of Control.Dat, the expected value lists and the tail of the trace header share this
// order, so a column moved here must move in all of them.
const std::vector<std::string> settingColumns = {"p1Horizontal", "p1Vertical", "p1English", "p2Horizontal",
                                                 "p2Vertical",   "p2English",  "speed",     "wallTrim"};

// Columns are looked up by name, so the result comes out in settingColumns order wherever the
// trace puts them and can be compared directly with a list of the file's values.
std::vector<std::int64_t> settingsInTrace(const e2e::Trace& trace, std::size_t frame) {
    std::vector<std::int64_t> values;
    for (const std::string& column : settingColumns) {
        values.push_back(trace.at(frame, column));
    }
    return values;
}

TEST(Settings, ARunWithoutSettingsWritesTheConstructionDefaults) {
    // A run can end by its frame count or by a scripted Escape, and both ends must save the
    // settings. The script is written in both rounds, but just the second one names it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--headless", "--frames", "1"},
          std::vector<std::string>{"--headless", "--script", "script.txt"}}) {
        ScratchDir dir;
        dir.write("TAVOLEN.INI", e2e::standardIni());
        dir.write("script.txt", "1 key down Escape\n");
        const auto result = runTavolen(dir, args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(dir.read("Control.Dat"), defaultSettings);
        EXPECT_FALSE(dir.exists("Control.Dat.tmp"));
    }
}

TEST(Settings, ValuesWrittenByOneRunAreReadBackByTheNext) {
    ScratchDir dir;
    dir.write("TAVOLEN.INI", e2e::standardIni());
    const std::string saved = "-5\r\n1200\r\n7\r\n300\r\n0\r\n999\r\n80\r\n60\r\n";
    dir.write("Control.Dat", saved);
    // The second run starts from the file the first one left, so a value that shifted or was
    // clamped on its way out would show in the second round.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const auto result = runTavolen(dir, {"--headless", "--frames", "3", "--trace", "trace.csv"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const e2e::Trace trace(dir.read("trace.csv"));
        // Without a card no pot is updated, so the values stand as read, outside their ranges too.
        EXPECT_EQ(settingsInTrace(trace, 0), (std::vector<std::int64_t>{-5, 1200, 7, 300, 0, 999, 80, 60}));
        EXPECT_EQ(dir.read("Control.Dat"), saved);
    }
}

TEST(Settings, TheExtremesOfSixteenBitsSurvive) {
    ScratchDir dir;
    dir.write("TAVOLEN.INI", e2e::standardIni());
    // The first two lines are the ends of the signed 16-bit range; the next two try a plus sign
    // and a negative zero. The input uses bare line feeds, yet the file is saved in one normal
    // form: CR LF, 12 without its plus, and -0 as 0.
    dir.write("Control.Dat", "-32768\n32767\n+12\n-0\n0\n1\n150\n50\n");
    const auto result = runTavolen(dir, {"--headless", "--frames", "1", "--trace", "trace.csv"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(settingsInTrace(e2e::Trace(dir.read("trace.csv")), 0),
              (std::vector<std::int64_t>{-32768, 32767, 12, 0, 0, 1, 150, 50}));
    EXPECT_EQ(dir.read("Control.Dat"), "-32768\r\n32767\r\n12\r\n0\r\n0\r\n1\r\n150\r\n50\r\n");
}

struct ReadCase {
    const char* name;
    std::string content;
    std::vector<std::int64_t> values;
};

TEST(Settings, TheFileIsReadValueByValue) {
    // A value is the first number on the next line that holds one, and the rest of that line is
    // dropped: in "51\r52 53\r54" the third value is 54, not 53. Values still missing at the end
    // of the file become 0. The Ctrl-Z literal is split in two because a hex escape takes in all
    // the hex digits that follow, so "\x1a63" would be a single escape.
    const ReadCase cases[] = {
        {.name = "six values: speed and trim 0 without an error",
         .content = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n",
         .values = {1, 2, 3, 4, 5, 6, 0, 0}},
        {.name = "two values on one line take the first",
         .content = "11 12\r\n13\r\n14\r\n15\r\n16\r\n17\r\n90\r\n110\r\n",
         .values = {11, 13, 14, 15, 16, 17, 90, 110}},
        {.name = "text after a number is passed over",
         .content = "21 horizontal\r\n22\tvertical\r\n23 ; english\r\n24\r\n25\r\n26\r\n70 speed\r\n80\r\n",
         .values = {21, 22, 23, 24, 25, 26, 70, 80}},
        {.name = "blank lines, blanks and tabs before values",
         .content = "\r\n\r\n   31\r\n\t32\r\n\r\n33\r\n34\r\n35\r\n36\r\n \r\n120\r\n130",
         .values = {31, 32, 33, 34, 35, 36, 120, 130}},
        {.name = "line feeds alone end lines",
         .content = "41\n42\n43\n44\n45\n46\n100\n100\n",
         .values = {41, 42, 43, 44, 45, 46, 100, 100}},
        {.name = "carriage returns alone end lines",
         .content = "51\r52 53\r54\r55\r56\r57\r60\r70\r",
         .values = {51, 52, 54, 55, 56, 57, 60, 70}},
        {.name = "Ctrl-Z ends the file",
         .content = "61\r\n62\r\n\x1a" "63\r\n64\r\n",
         .values = {61, 62, 0, 0, 0, 0, 0, 0}},
        {.name = "an empty file gives 0 everywhere", .content = "", .values = {0, 0, 0, 0, 0, 0, 0, 0}},
        {.name = "more than eight lines", .content = "1\n2\n3\n4\n5\n6\n7\n8\n9\nten\n", .values = {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const ReadCase& row : cases) {
        SCOPED_TRACE(row.name);
        ScratchDir dir;
        dir.write("TAVOLEN.INI", e2e::standardIni());
        dir.write("Control.Dat", row.content);
        const auto result = runTavolen(dir, {"--headless", "--frames", "1", "--trace", "trace.csv"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // A file that is too short is no error, so the cases filled up with zeros must leave
        // stderr empty as well.
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(settingsInTrace(e2e::Trace(dir.read("trace.csv")), 0), row.values);
    }
}

TEST(Settings, ANonNumberEndsTheRunWithError106AndLeavesTheFileAlone) {
    // A number must be set off from text by a blank or tab: "12a" fails here, though "21
    // horizontal" reads as 21 in the test above. Of the range cases, -32769 is one below the
    // lowest value accepted and 40000 lies above 32767.
    const std::string cases[] = {
        "200\r\n500\r\n500\r\n800\r\n500\r\n500\r\nfast\r\n100\r\n", // letters in place of the speed
        "12a\r\n",
        "40000\r\n",  // beyond 16 bits
        "-32769\r\n",
        "-\r\n",
        "+-5\r\n",
        "1.5\r\n",
    };
    for (const std::string& content : cases) {
        SCOPED_TRACE(content);
        ScratchDir dir;
        dir.write("TAVOLEN.INI", e2e::standardIni());
        dir.write("Control.Dat", content);
        const auto result = runTavolen(dir, {"--headless", "--frames", "5", "--trace", "trace.csv"});
        EXPECT_EQ(result.exitCode, 106);
        EXPECT_NE(result.err.find("Runtime error 106 at Control.Dat"), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(dir.read("Control.Dat"), content);
        EXPECT_FALSE(dir.exists("trace.csv")); // the run ended while the console was being built
    }
}

TEST(Settings, AFailedWriteAtShutdownIsARuntimeErrorAndKeepsTheOldFile) {
    ScratchDir dir;
    dir.write("TAVOLEN.INI", e2e::standardIni());
    const std::string old = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n70\r\n80\r\n";
    dir.write("Control.Dat", old);
    dir.write("script.txt", "10 key down 2\n11 key up 2\n"); // speed 70 to 80: the file would change
    if (::geteuid() == 0) {
        // Root writes into a read-only directory, so the temporary file's name is taken instead.
        std::filesystem::create_directory(dir / "Control.Dat.tmp");
    }
    // For a user other than root, nothing can be created or renamed in a directory without write
    // permission, while its files can still be read. The run therefore gets through its start and
    // fails at the save.
    std::filesystem::permissions(dir.path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const auto result = runTavolen(dir, {"--headless", "--frames", "20", "--script", "script.txt"});
    // Write permission comes back before the checks, because files cannot be removed from a
    // directory that lacks it.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_LT(result.exitCode, 128) << "not a crash";
    EXPECT_NE(result.err.find("Runtime error"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Control.Dat"), std::string::npos) << result.err;
    EXPECT_EQ(result.out.find("Tavolen version"), std::string::npos) << "no closing lines: " << result.out;
    // The speed line must still say 70: a failed save may neither cut the old file short nor leave
    // part of the new one in it.
    EXPECT_EQ(dir.read("Control.Dat"), old);
}

TEST(Settings, AShortKeyAssignmentsFileEndsTheRunWithError100) {
    ScratchDir dir;
    dir.write("TAVOLEN.INI", e2e::standardIni());
    // The table takes 28 bytes, two for each of 14 entries, so 27 bytes leave the last entry one
    // byte short.
    dir.writeBytes("KeyBoard.Dat", std::vector<std::uint8_t>(27, 30));
    const auto result = runTavolen(dir, {"--headless", "--frames", "5"});
    EXPECT_EQ(result.exitCode, 100);
    EXPECT_NE(result.err.find("Runtime error 100 at KeyBoard.Dat"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(dir.exists("Control.Dat"));
}

// Player 1's reset flag follows its reset key, entry 7 of the key assignments, in every frame,
// card or no card.
TEST(Settings, TheKeyAssignmentsFileMovesTheResetKeys) {
    std::vector<std::uint8_t> keys;
    // Entry 7 is 30 and entry 14 is 48, which makes A and B the reset keys of player 1 and player
    // 2. The loop below puts a zero byte after each code, giving 14 entries of two bytes.
    const std::uint8_t codes[14] = {16, 17, 19, 32, 20, 33, 30 /* A */, 21, 22, 24, 37, 25, 38, 48 /* B */};
    for (const std::uint8_t code : codes) {
        keys.push_back(code);
        keys.push_back(0);
    }
    keys.push_back(0xFF); // bytes after the 28th are ignored
    ScratchDir dir;
    dir.write("TAVOLEN.INI", e2e::standardIni());
    dir.writeBytes("KeyBoard.Dat", keys);
    std::filesystem::permissions(dir / "KeyBoard.Dat", std::filesystem::perms::owner_read); // read only
    dir.write("script.txt", "5 key down A\n7 key up A\n8 key down Z\n9 key up Z\n10 key down B\n11 key up B\n");
    const auto result = runTavolen(dir, {"--headless", "--frames", "14", "--script", "script.txt", "--trace", "trace.csv"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const e2e::Trace trace(dir.read("trace.csv"));
    // A goes down at frame 5 and up at frame 7, so it counts as held in frames 5 and 6 but not in
    // 7. By the same rule B is held in frame 10 alone. Z, down at frame 8, has no entry in this
    // table and must set neither flag.
    for (std::size_t frame = 0; frame < trace.frames(); ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(trace.at(frame, "reset1Held"), frame == 5 || frame == 6 ? 1 : 0);
        EXPECT_EQ(trace.at(frame, "reset2Held"), frame == 10 ? 1 : 0);
    }
}

TEST(Settings, TheTraceHasItsHeaderAndEveryColumnInOrder) {
    // The header is built in three parts: these 12 columns, then 5 spots with 6 fields each
    // (player1H, player1V, player1Left and so on), then the 8 settings, 50 columns in all.
    std::vector<std::string> expected = {"frame",   "ticks",      "player1On",  "player2On",
                                         "ballOn",  "wallOn",     "rifleOn",    "latch30",
                                         "latch36", "latch23",    "reset1Held", "reset2Held"};
    for (const std::string name : {"player1", "player2", "ball", "wall", "rifle"}) {
        for (const std::string field : {"H", "V", "Left", "Top", "Right", "Bottom"}) {
            expected.push_back(name + field);
        }
    }
    for (const std::string& column : settingColumns) {
        expected.push_back(column);
    }
    ScratchDir dir;
    dir.write("TAVOLEN.INI", e2e::standardIni());
    const auto result = runTavolen(dir, {"--headless", "--frames", "7", "--trace", "trace.csv"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string text = dir.read("trace.csv");
    const auto lines = e2e::textLines(text);
    ASSERT_FALSE(lines.empty());
    std::string header;
    for (const std::string& column : expected) {
        header += (header.empty() ? "" : ",") + column;
    }
    EXPECT_EQ(lines.front(), header);
    const e2e::Trace trace(text); // every row as wide as the header
    ASSERT_EQ(trace.frames(), 7u);
    for (std::size_t frame = 0; frame < 7; ++frame) {
        EXPECT_EQ(trace.at(frame, "frame"), static_cast<std::int64_t>(frame));
        for (const char* flag : {"player1On", "player2On", "ballOn", "wallOn", "rifleOn", "latch30", "latch36",
                                 "latch23", "reset1Held", "reset2Held"}) {
            EXPECT_EQ(trace.at(frame, flag), 0) << flag; // no card, no key
        }
        // No spot but the rifle, stepped at its set-up, has been stepped: their boxes hold 0.
        for (const std::string name : {"player1", "player2", "ball", "wall"}) {
            for (const std::string field : {"Left", "Top", "Right", "Bottom"}) {
                EXPECT_EQ(trace.at(frame, name + field), 0) << name << field;
            }
            // A spot has its position before its first step, but not its box: H is already 6200
            // while the four edges are still 0.
            EXPECT_EQ(trace.at(frame, name + "H"), 6200);
        }
    }
    EXPECT_EQ(settingsInTrace(trace, 6), (std::vector<std::int64_t>{200, 500, 500, 800, 500, 500, 100, 100}));
}

TEST(Settings, ATraceThatCannotBeCreatedIsARuntimeError) {
    ScratchDir dir;
    dir.write("TAVOLEN.INI", e2e::standardIni());
    // A directory in the trace's place cannot be opened for writing by any user, root included,
    // whereas a missing write permission would not stop root.
    std::filesystem::create_directory(dir / "taken");
    const auto result = runTavolen(dir, {"--headless", "--frames", "2", "--trace", "taken"});
    EXPECT_NE(result.exitCode, 0);
    EXPECT_LT(result.exitCode, 128);
    EXPECT_NE(result.err.find("Runtime error"), std::string::npos) << result.err;
    EXPECT_FALSE(dir.exists("Control.Dat"));
}

} // namespace
