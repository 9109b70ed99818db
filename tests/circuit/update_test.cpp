/*
 * Drives the circuit update through whole frames and single steps, then compares the latches,
 * targets, spots and messages it leaves behind with figures worked out by hand. Most tests build a
 * rig, which joins a scripted headless host to a console, then wire pins, set console state
 * directly, idle the clock to the scripted key presses and call updateCircuit or one of its steps.
 * Configuration has to be settled before the rig is built, because the rig keeps its own copy.
 * Some steps use enables left by the frame before, so tests that depend on those set the flags by
 * hand or call computeEnables first.
 */
#include "circuit/update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "circuit/signals.h"
#include "host/headless_host.h"
#include "host/script.h"
#include "shell/console.h"

namespace tavolen {
namespace {

constexpr std::int16_t qKey = 0x10; // player 1's reset key in these tests
constexpr std::int16_t pKey = 0x19; // player 2's

// The expected numbers below are derived from this table, so changing a value here means reworking
// them. With VBATSIZE 800 and BALLSIZE 200, for instance, the ball's vertical target gains 400 -
// 100. Tests that need another value copy the table and override single keys.
ConfigTable tuning() {
    ConfigTable config;
    for (const char* line : {"HBATCAP=20",      "VBATCAP=20",
                             "HBALLCAP=60",     "VBALLCAP=60",
                             "HDAMPCAP=120",    "VDAMPCAP=120",
                             "RIFLECAP=10",     "WALLCAP=5",
                             "HBATSIZE=100",    "VBATSIZE=800",
                             "HWALLSIZE=100",   "HWALLWIDE=300",
                             "HWALLEARLY=1500", "SMALLWALLPERCENT=50",
                             "BALLSIZE=200",    "BATACC=4",
                             "BATDEC=2",        "ENGACC=4",
                             "ENGDEC=2",        "TCOLOUR=18",
                             "COLOUR=26"}) {
        applyConfigLine(config, line);
    }
    return config;
}

// The seed is fixed so that a test meets the same random sequence on each run. Script lines have
// the form "tick key down name" or "tick key up name".
HeadlessOptions scripted(std::string_view script) {
    HeadlessOptions options;
    options.seed = 7;
    options.script = parseScript(script, "test script");
    return options;
}

// A console on a headless host whose keyboard handler is hooked, with reset keys Q and P.
struct Rig {
    // Members are initialised in the order declared here, whatever order the constructor lists
    // them in. The console is built from config and host, and devices from four of the members
    // above it, so those have to come first.
    ConfigTable config;
    HeadlessHost host;
    Keyboard keyboard;
    Video video;
    Console console;
    ConsoleDevices devices;

    // The table is copied into the rig, so later changes to the caller's table have no effect. The
    // reset keys are set last, over whatever the console was built with, which lets scripts rely
    // on Q and P.
    explicit Rig(std::string_view script = "", const ConfigTable& table = tuning())
        : config(table), host(scripted(script)),
          console(config, host, "/nonexistent/Control.Dat"), devices{config, keyboard, video,
                                                                     host} {
        host.seedRandom();
        installKeyboard(keyboard, host);
        console.player1.controller.resetKey = qKey;
        console.player2.controller.resetKey = pKey;
    }

    // Takes wires in the console's own text form, where a line such as "6-20-22" joins pins 20 and
    // 22 to pin 6. Lines add to the wiring already there.
    void wire(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            console.wiring.parseLine(line);
        }
    }

    // Idles the clock up to the tick, so that the script's commands up to it come due.
    void advanceTo(std::int32_t tick) {
        // A clock already at or past the tick leaves the loop at once. After advanceTo(1), keys
        // that the script presses at tick 1 read as held.
        while (host.ticks() < tick) {
            host.idle();
        }
    }

    // Lets a test step a single spot through its own update, without running the rest of the
    // circuit.
    KeyReader keys() const { return devices.keys(); }
};

// The rig lives on the heap so that it keeps one address. Its devices refer to sibling members, as
// messages written through them turn up in rig->video, and a copied or moved rig would still refer
// to the old one.
std::unique_ptr<Rig> makeRig(std::string_view script = "", const ConfigTable& table = tuning()) {
    return std::make_unique<Rig>(script, table);
}

// The result is product over sum: 3 and 6 give 18 / 9 = 2. With 400 beside 32000 the larger value
// barely counts and the result is about 395.06, just under the smaller one. Swapping the arguments
// changes nothing.
TEST(UpdateCurve, ParallelCombinesTwoResistances) {
    EXPECT_DOUBLE_EQ(parallel(2, 2), 1);
    EXPECT_DOUBLE_EQ(parallel(3, 6), 2);
    EXPECT_DOUBLE_EQ(parallel(400, 32000), 400.0 * 32000.0 / 32400.0);
    EXPECT_DOUBLE_EQ(parallel(32000, 400), parallel(400, 32000));
}

// The curve pulls both ends inward and flattens the middle. From 0 to 1550 it climbs about 2298,
// but from 1550 to 3100 only about 703. Points equally far from the centre 3100 mirror each other,
// as 2397.04 + 3802.96 = 6200 shows.
TEST(UpdateCurve, EnglishCurveKeepsTheCentreAndBendsTheRest) {
    struct Case {
        Real x{};
        Real curved{};
    };
    const Case cases[] = {
        {.x = 0, .curved = 99.32},      {.x = 1550, .curved = 2397.04}, {.x = 3100, .curved = 3100},
        {.x = 4650, .curved = 3802.96}, {.x = 6200, .curved = 6100.68},
    };
    // The tolerance of 0.005 matches expected values written to two decimals. The symmetry check
    // further down compares computed values with each other and can be far tighter.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR(englishCurve(c.x), c.curved, 0.005);
    }
    // Symmetric about the centre, and rising throughout.
    for (Real x = 0; x <= 6200; x += 155) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(englishCurve(x) + englishCurve(6200 - x), 6200, 1e-9);
        EXPECT_LT(englishCurve(x), englishCurve(x + 155));
    }
}

