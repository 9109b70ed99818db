/*
 * Leads picture bytes through reading, colour mapping and the two levels of packing, stopping at
 * the first refusal and passing its error on unchanged.
 */
#include "convert.h"

#include "bitmap_reader.h"
#include "overlay_encoder.h"
#include "png_reader.h"

namespace ovlpack {

ReadResult<ColourGrid> readPicture(std::span<const std::uint8_t> bytes) {
    if (hasPngSignature(bytes)) {
        return readPng(bytes);
    }
    ReadResult<ColourGrid> result;
    // Anything without a PNG signature goes to the bitmap reader, whose refusal also covers files
    // that are neither.
    const ReadResult<IndexedPicture> bitmap = readBitmap(bytes);
    if (!bitmap.ok()) {
        result.error = bitmap.error;
        return result;
    }
    // Quantise the table once; every pixel then costs one look-up.
    std::array<std::uint8_t, 256> colourOfIndex{};
    for (std::size_t i = 0; i < colourOfIndex.size(); ++i) {
        // An entry of red 255, green 128, blue 0 becomes 9 * 2 + 3 * 1 + 0 = 21.
        colourOfIndex[i] = quantise(bitmap.value.palette, static_cast<std::uint8_t>(i));
    }
    for (std::size_t i = 0; i < picturePixels; ++i) {
        result.value[i] = colourOfIndex[bitmap.value.indices[i]];
    }
    return result;
}

ReadResult<Conversion> convert(std::span<const std::uint8_t> pictureBytes) {
    ReadResult<Conversion> result;
    const ReadResult<ColourGrid> picture = readPicture(pictureBytes);
    if (!picture.ok()) {
        result.error = picture.error;
        return result;
    }
    result.value.firstLevel = encodeRows(picture.value);
    result.value.secondLevel = packRepeats(result.value.firstLevel);
    return result;
}

} // namespace ovlpack
