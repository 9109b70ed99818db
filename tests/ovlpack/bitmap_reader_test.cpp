/*
 * Feeds bitmap files built in memory to the reader and compares the picture or the refusal that
 * comes back. Sound files start as an indexed image, go through writeBitmap with a chosen layout,
 * and must return with the same pixels and palette. Damaged files come from odd layout fields,
 * patched bytes, shortened copies or broken RLE8 records, and must fail with the right kind and a
 * one-line message containing a given phrase. Pictures are 320 by 200 with one byte per pixel, and
 * expected images count rows from the top, although the files normally store them from the bottom.
 */
#include "bitmap_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_pictures.h"

namespace ovlpack {
namespace {

using testing::BitmapLayout;
using testing::IndexedImage;
using testing::writeBitmap;
using Bytes = std::vector<std::uint8_t>;

// A picture whose rows and columns all differ, so a row read upside down or shifted shows.
IndexedImage gradientImage(std::size_t colours) {
    IndexedImage image;
    for (std::size_t i = 0; i < colours; ++i) {
        // Spreads the levels evenly from 0 to 255: with 16 colours the step is 17, with 256 the
        // level equals the index. Needs at least two colours, since one would divide by zero.
        const auto level = static_cast<std::uint8_t>(i * 255 / (colours - 1));
        // Red rises while green falls and blue stays at 7, so channels read in the wrong order do
        // not match.
        image.palette.push_back(
            Rgb{.red = level, .green = static_cast<std::uint8_t>(255 - level), .blue = 7});
    }
    for (int y = 0; y < pictureHeight; ++y) {
        for (int x = 0; x < pictureWidth; ++x) {
            // Moving one pixel right adds 1 and one row down adds 3, modulo the number of colours.
            // With 256 colours the top left pixel is 0, the one below it 3, and the bottom right
            // one (319 + 597) % 256 = 148.
            image.set(x, y, static_cast<std::uint8_t>((x + 3 * y) % static_cast<int>(colours)));
        }
    }
    return image;
}

void expectPicture(const ReadResult<IndexedPicture>& read, const IndexedImage& image,
                   const std::string& name) {
    // Leaves only this helper when the read failed; the calling test goes on with its next case.
    // The value is not looked at after a failed read.
    ASSERT_TRUE(read.ok()) << name << ": " << read.error->message;
    EXPECT_TRUE(std::equal(image.indices.begin(), image.indices.end(), read.value.indices.begin()))
        << name;
    // Goes through all 256 entries, not just those in the file: entries past the image's own table
    // must equal a default Rgb, so nothing may be left over there.
    for (std::size_t i = 0; i < 256; ++i) {
        const Rgb expected = i < image.palette.size() ? image.palette[i] : Rgb{};
        const Rgb& got = read.value.palette[i];
        ASSERT_TRUE(got.red == expected.red && got.green == expected.green &&
                    got.blue == expected.blue)
            << name << ": palette entry " << i;
    }
}

TEST(ReadBitmap, TakesTheLayoutsItCanRead) {
    struct Case {
        const char* name;
        std::size_t colours;
        BitmapLayout layout;
    };
    // A layout names only the fields that differ from writeBitmap's defaults. A negative height
    // means the rows are stored from the top. In the gap case the headers and 16 table entries end
    // at 14 + 40 + 64 = 118, so the reader has to go by the pixel offset of 2000 and not assume
    // that pixels follow the table.
    const Case cases[] = {
        {.name = "bottom-up, 256 colours", .colours = 256, .layout = {}},
        {.name = "top-down", .colours = 256, .layout = {.height = -200}},
        {.name = "16-entry colour table", .colours = 16, .layout = {}},
        {.name = "a table of two entries", .colours = 2, .layout = {.coloursUsed = 2}},
        {.name = "version 5 info header", .colours = 256, .layout = {.infoHeaderSize = 124}},
        {.name = "version 4 info header", .colours = 40, .layout = {.infoHeaderSize = 108}},
        {.name = "a gap before the pixels", .colours = 16, .layout = {.pixelOffset = 2000}},
        {.name = "file-size field not examined",
         .colours = 256,
         .layout = {.fileSizeField = 0xDEADBEEF}},
    };
    for (const Case& c : cases) {
        const IndexedImage image = gradientImage(c.colours);
        expectPicture(readBitmap(writeBitmap(image, c.layout)), image, c.name);
    }
}

TEST(ReadBitmap, IndexBeyondTheTableIsBlackAndIndex255HasItsColour) {
    IndexedImage image = gradientImage(256);
    image.palette[255] = Rgb{.red = 81, .green = 80, .blue = 161};
    // Uses the last possible index, so a lookup that stopped at 254 or treated 255 as special
    // would show.
    image.set(0, 0, 255);
    ReadResult<IndexedPicture> read = readBitmap(writeBitmap(image));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(quantise(read.value.palette, read.value.indices[0]), 11);

    IndexedImage small = gradientImage(4);
    small.set(5, 5, 200); // the table has 4 entries
    read = readBitmap(writeBitmap(small));
    ASSERT_TRUE(read.ok());
    // The pixel keeps its stored index 200 although the table has 4 entries; it is neither clamped
    // nor refused. Only the colour lookup turns it into black. Indices run row by row from the
    // top, so pixel (5, 5) is at 1605.
    EXPECT_EQ(read.value.indices[5 * 320 + 5], 200);
    EXPECT_EQ(quantise(read.value.palette, 200), 0);
}

TEST(ReadBitmap, TopDownTwinGivesTheSamePicture) {
    const IndexedImage image = gradientImage(256);
    const ReadResult<IndexedPicture> bottomUp = readBitmap(writeBitmap(image));
    const ReadResult<IndexedPicture> topDown = readBitmap(writeBitmap(image, {.height = -200}));
    ASSERT_TRUE(bottomUp.ok());
    ASSERT_TRUE(topDown.ok());
    // Makes sure the two files really differ; otherwise the comparison of the pictures would prove
    // nothing.
    EXPECT_NE(writeBitmap(image), writeBitmap(image, {.height = -200}));
    EXPECT_EQ(bottomUp.value.indices, topDown.value.indices);
}

// A file that must be refused, with the kind of failure and a phrase from its message. The phrase
// is kept short so that the rest of the wording can change without breaking the test.
struct Refusal {
    const char* name;
    Bytes file;
    ReadFailure kind;
    const char* says; // a piece of the message
};

void expectRefusals(const std::vector<Refusal>& refusals) {
    for (const Refusal& r : refusals) {
        const ReadResult<IndexedPicture> read = readBitmap(r.file);
        // The error exists only for a failed read and is used right below, so a file accepted by
        // mistake ends this list here.
        ASSERT_FALSE(read.ok()) << r.name;
        EXPECT_EQ(read.error->kind, r.kind) << r.name << ": " << read.error->message;
        EXPECT_NE(read.error->message.find(r.says), std::string::npos)
            << r.name << ": " << read.error->message;
        EXPECT_EQ(read.error->message.find('\n'), std::string::npos) << r.name;
    }
}

// Works on its own copy, so one good file can serve many cases. It overwrites and does not grow
// the file: the position plus the number of values must stay within it.
Bytes patched(Bytes bytes, std::size_t at, std::initializer_list<std::uint8_t> values) {
    std::copy(values.begin(), values.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
}

// Meant for sizes up to the present one; a larger size would append zero bytes instead of cutting.
Bytes truncatedTo(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

TEST(ReadBitmap, RefusesWhatItCannotTake) {
    // With 16 colours the table ends at byte 118, where the pixels begin. That makes the table
    // cases tight: 17 entries would end at 122, and the 256 that a count of 0 stands for at 1078,
    // both inside the pixels.
    const IndexedImage image = gradientImage(16);
    const Bytes good = writeBitmap(image);
    // Apart from the patched signatures, each case changes just the fields under test, so the
    // refusal can be traced to them. The lowest 32-bit height is included because it has no
    // positive counterpart: code that negates it to get a row count would overflow. RLE8 by itself
    // is readable, but not together with rows stored from the top.
    expectRefusals({
        {.name = "signature",
         .file = patched(good, 0, {'P', 'K'}),
         .kind = ReadFailure::notPicture,
         .says = "not a bitmap"},
        {.name = "second signature byte",
         .file = patched(good, 1, {'A'}),
         .kind = ReadFailure::notPicture,
         .says = "42h 41h"},
        {.name = "one wrong byte", .file = {'X'}, .kind = ReadFailure::notPicture, .says = "58h"},
        {.name = "4 bits",
         .file = writeBitmap(image, {.bitCount = 4}),
         .kind = ReadFailure::bitCount,
         .says = "save the picture as an 8-bit bitmap or as PNG"},
        {.name = "1 bit",
         .file = writeBitmap(image, {.bitCount = 1}),
         .kind = ReadFailure::bitCount,
         .says = "1 bit per pixel;"},
        {.name = "24 bits",
         .file = writeBitmap(image, {.bitCount = 24}),
         .kind = ReadFailure::bitCount,
         .says = "needs 8 bits per pixel"},
        {.name = "width 640",
         .file = writeBitmap(image, {.width = 640}),
         .kind = ReadFailure::layout,
         .says = "width 640 and height 200"},
        {.name = "width -320",
         .file = writeBitmap(image, {.width = -320}),
         .kind = ReadFailure::layout,
         .says = "width -320"},
        {.name = "height 199",
         .file = writeBitmap(image, {.height = 199}),
         .kind = ReadFailure::layout,
         .says = "height 199"},
        {.name = "height of the lowest number",
         .file = writeBitmap(image, {.height = INT32_MIN}),
         .kind = ReadFailure::layout,
         .says = "height -2147483648"},
        {.name = "RLE4",
         .file = writeBitmap(image, {.compression = 2}),
         .kind = ReadFailure::layout,
         .says = "compression RLE4"},
        {.name = "bit fields",
         .file = writeBitmap(image, {.compression = 3}),
         .kind = ReadFailure::layout,
         .says = "bit fields"},
        {.name = "RLE8 top-down",
         .file = writeBitmap(image, {.height = -200, .compression = 1}),
         .kind = ReadFailure::layout,
         .says = "top-down"},
        {.name = "OS/2 header",
         .file = writeBitmap(image, {.infoHeaderSize = 12}),
         .kind = ReadFailure::layout,
         .says = "info header of 12 bytes"},
        {.name = "colour table of 2^31",
         .file = writeBitmap(image, {.coloursUsed = 0x80000000u}),
         .kind = ReadFailure::layout,
         .says = "2147483648 entries"},
        {.name = "colour table of 257",
         .file = writeBitmap(image, {.coloursUsed = 257}),
         .kind = ReadFailure::layout,
         .says = "at most 256"},
        {.name = "colour table into the pixels",
         .file = writeBitmap(image, {.coloursUsed = 17}),
         .kind = ReadFailure::layout,
         .says = "contradict"},
        {.name = "256 entries by default into the pixels",
         .file = writeBitmap(image, {.coloursUsed = 0}),
         .kind = ReadFailure::layout,
         .says = "256 entries"},
        {.name = "pixel offset inside the headers",
         .file = writeBitmap(image, {.pixelOffset = 20}),
         .kind = ReadFailure::layout,
         .says = "contradict"},
    });
}

TEST(ReadBitmap, FilesThatEndEarly) {
    const Bytes good = writeBitmap(gradientImage(256));
    // 14 bytes of file header, 40 of info header, 1024 of colour table and 64000 pixels. The
    // lengths below follow from this sum: 1077 is one byte short of a full table, 1078 has the
    // table but no pixel, and 65077 lacks the last pixel.
    ASSERT_EQ(good.size(), 65078u);
    // A lone B may still be the start of a bitmap and counts as truncated, whereas a lone X in the
    // test above is already no picture. The pixel offset is stored in bytes 10 to 13, low byte
    // first, so the patch makes it 0x7FFFFFFF; adding the picture size to it in signed 32-bit
    // arithmetic would overflow.
    expectRefusals({
        {.name = "empty", .file = {}, .kind = ReadFailure::truncated, .says = "headers"},
        {.name = "B alone", .file = {'B'}, .kind = ReadFailure::truncated, .says = "headers"},
        {.name = "inside the info header",
         .file = truncatedTo(good, 40),
         .kind = ReadFailure::truncated,
         .says = "headers"},
        {.name = "inside the colour table",
         .file = truncatedTo(good, 1077),
         .kind = ReadFailure::truncated,
         .says = "colour table"},
        {.name = "one pixel short",
         .file = truncatedTo(good, 65077),
         .kind = ReadFailure::truncated,
         .says = "65077"},
        {.name = "no pixels",
         .file = truncatedTo(good, 1078),
         .kind = ReadFailure::truncated,
         .says = "pixel data ends early"},
        {.name = "pixel offset past the end",
         .file = patched(good, 10, {0xFF, 0xFF, 0xFF, 0x7F}),
         .kind = ReadFailure::truncated,
         .says = "pixel data ends early"},
    });
    // Every shorter length of a sound file is refused, none is read.
    for (std::size_t size = 0; size < good.size(); size += 97) {
        // The step of 97 tries 671 lengths, from 0 to 64990, which fall in the headers, the colour
        // table and the pixels alike.
        const ReadResult<IndexedPicture> read = readBitmap(truncatedTo(good, size));
        ASSERT_FALSE(read.ok()) << size;
        EXPECT_EQ(read.error->kind, ReadFailure::truncated) << size;
    }
}

// RLE8 records, in the stored rows from the bottom of the picture.
BitmapLayout rle8(Bytes records) {
    // Compression 1 marks RLE8. The records are passed on without any check, so that damaged ones
    // can be built the same way.
    return BitmapLayout{.compression = 1, .rle8 = std::move(records)};
}

TEST(ReadBitmap, Rle8RunsStretchesLineEndsAndDeltas) {
    const IndexedImage palette = gradientImage(16);
    // Bottom row: a run of 3 of index 5, a stretch of 3 (padded), a stretch of 4, then end of line
    // early. The row above: a delta of 10 right and 1 up lands in the third row from the bottom
    // at column 10, where a run of 2 of index 9 lies. Then the end of the bitmap; the rest is 0.
    const Bytes records = {3,  5, 0, 3, 1, 2,  3, 0, 0, 4, 7, 8,   9,
                           10, 0, 0, 0, 2, 10, 1, 2, 9, 0, 1, 255, 255};
    const ReadResult<IndexedPicture> read = readBitmap(writeBitmap(palette, rle8(records)));
    ASSERT_TRUE(read.ok()) << read.error->message;
    IndexedImage expected = palette;
    // Pixels that the records skip must come out as index 0, so the expected picture starts out
    // blank and keeps only the palette.
    std::fill(expected.indices.begin(), expected.indices.end(), 0);
    const std::uint8_t bottomRow[] = {5, 5, 5, 1, 2, 3, 7, 8, 9, 10};
    for (int x = 0; x < 10; ++x) {
        expected.set(x, 199, bottomRow[x]);
    }
    // The end of line moves to stored row 1 and the delta one further, to stored row 2, which is
    // row 199 - 2 = 197 from the top.
    expected.set(10, 197, 9);
    expected.set(11, 197, 9);
    expectPicture(read, expected, "RLE8");
}

TEST(ReadBitmap, Rle8WholeRowsAndEndOfFile) {
    // Each stored row is one run of 255 and one of 65 of the row's own index, then end of line;
    // the data ends with the file, after the last row, without an end-of-bitmap record.
    const IndexedImage palette = gradientImage(200);
    Bytes records;
    IndexedImage expected = palette;
    for (int storedRow = 0; storedRow < 200; ++storedRow) {
        const auto index = static_cast<std::uint8_t>(storedRow);
        // A run's count is one byte, so a row of 320 needs two runs: 255 + 65. The row being full
        // does not start a new one; the end of line does. After the last row it leads to stored
        // row 200, which is accepted as long as no further record follows.
        records.insert(records.end(), {255, index, 65, index, 0, 0});
        for (int x = 0; x < 320; ++x) {
            expected.set(x, 199 - storedRow, index);
        }
    }
    expectPicture(readBitmap(writeBitmap(palette, rle8(records))), expected, "whole rows");
}

TEST(ReadBitmap, RefusesDamagedRle8) {
    const IndexedImage palette = gradientImage(16);
    // Puts the given records behind sound headers and a sound colour table, so a refusal comes
    // from the records.
    const auto file = [&palette](Bytes records) {
        return writeBitmap(palette, rle8(std::move(records)));
    };
    // 200 ends of line move from stored row 0 to 200, one past the last. Any pixel or another end
    // of line from there must be refused, and the two copies below add one of each.
    Bytes pastTheLastRow;
    for (int row = 0; row < 200; ++row) {
        pastTheLastRow.insert(pastTheLastRow.end(), {0, 0});
    }
    Bytes lineEndPastTheLastRow = pastTheLastRow;
    pastTheLastRow.insert(pastTheLastRow.end(), {1, 1});
    lineEndPastTheLastRow.insert(lineEndPastTheLastRow.end(), {0, 0});
    // Overwrites the low half of the pixel offset, making it far larger than this tiny file.
    Bytes offsetPastTheEnd = file({0, 1});
    offsetPastTheEnd[10] = 0xFF;
    offsetPastTheEnd[11] = 0xFF;
    // The width cases exceed the row by a single pixel: 255 + 66, 255 + 61 + 5 and 200 + 121 all
    // make 321. The delta of 200 rows lands on stored row 200, while the last is 199. Compressed
    // data that breaks off is reported as a layout failure, unlike uncompressed pixels, which
    // count as truncated; code that tells the kinds apart depends on this.
    expectRefusals({
        {.name = "a run past the row's end",
         .file = file({255, 1, 66, 2}),
         .kind = ReadFailure::layout,
         .says = "run of 66 pixels at column 255"},
        {.name = "a stretch past the row's end",
         .file = file({255, 1, 61, 2, 0, 5, 1, 2, 3, 4, 5, 0}),
         .kind = ReadFailure::layout,
         .says = "stretch of 5 pixels"},
        {.name = "a delta past the row's end",
         .file = file({0, 2, 200, 0, 0, 2, 121, 0}),
         .kind = ReadFailure::layout,
         .says = "leaves the picture"},
        {.name = "a delta above the picture",
         .file = file({0, 2, 0, 200}),
         .kind = ReadFailure::layout,
         .says = "leaves the picture"},
        {.name = "a run above the last row",
         .file = file(pastTheLastRow),
         .kind = ReadFailure::layout,
         .says = "stored row 200"},
        {.name = "an end of line above the last row",
         .file = file(lineEndPastTheLastRow),
         .kind = ReadFailure::layout,
         .says = "after the last row"},
        {.name = "ends inside a record",
         .file = file({3, 5, 7}),
         .kind = ReadFailure::layout,
         .says = "ends inside a record"},
        {.name = "ends inside a delta",
         .file = file({0, 2, 4}),
         .kind = ReadFailure::layout,
         .says = "inside a delta"},
        {.name = "ends inside a stretch",
         .file = file({0, 6, 1, 2, 3}),
         .kind = ReadFailure::layout,
         .says = "inside a stretch"},
        {.name = "pixel offset past the end",
         .file = offsetPastTheEnd,
         .kind = ReadFailure::layout,
         .says = "past the end"},
    });
}

} // namespace
} // namespace ovlpack
