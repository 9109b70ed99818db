/*
 * Checks how the state of a Console becomes signals on a wired card: which spots are on, what
 * level a pin carries and whether a chain of pins holds. Each case builds its own Bench, wires
 * lines through it, sets latches, reset keys, boxes or levels directly on the console and then
 * calls the function being tested. For pin levels, a ring is read in two ways: a pull low reaches
 * every pin on it, while other sources count just for the pin whose link leads straight to them.
 */
#include "circuit/signals.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "host/headless_host.h"
#include "shell/console.h"

namespace tavolen {
namespace {

// A test name from a row's description: letters and digits kept, the rest as underscores.
template <typename Row> std::string rowName(const testing::TestParamInfo<Row>& info) {
    std::string name;
    // A row has to set its name: the default is a null pointer, from which std::string cannot be
    // built.
    for (const char ch : std::string(info.param.name)) {
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    }
    return name;
}

// A console with no settings file, on a headless host, wired by the rows' lines.
struct Bench {
    // config and host are declared before console because members are initialised in declaration
    // order and console is constructed from both.
    ConfigTable config;
    HeadlessHost host{HeadlessOptions{}};
    Console console{config, host, "/nonexistent/Control.Dat"};

    // Ignores what parseLine reports, so a line with a pin out of range would leave the card
    // unwired without failing here.
    void wire(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            console.wiring.parseLine(line);
        }
    }