// Shared by the speed and trim tests; start and expected mean the ball speed in one and the wall
// trim in the other.
struct SpeedCase {
    std::int16_t start = 100;        // the speed or the trim before the keys
    std::vector<std::string> keys{}; // digit keys held from tick 1
    std::int16_t expected = 0;
    const char* message = "";
};

// A press moves the speed by 10 and the result is then held to 50..150. Since the clamp follows
// the step, a start outside the range is pulled in: 200 - 10 = 190 becomes 150, and 20 + 10 = 30
// becomes 50. With both keys held the upward step wins, giving 110 rather than 90 or a return to
// 100.
TEST(UpdateSpeedKeys, StepClampAndShowTheNewSpeed) {
    const SpeedCase cases[] = {
        {.start = 100, .keys = {"1"}, .expected = 90, .message = "Speed now 90 %"},
        {.start = 100, .keys = {"2"}, .expected = 110, .message = "Speed now 110 %"},
        {.start = 150, .keys = {"2"}, .expected = 150, .message = "Speed now 150 %"},
        {.start = 50, .keys = {"1"}, .expected = 50, .message = "Speed now 50 %"},
        {.start = 100, .keys = {"1", "2"}, .expected = 110, .message = "Speed now 110 %"},
        {.start = 200, .keys = {"1"}, .expected = 150, .message = "Speed now 150 %"},
        {.start = 20, .keys = {"2"}, .expected = 50, .message = "Speed now 50 %"},
    };
    for (const SpeedCase& c : cases) {
        // All keys go down at tick 1 and come up at tick 6. The release lines matter because
        // handleSpeedKeys idles until the key is up, and the final clock check relies on that
        // tick.
        std::string script;
        for (const std::string& key : c.keys) {
            script += "1 key down " + key + "\n";
        }
        for (const std::string& key : c.keys) {
            script += "6 key up " + key + "\n";
        }
        SCOPED_TRACE(script);
        auto rig = makeRig(script);
        // Written straight to the field so that starts the keys could never reach, such as 200 and
        // 20, can be tried.
        rig->console.ball.speed = c.start;
        // Kept to show that keys 1 and 2 leave the wall trim alone.
        const std::int16_t trim = rig->console.wallTrim;
        rig->advanceTo(1);
        handleSpeedKeys(rig->console, rig->devices);
        EXPECT_EQ(rig->console.ball.speed, c.expected);
        EXPECT_EQ(rig->video.message.text, c.message);
        EXPECT_EQ(rig->console.wallTrim, trim);
        // The frame stood still, idling, until the key came up.
        EXPECT_EQ(rig->host.ticks(), 6);
    }
}

// The trim follows the same rules as the speed: steps of 10, limits of 50 and 150, and the upward
// key winning when both are held. The release comes at tick 4 here, so that is where the clock
// must stop. The ball speed must stay at its starting 100.
TEST(UpdateSpeedKeys, TrimKeysStepClampAndShowTheNewTrim) {
    const SpeedCase cases[] = {
        {.start = 100, .keys = {"3"}, .expected = 90, .message = "Wall Trim now 90 %"},
        {.start = 100, .keys = {"4"}, .expected = 110, .message = "Wall Trim now 110 %"},
        {.start = 50, .keys = {"3"}, .expected = 50, .message = "Wall Trim now 50 %"},
        {.start = 150, .keys = {"4"}, .expected = 150, .message = "Wall Trim now 150 %"},
        {.start = 100, .keys = {"3", "4"}, .expected = 110, .message = "Wall Trim now 110 %"},
    };
    for (const SpeedCase& c : cases) {
        std::string script;
        for (const std::string& key : c.keys) {
            script += "1 key down " + key + "\n";
        }
        for (const std::string& key : c.keys) {
            script += "4 key up " + key + "\n";
        }
        SCOPED_TRACE(script);
        auto rig = makeRig(script);
        rig->console.wallTrim = c.start;
        rig->advanceTo(1);
        handleSpeedKeys(rig->console, rig->devices);
        EXPECT_EQ(rig->console.wallTrim, c.expected);
        EXPECT_EQ(rig->video.message.text, c.message);
        EXPECT_EQ(rig->console.ball.speed, 100);
        EXPECT_EQ(rig->host.ticks(), 4);
    }
}

