// The message line's 8 x 8 font: characters 32..126, eight row bytes each from the top row
// down, bit 7 the leftmost pixel.
#pragma once

#include <array>
#include <cstdint>

namespace tavolen {

using Glyph = std::array<std::uint8_t, 8>;

constexpr int firstGlyphCode = 32;
constexpr int lastGlyphCode = 126;

// The glyph of a character code, or nullptr for codes the font does not hold (0..31, 127..255),
// which draw nothing.
const Glyph* fontGlyph(std::uint8_t code);

} // namespace tavolen
