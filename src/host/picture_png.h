// Shared by the SDL window and the headless runner (not part of the core): the host's copy of the
// DAC palette and the PNG writer for screenshots.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>

#include "host/host.h"

namespace tavolen {

// 256 palette entries as the DAC holds them, components 0..63.
struct DacPalette {
    std::array<std::array<std::uint8_t, 3>, 256> entries{};

    void set(int entry, int red, int green, int blue);
    // 6-bit DAC level to 8-bit screen level: (v << 2) | (v >> 4), so 63 gives 255.
    static std::uint8_t expand(std::uint8_t level) {
        return static_cast<std::uint8_t>((level << 2) | (level >> 4));
    }
    // The 8-bit red, green and blue of one pixel value.
    std::array<std::uint8_t, 3> rgb(std::uint8_t pixel) const;
};

// Writes the picture as an 8-bit RGB PNG of 320 x 200 pixels; false when the file cannot be written.
bool writePicturePng(const std::filesystem::path& path, const Picture& picture,
                     const DacPalette& palette);

} // namespace tavolen