// The release times give away the order. Key 1 is handled first and waits until tick 3; key 3 is
// still down then, so the trim steps too and waits until tick 8. Had the trim gone first, its wait
// would have run past the release of key 1 and the speed would have stayed at 100. The trim
// message is the one left showing because it is written last.
TEST(UpdateSpeedKeys, SpeedFirstThenTrimInOneCall) {
    auto rig = makeRig("1 key down 1\n1 key down 3\n3 key up 1\n8 key up 3\n");
    rig->advanceTo(1);
    handleSpeedKeys(rig->console, rig->devices);
    EXPECT_EQ(rig->console.ball.speed, 90);
    EXPECT_EQ(rig->console.wallTrim, 90);
    EXPECT_EQ(rig->video.message.text, "Wall Trim now 90 %");
    EXPECT_EQ(rig->host.ticks(), 8);
}

// A held key that belongs to neither pair must not start the wait for release, so the clock stays
// at tick 1 even though 5 comes up at tick 2.
TEST(UpdateSpeedKeys, NoKeyChangesNothingAndDoesNotWait) {
    auto rig = makeRig("1 key down 5\n2 key up 5\n"); // digit 5 steers nothing here
    rig->advanceTo(1);
    // Read beforehand, so the test does not depend on what text the video starts with.
    const std::string banner = rig->video.message.text;
    handleSpeedKeys(rig->console, rig->devices);
    EXPECT_EQ(rig->console.ball.speed, 100);
    EXPECT_EQ(rig->console.wallTrim, 100);
    EXPECT_EQ(rig->video.message.text, banner);
    EXPECT_EQ(rig->host.ticks(), 1);
}

// Where a serve is expected, latch30Before is the opposite of what the serve leaves, so that the
// change can be seen.
struct ResetCase {
    int player = 0; // whose reset key is held; 0 for none
    std::int16_t ballAcross = 0;
    bool latch30Before = false;
    bool latch30After = false;
};

// Player 1's reset clears latch 30 when the ball is below 50, and player 2's sets it when the ball
// is above 6150. The cases sit on both sides of each limit: 49 serves and 50 does not, 6151 serves
// and 6150 does not. A ball at the other player's edge leaves the latch as it was.
TEST(UpdateResets, ServeOnlyFromTheirOwnEdge) {
    const ResetCase cases[] = {
        {.player = 1, .ballAcross = 49, .latch30Before = true, .latch30After = false},
        {.player = 1, .ballAcross = 0, .latch30Before = true, .latch30After = false},
        {.player = 1, .ballAcross = 50, .latch30Before = true, .latch30After = true},
        {.player = 1, .ballAcross = 6151, .latch30Before = true, .latch30After = true},
        {.player = 2, .ballAcross = 6151, .latch30Before = false, .latch30After = true},
        {.player = 2, .ballAcross = 6200, .latch30Before = false, .latch30After = true},
        {.player = 2, .ballAcross = 6150, .latch30Before = false, .latch30After = false},
        {.player = 2, .ballAcross = 49, .latch30Before = false, .latch30After = false},
        {.player = 0, .ballAcross = 49, .latch30Before = true, .latch30After = true},
        {.player = 0, .ballAcross = 6151, .latch30Before = false, .latch30After = false},
    };
    for (const ResetCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "player " << c.player << " ball at " << c.ballAcross);
        // There is no release line, because a reset is read as a held key and must still count as
        // held once the update returns.
        const std::string script = c.player == 1   ? "1 key down Q\n"
                                   : c.player == 2 ? "1 key down P\n"
                                                   : "";
        auto rig = makeRig(script);
        Console& console = rig->console;
        console.ball.horizontal.current = c.ballAcross;
        console.latch30 = c.latch30Before;
        // Set beforehand so that a clear is visible; with no reset key down it has to survive the
        // update.
        console.latch23 = true;
        rig->advanceTo(1);
        updateCircuit(console, rig->devices);
        EXPECT_EQ(console.reset1Held, c.player == 1);
        EXPECT_EQ(console.reset2Held, c.player == 2);
        EXPECT_EQ(console.latch30, c.latch30After);
        // Either reset clears latch 23 wherever the ball is.
        EXPECT_EQ(console.latch23, c.player == 0);
    }
}

// The fields default to false, so cases about latch 36 also check that latch 23 stays clear, and
// the other way round.
struct LatchCase {
    const char* name{};
    std::vector<std::string> lines{};
    bool latch36Before = false;
    bool latch36After = false;
    bool latch23After = false;
};

