// Writes the seed files of tests/ovlpack/corpus: sound and broken bitmaps, RLE8 and PNG.
// Run it as `ovlpack_make_corpus DIRECTORY` when the reader learns a new layout.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "test_pictures.h"

namespace {

using ovlpack::Rgb;
using ovlpack::testing::BitmapLayout;
using ovlpack::testing::IndexedImage;
using ovlpack::testing::writeBitmap;
using Bytes = std::vector<std::uint8_t>;

// Binary mode keeps a byte of value 10 from being translated on platforms that do so, and trunc
// lets a second run replace the older seeds. An ofstream makes no directories, so the target has
// to exist.
void save(const std::string& directory, const std::string& name, const Bytes& bytes) {
    std::ofstream out(directory + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: ovlpack_make_corpus DIRECTORY\n";
        return 64;
    }
    const std::string directory = argv[1];
    IndexedImage sixteen{.palette = {}};
    for (int i = 0; i < 16; ++i) {
        // Red climbs to 15 x 17 = 255, the most a byte holds.
        sixteen.palette.push_back(
            Rgb{.red = static_cast<std::uint8_t>(i * 17), .green = 90, .blue = 170});
    }
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            // Blocks of 20 x 25 pixels; the sum reaches 15 + 7 = 22, so the modulo keeps it inside
            // the 16 entries.
            sixteen.set(x, y, static_cast<std::uint8_t>((x / 20 + y / 25) % 16));
        }
    }
    save(directory, "sixteen_colours.bmp", writeBitmap(sixteen));

    // A run of 3, a stretch of 3 with its pad byte, a stretch of 4 without one, end of line, a
    // delta of 10 right and 1 up, a run of 2, end of bitmap.
    const Bytes records = {3, 5,  0, 3, 1, 2, 3,  0, 0, 4, 7, 8,
                           9, 10, 0, 0, 0, 2, 10, 1, 2, 9, 0, 1};
    save(directory, "rle8.bmp", writeBitmap(sixteen, {.compression = 1, .rle8 = records}));
    // 250 + 71 = 321 pixels, one more than a row holds.
    save(directory, "rle8_run_past_row.bmp",
         writeBitmap(sixteen, {.compression = 1, .rle8 = {250, 1, 71, 1}}));
    // The stretch promises 9 bytes and only 2 follow.
    save(directory, "rle8_cut_stretch.bmp",
         writeBitmap(sixteen, {.compression = 1, .rle8 = {0, 9, 1, 2}}));

    Bytes header = writeBitmap(sixteen, {.bitCount = 4});
    // The 54 header bytes survive the cut; corpus_test.cpp expects the bit count to be named, not
    // the shortness.
    header.resize(200);
    save(directory, "four_bits.bmp", header);
    // At four bytes an entry the table would take 2^33 bytes, a product that is 0 in 32-bit
    // arithmetic.
    Bytes table = writeBitmap(sixteen, {.coloursUsed = 0x80000000u});
    table.resize(200);
    save(directory, "table_of_2_31.bmp", table);
    Bytes cut = writeBitmap(sixteen);
    cut.resize(30);
    save(directory, "cut_header.bmp", cut);
    save(directory, "not_a_bitmap.bin", {'G', 'I', 'F', '8', '9', 'a'});

    // Only entry 0 gets an alpha value; PNG treats entries without one as opaque.
    ovlpack::testing::PngLayout png{
        .colourType = 3, .bitDepth = 4, .palette = sixteen.palette, .paletteAlpha = {0}};
    for (const std::uint8_t index : sixteen.indices) {
        png.samples.push_back(index);
    }
    const Bytes pngBytes = ovlpack::testing::writePng(png);
    save(directory, "palette.png", pngBytes);
    save(directory, "palette_cut.png",
         Bytes(pngBytes.begin(),
               pngBytes.begin() + static_cast<std::ptrdiff_t>(pngBytes.size() / 2)));
    return 0;
}
