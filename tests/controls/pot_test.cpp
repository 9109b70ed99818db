/*
 * Checks knobs that keys move with inertia, and the controller that groups three of them with a
 * reset key. Scan codes set the key table, `update` turns the held keys into a new velocity and
 * then a new value, and the tests compare both after each frame. The controller tests read its
 * four channels: 0 to 2 are the horizontal, vertical and english knobs, and 3 is the reset key.
 * Key state persists between updates, so a key stays held until its break code is sent.
 */
#include "controls/pot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "controls/keyboard.h"
#include "host/headless_host.h"

namespace tavolen {
namespace {

constexpr std::int16_t decreaseCode = 30; // A
constexpr std::int16_t increaseCode = 31; // S

// A key table hooked to a host, with keys pressed and released by their scan code bytes.
struct Keys {
    HeadlessHost host{HeadlessOptions{}};
    Keyboard keyboard;
    KeyReader reader{keyboard, host};

    // Hooking the keyboard clears its table, so a new `Keys` starts with nothing held.
    Keys() { installKeyboard(keyboard, host); }
    void set(std::int16_t code, bool down) {
        // A release is the code with bit 7 set: key A goes down as 30 and up as 158.
        keyboard.scanByte(static_cast<std::uint8_t>(down ? code : code | 0x80));
    }
};

enum class Held { none, decrease, increase, both };

// The velocity and value are those expected after the update, not the ones the frame starts from.
struct PotFrame {
    Held held;
    std::int16_t velocity;
    std::int16_t value;
};

// The defaults put the knob at rest in the middle of its 0 to 1000 range, so a case names a start
// only when it needs another one.
struct PotCase {
    std::string_view name;
    std::int16_t acceleration;
    std::int16_t deceleration;
    std::int16_t value = 500;
    std::int16_t velocity = 0;
    std::vector<PotFrame> frames;
};

void runFrames(const PotCase& c) {
    Keys keys;
    Pot pot;
    pot.setKeys(decreaseCode, increaseCode);
    pot.setRates(c.acceleration, c.deceleration);
    // Writing the fields directly skips the limits that `update` applies, which lets a case start
    // outside 0 to 1000.
    pot.value = c.value;
    pot.velocity = c.velocity;
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
        const PotFrame& frame = c.frames[i];
        // Both keys are sent in each frame, so the table holds exactly what the frame says. A
        // break code for a key that is already up just clears a clear flag.
        keys.set(decreaseCode, frame.held == Held::decrease || frame.held == Held::both);
        keys.set(increaseCode, frame.held == Held::increase || frame.held == Held::both);
        pot.update(keys.reader);
        EXPECT_EQ(pot.velocity, frame.velocity) << "frame " << i + 1;
        EXPECT_EQ(pot.value, frame.value) << "frame " << i + 1;
    }
}

// Short names for the frame tables. `up` and `down` stand for the key that is held, not for the
// way the knob moves: with a negative acceleration `down` raises the value.
constexpr auto none = Held::none;
constexpr auto down = Held::decrease;
constexpr auto up = Held::increase;
constexpr auto both = Held::both;

// The velocity changes first and the new velocity is then added to the value. From rest at 500
// with acceleration 2, three frames give velocities 2, 4, 6 and values 502, 506, 512. On release
// the deceleration takes 1 off, so the next frame adds 5 and gives 517. With both keys held
// neither accelerates and the same decay applies.
TEST(Pot, MovesWithInertia) {
    // The value is limited after the addition: 1020 - 30 gives 990, where limiting first would
    // give 970. The sum needs more than 16 bits, as 1000 + 32767 = 33767 would wrap to a negative
    // number and end at the wrong stop. The stops leave the velocity alone, so after three frames
    // of pushing at 1000 it is 30 and has to be worked back down through 0 before the value moves.
    const PotCase cases[] = {
        {.name = "increase held three frames, then released",
         .acceleration = 2,
         .deceleration = 1,
         .frames = {{up, 2, 502},
                    {up, 4, 506},
                    {up, 6, 512},
                    {none, 5, 517},
                    {none, 4, 521},
                    {none, 3, 524},
                    {none, 2, 526},
                    {none, 1, 527},
                    {none, 0, 527},
                    {none, 0, 527}}},
        {.name = "a negative deceleration acts like its magnitude",
         .acceleration = 2,
         .deceleration = -1,
         .frames = {{up, 2, 502},
                    {up, 4, 506},
                    {up, 6, 512},
                    {none, 5, 517},
                    {none, 4, 521},
                    {none, 3, 524},
                    {none, 2, 526},
                    {none, 1, 527},
                    {none, 0, 527}}},
        {.name = "a negative acceleration swaps the keys",
         .acceleration = -2,
         .deceleration = 1,
         .frames = {{down, 2, 502}, {down, 4, 506}, {up, 2, 508}, {up, 0, 508}, {up, -2, 506}}},
        {.name = "decrease held, then released",
         .acceleration = 3,
         .deceleration = 2,
         .frames =
             {{down, -3, 497}, {down, -6, 491}, {none, -4, 487}, {none, -2, 485}, {none, 0, 485}}},
        {.name = "both keys held decay as if none were",
         .acceleration = 2,
         .deceleration = 1,
         .frames = {{up, 2, 502},
                    {up, 4, 506},
                    {up, 6, 512},
                    {both, 5, 517},
                    {both, 4, 521},
                    {none, 3, 524},
                    {both, 2, 526},
                    {both, 1, 527},
                    {both, 0, 527}}},
        {.name = "acceleration 0 never moves",
         .acceleration = 0,
         .deceleration = 1,
         .frames = {{up, 0, 500}, {down, 0, 500}, {both, 0, 500}}},
        {.name = "deceleration 0 glides on to the stop and stays there",
         .acceleration = 5,
         .deceleration = 0,
         .value = 980,
         .frames =
             {{up, 5, 985}, {up, 10, 995}, {none, 10, 1000}, {none, 10, 1000}, {none, 10, 1000}}},
        {.name = "held against the stop, it leaves only when the velocity is back through 0",
         .acceleration = 10,
         .deceleration = 0,
         .value = 990,
         .frames = {{up, 10, 1000},
                    {up, 20, 1000},
                    {up, 30, 1000},
                    {down, 20, 1000},
                    {down, 10, 1000},
                    {down, 0, 1000},
                    {down, -10, 990},
                    {none, -10, 980}}},
        {.name = "the lower stop",
         .acceleration = 100,
         .deceleration = 50,
         .value = 150,
         .frames = {{down, -100, 50},
                    {down, -200, 0},
                    {none, -150, 0},
                    {none, -100, 0},
                    {up, 0, 0},
                    {up, 100, 100}}},
        {.name = "a value above 1000 is clamped after the velocity is added",
         .acceleration = 0,
         .deceleration = 0,
         .value = 1020,
         .velocity = -30,
         .frames = {{none, -30, 990}}},
        {.name = "a value far above 1000 is clamped at the next update",
         .acceleration = 0,
         .deceleration = 0,
         .value = 1500,
         .velocity = -100,
         .frames = {{none, -100, 1000}}},
        {.name = "a value below 0 is clamped after the velocity is added",
         .acceleration = 0,
         .deceleration = 0,
         .value = -50,
         .velocity = 30,
         .frames = {{none, 30, 0}}},
        {.name = "value + velocity is formed wide enough never to wrap",
         .acceleration = 0,
         .deceleration = 0,
         .value = 1000,
         .velocity = 32767,
         .frames = {{none, 32767, 1000}}},
        {.name = "value + the most negative velocity stays at the lower stop",
         .acceleration = 0,
         .deceleration = 0,
         .value = 0,
         .velocity = -32768,
         .frames = {{none, -32768, 0}}},
        {.name = "the velocity saturates at the top of the 16-bit range while the key is held",
         .acceleration = 20000,
         .deceleration = 5,
         .frames = {{up, 20000, 1000},
                    {up, 32767, 1000},
                    {up, 32767, 1000},
                    {up, 32767, 1000},
                    {none, 32762, 1000}}},
        {.name = "the velocity saturates at the bottom of the 16-bit range while the key is held",
         .acceleration = 20000,
         .deceleration = 5,
         .frames = {{down, -20000, 0}, {down, -32768, 0}, {down, -32768, 0}, {none, -32763, 0}}},
        {.name = "from saturation the opposite key brings the velocity back",
         .acceleration = 20000,
         .deceleration = 0,
         .frames = {{up, 20000, 1000}, {up, 32767, 1000}, {down, 12767, 1000}, {down, -7233, 0}}},
    };
    for (const auto& c : cases) {
        // The frame numbers in the messages start again at 1 for each case, so the name is needed
        // to place them.
        SCOPED_TRACE(c.name);
        runFrames(c);
    }
}

// The flag passed to the constructor selects the starting place of the horizontal knob: true gives
// 200 and false gives 800. The other two knobs start at 500 for both.
TEST(Controller, IsBuiltWithItsPlayersStartingPlacesAndConfiguredRates) {
    ConfigTable config;
    // The slots are filled directly, so the test does not depend on the text reader.
    config.slots[static_cast<std::size_t>(ConfigKey::BATACC)] = 3;
    config.slots[static_cast<std::size_t>(ConfigKey::BATDEC)] = 2;
    config.slots[static_cast<std::size_t>(ConfigKey::ENGACC)] = 7;
    config.slots[static_cast<std::size_t>(ConfigKey::ENGDEC)] = -4;
    Keys keys;
    const Controller one(config, true);
    const Controller two(config, false);
    EXPECT_EQ(one.read(0, keys.reader), 200);
    EXPECT_EQ(two.read(0, keys.reader), 800);
    for (const Controller* controller : {&one, &two}) {
        EXPECT_EQ(controller->read(1, keys.reader), 500);
        EXPECT_EQ(controller->read(2, keys.reader), 500);
        // No keys are assigned yet, so the reset key is `noKey`, and that reads as not held.
        EXPECT_EQ(controller->read(3, keys.reader), 0);
        EXPECT_EQ(controller->resetKey, noKey);
        // `BATACC` and `BATDEC` serve both of these knobs, while the english knob has its own pair
        // of rates.
        for (const Pot* pot : {&controller->horizontalPot, &controller->verticalPot}) {
            EXPECT_EQ(pot->acceleration, 3);
            EXPECT_EQ(pot->deceleration, 2);
            EXPECT_EQ(pot->velocity, 0);
            EXPECT_EQ(pot->decreaseKey, noKey);
            EXPECT_EQ(pot->increaseKey, noKey);
        }
        EXPECT_EQ(controller->englishPot.acceleration, 7);
        // The sign is stored as configured. It loses its effect in `update`, where a deceleration
        // of -4 acts like 4.
        EXPECT_EQ(controller->englishPot.deceleration, -4);
    }
}

// With acceleration 10, one frame from rest moves a knob by exactly 10, so the horizontal one goes
// from 200 to 190 or 210 and the others from 500 to 490 or 510.
TEST(Controller, EachAssignedKeyDrivesItsOwnKnobAndChannel) {
    ConfigTable config;
    config.slots[static_cast<std::size_t>(ConfigKey::BATACC)] = 10;
    config.slots[static_cast<std::size_t>(ConfigKey::ENGACC)] = 10;
    struct KeyRole {
        std::int16_t code;
        std::uint8_t channel;
        std::int32_t after; // the channel's value after one frame with only this key held
    };
    // Entries 1..7 of the default key map: Q W R D T F Z.
    const KeyRole roles[] = {
        {.code = 16, .channel = 0, .after = 190}, {.code = 17, .channel = 0, .after = 210},
        {.code = 19, .channel = 1, .after = 490}, {.code = 32, .channel = 1, .after = 510},
        {.code = 20, .channel = 2, .after = 490}, {.code = 33, .channel = 2, .after = 510},
    };
    for (const auto& role : roles) {
        SCOPED_TRACE(role.code);
        // New keys and a new controller for each role mean that no held key or leftover velocity
        // reaches the next one.
        Keys keys;
        Controller controller(config, true);
        controller.assignKeys(16, 17, 19, 32, 20, 33, 44);
        keys.set(role.code, true);
        controller.update(keys.reader);
        const std::int32_t resting[] = {200, 500, 500};
        // The channels that should stay put are compared with their resting values, so a key wired
        // to two knobs, or to the wrong one, is caught.
        for (std::uint8_t channel = 0; channel < 3; ++channel) {
            EXPECT_EQ(controller.read(channel, keys.reader),
                      channel == role.channel ? role.after : resting[channel])
                << "channel " << int{channel};
        }
        // The reset key is 44 here and none of the roles presses it.
        EXPECT_EQ(controller.read(3, keys.reader), 0);
    }
}

TEST(Controller, ChannelThreeIsOneExactlyWhileTheResetKeyIsHeld) {
    Keys keys;
    Controller controller(ConfigTable{}, false);
    controller.assignKeys(21, 22, 24, 37, 25, 38, 49);
    EXPECT_EQ(controller.read(3, keys.reader), 0);
    keys.set(49, true);
    // No `update` comes between the key change and the read: channel 3 asks the key table at the
    // moment of the call.
    EXPECT_EQ(controller.read(3, keys.reader), 1);
    keys.set(48, true); // another key does not matter
    // Key 48 is still down at this point, so the 0 that follows depends on key 49 alone.
    keys.set(49, false);
    EXPECT_EQ(controller.read(3, keys.reader), 0);
}

// The arguments are decrease and increase for the horizontal, vertical and english knobs in turn,
// then the reset key. Passing 1 to 7 shows the order: 3 is the vertical decrease key, 6 the
// english increase key and 7 the reset key.
TEST(Controller, AssigningKeysLeavesValuesAndVelocitiesAlone) {
    Controller controller(ConfigTable{}, true);
    // These differ from the starting velocity 0 and value 500, so an assignment that reset the
    // knobs would be noticed.
    controller.verticalPot.velocity = 7;
    controller.englishPot.value = 900;
    controller.assignKeys(1, 2, 3, 4, 5, 6, 7);
    EXPECT_EQ(controller.horizontalPot.value, 200);
    EXPECT_EQ(controller.verticalPot.velocity, 7);
    EXPECT_EQ(controller.englishPot.value, 900);
    EXPECT_EQ(controller.verticalPot.decreaseKey, 3);
    EXPECT_EQ(controller.englishPot.increaseKey, 6);
    EXPECT_EQ(controller.resetKey, 7);
}

} // namespace
} // namespace tavolen
