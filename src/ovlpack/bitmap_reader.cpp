/*
 * Turns the bytes of a bitmap file into a palette and 64000 palette indices, top row first, or
 * into one refusal that says what was found. The order of the checks matters: each field is read
 * only after a length check that covers it, and the first failure decides the kind of refusal.
 * Uncompressed pixels are copied row by row, while RLE8 data goes through a decoder that keeps a
 * position and tests it before each write. Both paths turn bottom-up rows over, so callers see one
 * row order.
 */
#include "bitmap_reader.h"

#include <algorithm>
#include <optional>
#include <string>

namespace ovlpack {

namespace {

// Field positions count from the start of the file, not from the info header, so the readers below
// can use them directly.
constexpr std::size_t fileHeaderBytes = 14;
constexpr std::size_t pixelOffsetField = 10;    // in the file header
constexpr std::size_t infoHeaderSizeField = 14; // first field of the info header
constexpr std::size_t widthField = 18;
constexpr std::size_t heightField = 22;
constexpr std::size_t bitCountField = 28;
constexpr std::size_t compressionField = 30;
constexpr std::size_t coloursUsedField = 46;
constexpr std::size_t colourEntryBytes = 4; // blue, green, red, reserved
constexpr std::size_t maximumColours = 256;
constexpr std::uint32_t compressionNone = 0;
constexpr std::uint32_t compressionRle8 = 1;
constexpr std::size_t rowBytes = pictureWidth; // 320 is a multiple of 4, so rows carry no padding

// Widening each byte to 32 bits before the shift keeps the top byte out of the sign bit of int.
// Stored low byte first, 40h 01h 00h 00h gives 320. The caller must have checked that four bytes
// exist at this position.
std::uint32_t readUnsigned32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
           std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

// A height of -200 is stored as 38h FFh FFh FFh, which reads as 4294967096 until this cast
// restores the sign.
std::int32_t readSigned32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::int32_t>(readUnsigned32(bytes, at));
}

std::uint16_t readUnsigned16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

ReadError failure(ReadFailure kind, std::string message) {
    return ReadError{kind, std::move(message)};
}

std::string hexByte(std::uint8_t value) {
    constexpr char digits[] = "0123456789ABCDEF";
    // For 4Dh the high half picks '4' and the low half 'D'. The braces build the string from two
    // characters; parentheses would select the count-and-character constructor.
    return std::string{digits[value >> 4], digits[value & 15]} + "h";
}

bool knownInfoHeaderSize(std::uint32_t size) {
    // The 40-byte info header and its later versions (with bit masks, with colour space, with
    // colour profile); the 12-byte and 64-byte OS/2 headers lay their fields out differently.
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// Serves the refusal message only: compressions 0 and 1 are accepted by the caller, so they have
// no case here.
std::string compressionName(std::uint32_t compression) {
    switch (compression) {
    case 2:
        return "RLE4";
    case 3:
        return "bit fields";
    case 4:
        return "JPEG";
    case 5:
        return "PNG";
    case 6:
        return "alpha bit fields";
    default:
        return "number " + std::to_string(compression);
    }
}

// RLE8 records, in the stored rows from the bottom of the picture: a count of 1..255 and an
// index is a run; 0, 0 ends the line; 0, 1 ends the bitmap; 0, 2, dx, dy moves the position
// right and up; 0, n (3..255) is an absolute stretch of n indices padded to an even length.
// Pixels the data does not reach keep index 0.
std::optional<ReadError> decodeRle8(std::span<const std::uint8_t> data,
                                    std::array<std::uint8_t, picturePixels>& indices) {
    const auto damaged = [](std::string message) {
        return failure(ReadFailure::layout, "damaged RLE8 data: " + std::move(message));
    };
    // This position stays at or below data.size() throughout, which keeps the subtractions
    // data.size() - at from wrapping.
    std::size_t at = 0;
    int column = 0;
    int storedRow = 0; // 0 is the bottom row of the picture
    // Stored row 0, column 5 is element 199 * 320 + 5 = 63685. The row must be below 200, which
    // both callers establish through stretchFits first.
    const auto pixelsAt = [&indices](int row, int x) {
        const auto pictureRow = static_cast<std::size_t>(pictureHeight - 1 - row);
        return indices.begin() +
               static_cast<std::ptrdiff_t>(pictureRow * rowBytes + static_cast<std::size_t>(x));
    };
    // The row test matters after the end of line of stored row 199, when storedRow is 200 and no
    // pixel may follow. A stretch may end exactly at column 320.
    const auto stretchFits = [&](int length) {
        return storedRow < pictureHeight && column + length <= pictureWidth;
    };
    const auto where = [&] {
        return " at column " + std::to_string(column) + " of stored row " +
               std::to_string(storedRow);
    };
    // Running out of data between records ends the loop normally; a single byte left over is half
    // a record and is refused.
    while (at < data.size()) {
        if (data.size() - at < 2) {
            return damaged("the data ends inside a record (byte " + std::to_string(at) + ")");
        }
        const std::uint8_t count = data[at];
        const std::uint8_t value = data[at + 1];
        at += 2;
        if (count > 0) {
            if (!stretchFits(count)) {
                return damaged("a run of " + std::to_string(count) + " pixels" + where() +
                               " passes the end of its row");
            }
            std::fill_n(pixelsAt(storedRow, column), count, value);
            // A full row leaves the column at 320 and does not wrap, so an end of line must come
            // before more pixels. At column 318 a run of 2 fits and a run of 3 is refused.
            column += count;
            continue;
        }
        switch (value) {
        case 0: // end of line
            // storedRow may become 200 once, so that the last row can have its own end of line
            // before the end-of-bitmap record.
            if (storedRow >= pictureHeight) {
                return damaged("an end of line after the last row");
            }
            column = 0;
            ++storedRow;
            break;
        case 1: // end of bitmap
            return std::nullopt;
        case 2: { // delta
            if (data.size() - at < 2) {
                return damaged("the data ends inside a delta record (byte " + std::to_string(at) +
                               ")");
            }
            const int right = data[at];
            const int up = data[at + 1];
            at += 2;
            // The target column may be 320 but the target row must exist, so even a delta of 0, 0
            // is refused once storedRow is 200. Unlike an end of line, a delta keeps the column.
            if (column + right > pictureWidth || storedRow + up >= pictureHeight) {
                return damaged("a delta of " + std::to_string(right) + ", " + std::to_string(up) +
                               where() + " leaves the picture");
            }
            column += right;
            storedRow += up;
            break;
        }
        default: { // absolute stretch
            const int length = value;
            if (!stretchFits(length)) {
                return damaged("a stretch of " + std::to_string(length) + " pixels" + where() +
                               " passes the end of its row");
            }
            // Tested before the copy so that it cannot read past the data; the pad byte is not
            // counted here.
            if (data.size() - at < static_cast<std::size_t>(length)) {
                return damaged("the data ends inside a stretch of " + std::to_string(length) +
                               " pixels (byte " + std::to_string(at) + ")");
            }
            std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(at), length,
                        pixelsAt(storedRow, column));
            column += length;
            // Records keep starting at even offsets: a stretch of 5 takes 2 + 5 bytes and one pad
            // byte, 8 in all.
            at += static_cast<std::size_t>(length);
            // The pad byte of an odd stretch; a file that ends right before it has lost nothing.
            if (length % 2 == 1 && at < data.size()) {
                ++at;
            }
            break;
        }
        }
    }
    return std::nullopt; // the data may end with the file instead of an end-of-bitmap record
}

} // namespace

