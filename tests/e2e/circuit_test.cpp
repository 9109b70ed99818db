// Cards, overlays and the circuit on the real binary run headless: a table-tennis rally, the
// serve, rifle shots, an opaque overlay, the speed and trim keys, and card and overlay files
// that are wrong in every way we could think of.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

using e2e::runTavolen;
using e2e::ScratchDir;

// Shot::at hands back the three 8-bit levels of a pixel, and these are compared with it for exact
// equality, with no tolerance. Black is also what a picture shows where nothing was painted.
constexpr std::array<std::uint8_t, 3> black = {0, 0, 0};
constexpr std::array<std::uint8_t, 3> white = {255, 255, 255}; // COLOUR 26 of the standard tuning
constexpr std::array<std::uint8_t, 3> blue = {0, 0, 255};      // colour 2
constexpr std::array<std::uint8_t, 3> yellow = {255, 255, 0};  // the message line

const std::string tableTennisCard = "Table tennis\r\n2-4\r\n6-8-20-22\r\n35-37\r\n31-39\r\n34-30\r\n42-44\r\n";
const std::string automaticPlayers = "AUTO1=1\r\nAUTO2=1\r\n";

// The edges of a spot in picture pixels, left and right columns and top and bottom rows. All four
// edges belong to the box.
struct BoxOf {
    std::int64_t left, top, right, bottom;
};

// Builds the column names from the spot's name, so "ball" reads ballLeft, ballTop, ballRight and
// ballBottom. The spot's On column is not looked at; a test that needs the spot to be visible must
// check that itself.
BoxOf boxOf(const e2e::Trace& trace, std::size_t frame, const std::string& spot) {
    return {trace.at(frame, spot + "Left"), trace.at(frame, spot + "Top"), trace.at(frame, spot + "Right"),
            trace.at(frame, spot + "Bottom")};
}

