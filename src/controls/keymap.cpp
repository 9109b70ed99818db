/*
 * Supplies the players' key codes, from the file if it opens and otherwise from the built-in list;
 * the two are never mixed.
 */
#include "controls/keymap.h"

#include <string>
#include <vector>

#include "host/host.h"

namespace tavolen {

KeyMap defaultKeyMap() {
    return KeyMap{{16, 17, 19, 32, 20, 33, 44, 21, 22, 24, 37, 25, 38, 49}};
}

KeyMap parseKeyMap(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t fileBytes = keyMapEntries * 2;
    // Checked before the loop, which reads up to byte 27 without a test of its own.
    if (bytes.size() < fileBytes) {
        throw RuntimeError(errorReadPastEnd, std::string(keyMapFileName) + " (read)");
    }
    KeyMap map;
    for (std::size_t i = 0; i < keyMapEntries; ++i) {
        const auto low = static_cast<std::uint16_t>(bytes[2 * i]);
        const auto high = static_cast<std::uint16_t>(bytes[2 * i + 1]);
        // Low byte first: 10h 00h gives 16, while FFh FFh gives -1, a code that key tests report
        // as not held.
        map.entries[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
    }
    return map;
}

KeyMap loadKeyMap(const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes;
    if (!tryReadWholeFile(path, bytes)) {
        return defaultKeyMap();
    }
    return parseKeyMap(bytes);
}

} // namespace tavolen
