// Overlay files: the picture of the translucent sheet laid on the screen, compressed by runs.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "video/frame_buffer.h"

namespace tavolen {

// Decodes overlay bytes into the colour layer of the frame, from its top-left pixel on. Byte 0
// ends the picture; 1..31 set the multiplier of the next run byte; 32..255 lay
// (byte div 32) x multiplier pixels of colour byte mod 32, then the multiplier is 1 again.
// Each decoded pixel gets the whole byte, so spot and mark bits there are cleared. Pixels past
// the 64000th are dropped; without an end byte the decoding stops at the last byte.
// Returns the number of pixels written.
std::size_t decodeOverlay(std::span<const std::uint8_t> bytes, FrameBuffer& frame);

} // namespace tavolen
