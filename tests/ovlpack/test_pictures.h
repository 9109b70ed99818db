// Pictures the ovlpack tests write themselves: Windows bitmaps in the layouts the converter takes
// (and some it refuses), and PNGs through libpng.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "picture.h"

namespace ovlpack::testing {

// A picture of palette indices, rows from the top, with its colour table.
struct IndexedImage {
    std::vector<Rgb> palette{};
    std::vector<std::uint8_t> indices = std::vector<std::uint8_t>(picturePixels, 0);

    void set(int x, int y, std::uint8_t index) {
        indices[static_cast<std::size_t>(y) * pictureWidth + static_cast<std::size_t>(x)] = index;
    }
};

// One colour throughout.
IndexedImage uniformImage(Rgb colour);
// Every pixel a random index of a random 256-entry table.
IndexedImage randomImage(std::uint32_t seed);
// Vertical stripes one pixel wide whose colour number changes at every pixel, in rows and
// across row ends: the picture whose overlay needs the most bytes.
IndexedImage stripesImage();
// The colour numbers the converter makes of an image.
ColourGrid quantised(const IndexedImage& image);

struct BitmapLayout {
    std::int32_t width = pictureWidth;
    std::int32_t height = pictureHeight; // -200: rows stored top-down
    std::uint16_t bitCount = 8;
    std::uint32_t compression = 0; // 1: RLE8, with the records in `rle8`
    std::uint32_t infoHeaderSize = 40;
    std::optional<std::uint32_t> coloursUsed{}; // the field; by default the table's length
    std::optional<std::uint32_t> pixelOffset{}; // by default right behind the colour table
    std::uint32_t fileSizeField = 0;            // writers put 0 or the size; the reader ignores it
    std::vector<std::uint8_t> rle8{};           // the RLE8 records, written as they are
};

// The file header, the info header (the fields after the 40th byte zero), the image's colour
// table, then the pixel rows in the stored order (or the RLE8 records).
std::vector<std::uint8_t> writeBitmap(const IndexedImage& image, const BitmapLayout& layout = {});

struct PngLayout {
    std::uint32_t width = pictureWidth;
    std::uint32_t height = pictureHeight;
    int colourType = 2; // PNG_COLOR_TYPE_RGB
    int bitDepth = 8;
    bool interlaced = false;
    // Sample values at the bit depth, channel after channel, pixel after pixel, rows from the top.
    std::vector<std::uint16_t> samples{};
    std::vector<Rgb> palette{};                                    // colour type 3
    std::vector<std::uint8_t> paletteAlpha{};                      // tRNS of colour type 3
    std::optional<std::vector<std::uint16_t>> transparentSample{}; // tRNS of grey (1) or RGB (3)
};

std::vector<std::uint8_t> writePng(const PngLayout& layout);

// The RGB PNG (8 bits, not interlaced) of an image.
std::vector<std::uint8_t> writeRgbPng(const IndexedImage& image);

} // namespace ovlpack::testing
