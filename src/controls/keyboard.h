// Which keys are held, by set-1 scan code, as the keyboard interrupt leaves them: a make code
// sets its flag, any byte with the top bit set clears the flag of its low seven bits.
#pragma once

#include <array>
#include <cstdint>

#include "host/host.h"

namespace tavolen {

constexpr std::int16_t escapeScanCode = 1;

struct Keyboard final : ScanCodeHandler {
    std::array<std::uint8_t, 128> keyDownTable{}; // 1 while the key is held
    bool installed = false;

    // The interrupt handler's work for one byte from the keyboard controller. Prefixes (E0h,
    // E1h) and controller replies count as releases of their low seven bits, as on the console.
    void scanByte(std::uint8_t byte) override;
};

// Module start: every key up.
void initKeyboard(Keyboard& keyboard);
// Clears the table, then hooks the handler, so a key held at this moment counts as up until
// its next make code arrives.
void installKeyboard(Keyboard& keyboard, Host& host);
// Unhooks the handler; the table keeps its contents.
void removeKeyboard(Keyboard& keyboard, Host& host);

// The key test every control uses. It first drains the host's input, as the console drains the
// BIOS keyboard buffer in each key test, then answers from the table; codes outside 1..127 are
// never held.
struct KeyReader {
    Keyboard& keyboard;
    Host& host;

    bool keyDown(std::int16_t scanCode) const;
    bool escapePressed() const { return keyDown(escapeScanCode); }
};

} // namespace tavolen
