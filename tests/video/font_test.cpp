#include "video/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <set>

namespace tavolen {
namespace {

constexpr std::uint8_t leftmostPixel = 0x80;

TEST(Font, HoldsOnlyThePrintableCharacters) {
    for (int code = 0; code < firstGlyphCode; ++code) {
        EXPECT_EQ(fontGlyph(static_cast<std::uint8_t>(code)), nullptr) << code;
    }
    for (const int code : {127, 128, 255}) {
        EXPECT_EQ(fontGlyph(static_cast<std::uint8_t>(code)), nullptr) << code;
    }
    for (int code = firstGlyphCode; code <= lastGlyphCode; ++code) {
        EXPECT_NE(fontGlyph(static_cast<std::uint8_t>(code)), nullptr) << code;
    }
}

TEST(Font, SpaceIsBlankAndEveryOtherGlyphIsDrawnAndDistinct) {
    const Glyph blank{};
    EXPECT_EQ(*fontGlyph(' '), blank);
    std::set<Glyph> seen;
    for (int code = firstGlyphCode; code <= lastGlyphCode; ++code) {
        const Glyph& glyph = *fontGlyph(static_cast<std::uint8_t>(code));
        if (code != ' ') {
            EXPECT_NE(glyph, blank) << code;
        }
        EXPECT_TRUE(seen.insert(glyph).second) << "glyph " << code << " repeats another";
    }
}

TEST(Font, RowsRunTopDownWithTheLeftmostPixelInBitSeven) {
    // 'L': a stroke down the left edge, then a wide foot on the bottom row of the body.
    const Glyph& ell = *fontGlyph('L');
    for (int row = 0; row < 6; ++row) {
        EXPECT_NE(ell[row] & leftmostPixel, 0) << row;
        EXPECT_EQ(ell[row] & 0x0F, 0) << row;
    }
    EXPECT_GE(std::popcount(ell[6]), 6);
    EXPECT_EQ(ell[7], 0);
    // 'A': a mirror image of itself about the middle of its seven columns, pointed at the top.
    const Glyph& a = *fontGlyph('A');
    for (const std::uint8_t row : a) {
        std::uint8_t mirrored = 0;
        for (int bit = 0; bit < 8; ++bit) {
            mirrored = static_cast<std::uint8_t>(mirrored | (((row >> bit) & 1) << (7 - bit)));
        }
        EXPECT_EQ(static_cast<std::uint8_t>(mirrored << 1), row);
    }
    EXPECT_LT(std::popcount(a[0]), std::popcount(a[4]));
    // '|': one unbroken stroke through the body.
    const Glyph& bar = *fontGlyph('|');
    EXPECT_TRUE(std::all_of(bar.begin(), bar.begin() + 7,
                            [&](std::uint8_t row) { return row != 0 && row == bar[0]; }));
}

} // namespace
} // namespace tavolen
