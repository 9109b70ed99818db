// From the bytes of a picture file to the bytes of an overlay file.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "picture.h"

namespace ovlpack {

// The colour numbers of a bitmap or a PNG, told apart by their signatures.
ReadResult<ColourGrid> readPicture(std::span<const std::uint8_t> bytes);

struct Conversion {
    std::vector<std::uint8_t> firstLevel;  // run bytes and the end byte
    std::vector<std::uint8_t> secondLevel; // the overlay file
};

// Reads the picture, encodes its rows and packs the repeats.
ReadResult<Conversion> convert(std::span<const std::uint8_t> pictureBytes);

} // namespace ovlpack
