/*
 * Builds the input pictures of the ovlpack tests in memory and encodes them. An IndexedImage comes
 * from one of the makers, then goes to writeBitmap or writeRgbPng for the bytes of a picture, and
 * to quantised for the colour numbers expected back. PNGs of other layouts go straight to
 * writePng, which packs the samples into rows, lets libpng write them into a vector and throws if
 * libpng reports an error. The bitmap header fields come from the layout and are not checked
 * against the pixels, so tests can write headers that do not fit.
 */
#include "test_pictures.h"

#include <png.h>

#include <csetjmp>
#include <random>
#include <stdexcept>

namespace ovlpack::testing {

namespace {

// Low byte first, as bitmaps store numbers, whatever the byte order of the machine: 2835, or
// 0x0B13, becomes 13 0B.
void put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

} // namespace

IndexedImage uniformImage(Rgb colour) {
    // The indices start out as 0, so a table of one entry colours the whole picture.
    return IndexedImage{.palette = {colour}};
}

// Table and indices are drawn from one engine, so changing the order or number of draws changes
// the picture of each seed. A seed repeats its picture within one standard library, but the
// distribution may give other numbers in another.
IndexedImage randomImage(std::uint32_t seed) {
    std::mt19937 engine(seed);
    // Draws int because the standard does not allow byte types for this distribution.
    std::uniform_int_distribution<int> byte(0, 255);
    IndexedImage image;
    for (int i = 0; i < 256; ++i) {
        image.palette.push_back(Rgb{.red = static_cast<std::uint8_t>(byte(engine)),
                                    .green = static_cast<std::uint8_t>(byte(engine)),
                                    .blue = static_cast<std::uint8_t>(byte(engine))});
    }
    for (auto& index : image.indices) {
        index = static_cast<std::uint8_t>(byte(engine));
    }
    return image;
}

IndexedImage stripesImage() {
    // Three colours, one per level of red, in turn along the pixel order: no two neighbours are
    // equal, within a row or across a row end.
    IndexedImage image{.palette = {{.red = 0}, {.red = 120}, {.red = 255}}};
    // 320 is not a multiple of 3, so the turn goes on across rows: pixel 319 has index 1 and pixel
    // 320, the first of the next row, has index 2.
    for (std::size_t i = 0; i < picturePixels; ++i) {
        image.indices[i] = static_cast<std::uint8_t>(i % 3);
    }
    return image;
}

ColourGrid quantised(const IndexedImage& image) {
    ColourGrid colours{};
    for (std::size_t i = 0; i < picturePixels; ++i) {
        const std::uint8_t index = image.indices[i];
        // An index beyond the table counts as colour 0, so images with a short table still have a
        // defined expectation.
        colours[i] = index < image.palette.size() ? quantise(image.palette[index]) : 0;
    }
    return colours;
}

std::vector<std::uint8_t> writeBitmap(const IndexedImage& image, const BitmapLayout& layout) {
    constexpr std::uint32_t fileHeaderBytes = 14;
    const auto tableBytes = static_cast<std::uint32_t>(image.palette.size() * 4);
    // With the usual header of 40 bytes and 256 colours this is 14 + 40 + 1024 = 1078. An offset
    // given by the layout replaces the sum even if it does not fit the table.
    const std::uint32_t pixelOffset =
        layout.pixelOffset.value_or(fileHeaderBytes + layout.infoHeaderSize + tableBytes);
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, layout.fileSizeField);
    put32(out, 0); // reserved
    put32(out, pixelOffset);
    put32(out, layout.infoHeaderSize);
    put32(out, static_cast<std::uint32_t>(layout.width));
    // The cast keeps the bits of a negative height: -200 is stored as 0xFFFFFF38.
    put32(out, static_cast<std::uint32_t>(layout.height));
    put16(out, 1); // planes
    put16(out, layout.bitCount);
    put32(out, layout.compression);
    put32(out, 0);    // image size: may be 0 for uncompressed rows
    put32(out, 2835); // 72 dots an inch, both ways
    put32(out, 2835);
    put32(out, layout.coloursUsed.value_or(static_cast<std::uint32_t>(image.palette.size())));
    put32(out, 0); // important colours
    // The fields above take 54 bytes, so a 40-byte header is left as it is. A longer one is filled
    // with zeros, and one below 40 loses its last fields.
    out.resize(fileHeaderBytes + layout.infoHeaderSize, 0);
    for (const Rgb& colour : image.palette) {
        out.insert(out.end(), {colour.blue, colour.green, colour.red, 0});
    }
    // Pads up to an offset that lies behind the table. The max keeps a smaller offset from cutting
    // off colours already written; then just the header field differs.
    out.resize(std::max<std::size_t>(out.size(), pixelOffset), 0);
    if (layout.compression == 1) {
        out.insert(out.end(), layout.rle8.begin(), layout.rle8.end());
        return out;
    }
    const bool topDown = layout.height < 0;
    for (int storedRow = 0; storedRow < pictureHeight; ++storedRow) {
        // Bitmaps are stored bottom-up unless the height is negative, so stored row 0 is normally
        // picture row 199.
        const int y = topDown ? storedRow : pictureHeight - 1 - storedRow;
        const auto row = image.indices.begin() + y * pictureWidth;
        // No padding follows, because 320 bytes already meet the multiple of 4 that bitmap rows
        // need.
        out.insert(out.end(), row, row + pictureWidth);
    }
    return out;
}

