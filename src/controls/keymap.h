// The fourteen keys of both players: built-in defaults, replaced by KeyBoard.Dat when present.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace tavolen {

constexpr std::size_t keyMapEntries = 14;
constexpr std::string_view keyMapFileName = "KeyBoard.Dat";

// Entries 1..7 belong to player 1 and 8..14 to player 2, each in the order: horizontal
// decrease, increase, vertical decrease, increase, English decrease, increase, reset.
struct KeyMap {
    std::array<std::int16_t, keyMapEntries> entries{};

    std::int16_t keyAt(int entry) const { return entries[static_cast<std::size_t>(entry - 1)]; }
};

// Q W R D T F Z for player 1 and Y U O K P L N for player 2, by their set-1 codes.
KeyMap defaultKeyMap();

// The 14 little-endian 16-bit codes of the file's first 28 bytes (later bytes are ignored);
// fewer than 28 bytes is run-time error 100.
KeyMap parseKeyMap(std::span<const std::uint8_t> bytes);

// The defaults, then the file when it can be opened (for reading only).
KeyMap loadKeyMap(const std::filesystem::path& path = keyMapFileName);

} // namespace tavolen
