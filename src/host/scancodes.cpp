#include "host/scancodes.h"

#include <SDL_scancode.h>

#include <array>

namespace tavolen {

namespace {

struct SetOneKey {
    SDL_Scancode key;  // the physical key, by its USB HID position
    std::uint8_t make; // set-1 make code
    bool extended;     // sent with the E0h prefix
};

// SDL names a key by where it sits, so each row holds whatever the layout prints on the keycap:
// SDL_SCANCODE_Q is the key left of W, which set 1 calls 10h on every keyboard.
constexpr std::array setOneKeys{
    SetOneKey{SDL_SCANCODE_ESCAPE, 0x01, false},
    SetOneKey{SDL_SCANCODE_1, 0x02, false},
    SetOneKey{SDL_SCANCODE_2, 0x03, false},
    SetOneKey{SDL_SCANCODE_3, 0x04, false},
    SetOneKey{SDL_SCANCODE_4, 0x05, false},
    SetOneKey{SDL_SCANCODE_5, 0x06, false},
    SetOneKey{SDL_SCANCODE_6, 0x07, false},
    SetOneKey{SDL_SCANCODE_7, 0x08, false},
    SetOneKey{SDL_SCANCODE_8, 0x09, false},
    SetOneKey{SDL_SCANCODE_9, 0x0A, false},
    SetOneKey{SDL_SCANCODE_0, 0x0B, false},
    SetOneKey{SDL_SCANCODE_MINUS, 0x0C, false},
    SetOneKey{SDL_SCANCODE_EQUALS, 0x0D, false},
    SetOneKey{SDL_SCANCODE_BACKSPACE, 0x0E, false},
    SetOneKey{SDL_SCANCODE_TAB, 0x0F, false},
    SetOneKey{SDL_SCANCODE_Q, 0x10, false},
    SetOneKey{SDL_SCANCODE_W, 0x11, false},
    SetOneKey{SDL_SCANCODE_E, 0x12, false},
    SetOneKey{SDL_SCANCODE_R, 0x13, false},
    SetOneKey{SDL_SCANCODE_T, 0x14, false},
    SetOneKey{SDL_SCANCODE_Y, 0x15, false},
    SetOneKey{SDL_SCANCODE_U, 0x16, false},
    SetOneKey{SDL_SCANCODE_I, 0x17, false},
    SetOneKey{SDL_SCANCODE_O, 0x18, false},
    SetOneKey{SDL_SCANCODE_P, 0x19, false},
    SetOneKey{SDL_SCANCODE_LEFTBRACKET, 0x1A, false},
    SetOneKey{SDL_SCANCODE_RIGHTBRACKET, 0x1B, false},
    SetOneKey{SDL_SCANCODE_RETURN, 0x1C, false},
    SetOneKey{SDL_SCANCODE_LCTRL, 0x1D, false},
    SetOneKey{SDL_SCANCODE_A, 0x1E, false},
    SetOneKey{SDL_SCANCODE_S, 0x1F, false},
    SetOneKey{SDL_SCANCODE_D, 0x20, false},
    SetOneKey{SDL_SCANCODE_F, 0x21, false},
    SetOneKey{SDL_SCANCODE_G, 0x22, false},
    SetOneKey{SDL_SCANCODE_H, 0x23, false},
    SetOneKey{SDL_SCANCODE_J, 0x24, false},
    SetOneKey{SDL_SCANCODE_K, 0x25, false},
    SetOneKey{SDL_SCANCODE_L, 0x26, false},
    SetOneKey{SDL_SCANCODE_SEMICOLON, 0x27, false},
    SetOneKey{SDL_SCANCODE_APOSTROPHE, 0x28, false},
    SetOneKey{SDL_SCANCODE_GRAVE, 0x29, false},
    SetOneKey{SDL_SCANCODE_LSHIFT, 0x2A, false},
    SetOneKey{SDL_SCANCODE_BACKSLASH, 0x2B, false},
    // The ISO key left of Enter sits where the US backslash sits and sends the same code.
    SetOneKey{SDL_SCANCODE_NONUSHASH, 0x2B, false},
    SetOneKey{SDL_SCANCODE_Z, 0x2C, false},
    SetOneKey{SDL_SCANCODE_X, 0x2D, false},
    SetOneKey{SDL_SCANCODE_C, 0x2E, false},
    SetOneKey{SDL_SCANCODE_V, 0x2F, false},
    SetOneKey{SDL_SCANCODE_B, 0x30, false},
    SetOneKey{SDL_SCANCODE_N, 0x31, false},
    SetOneKey{SDL_SCANCODE_M, 0x32, false},
    SetOneKey{SDL_SCANCODE_COMMA, 0x33, false},
    SetOneKey{SDL_SCANCODE_PERIOD, 0x34, false},
    SetOneKey{SDL_SCANCODE_SLASH, 0x35, false},
    SetOneKey{SDL_SCANCODE_RSHIFT, 0x36, false},
    SetOneKey{SDL_SCANCODE_KP_MULTIPLY, 0x37, false},
    SetOneKey{SDL_SCANCODE_LALT, 0x38, false},
    SetOneKey{SDL_SCANCODE_SPACE, 0x39, false},
    SetOneKey{SDL_SCANCODE_CAPSLOCK, 0x3A, false},
    SetOneKey{SDL_SCANCODE_F1, 0x3B, false},
    SetOneKey{SDL_SCANCODE_F2, 0x3C, false},
    SetOneKey{SDL_SCANCODE_F3, 0x3D, false},
    SetOneKey{SDL_SCANCODE_F4, 0x3E, false},
    SetOneKey{SDL_SCANCODE_F5, 0x3F, false},
    SetOneKey{SDL_SCANCODE_F6, 0x40, false},
    SetOneKey{SDL_SCANCODE_F7, 0x41, false},
    SetOneKey{SDL_SCANCODE_F8, 0x42, false},
    SetOneKey{SDL_SCANCODE_F9, 0x43, false},
    SetOneKey{SDL_SCANCODE_F10, 0x44, false},
    SetOneKey{SDL_SCANCODE_NUMLOCKCLEAR, 0x45, false},
    SetOneKey{SDL_SCANCODE_SCROLLLOCK, 0x46, false},
    SetOneKey{SDL_SCANCODE_KP_7, 0x47, false},
    SetOneKey{SDL_SCANCODE_KP_8, 0x48, false},
    SetOneKey{SDL_SCANCODE_KP_9, 0x49, false},
    SetOneKey{SDL_SCANCODE_KP_MINUS, 0x4A, false},
    SetOneKey{SDL_SCANCODE_KP_4, 0x4B, false},
    SetOneKey{SDL_SCANCODE_KP_5, 0x4C, false},
    SetOneKey{SDL_SCANCODE_KP_6, 0x4D, false},
    SetOneKey{SDL_SCANCODE_KP_PLUS, 0x4E, false},
    SetOneKey{SDL_SCANCODE_KP_1, 0x4F, false},
    SetOneKey{SDL_SCANCODE_KP_2, 0x50, false},
    SetOneKey{SDL_SCANCODE_KP_3, 0x51, false},
    SetOneKey{SDL_SCANCODE_KP_0, 0x52, false},
    SetOneKey{SDL_SCANCODE_KP_PERIOD, 0x53, false},
    SetOneKey{SDL_SCANCODE_NONUSBACKSLASH, 0x56, false},
    SetOneKey{SDL_SCANCODE_F11, 0x57, false},
    SetOneKey{SDL_SCANCODE_F12, 0x58, false},
    // The keys that Japanese keyboards add to the 102.
    SetOneKey{SDL_SCANCODE_INTERNATIONAL2, 0x70, false}, // katakana / hiragana
    SetOneKey{SDL_SCANCODE_INTERNATIONAL1, 0x73, false}, // ro
    SetOneKey{SDL_SCANCODE_INTERNATIONAL4, 0x79, false}, // henkan
    SetOneKey{SDL_SCANCODE_INTERNATIONAL5, 0x7B, false}, // muhenkan
    SetOneKey{SDL_SCANCODE_INTERNATIONAL3, 0x7D, false}, // yen
    // The grey keys of the 101-key keyboard share their twins' make codes behind E0h, so a
    // handler that ignores the prefix reads right Ctrl as Ctrl and the arrows as the keypad.
    SetOneKey{SDL_SCANCODE_KP_ENTER, 0x1C, true},
    SetOneKey{SDL_SCANCODE_RCTRL, 0x1D, true},
    SetOneKey{SDL_SCANCODE_KP_DIVIDE, 0x35, true},
    SetOneKey{SDL_SCANCODE_RALT, 0x38, true},
    SetOneKey{SDL_SCANCODE_HOME, 0x47, true},
    SetOneKey{SDL_SCANCODE_UP, 0x48, true},
    SetOneKey{SDL_SCANCODE_PAGEUP, 0x49, true},
    SetOneKey{SDL_SCANCODE_LEFT, 0x4B, true},
    SetOneKey{SDL_SCANCODE_RIGHT, 0x4D, true},
    SetOneKey{SDL_SCANCODE_END, 0x4F, true},
    SetOneKey{SDL_SCANCODE_DOWN, 0x50, true},
    SetOneKey{SDL_SCANCODE_PAGEDOWN, 0x51, true},
    SetOneKey{SDL_SCANCODE_INSERT, 0x52, true},
    SetOneKey{SDL_SCANCODE_DELETE, 0x53, true},
    SetOneKey{SDL_SCANCODE_LGUI, 0x5B, true},
    SetOneKey{SDL_SCANCODE_RGUI, 0x5C, true},
    SetOneKey{SDL_SCANCODE_APPLICATION, 0x5D, true},
};

} // namespace

std::vector<std::uint8_t> setOneBytes(int sdlScancode, bool pressed) {
    for (const SetOneKey& key : setOneKeys) {
        if (key.key != sdlScancode) {
            continue;
        }
        const auto code = static_cast<std::uint8_t>(pressed ? key.make : key.make | breakBit);
        if (key.extended) {
            return {extendedPrefix, code};
        }
        return {code};
    }
    return {};
}

} // namespace tavolen
