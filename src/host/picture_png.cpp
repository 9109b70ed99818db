/*
 * Stores palette levels in the DAC's 0..63 range and widens them to 8 bits only when a colour is
 * read. The PNG writer looks up each picture pixel through that palette, building one RGB row at a
 * time for libpng.
 */
#include "host/picture_png.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace tavolen {

// Entries outside 0..255 are ignored, while levels are clamped: 70 is stored as 63 and -5 as 0.
void DacPalette::set(int entry, int red, int green, int blue) {
    if (entry < 0 || entry > 255) {
        return;
    }
    auto clampLevel = [](int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 63 ? 63 : v)); };
    entries[static_cast<std::size_t>(entry)] = {clampLevel(red), clampLevel(green), clampLevel(blue)};
}

std::array<std::uint8_t, 3> DacPalette::rgb(std::uint8_t pixel) const {
    const auto& e = entries[pixel];
    return {expand(e[0]), expand(e[1]), expand(e[2])};
}

bool writePicturePng(const std::filesystem::path& path, const Picture& picture,
                     const DacPalette& palette) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Allocated before setjmp, so a libpng error that jumps back there skips no destructor and the
    // buffer is still released on return.
    std::vector<png_byte> row(static_cast<std::size_t>(screenWidth) * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, screenWidth, screenHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            const auto colour = palette.rgb(picture[static_cast<std::size_t>(y * screenWidth + x)]);
            for (std::size_t c = 0; c < 3; ++c) {
                row[static_cast<std::size_t>(x) * 3 + c] = colour[c];
            }
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The unique_ptr discards fclose's result, so flushing here is what lets a late write error,
    // such as a full disk, reach the caller.
    return std::fflush(file.get()) == 0;
}

} // namespace tavolen
