/*
 * Decodes a PNG held in memory and turns it into a grid of colour numbers. readPng points a
 * PngSource at the bytes and passes it to decodeRgba, where libpng draws its input through
 * readFromMemory and reports failures through keepError, which jumps back to the setjmp in
 * decodeRgba. The pixels land as RGBA in a buffer that readPng owns, and only a full decode goes
 * on to be quantised.
 */
#include "png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

namespace ovlpack {

namespace {

constexpr std::size_t signatureBytes = 8;
constexpr std::size_t rgbaBytes = 4;
constexpr std::uint8_t opaqueFrom = 128; // alpha below this shows nothing: colour 0

// What libpng's callbacks share with the reader. Trivial members only, because libpng leaves an
// error by a long jump that runs no destructors.
struct PngSource {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    // Never passes size, so the subtraction in readFromMemory cannot wrap round.
    std::size_t at = 0;
    char error[200] = {};
};

// libpng expects the full length or no return at all. With 10 bytes left and 12 asked for, nothing
// is copied and png_error leaves by the jump.
void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (source->size - source->at < length) {
        png_error(png, "the file ends early");
    }
    std::memcpy(out, source->data + source->at, length);
    source->at += length;
}

void keepError(png_structp png, png_const_charp message) {
    auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
    // The array starts zeroed and the copy stops one byte short of its end, so the text stays
    // terminated; a message over 199 characters is cut.
    std::strncpy(source->error, message, sizeof source->error - 1);
    // An error handler must not return to libpng. The 1 is what setjmp gives in decodeRgba.
    png_longjmp(png, 1);
}

// Empty rather than null, because libpng's default handler prints warnings to stderr.
void ignoreWarning(png_structp, png_const_charp) {
}

enum class PngOutcome { decoded, wrongSize, damaged };

// Decodes into 320 x 200 RGBA pixels. Every object with a destructor lives outside this function,
// so libpng's long jump out of a failed call skips nothing.
PngOutcome decodeRgba(PngSource& source, std::uint8_t* rgba, std::uint32_t& width,
                      std::uint32_t& height) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, keepError, ignoreWarning);
    if (png == nullptr) {
        std::strncpy(source.error, "libpng could not start", sizeof source.error - 1);
        return PngOutcome::damaged;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::strncpy(source.error, "libpng could not start", sizeof source.error - 1);
        return PngOutcome::damaged;
    }
    png_bytep rows[pictureHeight];
    // A failure in any libpng call below comes back here with a nonzero value. png and info are
    // set before this point and must not be changed between it and such a call, or their values
    // after the jump would be undefined.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PngOutcome::damaged;
    }
    png_set_read_fn(png, &source, readFromMemory);
    png_read_info(png, info);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    // Comes before the pixels are read, since rows and rgba have room for one picture size only. A
    // 640 x 480 file stops here, its size handed back for the message.
    if (width != pictureWidth || height != pictureHeight) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PngOutcome::wrongSize;
    }
    const png_byte colourType = png_get_color_type(png, info);
    // Everything becomes 8-bit RGBA: palettes and low-depth greys expand, a tRNS chunk becomes
    // alpha, 16-bit samples keep their high byte, pictures without transparency get opaque alpha.
    png_set_expand(png);
    png_set_strip_16(png);
    // The type was read before the expansion, so grey still shows as grey here. Left grey, a pixel
    // would be two bytes and a row 640 instead of 1280.
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Applies the transforms to info, so the row size tested next is the one after expansion.
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != pictureWidth * rgbaBytes) {
        png_error(png, "unexpected row layout after expansion");
    }
    for (std::size_t y = 0; y < pictureHeight; ++y) {
        rows[y] = rgba + y * pictureWidth * rgbaBytes;
    }
    png_read_image(png, rows);
    // Reads on to the end chunk, so a file cut off after its pixel data counts as damaged too.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return PngOutcome::decoded;
}

} // namespace

bool hasPngSignature(std::span<const std::uint8_t> bytes) {
    // The length is tested first, so png_sig_cmp does not read past a shorter span. It gives 0 for
    // a match.
    return bytes.size() >= signatureBytes && png_sig_cmp(bytes.data(), 0, signatureBytes) == 0;
}

ReadResult<ColourGrid> readPng(std::span<const std::uint8_t> bytes) {
    ReadResult<ColourGrid> result;
    PngSource source;
    source.data = bytes.data();
    source.size = bytes.size();
    std::vector<std::uint8_t> rgba(picturePixels * rgbaBytes);
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Both failures carry the same kind, layout; only the message tells them apart.
    switch (decodeRgba(source, rgba.data(), width, height)) {
    case PngOutcome::wrongSize:
        result.error =
            ReadError{ReadFailure::layout, "a PNG of " + std::to_string(width) + " x " +
                                               std::to_string(height) + " pixels; needs 320 x 200"};
        return result;
    case PngOutcome::damaged:
        result.error = ReadError{ReadFailure::layout, std::string("damaged PNG: ") + source.error};
        return result;
    case PngOutcome::decoded:
        break;
    }
    for (std::size_t i = 0; i < picturePixels; ++i) {
        const std::uint8_t* pixel = rgba.data() + i * rgbaBytes;
        result.value[i] = pixel[3] < opaqueFrom
                              ? std::uint8_t{0}
                              : quantise(Rgb{.red = pixel[0], .green = pixel[1], .blue = pixel[2]});
    }
    return result;
}

} // namespace ovlpack
