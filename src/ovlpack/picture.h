// The converter's picture: 320 x 200 colour numbers of the emulator's 27-colour cube, and the
// mapping of bitmap colours onto that cube.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace ovlpack {

constexpr int pictureWidth = 320;  // pixels of a row
constexpr int pictureHeight = 200; // rows
constexpr std::size_t picturePixels = 64000;

// Colour numbers 0..26 (9 x red digit + 3 x green digit + blue digit), row by row from the top;
// pixel (x, y) is element y * 320 + x.
using ColourGrid = std::array<std::uint8_t, picturePixels>;

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// A bitmap's colour table; entries the file does not hold stay black.
using Palette = std::array<Rgb, 256>;

// The base-3 digit of one 8-bit channel: 0 up to 80, 1 from 81 to 160, 2 from 161 on, so that the
// colour shows in the emulator at DAC level 0, 32 or 63.
constexpr std::uint8_t channelLevel(std::uint8_t value) {
    if (value <= 80) {
        return 0;
    }
    return value <= 160 ? 1 : 2;
}

// The colour number of one colour.
constexpr std::uint8_t quantise(Rgb colour) {
    return static_cast<std::uint8_t>(9 * channelLevel(colour.red) + 3 * channelLevel(colour.green) +
                                     channelLevel(colour.blue));
}

// The colour number of a palette index.
constexpr std::uint8_t quantise(const Palette& palette, std::uint8_t index) {
    return quantise(palette[index]);
}

// Why a picture file cannot be converted. The kind decides the exit code.
enum class ReadFailure {
    notPicture, // neither "BM" nor the PNG signature at the start (exit 1)
    bitCount,   // a bitmap of other than 8 bits per pixel (exit 2)
    layout,     // any other layout the converter cannot take, or damaged data (exit 1)
    truncated,  // sound headers, but the file ends before the data they describe (error 100)
};

struct ReadError {
    ReadFailure kind = ReadFailure::layout;
    std::string message; // one line: what was found and what is needed
};

// A value read from file bytes, or why it could not be.
template <typename Value> struct ReadResult {
    Value value{};
    std::optional<ReadError> error;

    bool ok() const { return !error.has_value(); }
};

} // namespace ovlpack