    // The ball meets player 1 and touches the wall along its right edge; player 2 stands apart.
    void placeSpots() {
        // Ball and player 1 overlap in columns 102 to 104. The wall begins at 104, the last column
        // of the ball, so those two meet on a single column. Player 2 begins at 200, clear of the
        // others.
        console.ball.box = {.left = 100, .top = 100, .right = 104, .bottom = 104};
        console.player1.box = {.left = 102, .top = 90, .right = 106, .bottom = 130};
        console.wall.box = {.left = 104, .top = 0, .right = 109, .bottom = 199};
        console.player2.box = {.left = 200, .top = 100, .right = 204, .bottom = 130};
        // A spot that is off coincides with nothing, so the flags are set along with the boxes.
        console.ballOn = true;
        console.player1On = true;
        console.player2On = true;
        console.wallOn = true;
    }
};

// The keys and latch 23 are input, the five flags after them the expected enables. A row names
// just what is held, set or expected on.
struct EnableCase {
    const char* name{};
    std::vector<std::string> lines{};
    bool reset1Held = false;
    bool reset2Held = false;
    bool latch23 = false;
    bool player1On = false;
    bool player2On = false;
    bool ballOn = false;
    bool wallOn = false;
    bool rifleOn = false;
};

// Without a link from 2 to 4 nothing comes on. With it player 2 is on by itself, 8 and 20 on the
// ring of 6 bring player 1 and the ball, and 14 and 24 bring the wall and the rifle. A pull low
// turns a spot off through its pin: 19 for player 1, 21 for player 2, 25 for the ball. In
// 19-9-21-25 the held reset 1 pulls 9 low and all three go off with it.
const EnableCase enableCases[] = {
    {.name = "no card, whatever else is wired", .lines = {"6-8-20-14-24"}},
    {.name = "2-3-4 is no card", .lines = {"2-3-4", "6-8-20-14-24"}},
    {.name = "card alone", .lines = {"2-4"}, .player2On = true},
    {.name = "player 1 and ball",
     .lines = {"2-4", "6-8-20"},
     .player1On = true,
     .player2On = true,
     .ballOn = true},
    {.name = "reset 1 held with 9 wired nowhere",
     .lines = {"2-4", "6-8-20"},
     .reset1Held = true,
     .player1On = true,
     .player2On = true,
     .ballOn = true},
    {.name = "reset 2 held with 15 and 38 wired nowhere",
     .lines = {"2-4", "6-8-20"},
     .reset2Held = true,
     .player1On = true,
     .player2On = true,
     .ballOn = true},
    {.name = "19-9 without the reset key",
     .lines = {"2-4", "6-8-20", "19-9"},
     .player1On = true,
     .player2On = true,
     .ballOn = true},
    {.name = "19-9 with reset 1 held",
     .lines = {"2-4", "6-8-20", "19-9"},
     .reset1Held = true,
     .player2On = true,
     .ballOn = true},
    {.name = "19-9 with reset 2 held",
     .lines = {"2-4", "6-8-20", "19-9"},
     .reset2Held = true,
     .player1On = true,
     .player2On = true,
     .ballOn = true},
    {.name = "21-15 with reset 2 held",
     .lines = {"2-4", "6-8-20", "21-15"},
     .reset2Held = true,
     .player1On = true,
     .ballOn = true},
    {.name = "25-38 with reset 1 held",
     .lines = {"2-4", "6-8-20", "25-38"},
     .reset1Held = true,
     .player1On = true,
     .player2On = true},
    {.name = "25-38 with reset 2 held",
     .lines = {"2-4", "6-8-20", "25-38"},
     .reset2Held = true,
     .player1On = true,
     .player2On = true},
    {.name = "19-23 while latch 23 is set",
     .lines = {"2-4", "6-8-20", "19-23"},
     .latch23 = true,
     .player2On = true,
     .ballOn = true},
    {.name = "one ring pulls all three spots low",
     .lines = {"2-4", "6-8-20", "19-9-21-25"},
     .reset1Held = true},
    {.name = "wall and rifle",
     .lines = {"2-4", "6-14-24"},
     .player2On = true,
     .wallOn = true,
     .rifleOn = true},
    {.name = "the wall's pin pulled low leaves the wall on",
     .lines = {"2-4", "6-14-24", "13-9"},
     .reset1Held = true,
     .player2On = true,
     .wallOn = true,
     .rifleOn = true},
};

class SignalEnables : public testing::TestWithParam<EnableCase> {};

// Has to stay in the namespace of EnableCase, where googletest finds it by argument type; failures
// then show the row's name.
void PrintTo(const EnableCase& c, std::ostream* out) {
    *out << c.name;
}

TEST_P(SignalEnables, FollowTheCardAndThePullsLow) {
    const EnableCase& c = GetParam();
    Bench bench;
    bench.wire(c.lines);
    Console& console = bench.console;
    console.reset1Held = c.reset1Held;
    console.reset2Held = c.reset2Held;
    console.latch23 = c.latch23;
    // Enables left on from an earlier frame must not survive.
    console.player1On = console.player2On = console.ballOn = console.wallOn = console.rifleOn =
        true;
    // The call takes its inputs from the console and writes the flags back to it, so wiring, keys
    // and latch must be in place first.
    computeEnables(console);
    EXPECT_EQ(console.player1On, c.player1On);
    EXPECT_EQ(console.player2On, c.player2On);
    EXPECT_EQ(console.ballOn, c.ballOn);
    EXPECT_EQ(console.wallOn, c.wallOn);
    EXPECT_EQ(console.rifleOn, c.rifleOn);
}

// rowName adds no index, so rows must stay distinct once punctuation is replaced: 19-9 and 19 9
// would both become 19_9, and googletest rejects duplicate names.
INSTANTIATE_TEST_SUITE_P(Cards, SignalEnables, testing::ValuesIn(enableCases), rowName<EnableCase>);

// Pin 12 is tied to one other pin, and that pin decides: reset 1 pulls 9 low, reset 2 pulls 15,
// either key pulls 38 and latch 23 pulls 23. Pin 30 answers to none of these.
TEST(SignalPulledLow, EverySourceHoldsItsRingLow) {
    struct Case {
        const char* line{};
        bool reset1Held = false;
        bool reset2Held = false;
        bool latch23 = false;
        bool low = false;
    };
    const Case cases[] = {
        {.line = "12-9", .reset1Held = true, .low = true},
        {.line = "12-9", .reset2Held = true, .low = false},
        {.line = "12-15", .reset2Held = true, .low = true},
        {.line = "12-15", .reset1Held = true, .low = false},
        {.line = "12-38", .reset1Held = true, .low = true},
        {.line = "12-38", .reset2Held = true, .low = true},
        {.line = "12-38", .low = false},
        {.line = "12-23", .latch23 = true, .low = true},
        {.line = "12-23", .reset1Held = true, .reset2Held = true, .low = false},
        {.line = "12-30", .reset1Held = true, .reset2Held = true, .latch23 = true, .low = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.line << " reset1 " << c.reset1Held << " reset2 "
                                        << c.reset2Held << " latch23 " << c.latch23);
        Bench bench;
        bench.wire({c.line});
        bench.console.reset1Held = c.reset1Held;
        bench.console.reset2Held = c.reset2Held;
        bench.console.latch23 = c.latch23;
        EXPECT_EQ(pulledLow(bench.console, 12), c.low);
        EXPECT_FALSE(pulledLow(bench.console, 11)); // unwired
    }
}

// Pin 9 links to 19 and still reads 0, so the pull acts on the whole ring, not just on the pin
// that leads to the source. With the key released both return to the high level, 6200.
TEST(SignalPulledLow, EveryPinOfA19To9RingReadsLowWhileReset1IsHeld) {
    Bench bench;
    bench.wire({"2-4", "6-8", "19-9"});
    bench.console.reset1Held = true;
    EXPECT_EQ(pinLevel(bench.console, 19), 0);
    EXPECT_EQ(pinLevel(bench.console, 9), 0);
    bench.console.reset1Held = false;
    EXPECT_EQ(pinLevel(bench.console, 19), 6200);
    EXPECT_EQ(pinLevel(bench.console, 9), 6200);
}

// The three values differ from each other and from 0, 3000 and 6200, so a result tells which
// source it came from.
constexpr std::int16_t ballVerticalLevel = 1234;
constexpr std::int16_t player2VerticalLevel = 2345;
constexpr std::int16_t player2HorizontalLevel = 4321;

// A row asks about pin 34 and expects level 0 unless it says otherwise.
struct LevelCase {
    std::vector<std::string> lines{};
    std::int16_t pin = 34;
    bool latch30 = false;
    bool latch36 = false;
    bool latch23 = false;
    bool reset1Held = false;
    bool reset2Held = false;
    std::int16_t level = 0;
};

// The asked pin's link picks the source. In 34-21-30 with latch 30 set, 34 leads to 21 and reads
// 6200, while 21 leads to 30 and reads 0. A pull low overrides this from anywhere on the ring:
// 34-44-9 gives 3000 through 44, but 0 once reset 1 is held.
const LevelCase levelCases[] = {
    {.lines = {}, .level = 6200},
    {.lines = {"34-30"}, .latch30 = false, .level = 6200},
    {.lines = {"34-30"}, .latch30 = true, .level = 0},
    {.lines = {"34-44"}, .level = 3000},
    {.lines = {"34-21-30"}, .latch30 = true, .level = 6200},
    {.lines = {"34-21-30"}, .pin = 21, .latch30 = true, .level = 0},
    {.lines = {"30-34"}, .pin = 30, .latch30 = true, .level = 6200},
    {.lines = {"34-36"}, .latch36 = true, .level = 0},
    {.lines = {"34-36"}, .latch30 = true, .latch23 = true, .level = 6200},
    {.lines = {"34-23"}, .latch23 = true, .level = 0},
    {.lines = {"34-9"}, .reset1Held = true, .level = 0},
    {.lines = {"34-9"}, .reset2Held = true, .level = 6200},
    {.lines = {"34-15"}, .reset2Held = true, .level = 0},
    {.lines = {"34-15"}, .reset1Held = true, .level = 6200},
    {.lines = {"34-38"}, .reset1Held = true, .level = 0},
    {.lines = {"34-38"}, .reset2Held = true, .level = 0},
    {.lines = {"34-38"}, .level = 6200},
    {.lines = {"34-44-9"}, .level = 3000},
    {.lines = {"34-44-9"}, .reset1Held = true, .level = 0},
    {.lines = {"34-7"}, .level = 6200},
    {.lines = {"34-42"}, .level = ballVerticalLevel},
    {.lines = {"34-5"}, .level = player2VerticalLevel},
    {.lines = {"34-28"}, .level = player2HorizontalLevel},
    {.lines = {"42-44"}, .pin = 42, .level = 3000},
    {.lines = {"42-44"}, .pin = 44, .level = ballVerticalLevel},
    {.lines = {"44-42"}, .pin = 42, .level = 3000},
    {.lines = {"44-42"}, .pin = 44, .level = ballVerticalLevel},
};

class SignalLevels : public testing::TestWithParam<LevelCase> {};

// Latches and keys are not printed, so the two 34-30 rows look alike and are told apart by the
// index in the test name.
void PrintTo(const LevelCase& c, std::ostream* out) {
    *out << "pin " << c.pin << " on";
    for (const std::string& line : c.lines) {
        *out << " " << line;
    }
}

TEST_P(SignalLevels, TheAskedPinsSuccessorIsTheSource) {
    const LevelCase& c = GetParam();
    Bench bench;
    bench.wire(c.lines);
    Console& console = bench.console;
    // These levels are read through pins 42, 5 and 28, in that order.
    console.ball.vertical.current = ballVerticalLevel;
    console.player2.vertical.current = player2VerticalLevel;
    console.player2.horizontal.current = player2HorizontalLevel;
    console.latch30 = c.latch30;
    console.latch36 = c.latch36;
    console.latch23 = c.latch23;
    console.reset1Held = c.reset1Held;
    console.reset2Held = c.reset2Held;
    EXPECT_EQ(pinLevel(console, c.pin), c.level);
}

INSTANTIATE_TEST_SUITE_P(Rings, SignalLevels, testing::ValuesIn(levelCases));

// Pin 34 reads 6200 through 13 while wall and ball share column 104, and 0 once the wall is off.
// With the wall back on, a ball at column 150 lies past the wall's right edge at 109, which gives
// 0 again.
TEST(SignalLevels, Pin13IsHighWhileWallAndBallMeet) {
    Bench bench;
    bench.wire({"34-13"});
    bench.placeSpots();
    EXPECT_EQ(pinLevel(bench.console, 34), 6200);
    bench.console.wallOn = false;
    EXPECT_EQ(pinLevel(bench.console, 34), 0);
    bench.console.wallOn = true;
    bench.console.ball.box = {.left = 150, .top = 100, .right = 154, .bottom = 104};
    EXPECT_EQ(pinLevel(bench.console, 34), 0);
}

// Several pins can stand for one spot, as 25, 31 and 35 do for the ball. placeSpots gives the four
// spots different boxes, so a matching box identifies the spot.
TEST(SignalSpots, SpotPinsStandForTheirSpots) {
    Bench bench;
    bench.placeSpots();
    struct Case {
        std::int16_t pin{};
        Box box{};
    };
    const Console& console = bench.console;
    const Case cases[] = {
        {.pin = 13, .box = console.wall.box},    {.pin = 19, .box = console.player1.box},
        {.pin = 37, .box = console.player1.box}, {.pin = 21, .box = console.player2.box},
        {.pin = 39, .box = console.player2.box}, {.pin = 25, .box = console.ball.box},
        {.pin = 31, .box = console.ball.box},    {.pin = 35, .box = console.ball.box},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pin);
        EXPECT_TRUE(isSpotPin(c.pin));
        const SpotView view = spotBox(console, c.pin);
        EXPECT_EQ(view.box, c.box);
        EXPECT_TRUE(view.enabled);
    }
    // Close neighbours of spot pins, such as 12, 20, 24, 30 and 36, would expose a range test used
    // in place of the exact numbers.
    const std::int16_t otherPins[] = {1, 5, 9, 12, 20, 23, 24, 30, 33, 36, 44};
    for (const std::int16_t pin : otherPins) {
        EXPECT_FALSE(isSpotPin(pin)) << pin;
    }
}

