/*
 * Checks readPng against PNGs that the tests write themselves through writePng. The first test
 * paints 320 x 200 pictures from a few kinds of pixel, notes the colour number each pixel must
 * give, and compares the grid that readPng returns with those numbers. The second takes a PNG
 * known to read well, then changes its size, cuts it or alters its bytes, and expects a refusal
 * with a one-line message. Since both lean on writePng, a slip in how it packs samples would
 * surface here too.
 */
#include "png_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_pictures.h"

namespace ovlpack {
namespace {

using testing::PngLayout;
using testing::writePng;
using Bytes = std::vector<std::uint8_t>;

// The colour type codes of the PNG standard. They go through PngLayout to libpng unchanged, so
// they must keep these values.
constexpr int grey = 0, rgb = 2, indexed = 3, greyAlpha = 4, rgbAlpha = 6;

// The samples of one kind of pixel and the colour number they must give.
struct PixelKind {
    // One value per channel at the bit depth of the layout; for a palette picture, the index
    // alone.
    std::vector<std::uint16_t> samples;
    std::uint8_t colour;
};

// The layout stays without samples because the test fills a copy, pixel by pixel, from the kinds.
struct PngCase {
    const char* name;
    PngLayout layout; // without samples
    std::vector<PixelKind> kinds;
};

// Which kind lies at a pixel: neighbours differ along rows, columns and the interlace passes.
std::size_t kindAt(std::size_t x, std::size_t y, std::size_t kinds) {
    // Pixel (6, 1) gives 42 + 3 + 1 = 46, so kind 2 of four or kind 1 of three.
    return (x * 7 + y * 3 + x / 5) % kinds;
}

TEST(ReadPng, EveryColourTypeDepthAndInterlacing) {
    // Entries 1 and 2 are the same white on purpose: in the palette 4 case nothing but their
    // alpha, 127 against 128, can make one 0 and the other 26.
    const std::vector<Rgb> sixteen = {{.red = 81, .green = 80, .blue = 161},
                                      {.red = 255, .green = 255, .blue = 255},
                                      {.red = 255, .green = 255, .blue = 255},
                                      {.red = 0, .green = 161, .blue = 0}};
    std::vector<Rgb> full(256);
    // Red and green at the top level and blue at the lowest give 2 * 9 + 2 * 3 + 0 = 24; the
    // entries around it stay at their default and must give 0.
    full[200] = Rgb{.red = 161, .green = 161, .blue = 0};
    // The expected numbers are 9 * red + 3 * green + blue, each channel at level 0 up to 80, 1
    // from 81 to 160 and 2 from 161. So {81, 80, 161} is 9 + 0 + 2 = 11. Lower depths are scaled
    // to 8 bits first: grey 5 of 4 bits is 85, level 1 in each channel, hence 13. A pixel that
    // matches the transparent sample, or has alpha below half, must give 0.
    const PngCase cases[] = {
        {.name = "RGB 8",
         .layout = {.colourType = rgb},
         .kinds =
             {{{0, 0, 0}, 0}, {{81, 80, 161}, 11}, {{255, 255, 255}, 26}, {{160, 161, 80}, 15}}},
        {.name = "RGB 8 interlaced",
         .layout = {.colourType = rgb, .interlaced = true},
         .kinds =
             {{{0, 0, 0}, 0}, {{81, 80, 161}, 11}, {{255, 255, 255}, 26}, {{160, 161, 80}, 15}}},
        {.name = "RGB 16 by the high byte",
         .layout = {.colourType = rgb, .bitDepth = 16},
         .kinds = {{{0x50FF, 0xA0FF, 0xA100}, 5}, {{0x5100, 0, 0xFFFF}, 11}}},
        {.name = "grey 1",
         .layout = {.colourType = grey, .bitDepth = 1},
         .kinds = {{{0}, 0}, {{1}, 26}}},
        {.name = "grey 2",
         .layout = {.colourType = grey, .bitDepth = 2},
         .kinds = {{{1}, 13}, {{2}, 26}, {{0}, 0}}},
        {.name = "grey 4 interlaced",
         .layout = {.colourType = grey, .bitDepth = 4, .interlaced = true},
         .kinds = {{{5}, 13}, {{4}, 0}, {{10}, 26}}},
        {.name = "grey 8",
         .layout = {.colourType = grey},
         .kinds = {{{80}, 0}, {{81}, 13}, {{161}, 26}}},
        {.name = "grey 16",
         .layout = {.colourType = grey, .bitDepth = 16},
         .kinds = {{{0x50FF}, 0}, {{0x5100}, 13}}},
        {.name = "grey 8 with a transparent grey",
         .layout = {.colourType = grey, .transparentSample = std::vector<std::uint16_t>{81}},
         .kinds = {{{81}, 0}, {{161}, 26}, {{100}, 13}}},
        {.name = "RGB 8 with a transparent colour",
         .layout = {.colourType = rgb, .transparentSample = std::vector<std::uint16_t>{255, 0, 0}},
         .kinds = {{{255, 0, 0}, 0}, {{255, 0, 1}, 18}}},
        {.name = "palette 1",
         .layout = {.colourType = indexed,
                    .bitDepth = 1,
                    .palette = {sixteen[0], {.red = 255, .green = 255}}},
         .kinds = {{{0}, 11}, {{1}, 24}}},
        {.name = "palette 2 interlaced",
         .layout = {.colourType = indexed, .bitDepth = 2, .interlaced = true, .palette = sixteen},
         .kinds = {{{0}, 11}, {{1}, 26}, {{3}, 6}}},
        {.name = "palette 4 with alpha 127 and 128",
         .layout = {.colourType = indexed,
                    .bitDepth = 4,
                    .palette = sixteen,
                    .paletteAlpha = {255, 127, 128}},
         .kinds = {{{0}, 11}, {{1}, 0}, {{2}, 26}, {{3}, 6}}},
        {.name = "palette 8",
         .layout = {.colourType = indexed, .palette = full},
         .kinds = {{{200}, 24}, {{0}, 0}}},
        {.name = "grey and alpha 8",
         .layout = {.colourType = greyAlpha},
         .kinds = {{{200, 127}, 0}, {{200, 128}, 26}}},
        {.name = "RGBA 8, unblended",
         .layout = {.colourType = rgbAlpha},
         .kinds = {{{255, 0, 0, 0}, 0}, {{255, 0, 0, 128}, 18}, {{0, 255, 0, 255}, 6}}},
        {.name = "RGBA 16",
         .layout = {.colourType = rgbAlpha, .bitDepth = 16},
         .kinds = {{{0xFFFF, 0, 0, 0x7FFF}, 0},
                   {{0xFFFF, 0, 0, 0x8000}, 18},
                   {{0x5100, 0, 0, 0xFFFF}, 9}}},
    };
    for (const PngCase& c : cases) {
        PngLayout layout = c.layout;
        ColourGrid expected{};
        for (std::size_t y = 0; y < 200; ++y) {
            for (std::size_t x = 0; x < 320; ++x) {
                const PixelKind& kind = c.kinds[kindAt(x, y, c.kinds.size())];
                // Samples and expectation are taken from the same kind in the same step, which
                // keeps them in line whatever number of channels a kind has.
                layout.samples.insert(layout.samples.end(), kind.samples.begin(),
                                      kind.samples.end());
                expected[y * 320 + x] = kind.colour;
            }
        }
        const Bytes file = writePng(layout);
        ASSERT_TRUE(hasPngSignature(file)) << c.name;
        const ReadResult<ColourGrid> read = readPng(file);
        ASSERT_TRUE(read.ok()) << c.name << ": " << read.error->message;
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // Counted instead of asserted here, so that a broken case gives one message and not up
            // to 64000.
            wrong += read.value[i] != expected[i] ? 1 : 0;
        }
        // The braces turn the bytes into int; a stream would print a std::uint8_t as a character.
        EXPECT_EQ(wrong, 0u) << c.name << ": first pixels " << int{read.value[0]} << " "
                             << int{read.value[1]} << " " << int{read.value[2]};
    }
}

// A flat picture in which each sample is 200. The sizes are free, so this also makes the pictures
// that must be refused for their width or height.
Bytes smallRgb(std::uint32_t width, std::uint32_t height) {
    PngLayout layout{.width = width, .height = height};
    layout.samples.assign(std::size_t{width} * height * 3, 200);
    return writePng(layout);
}

TEST(ReadPng, RefusesOtherSizesAndDamage) {
    const Bytes good = smallRgb(320, 200);
    // Shows that the undamaged bytes are accepted, so the refusals below come from the change made
    // to each copy.
    ASSERT_TRUE(readPng(good).ok());
    Bytes brokenHeaderCrc = good;
    brokenHeaderCrc[29] ^= 0xFF; // the CRC of IHDR, which follows the 8-byte signature
    Bytes badChunkLength = good;
    // Signature 8, length 4, type 4, IHDR data 13 and CRC 4 add up to 33. Lengths are big-endian,
    // so 0x7F in this first byte claims about two thousand million bytes, far beyond the end of
    // the data.
    badChunkLength[33] = 0x7F; // the length of the chunk after IHDR
    Bytes corruptData = good;
    // Starts behind the header and spares the last 12 bytes, the IEND chunk, so that the damage
    // falls on what lies between.
    for (std::size_t i = 60; i < corruptData.size() - 12; i += 7) {
        corruptData[i] = static_cast<std::uint8_t>(corruptData[i] ^ 0x5A);
    }
    struct Case {
        const char* name;
        Bytes file;
        const char* says;
    };
    // The cuts fall at different depths: behind the 8-byte signature, inside the IHDR data at byte
    // 20, halfway through, and just before the 12 bytes of IEND.
    const Case cases[] = {
        {.name = "319 wide",
         .file = smallRgb(319, 200),
         .says = "a PNG of 319 x 200 pixels; needs 320 x 200"},
        {.name = "201 high", .file = smallRgb(320, 201), .says = "320 x 201"},
        {.name = "the signature alone",
         .file = Bytes(good.begin(), good.begin() + 8),
         .says = "damaged PNG"},
        {.name = "cut in the header",
         .file = Bytes(good.begin(), good.begin() + 20),
         .says = "damaged PNG"},
        {.name = "cut in the data",
         .file = Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)),
         .says = "damaged PNG"},
        {.name = "no end chunk",
         .file = Bytes(good.begin(), good.end() - 12),
         .says = "damaged PNG"},
        {.name = "header CRC", .file = brokenHeaderCrc, .says = "damaged PNG"},
        {.name = "chunk length", .file = badChunkLength, .says = "damaged PNG"},
        {.name = "corrupt data", .file = corruptData, .says = "damaged PNG"},
    };
    for (const Case& c : cases) {
        const ReadResult<ColourGrid> read = readPng(c.file);
        ASSERT_FALSE(read.ok()) << c.name;
        EXPECT_EQ(read.error->kind, ReadFailure::layout) << c.name;
        // A substring is enough here, so the rest of the wording may change without touching the
        // cases.
        EXPECT_NE(read.error->message.find(c.says), std::string::npos)
            << c.name << ": " << read.error->message;
        EXPECT_EQ(read.error->message.find('\n'), std::string::npos) << c.name;
    }
}

} // namespace
} // namespace ovlpack
