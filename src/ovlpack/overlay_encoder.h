// The two levels of overlay compression: run bytes of up to 7 pixels within a row, then
// multiplier bytes in front of repeated run bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "picture.h"

namespace ovlpack {

constexpr std::uint8_t endByte = 0;
constexpr int longestRun = 7;    // pixels in one run byte: its top three bits
constexpr int shortestGroup = 3; // equal run bytes worth a multiplier byte
constexpr int longestGroup = 30; // run bytes behind one multiplier byte

// Appends one run byte (count x 32 + colour) for the pixels of `row` from `position` on: 1 to 7
// pixels of row[position]'s colour, never past the row's end. Returns the position after them.
std::size_t encodeRun(std::span<const std::uint8_t> row, std::size_t position,
                      std::vector<std::uint8_t>& firstLevel);

// The first level: the run bytes of all rows, top row first, and the end byte.
std::vector<std::uint8_t> encodeRows(const ColourGrid& colours);

// The second level: greedily from the left, each group of 3 to 30 equal run bytes becomes the
// multiplier byte (the group's length) and the run byte; groups go across row ends, since the
// overlay's pixels run on from row to row. Ends with the end byte. Stops at the first end byte,
// or at the end of the bytes when there is none.
std::vector<std::uint8_t> packRepeats(std::span<const std::uint8_t> firstLevel);

} // namespace ovlpack
