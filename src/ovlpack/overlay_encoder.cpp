/*
 * Packs colour numbers twice: rows become run bytes, then repeated run bytes get a multiplier in
 * front. The three kinds of byte stay distinct by value: 0 ends the data, 3 to 30 is a multiplier,
 * and 32 or more is a run byte.
 */
#include "overlay_encoder.h"

#include <algorithm>

namespace ovlpack {

std::size_t encodeRun(std::span<const std::uint8_t> row, std::size_t position,
                      std::vector<std::uint8_t>& firstLevel) {
    const std::size_t limit = std::min<std::size_t>(row.size() - position, longestRun);
    // The position must lie inside the row, since this read is not checked.
    const std::uint8_t colour = row[position];
    std::size_t count = 1;
    while (count < limit && row[position + count] == colour) {
        ++count;
    }
    // The largest byte is 7 * 32 + 26 = 250, and a count of at least 1 keeps it clear of the end
    // byte.
    firstLevel.push_back(static_cast<std::uint8_t>(count * 32 + colour));
    return position + count;
}

std::vector<std::uint8_t> encodeRows(const ColourGrid& colours) {
    std::vector<std::uint8_t> firstLevel;
    firstLevel.reserve(picturePixels + 1); // a colour change at every pixel: one byte each
    const std::span<const std::uint8_t> pixels(colours);
    for (std::size_t y = 0; y < pictureHeight; ++y) {
        const auto row = pixels.subspan(y * pictureWidth, pictureWidth);
        std::size_t position = 0;
        while (position < row.size()) {
            position = encodeRun(row, position, firstLevel);
        }
    }
    firstLevel.push_back(endByte);
    return firstLevel;
}

std::vector<std::uint8_t> packRepeats(std::span<const std::uint8_t> firstLevel) {
    std::vector<std::uint8_t> secondLevel;
    secondLevel.reserve(firstLevel.size() + 1);
    std::size_t p = 0;
    while (p < firstLevel.size() && firstLevel[p] != endByte) {
        const std::uint8_t runByte = firstLevel[p];
        std::size_t equal = 1;
        while (equal < longestGroup && p + equal < firstLevel.size() &&
               firstLevel[p + equal] == runByte) {
            ++equal;
        }
        // Two equal bytes would take two bytes either way. Of 32 equal bytes, 30 become one group
        // and the last 2 are copied singly, 4 bytes in all.
        if (equal >= shortestGroup) {
            secondLevel.push_back(static_cast<std::uint8_t>(equal));
            secondLevel.push_back(runByte);
            p += equal;
        } else {
            secondLevel.push_back(runByte);
            ++p;
        }
    }
    secondLevel.push_back(endByte);
    return secondLevel;
}

} // namespace ovlpack