namespace {

// libpng calls this many times for one picture, each time with the next piece, so it must append.
// The pointer is the one given to png_set_write_fn.
void appendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Must be passed although a vector needs no flushing: with a null pointer libpng falls back on a
// flush that treats the output pointer as a FILE.
void flushNothing(png_structp) {
}

int channelsOf(int colourType) {
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

// Packs sample values into PNG rows: big-endian 16-bit samples, sub-byte samples from the top
// bit down.
std::vector<std::vector<std::uint8_t>> packRows(const PngLayout& layout) {
    const std::size_t perRow =
        layout.width * static_cast<std::size_t>(channelsOf(layout.colourType));
    std::vector<std::vector<std::uint8_t>> rows(layout.height);
    for (std::size_t y = 0; y < layout.height; ++y) {
        auto& row = rows[y];
        // Rounds up to whole bytes: 319 samples of 1 bit take 40 bytes. The zero fill matters, as
        // smaller samples are merged in with OR.
        row.assign((perRow * static_cast<std::size_t>(layout.bitDepth) + 7) / 8, 0);
        for (std::size_t i = 0; i < perRow; ++i) {
            // Throws if the layout holds too few samples for its size.
            const std::uint16_t value = layout.samples.at(y * perRow + i);
            if (layout.bitDepth == 16) {
                row[2 * i] = static_cast<std::uint8_t>(value >> 8);
                row[2 * i + 1] = static_cast<std::uint8_t>(value);
            } else {
                const std::size_t bit = i * static_cast<std::size_t>(layout.bitDepth);
                // The second 4-bit sample starts at bit 4 and gets shift 8 - 4 - 4 = 0, the low
                // half of the byte. A value too large for the depth would spill into its
                // neighbour.
                const int shift = 8 - layout.bitDepth - static_cast<int>(bit % 8);
                row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] | value << shift);
            }
        }
    }
    return rows;
}

// Trivial locals only around the long jump of libpng's errors.
bool encodePng(const PngLayout& layout, std::vector<png_bytep>& rowPointers,
               std::vector<png_color>& palette, std::vector<std::uint8_t>& alpha,
               std::vector<std::uint8_t>& out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Must come before the calls that can fail: libpng's default error handler jumps back here
    // with a value other than 0. The vectors belong to the caller, so the jump skips no
    // destructors.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendToVector, flushNothing);
    png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colourType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) {
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    }
    png_color_16 transparent{};
    if (layout.transparentSample) {
        const auto& sample = *layout.transparentSample;
        // Set for RGB too, where libpng uses the three fields below instead.
        transparent.gray = sample.at(0);
        if (sample.size() == 3) {
            transparent.red = sample[0];
            transparent.green = sample[1];
            transparent.blue = sample[2];
        }
        png_set_tRNS(png, info, nullptr, 0, &transparent);
    } else if (!alpha.empty()) {
        // May be shorter than the palette; entries without an alpha count as opaque.
        png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
    }
    png_write_info(png, info);
    // Takes the complete rows and makes the interlace passes from them itself, which is why
    // pointers to the whole picture are needed.
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

std::vector<std::uint8_t> writePng(const PngLayout& layout) {
    std::vector<std::vector<std::uint8_t>> rows = packRows(layout);
    std::vector<png_bytep> rowPointers;
    for (auto& row : rows) {
        // Points into rows, which must stay alive and keep their size until encodePng returns.
        rowPointers.push_back(row.data());
    }
    std::vector<png_color> palette;
    for (const Rgb& colour : layout.palette) {
        palette.push_back(png_color{colour.red, colour.green, colour.blue});
    }
    std::vector<std::uint8_t> alpha = layout.paletteAlpha;
    std::vector<std::uint8_t> out;
    if (!encodePng(layout, rowPointers, palette, alpha, out)) {
        throw std::runtime_error("the test PNG could not be written");
    }
    return out;
}

std::vector<std::uint8_t> writeRgbPng(const IndexedImage& image) {
    PngLayout layout;
    for (const std::uint8_t index : image.indices) {
        // Mirrors quantised: an index beyond the table becomes the default colour, which gives
        // number 0.
        const Rgb colour = index < image.palette.size() ? image.palette[index] : Rgb{};
        layout.samples.insert(layout.samples.end(), {colour.red, colour.green, colour.blue});
    }
    return writePng(layout);
}

} // namespace ovlpack::testing
