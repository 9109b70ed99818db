/*
 * Drives the headless host through its clock, scripted input, random numbers and palette, with no
 * window and no real time. A test builds a host from script text, moves the clock by idling or
 * waiting, and then looks at what has become due. Key commands reach the installed handler as scan
 * code bytes when input is pumped, while mouse commands show in the state that readMouse returns.
 * The order of calls therefore matters: install the handler, advance the clock, pump, then
 * compare.
 */
#include "host/headless_host.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavolen {
namespace {

// Appends the bytes it is given and does not clear them between pumps, so a test sees everything
// delivered since the handler was installed, in order.
struct Recorder final : ScanCodeHandler {
    std::vector<std::uint8_t> bytes;
    void scanByte(std::uint8_t byte) override { bytes.push_back(byte); }
};

// The script goes through the real parser, so a mistake in a test's script text ends in a
// ScriptError naming "test" rather than in a host with fewer commands.
HeadlessHost hostWith(const std::string& script, std::int32_t startTick = 0) {
    HeadlessOptions options;
    options.startTick = startTick;
    options.script = parseScript(script, "test");
    return HeadlessHost(std::move(options));
}

TEST(HeadlessHost, TheClockAdvancesOnePerWaitAndPerIdleTurn) {
    HeadlessHost host = hostWith("", 5);
    EXPECT_EQ(host.ticks(), 5);
    host.waitForTickChange(5);
    EXPECT_EQ(host.ticks(), 6);
    host.idle();
    host.idle();
    EXPECT_EQ(host.ticks(), 8);
    host.waitForTickChange(6); // the clock already differs: the wait ends at once
    EXPECT_EQ(host.ticks(), 8);
}

TEST(HeadlessHost, TheClockWrapsAtMidnight) {
    HeadlessHost host = hostWith("", ticksPerDay - 2);
    std::vector<std::int32_t> seen;
    // Passing the current tick makes each wait advance the clock by one. Four turns cross the end
    // of the day: the tick after ticksPerDay - 1 is 0, not ticksPerDay.
    for (int i = 0; i < 4; ++i) {
        seen.push_back(host.ticks());
        host.waitForTickChange(host.ticks());
    }
    EXPECT_EQ(seen, (std::vector<std::int32_t>{ticksPerDay - 2, ticksPerDay - 1, 0, 1}));
}

TEST(HeadlessHost, KeyCommandsDueBeforeInstallAreLost) {
    HeadlessHost host = hostWith("0 key down Escape\n0 key down A\n1 key up A\n1 key down LeftShift\n");
    Recorder recorder;
    host.installScanCodeHandler(&recorder);
    host.pumpInput();
    EXPECT_TRUE(recorder.bytes.empty());
    // Moves the clock to tick 1, where the other two commands fall due. A's make code 0x1E with
    // the top bit set is the expected 0x9E.
    host.idle();
    host.pumpInput();
    EXPECT_EQ(recorder.bytes, (std::vector<std::uint8_t>{0x9E, 0x2A})); // A's break code, then Shift's make
    host.pumpInput();
    EXPECT_EQ(recorder.bytes.size(), 2u); // each command once
}

TEST(HeadlessHost, TheMouseStartsCentredAndFollowsTheScript) {
    HeadlessHost host = hostWith("0 mouse 10 20\n2 button left down\n2 button right down\n3 button left up\n"
                                 "3 mouse 700 300\n");
    MouseState mouse = host.readMouse();
    EXPECT_EQ(mouse.x, 10); // due at once: reaches reads before the keyboard is installed
    EXPECT_EQ(mouse.y, 20);
    EXPECT_EQ(mouse.buttons, 0);
    host.idle();
    EXPECT_EQ(host.readMouse().buttons, 0);
    // Tick 2 presses both buttons: left counts 1 and right 2, hence 3. Releasing the left one at
    // tick 3 leaves 2.
    host.idle();
    EXPECT_EQ(host.readMouse().buttons, 3);
    host.resetMouse(); // moves nothing
    host.idle();
    mouse = host.readMouse();
    EXPECT_EQ(mouse.buttons, 2);
    EXPECT_EQ(mouse.x, 700);
    EXPECT_EQ(mouse.y, 300);

    HeadlessHost untouched = hostWith("");
    mouse = untouched.readMouse();
    EXPECT_EQ(mouse.x, 160);
    EXPECT_EQ(mouse.y, 100);
    EXPECT_EQ(mouse.buttons, 0);
}

TEST(HeadlessHost, CommandsApplyInFileOrderOnceDue) {
    // B stands first but is due later. At tick 1 only A (0x1E) arrives, so a command that is still
    // waiting does not hold back the ones after it; B (0x30) follows at tick 2.
    HeadlessHost host = hostWith("2 key down B\n1 key down A\n");
    Recorder recorder;
    host.installScanCodeHandler(&recorder);
    host.idle();
    host.pumpInput();
    EXPECT_EQ(recorder.bytes, (std::vector<std::uint8_t>{0x1E}));
    host.idle();
    host.pumpInput();
    EXPECT_EQ(recorder.bytes, (std::vector<std::uint8_t>{0x1E, 0x30}));
}

TEST(HeadlessHost, ASeedGivesTheSameNumbers) {
    HeadlessOptions options;
    options.seed = 42;
    HeadlessHost first(options);
    HeadlessHost second(options);
    first.seedRandom();
    second.seedRandom();
    for (int i = 0; i < 50; ++i) {
        // Drawn once and kept, because another call would move the first generator ahead of the
        // second.
        const std::int32_t value = first.random(1000);
        EXPECT_EQ(value, second.random(1000));
        EXPECT_GE(value, 0);
        EXPECT_LT(value, 1000);
    }
    EXPECT_EQ(first.random(0), 0);
}

TEST(HeadlessHost, ThePaletteKeepsTheDacLevels) {
    HeadlessHost host = hostWith("");
    host.setPaletteEntry(24, 63, 63, 0);
    EXPECT_EQ(host.palette().rgb(24), (std::array<std::uint8_t, 3>{255, 255, 0}));
    // Levels run from 0 to 63 and are widened to 0 to 255. Multiplying by 4 alone would give 128
    // for level 32 and 252 for level 63; the expected values are 130 and 255.
    host.setPaletteEntry(1, 32, 0, 1);
    EXPECT_EQ(host.palette().rgb(1), (std::array<std::uint8_t, 3>{130, 0, 4}));
}

} // namespace
} // namespace tavolen
