/*
 * Pins down how SDL's physical key numbers become the set 1 bytes of a PC keyboard. A table of
 * hand-written cases fixes the exact bytes for chosen keys, a second test covers numbers outside
 * SDL's range, and a sweep over the whole range checks the rules that mapped keys share. The table
 * catches a wrong code, while the sweep catches a clash or an uneven make and break pair in a key
 * the table leaves out. An empty byte list stands for a key without a mapping throughout.
 */
#include "host/scancodes.h"

#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace tavolen {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One key event and the complete byte sequence it must produce, the E0 prefix included. Empty
// bytes mean the key has no mapping, which is a valid result and not an error.
struct KeyCase {
    const char* name;
    SDL_Scancode key;
    bool pressed;
    Bytes bytes;
};

// A release is the make code with 0x80 added: P is 0x19 going down and 0x99 going up. An E0 prefix
// stays as it is, so the up arrow gives E0 48 and then E0 C8. That prefix is all that tells the up
// arrow from keypad 8, or right Ctrl from left Ctrl, which is why such pairs are both listed.
const KeyCase keyCases[] = {
    {.name = "Escape down", .key = SDL_SCANCODE_ESCAPE, .pressed = true, .bytes = {0x01}},
    {.name = "Escape up", .key = SDL_SCANCODE_ESCAPE, .pressed = false, .bytes = {0x81}},
    {.name = "digit 1 down", .key = SDL_SCANCODE_1, .pressed = true, .bytes = {0x02}},
    {.name = "digit 2 down", .key = SDL_SCANCODE_2, .pressed = true, .bytes = {0x03}},
    {.name = "digit 4 up", .key = SDL_SCANCODE_4, .pressed = false, .bytes = {0x85}},
    {.name = "digit 0 down", .key = SDL_SCANCODE_0, .pressed = true, .bytes = {0x0B}},
    {.name = "Q down", .key = SDL_SCANCODE_Q, .pressed = true, .bytes = {0x10}},
    {.name = "W down", .key = SDL_SCANCODE_W, .pressed = true, .bytes = {0x11}},
    {.name = "P up", .key = SDL_SCANCODE_P, .pressed = false, .bytes = {0x99}},
    {.name = "A down", .key = SDL_SCANCODE_A, .pressed = true, .bytes = {0x1E}},
    {.name = "L down", .key = SDL_SCANCODE_L, .pressed = true, .bytes = {0x26}},
    {.name = "Z down", .key = SDL_SCANCODE_Z, .pressed = true, .bytes = {0x2C}},
    {.name = "M up", .key = SDL_SCANCODE_M, .pressed = false, .bytes = {0xB2}},
    {.name = "Space down", .key = SDL_SCANCODE_SPACE, .pressed = true, .bytes = {0x39}},
    {.name = "Enter down", .key = SDL_SCANCODE_RETURN, .pressed = true, .bytes = {0x1C}},
    {.name = "F1 down", .key = SDL_SCANCODE_F1, .pressed = true, .bytes = {0x3B}},
    {.name = "F10 down", .key = SDL_SCANCODE_F10, .pressed = true, .bytes = {0x44}},
    {.name = "F11 down", .key = SDL_SCANCODE_F11, .pressed = true, .bytes = {0x57}},
    {.name = "F12 up", .key = SDL_SCANCODE_F12, .pressed = false, .bytes = {0xD8}},
    {.name = "left Ctrl down", .key = SDL_SCANCODE_LCTRL, .pressed = true, .bytes = {0x1D}},
    {.name = "left Ctrl up", .key = SDL_SCANCODE_LCTRL, .pressed = false, .bytes = {0x9D}},
    {.name = "right Ctrl down", .key = SDL_SCANCODE_RCTRL, .pressed = true, .bytes = {0xE0, 0x1D}},
    {.name = "right Ctrl up", .key = SDL_SCANCODE_RCTRL, .pressed = false, .bytes = {0xE0, 0x9D}},
    {.name = "left Alt down", .key = SDL_SCANCODE_LALT, .pressed = true, .bytes = {0x38}},
    {.name = "right Alt down", .key = SDL_SCANCODE_RALT, .pressed = true, .bytes = {0xE0, 0x38}},
    {.name = "up arrow down", .key = SDL_SCANCODE_UP, .pressed = true, .bytes = {0xE0, 0x48}},
    {.name = "up arrow up", .key = SDL_SCANCODE_UP, .pressed = false, .bytes = {0xE0, 0xC8}},
    {.name = "keypad 8 down", .key = SDL_SCANCODE_KP_8, .pressed = true, .bytes = {0x48}},
    {.name = "left arrow down", .key = SDL_SCANCODE_LEFT, .pressed = true, .bytes = {0xE0, 0x4B}},
    {.name = "right arrow up", .key = SDL_SCANCODE_RIGHT, .pressed = false, .bytes = {0xE0, 0xCD}},
    {.name = "down arrow down", .key = SDL_SCANCODE_DOWN, .pressed = true, .bytes = {0xE0, 0x50}},
    {.name = "keypad Enter down",
     .key = SDL_SCANCODE_KP_ENTER,
     .pressed = true,
     .bytes = {0xE0, 0x1C}},
    {.name = "keypad / down",
     .key = SDL_SCANCODE_KP_DIVIDE,
     .pressed = true,
     .bytes = {0xE0, 0x35}},
    {.name = "keypad * down", .key = SDL_SCANCODE_KP_MULTIPLY, .pressed = true, .bytes = {0x37}},
    {.name = "Insert down", .key = SDL_SCANCODE_INSERT, .pressed = true, .bytes = {0xE0, 0x52}},
    {.name = "Delete up", .key = SDL_SCANCODE_DELETE, .pressed = false, .bytes = {0xE0, 0xD3}},
    {.name = "Home down", .key = SDL_SCANCODE_HOME, .pressed = true, .bytes = {0xE0, 0x47}},
    {.name = "Page Down down",
     .key = SDL_SCANCODE_PAGEDOWN,
     .pressed = true,
     .bytes = {0xE0, 0x51}},
    {.name = "right GUI down", .key = SDL_SCANCODE_RGUI, .pressed = true, .bytes = {0xE0, 0x5C}},
    {.name = "Menu down", .key = SDL_SCANCODE_APPLICATION, .pressed = true, .bytes = {0xE0, 0x5D}},
    {.name = "non-US backslash down",
     .key = SDL_SCANCODE_NONUSBACKSLASH,
     .pressed = true,
     .bytes = {0x56}},
    {.name = "unmapped F13 down", .key = SDL_SCANCODE_F13, .pressed = true, .bytes = {}},
    {.name = "unmapped mute up", .key = SDL_SCANCODE_MUTE, .pressed = false, .bytes = {}},
    {.name = "unknown key down", .key = SDL_SCANCODE_UNKNOWN, .pressed = true, .bytes = {}},
};