// A high pin 11 clears latch 36 and a high pin 17 sets it, with 17 winning when both are high.
// Pins 33 and 27 each set latch 23. An unwired pin counts as inactive, so the first case keeps its
// latch.
TEST(UpdateLatches, ChainsThroughPins11And17And33And27) {
    const LatchCase cases[] = {
        {.name = "nothing wired", .lines = {}, .latch36Before = true, .latch36After = true},
        {.name = "11 clears 36", .lines = {"11-7"}, .latch36Before = true, .latch36After = false},
        {.name = "17 sets 36", .lines = {"17-7"}, .latch36Before = false, .latch36After = true},
        {.name = "17 wins over 11",
         .lines = {"11-7", "17-43"},
         .latch36Before = false,
         .latch36After = true},
        {.name = "11 held low by latch 36 itself",
         .lines = {"11-36"},
         .latch36Before = true,
         .latch36After = true},
        {.name = "33 sets 23", .lines = {"33-7"}, .latch23After = true},
        {.name = "27 sets 23", .lines = {"27-7"}, .latch23After = true},
        {.name = "27 held low by latch 30 does not", .lines = {"27-30"}, .latch23After = false},
    };
    for (const LatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto rig = makeRig();
        rig->wire(c.lines);
        rig->console.latch36 = c.latch36Before;
        // A set latch 30 holds pin 30 low, which the "27-30" case needs. In the same way a set
        // latch 36 holds pin 36 low, so a wire from 11 to 36 cannot clear it.
        rig->console.latch30 = true;
        updateCircuit(rig->console, rig->devices);
        EXPECT_EQ(rig->console.latch36, c.latch36After);
        EXPECT_EQ(rig->console.latch23, c.latch23After);
    }
}

// Pin 31 sets latch 30 and pin 35 clears it, the clear winning when both act. The last three cases
// each take one condition away from the first: pin 22 on pin 6, the ball's pin 20 on pin 6, or the
// 2-4 wire that stands for a card.
TEST(UpdateLatches, BallChainsThroughPins31And35NeedPin22) {
    struct Case {
        const char* name{};
        std::vector<std::string> lines{};
        bool latch30Before = false;
        bool latch30After = false;
    };
    const Case cases[] = {
        {.name = "31 sets", .lines = {"2-4", "6-20-22", "31-25"}, .latch30After = true},
        {.name = "35 clears",
         .lines = {"2-4", "6-20-22", "35-25"},
         .latch30Before = true,
         .latch30After = false},
        {.name = "35 wins over 31",
         .lines = {"2-4", "6-20-22", "31-25", "35-25"},
         .latch30After = false},
        {.name = "no pin 22", .lines = {"2-4", "6-20", "31-25"}, .latch30After = false},
        {.name = "ball off", .lines = {"2-4", "6-22", "31-25"}, .latch30After = false},
        {.name = "no card", .lines = {"6-20-22", "31-25"}, .latch30After = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rig = makeRig();
        rig->wire(c.lines);
        // The chain tests the enables as they stand when updateCircuit starts. Without this call
        // the ball would still count as off and the "31 sets" case could not set the latch.
        computeEnables(rig->console); // the previous frame's enables
        rig->console.latch30 = c.latch30Before;
        updateCircuit(rig->console, rig->devices);
        EXPECT_EQ(rig->console.latch30, c.latch30After);
    }
}

// Left unwired, pin 34 sends the ball to 6200. Wired to pin 30 it follows latch 30: 6200 while
// clear, 0 while set. Joining pin 21 as well overrides the low from pin 30, so the target is 6200
// even with the latch set.
TEST(UpdateTargets, BallAcrossFollowsPin34) {
    struct Case {
        std::vector<std::string> lines{};
        bool latch30 = false;
        Real target = 0;
    };
    const Case cases[] = {
        {.lines = {}, .target = 6200},
        {.lines = {"34-30"}, .latch30 = false, .target = 6200},
        {.lines = {"34-30"}, .latch30 = true, .target = 0},
        {.lines = {"34-44"}, .target = 3000},
        {.lines = {"34-21-30"}, .latch30 = true, .target = 6200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.lines.empty() ? "unwired" : c.lines.front())
                                        << " latch30 " << c.latch30);
        auto rig = makeRig();
        rig->wire(c.lines);
        rig->console.latch30 = c.latch30;
        rig->console.ball.horizontal.target = 1; // so that any target set here shows
        updateCircuit(rig->console, rig->devices);
        EXPECT_EQ(rig->console.ball.horizontal.target, c.target);
    }
}

// A case names only what differs from these defaults. Both English knobs start at 500, half of
// their 1000 travel.
struct VerticalCase {
    std::int16_t batHeight = 800;
    std::int16_t ballSize = 200;
    std::int16_t english1 = 500;
    std::int16_t english2 = 500;
    bool latch30 = false;
    const char* curveLine = nullptr; // a line joining 42 and 44, if any
    Real target = 0;
};

