/*
 * Drives the rifle spot through a scripted mouse on a headless host. A script line names a tick
 * and a command, idle moves the clock on, and update reads the mouse, works out the button state
 * and steps the two integrators toward the pointer. setUp takes button reads and steps of its own,
 * so the first update already has an earlier state to compare with. The last tests follow the
 * pointer through to the box position and the drawn mark.
 */
#include "spots/rifle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "host/headless_host.h"
#include "host/script.h"
#include "video/frame_buffer.h"

namespace tavolen {
namespace {

ConfigTable rifleConfig(std::int16_t rifleCapacitor) {
    ConfigTable config;
    // A key's enum value is its index into the slots; the other slots keep what a default table
    // holds.
    config.slots[static_cast<std::size_t>(ConfigKey::RIFLECAP)] = rifleCapacitor;
    return config;
}

HeadlessHost hostWithScript(std::string_view script) {
    HeadlessOptions options;
    options.script = parseScript(script, "rifle test");
    return HeadlessHost(std::move(options));
}

// The rifle set up at tick 0, then one frame per tick: the clock moves on and the rifle reads
// the mouse once, with every command due by then applied.
struct ButtonFrame {
    bool fired;
    bool rightHeld;
};

struct ButtonCase {
    std::string_view name;
    std::string_view script;
    std::vector<ButtonFrame> frames; // frames 1, 2, ...
};

// A shot needs left down in this read, up in the read before, and right not held. With right down
// at 1, left down at 2 and right up at 3, frame 2 is blocked by the right button, and by frame 3
// the left press is no longer fresh, so that press never fires.
TEST(RifleSpot, AShotIsAFreshPressOfTheLeftButtonAlone) {
    const ButtonCase cases[] = {
        {.name = "left pressed and held fires once",
         .script = "1 button left down\n",
         .frames = {{true, false}, {false, false}, {false, false}, {false, false}}},
        {.name = "released and pressed again fires again",
         .script = "1 button left down\n3 button left up\n4 button left down\n",
         .frames = {{true, false}, {false, false}, {false, false}, {true, false}, {false, false}}},
        {.name = "left pressed while right held never fires for that press",
         .script = "1 button right down\n2 button left down\n3 button right up\n",
         .frames = {{false, true}, {false, true}, {false, false}, {false, false}}},
        {.name = "both pressed between two reads",
         .script = "2 button left down\n2 button right down\n4 button right up\n",
         .frames = {{false, false}, {false, true}, {false, true}, {false, false}, {false, false}}},
        {.name = "a press and release between two reads is not seen",
         .script = "2 button left down\n2 button left up\n",
         .frames = {{false, false}, {false, false}, {false, false}}},
        {.name = "left held through the set-up does not fire at the first frame",
         .script = "0 button left down\n",
         .frames = {{false, false}, {false, false}}},
        {.name = "right let go, then left pressed fires",
         .script = "1 button right down\n2 button right up\n3 button left down\n",
         .frames = {{false, true}, {false, false}, {true, false}, {false, false}}},
        {.name = "right pressed while left held stops nothing already fired",
         .script = "1 button left down\n2 button right down\n3 button right up\n",
         .frames = {{true, false}, {false, true}, {false, false}, {false, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessHost host = hostWithScript(c.script);
        RifleSpot rifle;
        // setUp reads the buttons at tick 0, so a left button already down then counts as held and
        // not as a press at frame 1.
        rifle.setUp(rifleConfig(10), host);
        for (std::size_t frame = 0; frame < c.frames.size(); ++frame) {
            // The clock moves before the read, so a command for tick 1 shows in frame 1. Swapping
            // the two calls would shift the expected frames by one.
            host.idle();
            rifle.update(host);
            EXPECT_EQ(rifle.fired(), c.frames[frame].fired) << "frame " << frame + 1;
            EXPECT_EQ(rifle.rightHeld(), c.frames[frame].rightHeld) << "frame " << frame + 1;
        }
    }
}

TEST(RifleSpot, SetUpKeepsTheButtonWordsOfItsTwoReadsAndRebuildsTheSpot) {
    HeadlessHost host = hostWithScript("0 button right down\n");
    RifleSpot rifle;
    rifle.setSize(5, 5);
    // Size and button words are filled beforehand so that anything setUp fails to replace would
    // show below.
    rifle.buttons = 1;
    rifle.previousButtons = 1;
    rifle.setUp(rifleConfig(10), host);
    EXPECT_EQ(rifle.buttons, rightButton);
    EXPECT_EQ(rifle.previousButtons, rightButton);
    EXPECT_EQ(rifle.width, 140);
    EXPECT_EQ(rifle.height, 140);
    Integrator ten;
    ten.setTimeConstant(10);
    EXPECT_EQ(rifle.horizontal.timeConstant, ten.timeConstant);
    // Two steps from full scale toward the pointer at (160, 100): already on the way there.
    EXPECT_LT(rifle.box.left, 310);
    EXPECT_GT(rifle.box.left, 155);
    EXPECT_LT(rifle.box.top, 193);
    EXPECT_GT(rifle.box.top, 96);
}

struct AimCase {
    std::int32_t x;
    std::int32_t y;
    std::int16_t left;
    std::int16_t top;
};

// The targets scale the pointer by 6200/320 across and 6200/200 down, dropping fractions: x 319
// gives 6180 and 6180/20 is left 309, y 199 gives 6169 and 6169/32 is top 192. A pointer at x 6000
// scales to 116250, beyond 16 bits, and must still end at the right-hand limit instead of
// wrapping.
TEST(RifleSpot, TheAimPointSettlesWhereThePointerRests) {
    const AimCase cases[] = {
        {.x = 160, .y = 100, .left = 155, .top = 96},
        {.x = 0, .y = 0, .left = 0, .top = 0},
        {.x = 319, .y = 199, .left = 309, .top = 192}, // targets 6180 and 6169
        {.x = 320, .y = 199, .left = 310, .top = 192},
        {.x = 639, .y = 100, .left = 310, .top = 96}, // target 12380, level held at 6200
        {.x = 1000, .y = 100, .left = 310, .top = 96},
        {.x = 6000, .y = 100, .left = 310, .top = 96},
        {.x = 65535, .y = 100, .left = 310, .top = 96},
        {.x = 160, .y = 5000, .left = 155, .top = 193},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pointer " << c.x << ", " << c.y);
        HeadlessHost host =
            hostWithScript("0 mouse " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n");
        RifleSpot rifle;
        rifle.setUp(rifleConfig(10), host);
        // With capacitor 10, a hundred steps are enough for the curve to come to rest, so the
        // exact box can be compared.
        for (int frame = 0; frame < 100; ++frame) {
            host.idle();
            rifle.update(host);
        }
        EXPECT_EQ(rifle.box.left, c.left);
        EXPECT_EQ(rifle.box.top, c.top);
    }
}

TEST(RifleSpot, TheMarkIsDrawnAtTheAimPoint) {
    HeadlessHost host = hostWithScript("0 mouse 160 100\n");
    RifleSpot rifle;
    rifle.setUp(rifleConfig(1), host);
    for (int frame = 0; frame < 10; ++frame) {
        // The host's clock stands still here: the integrators advance once per update, not per
        // tick, and capacitor 1 settles within a few steps.
        rifle.update(host);
    }
    FrameBuffer frame;
    rifle.drawMark(frame);
    int marked = 0;
    for (const std::uint8_t pixel : frame.pixels) {
        marked += (pixel & markBit) != 0 ? 1 : 0;
    }
    EXPECT_EQ(marked, 9);
    // The centre is the box's left and top, column 155 and row 96; the next two pixels lie two
    // columns and two rows out on opposite sides.
    EXPECT_NE(frame.pixels[96 * screenWidth + 155] & markBit, 0);
    EXPECT_NE(frame.pixels[94 * screenWidth + 153] & markBit, 0);
    EXPECT_NE(frame.pixels[98 * screenWidth + 157] & markBit, 0);
}

} // namespace
} // namespace tavolen