// Boxes that share just one column or row meet: a right edge of 100 and a left edge of 100 count,
// 99 and 100 do not.
bool intersect(const BoxOf& a, const BoxOf& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// A point on the edge is inside, in step with the inclusive edges of intersect.
bool contains(const BoxOf& box, std::int64_t x, std::int64_t y) {
    return x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
}

// An overlay of run bytes: `pixels` pixels of `colour`, as multiplier and run bytes.
void appendRun(std::vector<std::uint8_t>& bytes, int pixels, std::uint8_t colour) {
    // A run byte holds a count of 1 to 7 in its upper three bits and the colour in the lower five,
    // so the colour must stay below 32. A byte below 32 in front of it multiplies the count, which
    // makes 7 * 31 = 217 pixels the longest pair. A row of 320 becomes 217, then 14 * 7 = 98, then
    // 5.
    while (pixels >= 7 * 31) {
        bytes.push_back(31);
        bytes.push_back(static_cast<std::uint8_t>(7 * 32 + colour));
        pixels -= 7 * 31;
    }
    // At most 216 pixels are left here, so the multiplier lies between 1 and 30. It can neither
    // spill into the count bits nor become 0, which is the end byte.
    if (pixels >= 7) {
        bytes.push_back(static_cast<std::uint8_t>(pixels / 7));
        bytes.push_back(static_cast<std::uint8_t>(7 * 32 + colour));
        pixels %= 7;
    }
    // The last 1 to 6 pixels need no multiplier. With nothing left the byte must not be written: a
    // count of 0 would read as a multiplier, or with colour 0 as the end of the overlay.
    if (pixels > 0) {
        bytes.push_back(static_cast<std::uint8_t>(pixels * 32 + colour));
    }
}

// Every row: columns 0 to split - 1 in one colour, the rest in another.
std::vector<std::uint8_t> splitOverlay(int split, std::uint8_t left, std::uint8_t right) {
    // The runs carry no row marks, so the two parts of a row must add up to exactly 320 pixels or
    // the rows below would shift sideways. That holds for a split from 0 to 320; a part of width 0
    // adds no bytes.
    std::vector<std::uint8_t> bytes;
    for (int row = 0; row < 200; ++row) {
        appendRun(bytes, split, left);
        appendRun(bytes, 320 - split, right);
    }
    // The end byte. Runs of colour 0 are not mistaken for it, because their count bits are set:
    // seven black pixels are 224.
    bytes.push_back(0);
    return bytes;
}

std::array<std::uint8_t, 3> centreOf(const e2e::Shot& shot, const BoxOf& box) {
    // A box may reach column 320 or row 200, one past the last pixel, so the far edges are cut to
    // the picture before halving. A box from 300 to 320 is read at (300 + 319) / 2 = 309. The near
    // edges are taken as they are.
    const auto x = static_cast<int>((box.left + std::min<std::int64_t>(box.right, 319)) / 2);
    const auto y = static_cast<int>((box.top + std::min<std::int64_t>(box.bottom, 199)) / 2);
    return shot.at(x, y);
}

// Runs one long rally and checks it from the trace alone: the ball stays in the field and turns
// only where it met a player. Two further runs then show that the outcome is repeatable.
TEST(Circuit, TableTennisRalliesBetweenTheAutomaticPlayersInsideTheField) {
    ScratchDir dir;
    dir.write("TAVOLEN.INI", e2e::standardIni(automaticPlayers));
    dir.write("card.txt", tableTennisCard);
    // The ball waits at the right until player 2's reset key is pressed, so without this script
    // there would be no rally to check.
    dir.write("serve.txt", "10 key down N\n12 key up N\n");
    const auto result = runTavolen(dir, {"--headless", "--frames", "3000", "--seed", "1", "--script", "serve.txt",
                                         "--trace", "trace.csv", "card.txt"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const e2e::Trace trace(dir.read("trace.csv"));
    ASSERT_EQ(trace.frames(), 3000u);

    int bouncesOffPlayer1 = 0;
    int bouncesOffPlayer2 = 0;
    // Both extremes start at the opposite end of the 0 to 6200 range of ballH, so the first frame
    // looked at replaces them or equals them.
    std::int64_t leftmost = 6200;
    std::int64_t rightmost = 0;
    // Starts at 1 because each frame is compared with the one before it.
    for (std::size_t frame = 1; frame < trace.frames(); ++frame) {
        const BoxOf ball = boxOf(trace, frame, "ball");
        // The far edges may equal 320 and 200, so a ball resting against the border passes.
        EXPECT_TRUE(ball.left >= 0 && ball.right <= 320 && ball.top >= 0 && ball.bottom <= 200)
            << "frame " << frame << ": " << ball.left << "," << ball.top << "," << ball.right << "," << ball.bottom;
        EXPECT_EQ(trace.at(frame, "ballOn"), 1);
        leftmost = std::min(leftmost, trace.at(frame, "ballH"));
        rightmost = std::max(rightmost, trace.at(frame, "ballH"));
        const std::int64_t before = trace.at(frame - 1, "latch30");
        const std::int64_t now = trace.at(frame, "latch30");
        // A change of latch 30 is a turn of the ball. The one at the serve comes from the key and
        // not from a bat, so it is left out of the bounce check.
        if (before == now || frame == 10) { // frame 10 is the serve
            continue;
        }
        // The chains of the bounce ask the boxes the spots had after the frame before.
        const BoxOf lastBall = boxOf(trace, frame - 1, "ball");
        // Latch 30 falling to 0 sends the ball right, which player 1 at the left must have caused;
        // rising to 1 sends it left, off player 2.
        if (now == 0) {
            EXPECT_TRUE(intersect(lastBall, boxOf(trace, frame - 1, "player1"))) << "frame " << frame;
            ++bouncesOffPlayer1;
        } else {
            EXPECT_TRUE(intersect(lastBall, boxOf(trace, frame - 1, "player2"))) << "frame " << frame;
            ++bouncesOffPlayer2;
        }
    }
    // The checks inside the loop run only when the ball turns, so these counts keep the test from
    // passing on a rally that never took place.
    EXPECT_GE(bouncesOffPlayer1, 12);
    EXPECT_GE(bouncesOffPlayer2, 12);
    EXPECT_LT(leftmost, 2000);  // the ball crosses the field
    EXPECT_GT(rightmost, 4500);

    // The same seed, script and settings give the same run.
    std::filesystem::remove(dir / "Control.Dat");
    // With the old trace gone, the read at the end can only find what the second run wrote.
    std::filesystem::remove(dir / "trace.csv");
    ASSERT_EQ(runTavolen(dir, {"--headless", "--frames", "3000", "--seed", "1", "--script", "serve.txt", "--trace",
                               "trace.csv", "card.txt"})
                  .exitCode,
              0);
    // A run that ends normally writes the speed and the wall trim to Control.Dat. It is removed
    // before both repeats, so the two start from the same settings.
    std::filesystem::remove(dir / "Control.Dat");
    const auto again = runTavolen(dir, {"--headless", "--frames", "3000", "--seed", "1", "--script", "serve.txt",
                                        "--trace", "again.csv", "card.txt"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    // Compares the traces of the second and third runs as whole texts, so a difference in one
    // column of one frame is enough to fail.
    EXPECT_EQ(dir.read("again.csv"), dir.read("trace.csv"));
}

// No automatic players here: the ball is watched before, during and after the key press, and then
// in a run without a script.
TEST(Circuit, TheBallRestsAtTheRightUntilPlayer2ServesWithTheResetKey) {
    ScratchDir dir;
    dir.write("TAVOLEN.INI", e2e::standardIni());
    dir.write("card.txt", tableTennisCard);
    dir.write("serve.txt", "10 key down N\n12 key up N\n");
    const auto result = runTavolen(dir, {"--headless", "--frames", "60", "--script", "serve.txt", "--trace",
                                         "trace.csv", "card.txt"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const e2e::Trace trace(dir.read("trace.csv"));
    for (std::size_t frame = 0; frame < 10; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(trace.at(frame, "ballH"), 6200);
        EXPECT_EQ(trace.at(frame, "latch30"), 0);
        EXPECT_EQ(trace.at(frame, "reset2Held"), 0);
    }
    // Script events count in the frame of their number: pressed at 10 and released at 12, the key
    // reads as held in frames 10 and 11 only.
    EXPECT_EQ(trace.at(10, "reset2Held"), 1);
    EXPECT_EQ(trace.at(11, "reset2Held"), 1);
    EXPECT_EQ(trace.at(12, "reset2Held"), 0);
    // The latch and the ball both answer in the very frame of the press. The range runs on past
    // the release at 12 to show that the latch holds by itself once the key is up.
    for (std::size_t frame = 10; frame < 20; ++frame) {
        EXPECT_EQ(trace.at(frame, "latch30"), 1) << frame;
        EXPECT_LT(trace.at(frame, "ballH"), trace.at(frame - 1, "ballH")) << frame; // on its way left
    }

    // Without the serve the ball stays where it is.
    const auto still = runTavolen(dir, {"--headless", "--frames", "60", "--trace", "still.csv", "card.txt"});
    ASSERT_EQ(still.exitCode, 0) << still.err;
    const e2e::Trace stillTrace(dir.read("still.csv"));
    EXPECT_EQ(stillTrace.at(59, "ballH"), 6200);
    EXPECT_EQ(stillTrace.at(59, "latch30"), 0);
}

// The rifle card: the ball on and the rifle on; pin 44's fixed level holds the ball mid-field.
const std::string rifleCard = "2-4\n6-20-24\n34-44\n";

// The pointer position whose aim point settles on picture pixel (x, y): a pointer unit is
// 19.375 circuit units across and 31 down, an aim pixel 20 and 32.
std::pair<int, int> pointerFor(std::int64_t x, std::int64_t y) {
    // Works back from the aim pixel through circuit units: column 155 is 155 * 20 = 3100 units,
    // and 3100 / 19.375 gives pointer 160. Row 100 is 3200 units, or 103.2, which rounds to 103.
    return {static_cast<int>(std::lround(static_cast<double>(x) * 20.0 / 19.375)),
            static_cast<int>(std::lround(static_cast<double>(y) * 32.0 / 31.0))};
}

// Works in two stages: a run without input shows where the ball comes to rest, then each case aims
// from that measured place. The case positions therefore follow the ball if the tuning moves it.
TEST(Circuit, ARifleShotOnTheBallSetsLatch23AndAShotBesideItDoesNot) {
    ScratchDir dir;
    dir.write("TAVOLEN.INI", e2e::standardIni());
    dir.write("card.txt", rifleCard);
    auto result = runTavolen(dir, {"--headless", "--frames", "150", "--trace", "settle.csv", "card.txt"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const e2e::Trace settle(dir.read("settle.csv"));
    ASSERT_EQ(settle.at(149, "rifleOn"), 1);
    // Frame 149 is the last of the 150, the latest place the first run can report.
    const BoxOf ball = boxOf(settle, 149, "ball");
    const auto [onX, onY] = pointerFor((ball.left + ball.right) / 2, (ball.top + ball.bottom) / 2);

    struct ShotCase {
        const char* name;
        int x, y;
        bool hit;
    };
    // The offsets are in pointer units: 40 across is 40 * 19.375 / 20 = 38.75 pixels, and 30 up is
    // 30 * 31 / 32, about 29 pixels.
    const ShotCase cases[] = {
        {.name = "on the ball", .x = onX, .y = onY, .hit = true},
        {.name = "beside the ball", .x = onX + 40, .y = onY, .hit = false},
        {.name = "above the ball", .x = onX, .y = onY - 30, .hit = false},
    };
    for (const ShotCase& row : cases) {
        SCOPED_TRACE(row.name);
        // The pointer moves at frame 5 and the shot falls at 150, because the aim point needs time
        // to settle on its new place.
        dir.write("shoot.txt", "5 mouse " + std::to_string(row.x) + " " + std::to_string(row.y) +
                                   "\n150 button left down\n152 button left up\n200 button right down\n"
                                   "201 button right up\n");
        result = runTavolen(dir, {"--headless", "--frames", "220", "--script", "shoot.txt", "--trace", "shot.csv",
                                  "card.txt"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const e2e::Trace trace(dir.read("shot.csv"));
        // Checks the premise before the result: a shot that should miss must really have been
        // aimed off the ball, and one that should hit must lie on it. The aim point is the
        // top-left corner of the rifle's box.
        const bool aimOnBall = contains(boxOf(trace, 150, "ball"), trace.at(150, "rifleLeft"), trace.at(150, "rifleTop"));
        EXPECT_EQ(aimOnBall, row.hit) << "the aim point settled where the case means it";
        // The aim may already rest on the ball in these frames; without the trigger that must not
        // set the latch.
        for (std::size_t frame = 0; frame < 150; ++frame) {
            ASSERT_EQ(trace.at(frame, "latch23"), 0) << frame;
        }
        // The trigger is let go at 152, so from there on a set latch is holding by itself.
        for (std::size_t frame = 150; frame < 200; ++frame) {
            ASSERT_EQ(trace.at(frame, "latch23"), row.hit ? 1 : 0) << frame; // fires once, then holds
        }
        // The right button, seen by the rifle's read at frame 200, clears it in the next frame.
        EXPECT_EQ(trace.at(200, "latch23"), row.hit ? 1 : 0);
        EXPECT_EQ(trace.at(201, "latch23"), 0);
    }
}

// Runs the same card with and without the OPAQUE line, so that this line is the only difference
// between the two pictures.
TEST(Circuit, AnOpaqueOverlayHidesASpotOverItsColouredPart) {
    ScratchDir dir;
    dir.write("TAVOLEN.INI", e2e::standardIni());
    // The top-left pixel (blue) is the background; the black part right of column 100 is the
    // coloured part. Pin 44's fixed level holds the ball mid-field, in the black part.
    dir.writeBytes("split.ovl", splitOverlay(100, 2, 0));
    // Pins 8 and 20 joined to pin 6 switch on player 1 and the ball, one spot for each half of the
    // overlay.
    const std::string card = "2-4\n6-8-20\n34-44\n@split.ovl\n";
    dir.write("clear.txt", card);
    dir.write("opaque.txt", card + "OPAQUE\n");
    dir.write("script.txt", "60 shot shot.png\n");
    for (const bool opaque : {false, true}) {
        SCOPED_TRACE(opaque ? "OPAQUE" : "no OPAQUE");
        // Frames are numbered from 0, so 61 frames are needed for the shot and the trace row at
        // 60.
        const auto result = runTavolen(dir, {"--headless", "--frames", "61", "--script", "script.txt", "--trace",
                                             "trace.csv", opaque ? "opaque.txt" : "clear.txt"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const e2e::Trace trace(dir.read("trace.csv"));
        const e2e::Shot shot = e2e::readShot(dir / "shot.png");
        const BoxOf ball = boxOf(trace, 60, "ball");
        const BoxOf player1 = boxOf(trace, 60, "player1");
        // The colour checks mean something only if the spots lie wholly on their own sides of
        // column 100, so their places are settled first.
        ASSERT_GE(ball.left, 100) << "the ball lies over the black part";
        ASSERT_LT(player1.right, 100) << "player 1 lies over the background";
        // White is the ball itself; black means that the overlay's pixel was shown in its place.
        EXPECT_EQ(centreOf(shot, ball), opaque ? black : white);
        EXPECT_EQ(centreOf(shot, player1), white); // over the background a spot always shows
        // These two points show that the overlay was painted in both halves, apart from what the
        // spots do.
        EXPECT_EQ(shot.at(0, 0), blue);
        EXPECT_EQ(shot.at(300, 10), black);
    }
}

struct KeyCase {
    const char* name;
    std::string script;
    std::string settingsLine; // what Control.Dat ends with
    // Characters are 8 columns wide and the text begins at column 5. "Speed now 110 %" has 15
    // characters, so its last one ends at 5 + 15 * 8 - 1 = 124.
    int messageRight;         // last column of the message's characters
};

TEST(Circuit, SpeedAndTrimKeysShowTheirMessages) {
    // One press moves a value by 10 from its start at 100. The last two lines of Control.Dat are
    // the speed and then the wall trim, so each case also shows that the other value stayed at
    // 100.
    const KeyCase cases[] = {
        {.name = "digit 2 raises the speed", .script = "20 key down 2\n22 key up 2\n",
         .settingsLine = "110\r\n100\r\n", .messageRight = 5 + 15 * 8 - 1}, // "Speed now 110 %"
        {.name = "digit 1 lowers the speed", .script = "20 key down 1\n22 key up 1\n",
         .settingsLine = "90\r\n100\r\n", .messageRight = 5 + 14 * 8 - 1}, // "Speed now 90 %"
        {.name = "digit 4 moves the wall", .script = "20 key down 4\n22 key up 4\n",
         .settingsLine = "100\r\n110\r\n", .messageRight = 5 + 19 * 8 - 1}, // "Wall Trim now 110 %"
    };
    for (const KeyCase& row : cases) {
        SCOPED_TRACE(row.name);
        ScratchDir dir;
        dir.write("TAVOLEN.INI", e2e::standardIni());
        dir.write("script.txt", row.script + "30 shot shot.png\n");
        const auto result =
            runTavolen(dir, {"--headless", "--frames", "40", "--script", "script.txt", "--trace", "trace.csv"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // Finds the message by its colour alone, which works because no card is loaded that could
        // bring an overlay with yellow in it.
        const e2e::PixelBounds text = e2e::boundsOfColour(e2e::readShot(dir / "shot.png"), yellow);
        EXPECT_EQ(text.left, 5);
        EXPECT_GE(text.top, 191);
        EXPECT_LE(text.bottom, 198);
        EXPECT_LE(text.right, row.messageRight);
        // Together with the line above, this puts the last lit column within the final character
        // cell, 117 to 124 for the 15-character message. A missing or an extra character would
        // fall outside.
        EXPECT_GT(text.right, row.messageRight - 8); // the last character, "%", is drawn
        const std::string settings = dir.read("Control.Dat");
        EXPECT_EQ(settings.substr(settings.size() - row.settingsLine.size()), row.settingsLine) << settings;
        // The frame stood still while the key was held; the next one starts at once.
        const e2e::Trace trace(dir.read("trace.csv"));
        // Ticks and frames agree up to frame 20. The key is down from tick 20 to tick 22, so frame
        // 21 begins at 22 instead of 21.
        EXPECT_EQ(trace.at(20, "ticks"), 20);
        EXPECT_EQ(trace.at(21, "ticks"), 22);
    }
}

struct CardCase {
    const char* name;
    std::string content;
    std::string warning; // a text the warnings must hold; empty: none asked for
};

std::vector<CardCase> badCards() {
    // Since 73 is odd, the formula passes through all 256 byte values before it repeats, starting
    // 11, 84, 157. Zero bytes and line ends are therefore among them.
    std::string binary;
    for (int i = 0; i < 5000; ++i) {
        binary.push_back(static_cast<char>((i * 73 + 11) % 256));
    }
    // The pin numbers stay within 1 to 44, so what is wrong is the repetition: the first line is
    // "1-1", and after 44 lines the same pairs come round again.
    std::string manyLines;
    for (int i = 0; i < 10000; ++i) {
        manyLines += std::to_string(i % 44 + 1) + "-" + std::to_string((i * 7) % 44 + 1) + "\n";
    }
    // Pins 0 and 45 lie just outside the range at either end. 65535 and 65536 stand at the edge of
    // 16 bits, where 65536 cut to 16 bits would turn into 0. Lines in the warnings are counted
    // from 1.
    return {
        {.name = "junk", .content = "2-4\n!!junk\n-3-\n--\n6--8\n3-x-5\n9999999999999999999999\n", .warning = ""},
        {.name = "pin 0", .content = "2-4\n0-6\n", .warning = "card.txt line 2"},
        {.name = "pin 45", .content = "2-4\n6-45\n", .warning = "card.txt line 2"},
        {.name = "pin 99", .content = "2-4\n99-6-8\n", .warning = "card.txt line 2"},
        {.name = "pin 65535", .content = "2-4\n6-65535\n", .warning = "card.txt line 2"},
        {.name = "pin 65536", .content = "2-4\n6-65536\n", .warning = "card.txt line 2"},
        {.name = "a pin named twice", .content = "2-4\n6-8-20\n8-22-35\n", .warning = "card.txt line 3"},
        {.name = "a pin named twice in one line", .content = "2-4-6-2\n", .warning = "card.txt line 1"},
        {.name = "10 000 lines", .content = manyLines, .warning = "card.txt line"},
        {.name = "binary bytes", .content = binary, .warning = ""},
        {.name = "a 100 KB line", .content = "2-4\n" + std::string(100000, '6') + "\n", .warning = ""},
        {.name = "overlay line of only the at sign", .content = "2-4\n@\n", .warning = "card.txt line 2"},
    };
}

// A bad card line is worth a warning but does not stop the program: the run must still end with
// code 0 and print its version.
TEST(Circuit, BadCardFilesNeverCrashOrHang) {
    for (const CardCase& row : badCards()) {
        SCOPED_TRACE(row.name);
        ScratchDir dir;
        dir.write("TAVOLEN.INI", e2e::standardIni(automaticPlayers));
        dir.write("card.txt", row.content);
        const auto result = runTavolen(dir, {"--headless", "--frames", "200", "--seed", "3", "card.txt"});
        // A card of 10 000 lines can bring a great many warnings, so only the first 2000
        // characters go into a failure message.
        ASSERT_EQ(result.exitCode, 0) << result.err.substr(0, 2000);
        EXPECT_NE(result.out.find("Tavolen version"), std::string::npos);
        if (!row.warning.empty()) {
            EXPECT_NE(result.err.find(row.warning), std::string::npos) << result.err.substr(0, 2000);
        }
    }
}

TEST(Circuit, ARefusedWiringLineStoresNothingOfIt) {
    ScratchDir dir;
    dir.write("TAVOLEN.INI", e2e::standardIni());
    // Pin 45 spoils the whole line, so pin 8 never reaches pin 6: player 1 stays off.
    dir.write("card.txt", "2-4\n6-8-45\n");
    const auto result = runTavolen(dir, {"--headless", "--frames", "3", "--trace", "trace.csv", "card.txt"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("45"), std::string::npos) << result.err;
    const e2e::Trace trace(dir.read("trace.csv"));
    EXPECT_EQ(trace.at(2, "player1On"), 0);
    EXPECT_EQ(trace.at(2, "player2On"), 1);
}

struct OverlayCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    // Pixel (0, 0) is the first one the data paints, so it tells whether any run was carried out.
    std::array<std::uint8_t, 3> topLeft;
};

std::vector<OverlayCase> oddOverlays() {
    // Multipliers with no run after them paint nothing, and without an end byte the reader has
    // only the end of the file to stop it. At 70000 bytes the file is also longer than 16 bits can
    // count.
    std::vector<std::uint8_t> multipliers(70000, 31);
    // The picture has 320 * 200 = 64000 pixels, which 295 pairs of 217 already fill.
    std::vector<std::uint8_t> longRuns;
    for (int i = 0; i < 20000; ++i) { // 4 340 000 pixels asked for: the rest are dropped
        longRuns.push_back(31);
        longRuns.push_back(7 * 32 + 2);
    }
    // 200 KB of multipliers, then one run: read whole, the file colours five pixels.
    std::vector<std::uint8_t> large(200 * 1024 - 2, 5);
    // Byte 34 is a run of one pixel in colour 2. Only the multiplier directly before it counts, so
    // the thousands of fives give 5 pixels and not a product.
    large.push_back(1 * 32 + 2);
    large.push_back(0);
    return {
        {.name = "empty", .bytes = {}, .topLeft = black},
        {.name = "only the end byte", .bytes = {0}, .topLeft = black},
        {.name = "all multipliers", .bytes = multipliers, .topLeft = black},
        {.name = "all runs of 7 x 31 pixels", .bytes = longRuns, .topLeft = blue},
        {.name = "200 KB long", .bytes = large, .topLeft = blue},
        {.name = "no end byte", .bytes = {42}, .topLeft = {130, 0, 130}}, // colour 10 = 9 + 1: half red and half blue
    };
}

TEST(Circuit, OddOverlayFilesNeverCrash) {
    for (const OverlayCase& row : oddOverlays()) {
        SCOPED_TRACE(row.name);
        ScratchDir dir;
        dir.write("TAVOLEN.INI", e2e::standardIni());
        dir.writeBytes("pic.ovl", row.bytes);
        dir.write("card.txt", "2-4\n6-8-20\n@pic.ovl\nOPAQUE\n");
        dir.write("script.txt", "2 shot shot.png\n");
        const auto result =
            runTavolen(dir, {"--headless", "--frames", "10", "--script", "script.txt", "card.txt"});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const e2e::Shot shot = e2e::readShot(dir / "shot.png");
        // Blue shows that a run was painted; black is what remains when the file held none.
        EXPECT_EQ(shot.at(0, 0), row.topLeft);
    }
}

// The only run stands at the very end of a 204800-byte file, so a reader that stopped early would
// leave the picture without blue.
TEST(Circuit, AWholeFileIsDecodedWhateverItsSize) {
    ScratchDir dir;
    dir.write("TAVOLEN.INI", e2e::standardIni());
    std::vector<std::uint8_t> large(200 * 1024 - 2, 5); // multipliers alone colour nothing
    large.push_back(1 * 32 + 2);                          // five pixels of colour 2
    large.push_back(0);
    dir.writeBytes("pic.ovl", large);
    dir.write("card.txt", "@pic.ovl\n");
    dir.write("script.txt", "2 shot shot.png\n");
    const auto result = runTavolen(dir, {"--headless", "--frames", "3", "--script", "script.txt", "card.txt"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const e2e::Shot shot = e2e::readShot(dir / "shot.png");
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(shot.at(x, 0), blue) << x;
    }
    EXPECT_EQ(shot.at(5, 0), black);
    // Counts the lit pixels of the whole picture, so a stray one anywhere fails. Yellow is added
    // because a message line may be showing; the card has no wiring lines, so no spot is expected
    // to add to the count.
    EXPECT_EQ(e2e::litPixels(shot), 5 + e2e::boundsOfColour(shot, yellow).count);
}

TEST(Circuit, AMissingCardOrOverlayIsRuntimeError2) {
    struct MissingCase {
        const char* name;
        std::string card; // empty: no card file at all
        // The message names the file that could not be opened, and an overlay's name appears in
        // capitals even though the card wrote it in small letters.
        std::string place;
    };
    const MissingCase cases[] = {
        {.name = "card", .card = "", .place = "Runtime error 2 at absent.txt"},
        {.name = "overlay", .card = "2-4\n@nothing.ovl\n", .place = "Runtime error 2 at NOTHING.OVL"},
    };
    for (const MissingCase& row : cases) {
        SCOPED_TRACE(row.name);
        ScratchDir dir;
        dir.write("TAVOLEN.INI", e2e::standardIni());
        // For the first case nothing is written, so the card named on the command line does not
        // exist.
        if (!row.card.empty()) {
            dir.write("absent.txt", row.card);
        }
        const auto result = runTavolen(dir, {"--headless", "--frames", "3", "absent.txt"});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find(row.place), std::string::npos) << result.err;
        // The run ends before anything reaches standard output, the version line included.
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(dir.exists("Control.Dat")); // written by a normal end only
    }
}

// The name on the card's line may differ in case from the file or folder on disk, and the overlay
// may lie in the card's own folder while the program runs in the one above.
TEST(Circuit, AnOverlayIsFoundWhateverItsCaseAndBesideTheCard) {
    struct FindCase {
        const char* name;
        std::string overlayFile;
        std::string cardFile;
        std::string cardLine;
    };
    const FindCase cases[] = {
        {.name = "lower case on disk", .overlayFile = "court.ovl", .cardFile = "card.txt", .cardLine = "@Court.Ovl"},
        {.name = "mixed case on disk", .overlayFile = "CoUrT.oVl", .cardFile = "card.txt", .cardLine = "@court.ovl"},
        {.name = "beside the card", .overlayFile = "games/court.ovl", .cardFile = "games/card.txt",
         .cardLine = "@court.ovl"},
        {.name = "beside the card, in another case", .overlayFile = "games/Court.OVL",
         .cardFile = "games/card.txt", .cardLine = "@COURT.ovl"},
        {.name = "in a folder named on the line", .overlayFile = "Art/Court.ovl", .cardFile = "card.txt",
         .cardLine = "@art/court.ovl"},
    };
    for (const FindCase& row : cases) {
        SCOPED_TRACE(row.name);
        ScratchDir dir;
        dir.write("TAVOLEN.INI", e2e::standardIni());
        dir.writeBytes(row.overlayFile, splitOverlay(160, 2, 0));
        dir.write(row.cardFile, "2-4\n" + row.cardLine + "\n");
        dir.write("script.txt", "2 shot shot.png\n");
        const auto result = runTavolen(dir, {"--headless", "--frames", "3", "--script", "script.txt", row.cardFile});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const e2e::Shot shot = e2e::readShot(dir / "shot.png");
        // The blue half is the proof that the file was found, since black would also show with no
        // overlay at all.
        EXPECT_EQ(shot.at(10, 10), blue);
        EXPECT_EQ(shot.at(200, 10), black);
    }
}

TEST(Circuit, TheOverlayInTheCurrentDirectoryComesFirst) {
    ScratchDir dir;
    dir.write("TAVOLEN.INI", e2e::standardIni());
    dir.writeBytes("court.ovl", splitOverlay(160, 2, 0));
    // The same picture with its halves exchanged: pixel (10, 10) is blue from the current
    // directory's file and would be black from the one beside the card.
    dir.writeBytes("games/court.ovl", splitOverlay(160, 0, 2));
    dir.write("games/card.txt", "@court.ovl\n");
    dir.write("script.txt", "2 shot shot.png\n");
    const auto result = runTavolen(dir, {"--headless", "--frames", "3", "--script", "script.txt", "games/card.txt"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(e2e::readShot(dir / "shot.png").at(10, 10), blue);
}

} // namespace
