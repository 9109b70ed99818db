// Windows bitmaps of 320 x 200 pixels with 8 bits per pixel, from the bytes of the file.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "picture.h"

namespace ovlpack {

struct IndexedPicture {
    Palette palette{}; // the whole colour table the file holds; indices beyond it are black
    std::array<std::uint8_t, picturePixels> indices{}; // palette indices, row by row from the top
};

// True when the bytes begin with "BM".
bool hasBitmapSignature(std::span<const std::uint8_t> bytes);

// Reads the file header, an info header of 40 bytes or a longer version, the colour table (up to
// 256 entries) and the pixels from the file's pixel-data offset: 320 x 200, stored bottom-up or
// top-down, uncompressed or RLE8 (bottom-up only). The file-size field is not examined.
ReadResult<IndexedPicture> readBitmap(std::span<const std::uint8_t> bytes);

} // namespace ovlpack
