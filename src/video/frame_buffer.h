// The layered off-screen picture: every byte holds the overlay colour in bits 0-4, the spot bit
// and the rifle's aim-mark bit, so that the palette alone mixes the layers.
#pragma once

#include <cstdint>

#include "host/host.h"

namespace tavolen {

constexpr std::uint8_t colourMask = 0x1F; // bits 0-4: overlay colour number
constexpr std::uint8_t spotBit = 0x40;    // a spot covers the pixel
constexpr std::uint8_t markBit = 0x80;    // the rifle's aim mark covers the pixel

struct FrameBuffer {
    Picture pixels{}; // row by row from the top; pixel (x, y) is byte y * 320 + x
};

} // namespace tavolen