// The target is knob * 6200 / 1000, plus half the bat height, less half the ball size. Player 1's
// knob steers while latch 30 is clear and player 2's while it is set. A bat of 200 equals the
// ball, so the halves cancel and the knob's share shows alone: 1 gives 6.2, cut to 6. With 42 and
// 44 on one net the value goes through the English curve and is rounded to nearest instead, as
// 6100.68 becoming 6101 shows. Pin 42 joined to something else does not switch the curve on.
TEST(UpdateTargets, BallUpDownFollowsTheSteeringEnglishKnob) {
    const VerticalCase cases[] = {
        {.english1 = 500, .english2 = 0, .target = 3100 + 400 - 100},
        {.english1 = 0, .english2 = 500, .latch30 = true, .target = 3100 + 400 - 100},
        {.english1 = 500, .english2 = 0, .latch30 = true, .target = 0 + 400 - 100},
        {.english1 = 1000, .english2 = 0, .target = 6200 + 400 - 100},
        {.batHeight = 200, .english1 = 1, .target = 6},      // 6.2 truncated
        {.batHeight = 200, .english1 = 999, .target = 6193}, // 6193.8 truncated
        {.batHeight = 200, .english1 = 1000, .target = 6200},
        {.batHeight = 200, .english1 = 500, .curveLine = "42-44", .target = 3100},
        {.batHeight = 200, .english1 = 0, .curveLine = "42-44", .target = 99},
        {.batHeight = 200, .english1 = 1000, .curveLine = "42-44", .target = 6101},
        {.batHeight = 200, .english1 = 1000, .curveLine = "44-42", .target = 6101},
        {.batHeight = 200, .english1 = 0, .curveLine = "44-7-42", .target = 99},
        {.batHeight = 200, .english1 = 0, .curveLine = "42-7", .target = 0},
    };
    for (const VerticalCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "bat " << c.batHeight << " english " << c.english1 << "/"
                                        << c.english2 << " latch30 " << c.latch30 << " curve "
                                        << (c.curveLine ? c.curveLine : "none"));
        // Each case starts from a fresh table and finishes editing it before makeRig copies it.
        ConfigTable config = tuning();
        setConfigValue(config, "VBATSIZE", c.batHeight);
        setConfigValue(config, "BALLSIZE", c.ballSize);
        auto rig = makeRig("", config);
        if (c.curveLine != nullptr) {
            rig->wire({c.curveLine});
        }
        rig->console.player1.controller.englishPot.value = c.english1;
        rig->console.player2.controller.englishPot.value = c.english2;
        rig->console.latch30 = c.latch30;
        rig->console.ball.vertical.target = -1; // so that any target set here shows
        updateCircuit(rig->console, rig->devices);
        EXPECT_EQ(rig->console.ball.vertical.target, c.target);
    }
}

// An automatic player's vertical knob becomes (ball level - 400) * 1000 / 6200, where 400 is half
// the bat's 800. A ball at 6200 gives 5800000 / 6200 = 935.48, cut to 935. A player without AUTO
// keeps the knob at 500.
TEST(UpdateComputer, VerticalKnobsFollowTheBall) {
    struct Case {
        bool auto1 = false;
        bool auto2 = false;
        std::int16_t ballLevel = 3100;
        std::int16_t vertical1 = 500;
        std::int16_t vertical2 = 500;
    };
    const Case cases[] = {
        {.auto1 = true, .ballLevel = 3100, .vertical1 = (3100 - 400) * 1000 / 6200},
        {.auto2 = true, .ballLevel = 3100, .vertical2 = (3100 - 400) * 1000 / 6200},
        {.auto1 = true, .auto2 = true, .ballLevel = 6200, .vertical1 = 935, .vertical2 = 935},
        {.auto1 = true, .ballLevel = 0, .vertical1 = -64}, // -64.5 toward zero, not clamped
        {.ballLevel = 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "auto " << c.auto1 << c.auto2 << " ball " << c.ballLevel);
        ConfigTable config = tuning();
        setConfigValue(config, "AUTO1", c.auto1 ? 1 : 0);
        setConfigValue(config, "AUTO2", c.auto2 ? 1 : 0);
        auto rig = makeRig("", config);
        rig->console.ball.vertical.current = c.ballLevel;
        updateCircuit(rig->console, rig->devices);
        EXPECT_EQ(rig->console.player1.controller.verticalPot.value, c.vertical1);
        EXPECT_EQ(rig->console.player2.controller.verticalPot.value, c.vertical2);
    }
}

// With 3000 frames and about 30 picks, a new value comes roughly once in 100 frames. Player 2 is
// not automatic, so that knob must never move; the ASSERT stops at the first frame where it does.
TEST(UpdateComputer, NowAndThenPicksANewEnglish) {
    ConfigTable config = tuning();
    setConfigValue(config, "AUTO1", 1);
    auto rig = makeRig("", config);
    // An ordered set, so its first and last elements are the lowest and highest values seen.
    // Repeated values count once, and the starting 500 may be among them.
    std::set<std::int16_t> seen;
    for (int frame = 0; frame < 3000; ++frame) {
        updateCircuit(rig->console, rig->devices);
        seen.insert(rig->console.player1.controller.englishPot.value);
        ASSERT_EQ(rig->console.player2.controller.englishPot.value, 500);
    }
    // About 30 picks are expected; each lies in 0..999.
    EXPECT_GE(seen.size(), 5u);
    EXPECT_LE(seen.size(), 100u);
    EXPECT_GE(*seen.begin(), 0);
    EXPECT_LE(*seen.rbegin(), 999);
}

