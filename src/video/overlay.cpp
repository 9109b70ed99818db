/*
 * Expands run-length bytes into the frame's pixels in one pass, with a write position and a
 * pending multiplier as its only state.
 */
#include "video/overlay.h"

#include <algorithm>

namespace tavolen {

std::size_t decodeOverlay(std::span<const std::uint8_t> bytes, FrameBuffer& frame) {
    constexpr std::uint8_t endByte = 0;
    constexpr std::uint8_t firstRunByte = 32;
    std::size_t position = 0;
    std::size_t multiplier = 1;
    for (const std::uint8_t byte : bytes) {
        if (byte == endByte) {
            break;
        }
        if (byte < firstRunByte) {
            multiplier = byte; // replaces, never multiplies, the multiplier before it
            continue;
        }
        const std::size_t count = std::size_t{byte / 32u} * multiplier;
        // Holding end at 64000 keeps position within the picture, so later runs become empty fills
        // while the loop reads on to the end byte.
        const std::size_t end = std::min(position + count, pictureBytes);
        std::fill(frame.pixels.begin() + static_cast<std::ptrdiff_t>(position),
                  frame.pixels.begin() + static_cast<std::ptrdiff_t>(end),
                  static_cast<std::uint8_t>(byte & colourMask));
        position = end;
        multiplier = 1;
    }
    return position;
}

} // namespace tavolen