TEST(SetOneBytes, TranslatesPhysicalKeysToMakeAndBreakBytes) {
    for (const KeyCase& c : keyCases) {
        // A check that does not stop the loop, so one run reports all wrong keys by name.
        EXPECT_EQ(setOneBytes(c.key, c.pressed), c.bytes) << c.name;
    }
}

TEST(SetOneBytes, OutOfRangeScancodesGiveNoBytes) {
    // The value just below the range, the first one above it and one far beyond. A lookup that
    // used the number as an index without a range check would read outside its table here.
    for (const int scancode : {-1, static_cast<int>(SDL_NUM_SCANCODES), 100000}) {
        EXPECT_TRUE(setOneBytes(scancode, true).empty()) << scancode;
        EXPECT_TRUE(setOneBytes(scancode, false).empty()) << scancode;
    }
}

// Every mapped key: the break repeats the make's prefix and sets the top bit of its code, the
// make code is one the handler's 128-entry table can hold, and no two keys share one code
// (apart from the ISO key that stands where the US backslash stands).
TEST(SetOneBytes, EveryMappedKeyHasAMatchingBreakAndItsOwnCode) {
    // The key of the map is the whole make sequence, prefix included. Left Ctrl (1D) and right
    // Ctrl (E0 1D) are thus two different entries, and only a full match counts as a clash.
    std::map<Bytes, int> keyOfMake;
    int mapped = 0;
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        const Bytes make = setOneBytes(scancode, true);
        const Bytes release = setOneBytes(scancode, false);
        // Holds for unmapped keys too, where both must be empty. It stops the test on a difference
        // because the checks below read the release bytes at the positions found in the make.
        ASSERT_EQ(make.size(), release.size()) << scancode;
        if (make.empty()) {
            continue;
        }
        // Counted before the exception for the ISO key further down, so that key is part of the
        // total.
        ++mapped;
        ASSERT_LE(make.size(), 2u) << scancode;
        if (make.size() == 2) {
            EXPECT_EQ(make[0], 0xE0) << scancode;
            EXPECT_EQ(release[0], 0xE0) << scancode;
        }
        // The code is the last byte with or without a prefix.
        const std::uint8_t code = make.back();
        // Code 0 is ruled out, and 0x7F is the highest value that leaves the top bit free to mark
        // a release.
        EXPECT_GE(code, 0x01) << scancode;
        EXPECT_LE(code, 0x7F) << scancode;
        EXPECT_EQ(release.back(), code | 0x80) << scancode;
        // This key must give the same bytes as the US backslash. It is compared directly and kept
        // out of the map, where the equal sequence would be reported as a clash.
        if (scancode == SDL_SCANCODE_NONUSHASH) {
            EXPECT_EQ(make, setOneBytes(SDL_SCANCODE_BACKSLASH, true));
            continue;
        }
        // When the sequence is already present, emplace leaves the map unchanged and returns the
        // existing entry, so the message can name both scancodes.
        const auto [where, inserted] = keyOfMake.emplace(make, scancode);
        EXPECT_TRUE(inserted) << "scancodes " << where->second << " and " << scancode
                              << " share a make code";
    }
    // The 104 keys of a US keyboard less Print Screen and Pause, plus the ISO and Japanese keys.
    EXPECT_EQ(mapped, 109);
}

} // namespace
} // namespace tavolen
