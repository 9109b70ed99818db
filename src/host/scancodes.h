// The PC keyboard as the console's keyboard handler sees it: SDL scancodes (physical key
// positions) turned into the bytes a keyboard controller delivers in scan code set 1.
#pragma once

#include <cstdint>
#include <vector>

namespace tavolen {

constexpr std::uint8_t extendedPrefix = 0xE0; // precedes both the make and the break of a grey key
constexpr std::uint8_t breakBit = 0x80;       // a key's break code is its make code with this bit

// The set-1 bytes of one key going down (`pressed`) or up: the make code, or make | 80h, with
// E0h in front for the extended keys. Keys without a set-1 code give no bytes.
std::vector<std::uint8_t> setOneBytes(int sdlScancode, bool pressed);

} // namespace tavolen
