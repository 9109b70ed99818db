/*
 * Keeps the held-key table that scan codes update through the host's handler and that key tests
 * read back.
 */
#include "controls/keyboard.h"

namespace tavolen {

void Keyboard::scanByte(std::uint8_t byte) {
    constexpr std::uint8_t breakBit = 0x80;
    keyDownTable[byte & 0x7Fu] = (byte & breakBit) != 0 ? 0 : 1;
}

void initKeyboard(Keyboard& keyboard) { keyboard.keyDownTable.fill(0); }

void installKeyboard(Keyboard& keyboard, Host& host) {
    keyboard.keyDownTable.fill(0);
    host.installScanCodeHandler(&keyboard);
    keyboard.installed = true;
}

void removeKeyboard(Keyboard& keyboard, Host& host) {
    // The flag makes a second removal do nothing, so it cannot unhook a handler installed by
    // someone else since.
    if (keyboard.installed) {
        host.installScanCodeHandler(nullptr);
        keyboard.installed = false;
    }
}

bool KeyReader::keyDown(std::int16_t scanCode) const {
    // Drained first so the answer includes the newest bytes; this happens even for a code that is
    // then refused.
    host.pumpInput();
    if (scanCode < 1 || scanCode > 127) {
        return false;
    }
    return keyboard.keyDownTable[static_cast<std::size_t>(scanCode)] != 0;
}

} // namespace tavolen