// The order of the two pins does not matter. Two pins of one spot, such as 25 and 31, coincide
// while that spot is on, since a box meets itself, and stop when it is off.
TEST(SignalSpots, CoincideNeedsBothSpotsOnAndTheirBoxesToMeet) {
    struct Case {
        std::int16_t a{};
        std::int16_t b{};
        bool ballOn = true;
        bool player1On = true;
        bool coincide = false;
    };
    const Case cases[] = {
        {.a = 25, .b = 31, .coincide = true},
        {.a = 35, .b = 25, .coincide = true},
        {.a = 25, .b = 31, .ballOn = false, .coincide = false},
        {.a = 19, .b = 25, .coincide = true},
        {.a = 25, .b = 19, .coincide = true},
        {.a = 37, .b = 35, .coincide = true},
        {.a = 19, .b = 25, .ballOn = false, .coincide = false},
        {.a = 19, .b = 25, .player1On = false, .coincide = false},
        {.a = 25, .b = 19, .player1On = false, .coincide = false},
        {.a = 21, .b = 25, .coincide = false}, // apart
        {.a = 39, .b = 21, .coincide = true},
        {.a = 13, .b = 25, .coincide = true}, // they share the column x = 104
        {.a = 13, .b = 21, .coincide = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " with " << c.b << " ball " << c.ballOn
                                        << " player 1 " << c.player1On);
        Bench bench;
        bench.placeSpots();
        // Set after placeSpots, which turns both spots on.
        bench.console.ballOn = c.ballOn;
        bench.console.player1On = c.player1On;
        EXPECT_EQ(coincide(bench.console, c.a, c.b), c.coincide);
    }
}

