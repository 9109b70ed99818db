/*
 * Checks how scan code bytes become key states, first with bytes given straight to `scanByte` and
 * then with scripted key events that a headless host delivers. Both routes end in the keyboard's
 * table, and a `KeyReader` answers from it after taking in what the host has due. Scripted events
 * carry a tick number, and a call to `idle` moves the host on by one tick. They reach the table
 * only between `installKeyboard` and `removeKeyboard`.
 */
#include "controls/keyboard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "host/headless_host.h"
#include "host/script.h"

namespace tavolen {
namespace {

// A break code is the make code with bit 7 set, so left Ctrl, 1Dh, is released by 9Dh.
constexpr std::uint8_t breakOf(std::uint8_t make) {
    return static_cast<std::uint8_t>(make | 0x80);
}
constexpr std::uint8_t extendedPrefix = 0xE0;
constexpr std::uint8_t leftCtrl = 0x1D;
constexpr std::uint8_t keyA = 30;
constexpr std::uint8_t keyW = 17;

HeadlessHost hostWithScript(std::string_view script) {
    HeadlessOptions options;
    options.script = parseScript(script, "keyboard test");
    return HeadlessHost(std::move(options));
}

// `keys` is built from the two members above it, so it has to stay declared after them: members
// are initialised in the order of declaration.
struct Installed {
    HeadlessHost host;
    Keyboard keyboard;
    KeyReader keys{keyboard, host};

    explicit Installed(std::string_view script = "") : host(hostWithScript(script)) {
        initKeyboard(keyboard);
        installKeyboard(keyboard, host);
    }
};

TEST(Keyboard, MakeAndBreakCodesSetAndClearTheKeysFlag) {
    Installed board;
    EXPECT_FALSE(board.keys.keyDown(keyA));
    board.keyboard.scanByte(keyA);
    EXPECT_TRUE(board.keys.keyDown(keyA));
    board.keyboard.scanByte(keyA); // typematic repeat: still held
    EXPECT_TRUE(board.keys.keyDown(keyA));
    board.keyboard.scanByte(keyW);
    EXPECT_TRUE(board.keys.keyDown(keyA));
    EXPECT_TRUE(board.keys.keyDown(keyW));
    board.keyboard.scanByte(breakOf(keyA));
    EXPECT_FALSE(board.keys.keyDown(keyA));
    EXPECT_TRUE(board.keys.keyDown(keyW));
    // 7Fh is the highest code with bit 7 clear, so it is still a make code.
    board.keyboard.scanByte(0x7F);
    EXPECT_TRUE(board.keys.keyDown(127));
}

// E0h is 60h with bit 7 set, so the prefix is handled like the release of key 60h. The byte after
// it then acts as if no prefix had come, which is why right Ctrl shares the flag of left Ctrl.
TEST(Keyboard, AnExtendedKeyActsOnItsTwinAndThePrefixClearsFlag60h) {
    Installed board;
    board.keyboard.scanByte(0x60);
    ASSERT_TRUE(board.keys.keyDown(0x60));
    // Right Ctrl: E0h 1Dh down, E0h 9Dh up.
    board.keyboard.scanByte(extendedPrefix);
    EXPECT_FALSE(board.keys.keyDown(0x60));
    board.keyboard.scanByte(leftCtrl);
    EXPECT_TRUE(board.keys.keyDown(leftCtrl));
    board.keyboard.scanByte(extendedPrefix);
    board.keyboard.scanByte(breakOf(leftCtrl));
    EXPECT_FALSE(board.keys.keyDown(leftCtrl));
}

TEST(Keyboard, CodesOutsideOneTo127AreNeverHeld) {
    Installed board;
    board.keyboard.scanByte(0); // sets flag 0, which is never reported
    for (int code = 1; code < 128; ++code) {
        board.keyboard.scanByte(static_cast<std::uint8_t>(code));
    }
    EXPECT_EQ(board.keyboard.keyDownTable[0], 1);
    // Flags 0 to 127 are all set by now, so a code that was merely masked into the table, such as
    // 255 to 127, would show up as held.
    for (const int code : {0, 128, -1, 255, 256, -32768, 32767}) {
        EXPECT_FALSE(board.keys.keyDown(static_cast<std::int16_t>(code))) << code;
    }
    EXPECT_TRUE(board.keys.keyDown(1));
    EXPECT_TRUE(board.keys.keyDown(127));
}

TEST(Keyboard, InstallingClearsTheTableSoAKeyHeldBeforeCountsAsUp) {
    HeadlessHost host = hostWithScript("0 key down W\n2 key down W\n");
    Keyboard keyboard;
    initKeyboard(keyboard);
    const KeyReader keys{keyboard, host};
    keyboard.scanByte(keyA); // held since before the loop
    installKeyboard(keyboard, host);
    EXPECT_FALSE(keys.keyDown(keyA));
    EXPECT_FALSE(keys.keyDown(keyW)) << "a make code due before the handler was hooked is lost";
    // This reaches tick 1, where nothing is due. The second `idle` reaches tick 2 and its make
    // code.
    host.idle();
    EXPECT_FALSE(keys.keyDown(keyW));
    host.idle();
    EXPECT_TRUE(keys.keyDown(keyW)) << "the next make code counts";
    keyboard.scanByte(keyA);
    EXPECT_TRUE(keys.keyDown(keyA));
}

// The host stands at ticks 0, 1, 2 and 3 for the four checks, so the key is down for the middle
// two.
TEST(Keyboard, EachKeyTestFirstTakesInWhatTheHostHasDelivered) {
    Installed board("1 key down A\n3 key up A\n");
    EXPECT_FALSE(board.keys.keyDown(keyA));
    board.host.idle();
    EXPECT_TRUE(board.keys.keyDown(keyA));
    board.host.idle();
    EXPECT_TRUE(board.keys.keyDown(keyA));
    board.host.idle();
    EXPECT_FALSE(board.keys.keyDown(keyA));
}

TEST(Keyboard, EscapeIsPressedExactlyWhileHeld) {
    Installed board("2 key down Escape\n4 key up Escape\n");
    const bool expected[] = {false, false, true, true, false, false};
    // The check comes before `idle`, so entry n of the list is the state at tick n: pressed at 2
    // and 3, released at 4.
    for (std::size_t tick = 0; tick < std::size(expected); ++tick) {
        EXPECT_EQ(board.keys.escapePressed(), expected[tick]) << "tick " << tick;
        board.host.idle();
    }
}

// The press is put in by hand and the release is due at tick 1, after the handler has gone, so the
// flag stays set.
TEST(Keyboard, RemovingTheHandlerFreezesTheTable) {
    Installed board("1 key up A\n");
    board.keyboard.scanByte(keyA);
    removeKeyboard(board.keyboard, board.host);
    board.host.idle();
    EXPECT_TRUE(board.keys.keyDown(keyA)) << "the release arrived after the handler was removed";
}

} // namespace
} // namespace tavolen