// Wire 5-15 with P held empties player 2's vertical charge, and wire 28-38 with Q held empties the
// horizontal one. Each half also checks that the other axis keeps some charge, so a discharge that
// hit both would fail.
TEST(UpdateDischarge, PullingPins5And28LowEmptiesPlayer2) {
    auto rig = makeRig("1 key down P\n");
    rig->wire({"2-4", "5-15"});
    computeEnables(rig->console);
    rig->advanceTo(1);
    rig->console.player2.vertical.current = 2000;
    rig->console.player2.horizontal.current = 2000;
    updateCircuit(rig->console, rig->devices);
    EXPECT_EQ(rig->console.player2.vertical.current, 0);
    EXPECT_GT(rig->console.player2.horizontal.current, 0);

    // A second rig, so that only Q is held and nothing from the first discharge carries over.
    auto other = makeRig("1 key down Q\n");
    other->wire({"2-4", "28-38"});
    computeEnables(other->console);
    other->advanceTo(1);
    other->console.player2.vertical.current = 2000;
    other->console.player2.horizontal.current = 2000;
    updateCircuit(other->console, other->devices);
    EXPECT_EQ(other->console.player2.horizontal.current, 0);
    EXPECT_GT(other->console.player2.vertical.current, 0);
}

// A rifle aimed at (x, y) whose left button has just gone down.
void aimAndFire(RifleSpot& rifle, std::int16_t x, std::int16_t y,
                std::uint16_t buttons = leftButton) {
    // The box's top left corner is the aim point; its right and bottom edges are left as they are.
    rifle.box.left = x;
    rifle.box.top = y;
    // A shot needs a fresh press: the left button down now and up at the read before.
    rifle.previousButtons = 0;
    rifle.buttons = buttons;
}

// All four edges of the spot's box belong to it. The first three shots land on corners and the
// fourth in the middle, all hits; the last four each lie one pixel beyond a different side and
// miss.
TEST(UpdateRifle, AShotOnASpotsEdgeHitsAndBesideItMisses) {
    auto rig = makeRig();
    rig->wire({"2-4", "6-8-24"});
    Console& console = rig->console;
    console.player1On = true;
    // A spot still moving would shift its box between shots and spoil the aim points computed from
    // it. The ASSERT after each update confirms that it stayed put.
    for (int step = 0; step < 200; ++step) { // let player 1 come to rest
        console.player1.update(rig->keys());
    }
    const Box box = console.player1.box;
    ASSERT_LT(box.left, box.right);
    ASSERT_LT(box.top, box.bottom);
    struct Shot {
        // Wide integers, because an expression such as box.left - 1 has type int and a braced
        // initialiser refuses to narrow it to 16 bits. The cast happens when the shot is aimed.
        std::int32_t x{};
        std::int32_t y{};
        bool hit{};
    };
    const Shot shots[] = {
        {.x = box.left, .y = box.top, .hit = true},
        {.x = box.right, .y = box.bottom, .hit = true},
        {.x = box.right, .y = box.top, .hit = true},
        {.x = (box.left + box.right) / 2, .y = (box.top + box.bottom) / 2, .hit = true},
        {.x = box.right + 1, .y = box.bottom, .hit = false},
        {.x = box.left - 1, .y = box.top, .hit = false},
        {.x = box.left, .y = box.top - 1, .hit = false},
        {.x = box.right, .y = box.bottom + 1, .hit = false},
    };
    for (const Shot& shot : shots) {
        SCOPED_TRACE(testing::Message() << "shot at " << shot.x << ", " << shot.y);
        // Reset before each shot, since a hit leaves the latch set and updateCircuit works out the
        // enables afresh each time.
        console.latch23 = false;
        console.player1On = true;
        console.rifleOn = false; // the aim point stays where it is put
        aimAndFire(console.rifle, static_cast<std::int16_t>(shot.x),
                   static_cast<std::int16_t>(shot.y));
        updateCircuit(console, rig->devices);
        ASSERT_EQ(console.player1.box, box);
        EXPECT_EQ(console.latch23, shot.hit);
    }
}

