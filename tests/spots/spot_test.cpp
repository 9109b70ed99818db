/*
 * Checks the boxes of the paddles and the ball, from integrator levels to pixels. A spot's step
 * moves its horizontal and vertical integrators and derives the box from their levels: left is
 * level/20 and top is level/32, while right and bottom add the size to the level before dividing.
 * Drawing and the overlap tests then work from that box alone. The player and ball tests add what
 * feeds the integrators, namely configuration values, knob settings and the ball's speed. Expected
 * time constants come from a reference integrator, so the tests do not repeat its formula.
 */
#include "spots/spot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string_view>

#include "config/config.h"
#include "controls/keyboard.h"
#include "host/headless_host.h"
#include "video/frame_buffer.h"

namespace tavolen {
namespace {

// Brings an integrator to rest at a level through its own operations: a curve from 0 with the
// fastest capacitor, which settles within the rounding after three steps.
void restAt(Integrator& integrator, std::int16_t level) {
    // This replaces the integrator's own capacitor, so a spot prepared this way no longer has its
    // configured speed of charge.
    integrator.setTimeConstant(1);
    // Without the discharge a second call on the same integrator would start its curve from the
    // previous level and not from 0.
    integrator.discharge();
    integrator.setTarget(level);
    // The curve ends a little short, for example near 3014.86 for 3015, and level rounds that back
    // to the wanted value. Further steps leave it there, so a later spot.step() does not move the
    // spot.
    for (int i = 0; i < 5; ++i) {
        integrator.step();
    }
}

struct OverlapCase {
    std::string_view name;
    Box a;
    Box b;
    bool overlap;
};

// The corner rule has one visible consequence: in the plus sign case the boxes cross around column
// 124, row 99, yet neither has a corner inside the other, so the answer is false. Edges belong to
// the box, so sharing column 20 overlaps while starting at column 21 does not.
TEST(Boxes, OverlapWhenACornerOfEitherLiesInTheOther) {
    const OverlapCase cases[] = {
        {.name = "identical",
         .a = {.left = 10, .top = 10, .right = 20, .bottom = 20},
         .b = {.left = 10, .top = 10, .right = 20, .bottom = 20},
         .overlap = true},
        {.name = "sharing one edge column",
         .a = {.left = 10, .top = 10, .right = 20, .bottom = 20},
         .b = {.left = 20, .top = 10, .right = 30, .bottom = 20},
         .overlap = true},
        {.name = "sharing one edge row",
         .a = {.left = 10, .top = 10, .right = 20, .bottom = 20},
         .b = {.left = 12, .top = 20, .right = 18, .bottom = 40},
         .overlap = true},
        {.name = "one column apart",
         .a = {.left = 10, .top = 10, .right = 20, .bottom = 20},
         .b = {.left = 21, .top = 10, .right = 30, .bottom = 20},
         .overlap = false},
        {.name = "wholly inside",
         .a = {.left = 10, .top = 10, .right = 60, .bottom = 60},
         .b = {.left = 30, .top = 30, .right = 40, .bottom = 40},
         .overlap = true},
        {.name = "one corner inside",
         .a = {.left = 10, .top = 10, .right = 20, .bottom = 20},
         .b = {.left = 18, .top = 18, .right = 30, .bottom = 30},
         .overlap = true},
        {.name = "crossing like a plus sign",
         .a = {.left = 124, .top = 75, .right = 125, .bottom = 124},
         .b = {.left = 100, .top = 99, .right = 149, .bottom = 100},
         .overlap = false},
        {.name = "far apart",
         .a = {.left = 10, .top = 10, .right = 20, .bottom = 20},
         .b = {.left = 200, .top = 150, .right = 210, .bottom = 160},
         .overlap = false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(boxesOverlap(c.a, c.b), c.overlap);
        // In the wholly inside case just one of the two boxes has corners within the other, so
        // both must be examined to get the same answer in either order.
        EXPECT_EQ(boxesOverlap(c.b, c.a), c.overlap) << "with the boxes swapped";
    }
}

TEST(Boxes, ContainBothEdgesOnEachAxis) {
    // The columns and rows have different ranges, so a mix-up of the axes would give wrong answers
    // for these points.
    const Box box{.left = 100, .top = 50, .right = 115, .bottom = 54};
    struct PointCase {
        std::int16_t x;
        std::int16_t y;
        bool inside;
    };
    const PointCase cases[] = {
        {.x = 100, .y = 50, .inside = true},   {.x = 115, .y = 50, .inside = true},
        {.x = 100, .y = 54, .inside = true},   {.x = 115, .y = 54, .inside = true},
        {.x = 107, .y = 50, .inside = true},   {.x = 107, .y = 54, .inside = true},
        {.x = 100, .y = 52, .inside = true},   {.x = 115, .y = 52, .inside = true},
        {.x = 99, .y = 52, .inside = false},   {.x = 116, .y = 52, .inside = false},
        {.x = 107, .y = 49, .inside = false},  {.x = 107, .y = 55, .inside = false},
        {.x = -100, .y = 52, .inside = false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(boxContains(box, c.x, c.y), c.inside);
    }
}

// A new spot starts with both integrators at 6200. That gives left 6200/20 = 310 and top 6200/32 =
// 193, and with the size added, right 6340/20 = 317 and bottom 6340/32 = 198, each with the
// fraction dropped.
TEST(Spot, ANewSpotSteppedRestsAtFullScale) {
    Spot spot(140, 140);
    EXPECT_EQ(spot.box, Box{}) << "no box before the first step";
    spot.step();
    EXPECT_EQ(spot.box, (Box{.left = 310, .top = 193, .right = 317, .bottom = 198}));
}

struct EdgeCase {
    std::int16_t width;
    std::int16_t level;
    std::int16_t left;
    std::int16_t right;
};

// Because the sum is divided once, a spot's width on screen depends on where it stands. Width 90
// at 3000 gives 3090/20 = 154, and at 3010 it gives 3100/20 = 155, while left stays at 150.
// Scaling the width by itself would give 90/20 = 4 columns in both places and miss the second
// case.
TEST(Spot, FarEdgesAreScaledAfterTheSizeIsAdded) {
    const EdgeCase cases[] = {
        {.width = 90, .level = 3000, .left = 150, .right = 154},
        {.width = 90, .level = 3010, .left = 150, .right = 155},
        {.width = 10, .level = 3000, .left = 150, .right = 150},
        {.width = 10, .level = 3015, .left = 150, .right = 151},
        {.width = 0, .level = 0, .left = 0, .right = 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << " at level " << c.level);
        Spot spot(c.width, 64);
        restAt(spot.horizontal, c.level);
        // The vertical axis is the same in each case: 3200/32 = 100 and, with height 64, 3264/32 =
        // 102.
        restAt(spot.vertical, 3200);
        // The box is computed in step, so the prepared levels reach it only through this call.
        spot.step();
        EXPECT_EQ(spot.box.left, c.left);
        EXPECT_EQ(spot.box.right, c.right);
        EXPECT_EQ(spot.box.top, 100);
        EXPECT_EQ(spot.box.bottom, 102);
    }
}

int spotPixels(const FrameBuffer& frame) {
    int count = 0;
    for (const std::uint8_t pixel : frame.pixels) {
        // Several layers share a pixel byte, so the count looks at the spot bit alone.
        count += (pixel & spotBit) != 0 ? 1 : 0;
    }
    return count;
}

TEST(Spot, DrawsItsBoxIntoTheSpotLayer) {
    // Width 10 at level 3000: left and right meet at column 150 and nothing is drawn; at 3015
    // the same spot covers columns 150 and 151.
    Spot narrow(10, 64);
    restAt(narrow.horizontal, 3000);
    restAt(narrow.vertical, 3200);
    narrow.step();
    FrameBuffer frame;
    narrow.draw(frame);
    // The rows run from 100 to 102, yet equal left and right edges are enough for nothing to be
    // drawn.
    EXPECT_EQ(spotPixels(frame), 0);

    restAt(narrow.horizontal, 3015);
    narrow.step();
    narrow.draw(frame);
    // The frame was still empty after the first draw, so this counts the second alone: columns 150
    // and 151 on rows 100 to 102.
    EXPECT_EQ(spotPixels(frame), 2 * 3);
    EXPECT_NE(frame.pixels[100 * screenWidth + 150] & spotBit, 0);
    EXPECT_NE(frame.pixels[102 * screenWidth + 151] & spotBit, 0);
}

// The limit 26567 is 32767 - 6200: at full scale, level plus size then just reaches the largest
// 16-bit value. A larger size could wrap the sum to a negative number and put the right edge to
// the left of the left edge. Negative sizes are held at 0.
TEST(Spot, SizesAreHeldWithinTheRangeThatKeepsBoxesInOrder) {
    Spot spot(-5, 30000);
    EXPECT_EQ(spot.width, 0);
    EXPECT_EQ(spot.height, 26567);
    spot.setSize(-32768, 32767);
    EXPECT_EQ(spot.width, 0);
    EXPECT_EQ(spot.height, 26567);
    spot.setSize(26567, 0);
    EXPECT_EQ(spot.width, 26567);
    EXPECT_EQ(spot.height, 0);
    // At full scale the largest size still gives a box in order.
    spot.setSize(32767, -1);
    spot.step();
    // The sum is 32767 and the edge 1638, far beyond the picture, but still in order with left at
    // 310.
    EXPECT_EQ(spot.box.right, (6200 + 26567) / 20);
    EXPECT_LE(spot.box.left, spot.box.right);
    // A size of -1 was held at 0, so the two edges come from the same sum.
    EXPECT_EQ(spot.box.bottom, spot.box.top);
}

// Builds a table with the given slots filled and the others left at their defaults. If a key is
// listed twice, the later value stands.
ConfigTable configWith(std::initializer_list<std::pair<ConfigKey, std::int16_t>> values) {
    ConfigTable table;
    for (const auto& [key, value] : values) {
        table.slots[static_cast<std::size_t>(key)] = value;
    }
    return table;
}

// Members are initialised in the order they are declared, so host and keyboard must stay above
// reader, which is built from them.
struct Keys {
    HeadlessHost host{HeadlessOptions{}};
    Keyboard keyboard;
    KeyReader reader{keyboard, host};
};

// The sizes and capacitors all differ, so a value taken from the wrong key or put on the wrong
// axis would show up.
TEST(PlayerSpot, TakesItsSizesCapacitorsAndKnobsFromTheConfiguration) {
    const ConfigTable config = configWith({{ConfigKey::HBATSIZE, 90},
                                           {ConfigKey::VBATSIZE, 500},
                                           {ConfigKey::HBATCAP, 33},
                                           {ConfigKey::VBATCAP, 44},
                                           {ConfigKey::HDAMPCAP, 300},
                                           {ConfigKey::VDAMPCAP, 400}});
    const auto timeConstantOf = [](std::int16_t capacitor) {
        Integrator reference;
        reference.setTimeConstant(capacitor);
        return reference.timeConstant;
    };
    // The flag picks the player's side: true starts the horizontal knob at 200, false at 800.
    PlayerSpot one(config, true);
    PlayerSpot two(config, false);
    EXPECT_EQ(one.width, 90);
    EXPECT_EQ(one.height, 500);
    EXPECT_EQ(one.horizontal.timeConstant, timeConstantOf(33));
    EXPECT_EQ(one.vertical.timeConstant, timeConstantOf(44));
    EXPECT_EQ(one.horizontal.level(), 6200);
    EXPECT_EQ(one.vertical.level(), 6200);
    EXPECT_EQ(one.controller.horizontalPot.value, 200);
    EXPECT_EQ(two.controller.horizontalPot.value, 800);

    // The damping values replace both time constants of a spot that is already built, read from a
    // separate pair of keys.
    two.useDampingCaps(config);
    EXPECT_EQ(two.horizontal.timeConstant, timeConstantOf(300));
    EXPECT_EQ(two.vertical.timeConstant, timeConstantOf(400));
}

struct PotPlaceCase {
    std::int16_t pot;
    std::int16_t left;
};

// The target is the knob's value times 6200/1000 with the fraction dropped: 999 gives 6193, and
// 6193/20 is left 309. The knob is set after construction because the constructor puts it at the
// player's starting place.
TEST(PlayerSpot, SettlesWhereItsHorizontalKnobPoints) {
    const ConfigTable config = configWith({{ConfigKey::HBATCAP, 50}, {ConfigKey::VBATCAP, 50}});
    const PotPlaceCase cases[] = {
        {.pot = 500, .left = 155},  // target 3100
        {.pot = 999, .left = 309},  // target 6193
        {.pot = 1000, .left = 310}, // target 6200
        {.pot = 0, .left = 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pot);
        Keys keys;
        PlayerSpot spot(config, true);
        spot.controller.horizontalPot.value = c.pot;
        // With capacitor 50, two hundred updates bring the spot to rest from full scale, where it
        // was built.
        for (int frame = 0; frame < 200; ++frame) {
            spot.update(keys.reader);
        }
        EXPECT_EQ(spot.box.left, c.left);
        EXPECT_EQ(spot.box.top, 96) << "vertical knob at 500: target 3100";
    }
}

// The rows on which the English bar sets the spot bit, seen in a column beside the spot
// (or, for a bar no wider than the spot, in the row below it).
std::set<int> rowsWithSpotBit(const FrameBuffer& frame, int column) {
    std::set<int> rows;
    for (int y = 0; y < screenHeight; ++y) {
        if ((frame.pixels[static_cast<std::size_t>(y * screenWidth + column)] & spotBit) != 0) {
            rows.insert(y);
        }
    }
    return rows;
}

struct EnglishCase {
    std::int16_t english;
    std::set<int> barRows;
};

// The bar is two rows thick and its upper row is top + height * english / 1000. For rows 100 to
// 104 the height is 4, so English 500 gives row 102 and English 1000 gives row 104, with the lower
// row just under the spot.
TEST(PlayerSpot, EnglishBarSitsAtTheKnobsHeight) {
    const ConfigTable config = configWith({{ConfigKey::ENGVIS, 1}});
    const EnglishCase cases[] = {
        {.english = 0, .barRows = {100, 101}},
        {.english = 500, .barRows = {102, 103}},
        {.english = 1000, .barRows = {104, 105}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english);
        Keys keys;
        PlayerSpot spot(config, true);
        // The box is written directly and no step follows, since a step would replace it with one
        // computed from the integrators.
        spot.box = Box{.left = 100, .top = 100, .right = 115, .bottom = 104};
        spot.controller.englishPot.value = c.english;
        FrameBuffer frame;
        spot.draw(frame, config, keys.reader);
        // w = 15 div 8 = 1: the bar spans columns 99..116.
        EXPECT_EQ(rowsWithSpotBit(frame, 99), c.barRows);
        EXPECT_EQ(rowsWithSpotBit(frame, 116), c.barRows);
        EXPECT_TRUE(rowsWithSpotBit(frame, 98).empty());
        EXPECT_TRUE(rowsWithSpotBit(frame, 117).empty());
        // Beyond the spot's own 16 x 5 pixels the bar adds its two end columns on each of its rows
        // and, at English 1000, its whole lower row below the spot.
        EXPECT_EQ(spotPixels(frame), 16 * 5 + (c.english == 1000 ? 2 + 18 : 2 * 2));
    }
}

TEST(PlayerSpot, EnglishBarOfANarrowSpotIsExactlyAsWideAsTheSpot) {
    const ConfigTable config = configWith({{ConfigKey::ENGVIS, 1}});
    Keys keys;
    PlayerSpot spot(config, true);
    spot.box = Box{.left = 100, .top = 100, .right = 104, .bottom = 104};
    // At English 1000 the bar's lower row falls below the spot, where its width can be seen apart
    // from the spot's own pixels.
    spot.controller.englishPot.value = 1000;
    FrameBuffer frame;
    spot.draw(frame, config, keys.reader);
    // w = 4 div 8 = 0: row 105, just below the spot, holds exactly columns 100..104.
    for (int x = 95; x <= 110; ++x) {
        const bool set =
            (frame.pixels[static_cast<std::size_t>(105 * screenWidth + x)] & spotBit) != 0;
        EXPECT_EQ(set, x >= 100 && x <= 104) << "column " << x;
    }
    EXPECT_TRUE(rowsWithSpotBit(frame, 99).empty());
    // The spot is 5 columns by 5 rows; the bar's upper row lies inside it and its lower row adds 5
    // more pixels.
    EXPECT_EQ(spotPixels(frame), 5 * 6);
}

TEST(PlayerSpot, NoEnglishBarWhenEngvisIsZero) {
    const ConfigTable config = configWith({{ConfigKey::ENGVIS, 0}});
    Keys keys;
    PlayerSpot spot(config, true);
    spot.box = Box{.left = 100, .top = 100, .right = 115, .bottom = 104};
    // English 1000 would put a row of the bar below the spot, so the pixel count would also catch
    // a bar that stayed within the spot's columns.
    spot.controller.englishPot.value = 1000;
    FrameBuffer frame;
    spot.draw(frame, config, keys.reader);
    EXPECT_TRUE(rowsWithSpotBit(frame, 99).empty());
    EXPECT_TRUE(rowsWithSpotBit(frame, 116).empty());
    EXPECT_EQ(spotPixels(frame), 16 * 5);
}

struct SpeedCase {
    std::int16_t speed;
    std::int16_t horizontalCap; // HBALLCAP
    std::int16_t verticalCap;   // VBALLCAP
    std::int16_t horizontalUsed;
    std::int16_t verticalUsed;
};

// The capacitor used is the configured one times k, divided by 10, where k = 20 - speed/10 and
// both divisions drop fractions. Speed 150 gives k = 5 and 33 * 5 / 10 = 16; speed 105 still gives
// k = 10, the same as 100. Speed -32768 gives k = 3296, so 9 becomes 2966 while 100 would become
// 32960 and is held at 32767. A higher speed means a smaller capacitor and so a quicker charge.
TEST(BallSpot, SpeedScalesTheCapacitorValues) {
    const SpeedCase cases[] = {
        {.speed = 100,
         .horizontalCap = 33,
         .verticalCap = 50,
         .horizontalUsed = 33,
         .verticalUsed = 50},
        {.speed = 105,
         .horizontalCap = 33,
         .verticalCap = 50,
         .horizontalUsed = 33,
         .verticalUsed = 50},
        {.speed = 150,
         .horizontalCap = 33,
         .verticalCap = 50,
         .horizontalUsed = 16,
         .verticalUsed = 25},
        {.speed = 50,
         .horizontalCap = 33,
         .verticalCap = 50,
         .horizontalUsed = 49,
         .verticalUsed = 75},
        {.speed = 110,
         .horizontalCap = 33,
         .verticalCap = 50,
         .horizontalUsed = 29,
         .verticalUsed = 45},
        // k = 0 or below: the ball still moves, at the fastest charge.
        {.speed = 200,
         .horizontalCap = 33,
         .verticalCap = 50,
         .horizontalUsed = 1,
         .verticalUsed = 1},
        {.speed = 250,
         .horizontalCap = 33,
         .verticalCap = 50,
         .horizontalUsed = 1,
         .verticalUsed = 1},
        {.speed = 32767,
         .horizontalCap = 33,
         .verticalCap = 50,
         .horizontalUsed = 1,
         .verticalUsed = 1},
        // Products beyond 16 bits are held at the largest capacitor instead of wrapping.
        {.speed = 50,
         .horizontalCap = 30000,
         .verticalCap = 22000,
         .horizontalUsed = 32767,
         .verticalUsed = 32767},
        {.speed = -32768,
         .horizontalCap = 100,
         .verticalCap = 9,
         .horizontalUsed = 32767,
         .verticalUsed = 2966},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        const ConfigTable config = configWith(
            {{ConfigKey::HBALLCAP, c.horizontalCap}, {ConfigKey::VBALLCAP, c.verticalCap}});
        BallSpot ball(config);
        ball.setSpeed(config, c.speed);
        // The speed is kept as given even at the extremes; the limits apply to the capacitors
        // derived from it.
        EXPECT_EQ(ball.speed, c.speed);
        Integrator horizontal;
        horizontal.setTimeConstant(c.horizontalUsed);
        Integrator vertical;
        vertical.setTimeConstant(c.verticalUsed);
        EXPECT_EQ(ball.horizontal.timeConstant, horizontal.timeConstant);
        EXPECT_EQ(ball.vertical.timeConstant, vertical.timeConstant);
    }
}

// One configured size serves both axes: at full scale right is 6260/20 = 313 and bottom is 6260/32
// = 195. At speed 100 the factor k is 10, so the capacitors are used unchanged.
TEST(BallSpot, IsBuiltAtSpeedHundredWithItsConfiguredSize) {
    const ConfigTable config = configWith(
        {{ConfigKey::BALLSIZE, 60}, {ConfigKey::HBALLCAP, 70}, {ConfigKey::VBALLCAP, 80}});
    BallSpot ball(config);
    EXPECT_EQ(ball.speed, 100);
    EXPECT_EQ(ball.width, 60);
    EXPECT_EQ(ball.height, 60);
    Integrator seventy;
    seventy.setTimeConstant(70);
    EXPECT_EQ(ball.horizontal.timeConstant, seventy.timeConstant);
    ball.step();
    EXPECT_EQ(ball.box, (Box{.left = 310, .top = 193, .right = 313, .bottom = 195}));
}

} // namespace
} // namespace tavolen