bool hasBitmapSignature(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

ReadResult<IndexedPicture> readBitmap(std::span<const std::uint8_t> bytes) {
    ReadResult<IndexedPicture> result;
    // Sets the error on the shared result and returns a copy of it. What was read earlier, such as
    // the palette, stays in the value, so callers must test ok() before using it.
    const auto refuse = [&result](ReadFailure kind, std::string message) {
        result.error = failure(kind, std::move(message));
        return result;
    };

    // Only the bytes that are there can contradict the signature; a file of "B" alone is a bitmap
    // that ends early.
    constexpr char signature[] = "BM";
    // An empty file skips this loop and is refused as truncated below.
    for (std::size_t i = 0; i < std::min<std::size_t>(bytes.size(), 2); ++i) {
        if (bytes[i] != static_cast<std::uint8_t>(signature[i])) {
            std::string found = hexByte(bytes[0]);
            if (bytes.size() >= 2) {
                found += " " + hexByte(bytes[1]);
            }
            return refuse(ReadFailure::notPicture,
                          "not a bitmap: the file begins with " + found +
                              "; needs \"BM\" (a Windows bitmap) or a PNG");
        }
    }
    // These 18 bytes reach just past the info header size, the field needed to find out how long
    // the headers are.
    if (bytes.size() < fileHeaderBytes + 4) {
        return refuse(ReadFailure::truncated, "the file ends inside its headers");
    }
    const std::uint32_t infoHeaderSize = readUnsigned32(bytes, infoHeaderSizeField);
    if (!knownInfoHeaderSize(infoHeaderSize)) {
        return refuse(ReadFailure::layout,
                      "an info header of " + std::to_string(infoHeaderSize) +
                          " bytes; needs a Windows info header of 40, 52, 56, 108 or 124 bytes");
    }
    // The smallest accepted header ends at byte 54, so once this length is present every fixed
    // field position above can be read; the last of them ends at byte 50.
    const std::size_t headersEnd = fileHeaderBytes + infoHeaderSize;
    if (bytes.size() < headersEnd) {
        return refuse(ReadFailure::truncated, "the file ends inside its headers");
    }

    const std::uint16_t bitCount = readUnsigned16(bytes, bitCountField);
    if (bitCount != 8) {
        return refuse(ReadFailure::bitCount,
                      std::to_string(bitCount) + (bitCount == 1 ? " bit" : " bits") +
                          " per pixel; needs 8 bits per pixel (save the picture as an 8-bit "
                          "bitmap or as PNG)");
    }
    const std::int32_t width = readSigned32(bytes, widthField);
    const std::int32_t height = readSigned32(bytes, heightField);
    // Comparing with -200 directly avoids negating the height, which would overflow for the
    // smallest 32-bit value.
    const bool topDown = height == -pictureHeight;
    if (width != pictureWidth || (height != pictureHeight && !topDown)) {
        return refuse(ReadFailure::layout, "width " + std::to_string(width) + " and height " +
                                               std::to_string(height) +
                                               "; needs 320 x 200 pixels (height 200, or -200 "
                                               "for rows stored top-down)");
    }
    const std::uint32_t compression = readUnsigned32(bytes, compressionField);
    if (compression != compressionNone && compression != compressionRle8) {
        return refuse(ReadFailure::layout, "compression " + compressionName(compression) +
                                               "; needs uncompressed or RLE8 pixels");
    }
    if (compression == compressionRle8 && topDown) {
        return refuse(ReadFailure::layout,
                      "RLE8 pixels with rows stored top-down (height -200); RLE8 needs rows "
                      "stored bottom-up");
    }
    // Capped before the table size is computed, so that the loop below stays inside the 256
    // palette entries.
    const std::uint32_t coloursUsed = readUnsigned32(bytes, coloursUsedField);
    if (coloursUsed > maximumColours) {
        return refuse(ReadFailure::layout, "a colour table of " + std::to_string(coloursUsed) +
                                               " entries; needs at most 256");
    }
    // A count of 0 stands for the full table. With a 40-byte header the table then ends at byte 14
    // + 40 + 256 * 4 = 1078.
    const std::size_t colours = coloursUsed == 0 ? maximumColours : coloursUsed;
    const std::size_t tableEnd = headersEnd + colours * colourEntryBytes;
    const std::uint32_t pixelOffset = readUnsigned32(bytes, pixelOffsetField);
    // A gap between table and pixels is allowed, an overlap is not. This comes before the length
    // test, so contradictory headers are reported as layout even in a short file.
    if (tableEnd > pixelOffset) {
        return refuse(ReadFailure::layout,
                      "the colour table of " + std::to_string(colours) + " entries ends at byte " +
                          std::to_string(tableEnd) + ", past the pixel data at byte " +
                          std::to_string(pixelOffset) + "; the headers contradict each other");
    }
    if (bytes.size() < tableEnd) {
        return refuse(ReadFailure::truncated, "the file ends inside its colour table");
    }
    for (std::size_t i = 0; i < colours; ++i) {
        const std::size_t at = headersEnd + i * colourEntryBytes;
        result.value.palette[i] =
            Rgb{.red = bytes[at + 2], .green = bytes[at + 1], .blue = bytes[at]};
    }

    if (compression == compressionNone) {
        // Bytes after the last needed pixel are ignored.
        if (bytes.size() < std::size_t{pixelOffset} + picturePixels) {
            return refuse(ReadFailure::truncated,
                          "the pixel data ends early: the file holds " +
                              std::to_string(bytes.size()) + " bytes, the pixels need " +
                              std::to_string(std::size_t{pixelOffset} + picturePixels));
        }
        for (std::size_t storedRow = 0; storedRow < pictureHeight; ++storedRow) {
            // Bottom-up, stored row 0 goes to picture row 199; top-down, rows keep their place.
            const std::size_t pictureRow = topDown ? storedRow : pictureHeight - 1 - storedRow;
            std::copy_n(
                bytes.begin() + static_cast<std::ptrdiff_t>(pixelOffset + storedRow * rowBytes),
                rowBytes,
                result.value.indices.begin() + static_cast<std::ptrdiff_t>(pictureRow * rowBytes));
        }
        return result;
    }
    // subspan needs an offset within the bytes. An offset equal to the file size passes and gives
    // empty data, which decodes to index 0 throughout.
    if (pixelOffset > bytes.size()) {
        return refuse(ReadFailure::layout, "damaged RLE8 data: the pixel data offset " +
                                               std::to_string(pixelOffset) +
                                               " lies past the end of the file (" +
                                               std::to_string(bytes.size()) + " bytes)");
    }
    // Success leaves the optional empty, so ok() holds. After damage, the indices decoded so far
    // remain in the value.
    result.error = decodeRle8(bytes.subspan(pixelOffset), result.value.indices);
    return result;
}

} // namespace ovlpack