// Each case after the first changes one condition and must lose the hit. The aim is the middle of
// the box, so a miss cannot come from the position.
TEST(UpdateRifle, NoHitOnADisabledSpotWithTheRightButtonOrWithoutPin24) {
    struct Case {
        const char* name{};
        std::vector<std::string> lines{};
        bool player1On = true;
        std::uint16_t buttons = leftButton;
        std::uint16_t previousButtons = 0;
        bool hit = false;
    };
    const Case cases[] = {
        {.name = "a fresh press on an enabled spot", .lines = {"2-4", "6-24"}, .hit = true},
        {.name = "player 1 off", .lines = {"2-4", "6-24"}, .player1On = false},
        {.name = "right button down too",
         .lines = {"2-4", "6-24"},
         .buttons = leftButton | rightButton},
        {.name = "left button held since the read before",
         .lines = {"2-4", "6-24"},
         .previousButtons = leftButton},
        {.name = "pin 24 not on pin 6", .lines = {"2-4", "6-8"}},
        {.name = "no card", .lines = {"6-24"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rig = makeRig();
        rig->wire(c.lines);
        Console& console = rig->console;
        for (int step = 0; step < 200; ++step) { // let player 1 come to rest
            console.player1.update(rig->keys());
        }
        const Box box = console.player1.box;
        // The hit test uses the flag as it stands on entry, not the enables this update works out:
        // the first two cases share the same wires and differ only here.
        console.player1On = c.player1On;
        aimAndFire(console.rifle, static_cast<std::int16_t>((box.left + box.right) / 2),
                   static_cast<std::int16_t>((box.top + box.bottom) / 2), c.buttons);
        // Has to follow aimAndFire, which sets previousButtons to zero.
        console.rifle.previousButtons = c.previousButtons;
        updateCircuit(console, rig->devices);
        EXPECT_EQ(console.latch23, c.hit);
    }
}

// The right button undoes a hit, but only through the same wire that lets a shot register. With
// pin 24 off pin 6 the latch stays set.
TEST(UpdateRifle, TheRightButtonClearsLatch23WhenPin24IsOn6) {
    for (const bool on6 : {true, false}) {
        SCOPED_TRACE(on6 ? "24 on 6" : "24 not on 6");
        auto rig = makeRig();
        rig->wire({"2-4", on6 ? "6-24" : "6-8"});
        rig->console.latch23 = true;
        rig->console.rifle.buttons = rightButton;
        updateCircuit(rig->console, rig->devices);
        EXPECT_EQ(rig->console.latch23, !on6);
    }
}

// The defaults describe the plain wall: HWALLSIZE wide, full height and starting at the top.
struct WallCase {
    std::int16_t trim = 100;
    std::vector<std::string> lines{};
    std::int16_t width = 100;
    std::int16_t height = 7750;
    Real across = 0; // the horizontal target: centre less half the width
    Real top = 0;
};

// The centre is 310 for each whole ten of trim, so 110 gives 11 * 310 = 3410 and 55 gives 5 * 310
// = 1550, the same as 50. Pin 12 on pin 6 fixes the centre at HWALLEARLY, 1500, whatever the trim;
// pin 16 widens the wall to 300; pin 10 makes it short. The options combine, and without the 2-4
// wire none of them applies.
TEST(UpdateWall, CentreSizeAndPlace) {
    const WallCase cases[] = {
        {.trim = 50, .lines = {"2-4"}, .across = 1550 - 50},
        {.trim = 100, .lines = {"2-4"}, .across = 3100 - 50},
        {.trim = 110, .lines = {"2-4"}, .across = 3410 - 50},
        {.trim = 150, .lines = {"2-4"}, .across = 4650 - 50},
        {.trim = 55, .lines = {"2-4"}, .across = 1550 - 50}, // whole tens of the trim only
        {.trim = 100, .lines = {"2-4", "6-10"}, .height = 3100, .across = 3050, .top = 3100},
        {.trim = 100, .lines = {"2-4", "6-16"}, .width = 300, .across = 3100 - 150},
        {.trim = 150, .lines = {"2-4", "6-12"}, .across = 1500 - 50},
        {.trim = 120,
         .lines = {"2-4", "6-10-12-16"},
         .width = 300,
         .height = 3100,
         .across = 1500 - 150,
         .top = 3100},
        {.trim = 100, .lines = {"6-10-12-16"}, .across = 3100 - 50}, // no card: nothing on 6
    };
    for (const WallCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "trim " << c.trim << " " << c.lines.back());
        auto rig = makeRig();
        rig->wire(c.lines);
        rig->console.wallTrim = c.trim;
        setUpWall(rig->console, rig->devices);
        EXPECT_EQ(rig->console.wall.width, c.width);
        EXPECT_EQ(rig->console.wall.height, c.height);
        EXPECT_EQ(rig->console.wall.horizontal.target, c.across);
        EXPECT_EQ(rig->console.wall.vertical.target, c.top);
    }
}

// The height is a percentage of 6200, hence the factor 62, and the top is set so that the wall
// ends at 6200. At 10 percent it is 620 high from 5580; at 100 percent it is 6200 high from 0,
// still less than the 7750 of the plain wall.
TEST(UpdateWall, ShortWallHeightFollowsItsPercentage) {
    for (const std::int16_t percent : {std::int16_t{50}, std::int16_t{100}, std::int16_t{10}}) {
        SCOPED_TRACE(percent);
        ConfigTable config = tuning();
        setConfigValue(config, "SMALLWALLPERCENT", percent);
        auto rig = makeRig("", config);
        rig->wire({"2-4", "6-10"});
        setUpWall(rig->console, rig->devices);
        EXPECT_EQ(rig->console.wall.height, percent * 62);
        EXPECT_EQ(rig->console.wall.vertical.target, 6200 - percent * 62);
    }
}

// Looks at the spot and mark bits alone, so other bits set in a pixel do not count as something
// drawn.
bool anySpotOrMark(const FrameBuffer& frame) {
    return std::any_of(frame.pixels.begin(), frame.pixels.end(),
                       [](std::uint8_t pixel) { return (pixel & (spotBit | markBit)) != 0; });
}

// Keys, resets and ball targets work without the 2-4 wire, but every enable stays off. The
// vertical target of 3400 is 3100 from player 1's knob at 500, plus 400 for half the bat, less 100
// for half the ball.
TEST(UpdateFrame, WithoutACardTheCircuitRunsButNoSpotMoves) {
    auto rig = makeRig("1 key down 1\n1 key down Q\n3 key up 1\n");
    rig->wire({"6-8-20-14-24", "34-44"});
    Console& console = rig->console;
    // Copies of the Spot part of each, taken before the first frame. Later checks compare elapsed
    // and box rather than targets, since the update does change the targets.
    const Spot player1 = console.player1;
    const Spot player2 = console.player2;
    const Spot ball = console.ball;
    const Spot wall = console.wall;
    const Spot rifle = console.rifle;
    rig->advanceTo(1);
    // The first update waits for key 1 to come up at tick 3, so the later frames find it released
    // and the speed drops once, to 90. Q is never released, so the reset still reads as held at
    // the end.
    for (int frame = 0; frame < 3; ++frame) {
        clearSpots(rig->video.frame);
        updateCircuit(console, rig->devices);
        drawSpots(console, rig->devices);
    }
    EXPECT_EQ(console.ball.speed, 90);
    EXPECT_TRUE(console.reset1Held);
    EXPECT_EQ(console.ball.horizontal.target, 3000);
    EXPECT_EQ(console.ball.vertical.target, 3400);
    EXPECT_FALSE(console.player1On || console.player2On || console.ballOn || console.wallOn ||
                 console.rifleOn);
    // The casts give all five tuples the same type, which a braced list in a range-for needs.
    for (const auto& [name, before, after] :
         {std::tuple{"player 1", &player1, static_cast<const Spot*>(&console.player1)},
          std::tuple{"player 2", &player2, static_cast<const Spot*>(&console.player2)},
          std::tuple{"ball", &ball, static_cast<const Spot*>(&console.ball)},
          std::tuple{"wall", &wall, static_cast<const Spot*>(&console.wall)},
          std::tuple{"rifle", &rifle, static_cast<const Spot*>(&console.rifle)}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(after->horizontal.elapsed, before->horizontal.elapsed);
        EXPECT_EQ(after->vertical.elapsed, before->vertical.elapsed);
        EXPECT_EQ(after->box, before->box);
    }
    EXPECT_FALSE(anySpotOrMark(rig->video.frame));
}

// The counterpart with the 2-4 wire in place. Pin 24 is left off pin 6, so the rifle must stay
// disabled and its clock unchanged while the other four spots advance.
TEST(UpdateFrame, WithACardTheEnabledSpotsMoveAndAreDrawn) {
    auto rig = makeRig();
    rig->wire({"2-4", "6-8-20-14", "34-44"});
    Console& console = rig->console;
    const Spot rifle = console.rifle;
    for (int frame = 0; frame < 3; ++frame) {
        clearSpots(rig->video.frame);
        updateCircuit(console, rig->devices);
        drawSpots(console, rig->devices);
    }
    EXPECT_TRUE(console.player1On && console.player2On && console.ballOn && console.wallOn);
    EXPECT_FALSE(console.rifleOn);
    EXPECT_GT(console.player1.horizontal.elapsed, 0);
    EXPECT_GT(console.player2.horizontal.elapsed, 0);
    EXPECT_GT(console.ball.vertical.elapsed, 0);
    EXPECT_GT(console.wall.horizontal.elapsed, 0);
    // 3100 at a trim of 100, less half the width of 100. It shows that updateCircuit runs the wall
    // set-up itself.
    EXPECT_EQ(console.wall.horizontal.target, 3050); // placed by the wall set-up
    EXPECT_EQ(console.rifle.horizontal.elapsed, rifle.horizontal.elapsed);
    const FrameBuffer& frame = rig->video.frame;
    const Box ballBox = console.ball.box;
    // Pixels are stored row by row, so a point's index is y * screenWidth + x.
    const auto at = [&frame](int x, int y) {
        return frame.pixels[static_cast<std::size_t>(y * screenWidth + x)];
    };
    EXPECT_NE(at((ballBox.left + ballBox.right) / 2, (ballBox.top + ballBox.bottom) / 2) & spotBit,
              0);
    EXPECT_NE(at(console.wall.box.left, 100) & spotBit, 0);
}

} // namespace
} // namespace tavolen
