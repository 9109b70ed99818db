// PNG pictures of 320 x 200 pixels, from the bytes of the file, through libpng.
#pragma once

#include <cstdint>
#include <span>

#include "picture.h"

namespace ovlpack {

// True when the bytes begin with the eight-byte PNG signature.
bool hasPngSignature(std::span<const std::uint8_t> bytes);

// Any colour type, bit depth and interlacing. 16-bit samples count by their high byte; a pixel
// whose alpha (from an alpha channel or a tRNS chunk) is below 128 becomes colour 0, any other is
// quantised from its own red, green and blue, unblended. libpng's warnings are not shown.
ReadResult<ColourGrid> readPng(std::span<const std::uint8_t> bytes);

} // namespace ovlpack