// The walk begins at pin. start is a spot pin that the spots on the ring are measured against;
// with 0 the first spot met takes that place.
struct ChainCase {
    const char* name{};
    std::vector<std::string> lines{};
    std::int16_t pin = 0;
    std::int16_t start = 0;
    bool latch30 = false;
    bool latch23 = false;
    bool ballOn = true;
    bool player1On = true;
    bool holds = false;
};

// An unwired pin does not hold, even with a start. In 33-19-21 player 1 is met first and player 2
// is too far away, so the ring fails, whereas in 33-19-25 the ball overlaps player 1. Pin 13 also
// needs the wall to meet the ball, wherever it stands in the ring: 27-13-19 fails with the ball
// off although wall and player 1 overlap. Without a spot pin, as in 11-7, the levels alone decide.
const ChainCase chainCases[] = {
    {.name = "an unwired pin never holds", .lines = {}, .pin = 11, .holds = false},
    {.name = "an unwired pin from the ball", .lines = {}, .pin = 31, .start = 25, .holds = false},
    {.name = "no spot pin, every level high", .lines = {"11-7"}, .pin = 11, .holds = true},
    {.name = "no spot pin, latch 30 clear", .lines = {"11-30"}, .pin = 11, .holds = true},
    {.name = "no spot pin, latch 30 set",
     .lines = {"11-30"},
     .pin = 11,
     .latch30 = true,
     .holds = false},
    {.name = "asked from the source, every member is still looked at",
     .lines = {"11-30"},
     .pin = 30,
     .latch30 = true,
     .holds = false},
    {.name = "the ball alone", .lines = {"31"}, .pin = 31, .start = 25, .holds = true},
    {.name = "the ball alone while it is off",
     .lines = {"31"},
     .pin = 31,
     .start = 25,
     .ballOn = false,
     .holds = false},
    {.name = "ball meets player 1", .lines = {"31-19"}, .pin = 31, .start = 25, .holds = true},
    {.name = "ball and player 1 off",
     .lines = {"31-19"},
     .pin = 31,
     .start = 25,
     .player1On = false,
     .holds = false},
    {.name = "ball misses player 2", .lines = {"35-21"}, .pin = 35, .start = 25, .holds = false},
    {.name = "the first spot met decides, and player 2 misses player 1",
     .lines = {"33-19-21"},
     .pin = 33,
     .holds = false},
    {.name = "player 1 then the ball", .lines = {"33-19-25"}, .pin = 33, .holds = true},
    {.name = "wall, meeting the ball, with player 1",
     .lines = {"27-13-19"},
     .pin = 27,
     .holds = true},
    {.name = "wall with player 1 while the ball is off",
     .lines = {"27-13-19"},
     .pin = 27,
     .ballOn = false,
     .holds = false},
    {.name = "wall met last, while the ball is off",
     .lines = {"27-19-13"},
     .pin = 27,
     .ballOn = false,
     .holds = false},
    {.name = "wall met last, meeting the ball", .lines = {"27-19-13"}, .pin = 27, .holds = true},
    {.name = "wall with player 2", .lines = {"27-13-21"}, .pin = 27, .holds = false},
    {.name = "a member held low by latch 23",
     .lines = {"31-23-19"},
     .pin = 31,
     .start = 25,
     .latch23 = true,
     .holds = false},
    {.name = "the same ring with latch 23 clear",
     .lines = {"31-23-19"},
     .pin = 31,
     .start = 25,
     .holds = true},
    {.name = "a ring broken by a pin named again ends its walk",
     .lines = {"11-30", "40-30-41"},
     .pin = 11,
     .holds = true},
    {.name = "a ring broken by a pin named again, with a low member",
     .lines = {"11-30", "40-30-41"},
     .pin = 11,
     .latch30 = true,
     .holds = false},
};

class SignalChains : public testing::TestWithParam<ChainCase> {};

void PrintTo(const ChainCase& c, std::ostream* out) {
    *out << c.name;
}

// The last two rows also check that the walk ends: 11 leads to 30, then 41, 40 and 30 again, never
// back to 11, and a set latch 30 must still be noticed on the way.
TEST_P(SignalChains, HoldWhenEverySpotMeetsTheFirstAndEveryOtherPinIsHigh) {
    const ChainCase& c = GetParam();
    Bench bench;
    bench.wire(c.lines);
    bench.placeSpots();
    bench.console.latch30 = c.latch30;
    bench.console.latch23 = c.latch23;
    // Written after placeSpots, which would otherwise turn a spot back on that the row wants off.
    bench.console.ballOn = c.ballOn;
    bench.console.player1On = c.player1On;
    // The asked pin counts as a member too: with latch 30 set, 11-30 fails from 30 as well as from
    // 11, while pinLevel at 30 would look at 11 instead.
    EXPECT_EQ(chainActive(bench.console, c.pin, c.start), c.holds);
}

INSTANTIATE_TEST_SUITE_P(Rings, SignalChains, testing::ValuesIn(chainCases), rowName<ChainCase>);

} // namespace
} // namespace tavolen
