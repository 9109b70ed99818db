// The real ovlpack binary on pictures the tests write.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "test_pictures.h"

namespace ovlpack {
namespace {

using testing::BitmapLayout;
using testing::IndexedImage;
using testing::writeBitmap;
using Bytes = std::vector<std::uint8_t>;

// Turns file text into unsigned bytes; where char is signed, an overlay byte such as 229 would
// otherwise read as negative and not match the expected numbers.
Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// The list holds copies of its parts, so a caller may pass a buffer and assign the result back to
// it, as the RLE8 test does with its expected bytes.
Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// The exact standard output of a run that gets as far as encoding. Only the name and the two sizes
// vary: 65074 is expected for the short RLE8 file too, so it does not follow the input's length.
// Both sizes include the end byte.
std::string report(const std::string& name, std::size_t firstLevel, std::size_t secondLevel) {
    return "Compressed \"" + name + "\" from 65074 bytes to " + std::to_string(firstLevel) +
           " bytes.\nSecond level compression to " + std::to_string(secondLevel) + " bytes.\n";
}

// Counts newlines, not pieces of text: a message without its closing newline counts as 0, so a
// result of 1 also shows that the line was finished.
std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A two-colour picture: colour number 1 (a palette entry of blue 100) where `lit` says, 0
// elsewhere.
template <typename Lit> IndexedImage twoColours(Lit lit) {
    // Row 0 is the top row of the picture. Full runs come out as 7 x 32 + 1 = 225 where lit and as
    // 224 elsewhere, which are the bytes the cases below look for.
    IndexedImage image{.palette = {{}, {.blue = 100}}};
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            image.set(x, y, lit(x, y) ? 1 : 0);
        }
    }
    return image;
}

TEST(OvlpackBinary, OneColourReportsBothSizesAndWritesTheOverlay) {
    e2e::ScratchDir dir;
    // Levels 0, 1, 2 give colour number 3 + 2 = 5, the same colour the encoder's unit tests use,
    // so the sizes 9201 and 1001 hold here as well.
    dir.writeBytes("one.bmp",
                   writeBitmap(testing::uniformImage({.red = 0, .green = 100, .blue = 200})));
    const e2e::RunResult run = e2e::runOvlpack(dir, {"one.bmp", "one.ovl"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, report("one.bmp", 9201, 1001));
    EXPECT_EQ(run.err, "");
    Bytes expected;
    for (int y = 0; y < 200; ++y) {
        // 45 full runs of 7 packed as 30 + 15, then the 5 pixels left over in the row.
        expected.insert(expected.end(), {30, 229, 15, 229, 165});
    }
    expected.push_back(0);
    EXPECT_EQ(bytesOf(dir.read("one.ovl")), expected);
}

TEST(OvlpackBinary, OverlayBytesOfKnownPictures) {
    struct Case {
        const char* name;
        IndexedImage image;
        Bytes overlayStart;
    };
    // The lit widths are multiples of 7, so that each gives an exact number of 225s: 217 = 31 x 7,
    // 224 = 32 x 7, 231 = 33 x 7. The dark rest follows the same sum: after 217 there are 103 = 14
    // x 7 + 5 pixels, hence 14, 224, 160. The palette case has colour number 11, so its bytes are
    // 224 + 11 = 235 and 160 + 11 = 171.
    const Case cases[] = {
        {.name = "two rows joined across the row end",
         .image =
             twoColours([](int x, int y) { return (y == 0 && x >= 306) || (y == 1 && x < 7); }),
         .overlayStart = {30, 224, 13, 224, 160, 3, 225, 30, 224, 14, 224, 160}},
        {.name = "31 equal run bytes",
         .image = twoColours([](int x, int y) { return y == 0 && x < 217; }),
         .overlayStart = {30, 225, 225, 14, 224, 160}},
        {.name = "32 equal run bytes",
         .image = twoColours([](int x, int y) { return y == 0 && x < 224; }),
         .overlayStart = {30, 225, 225, 225, 13, 224, 160}},
        {.name = "33 equal run bytes",
         .image = twoColours([](int x, int y) { return y == 0 && x < 231; }),
         .overlayStart = {30, 225, 3, 225, 12, 224, 160}},
        {.name = "palette entry 81, 80, 161",
         .image = testing::uniformImage({.red = 81, .green = 80, .blue = 161}),
         .overlayStart = {30, 235, 15, 235, 171, 30, 235}},
    };
    for (const Case& c : cases) {
        e2e::ScratchDir dir;
        dir.writeBytes("in.bmp", writeBitmap(c.image));
        const e2e::RunResult run = e2e::runOvlpack(dir, {"in.bmp", "out.ovl"});
        ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
        const Bytes overlay = bytesOf(dir.read("out.ovl"));
        // Stops here if the overlay is too short, because the comparison below forms an iterator
        // that far into it.
        ASSERT_GE(overlay.size(), c.overlayStart.size()) << c.name;
        EXPECT_EQ(Bytes(overlay.begin(),
                        overlay.begin() + static_cast<std::ptrdiff_t>(c.overlayStart.size())),
                  c.overlayStart)
            << c.name;
        // Only the start is compared above, so the end byte gets its own check.
        EXPECT_EQ(overlay.back(), 0) << c.name;
    }
}

TEST(OvlpackBinary, TenPixelsThenThreeHundredAndTen) {
    // Colour 3 (green digit 1) for 10 pixels, colour 4 (green and blue digits 1) for the rest of
    // the top row; the first level is 227, 99, 44 x 228, 68, the second packs the 44 as 30 + 14.
    IndexedImage image{.palette = {{}, {.green = 100}, {.green = 100, .blue = 100}}};
    for (int x = 0; x < 320; ++x) {
        // Only the top row is painted; the other 199 rows keep index 0 and are expected as black.
        image.set(x, 0, x < 10 ? 1 : 2);
    }
    e2e::ScratchDir dir;
    dir.writeBytes("row.bmp", writeBitmap(image));
    const e2e::RunResult run = e2e::runOvlpack(dir, {"row.bmp", "row.ovl"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // First level: 47 bytes for the top row, 46 for each of 199 black rows, 1 end byte, 9202 in
    // all. Second level: the top row packs to 7 bytes and each black row to 5, so 7 + 995 + 1 =
    // 1003. No group joins the top row to the next, as 68 and 224 differ.
    EXPECT_EQ(run.out, report("row.bmp", 47 + 199 * 46 + 1, 7 + 199 * 5 + 1));
    const Bytes overlay = bytesOf(dir.read("row.ovl"));
    const Bytes start = {227, 99, 30, 228, 14, 228, 68, 30, 224};
    ASSERT_GE(overlay.size(), start.size());
    EXPECT_EQ(Bytes(overlay.begin(), overlay.begin() + 9), start);
}

// Pairs of files that hold the same picture in different layouts. No bytes are spelled out; the
// two overlays and the two reports must agree with each other.
TEST(OvlpackBinary, TopDownPngAnd16ColourTwinsGiveTheSameOverlay) {
    const IndexedImage image = testing::randomImage(7);
    IndexedImage sixteen = image;
    sixteen.palette.resize(16);
    for (auto& index : sixteen.indices) {
        // The table was cut to 16 entries, so the indices have to be folded into 0 to 15 or they
        // would point past its end.
        index = static_cast<std::uint8_t>(index % 16);
    }
    struct Case {
        const char* name;
        Bytes file;
        Bytes twin;
    };
    // A negative height marks a bitmap whose rows are stored from the top down; the twin is the
    // usual bottom-up file.
    const Case cases[] = {
        {.name = "top-down",
         .file = writeBitmap(image, {.height = -200}),
         .twin = writeBitmap(image)},
        {.name = "PNG", .file = testing::writeRgbPng(image), .twin = writeBitmap(image)},
        {.name = "16-entry table and its 256-entry twin",
         .file = writeBitmap(sixteen),
         .twin =
             [&] {
                 IndexedImage full = sixteen;
                 // The added entries are white but no index reaches them, so the two files differ
                 // in the size of the table and not in the picture.
                 full.palette.resize(256, Rgb{.red = 255, .green = 255, .blue = 255});
                 return writeBitmap(full);
             }()},
    };
    for (const Case& c : cases) {
        e2e::ScratchDir dir;
        dir.writeBytes("a.pic", c.file);
        dir.writeBytes("b.pic", c.twin);
        const e2e::RunResult a = e2e::runOvlpack(dir, {"a.pic", "a.ovl"});
        const e2e::RunResult b = e2e::runOvlpack(dir, {"b.pic", "b.ovl"});
        ASSERT_EQ(a.exitCode, 0) << c.name << ": " << a.err;
        ASSERT_EQ(b.exitCode, 0) << c.name << ": " << b.err;
        EXPECT_EQ(dir.read("a.ovl"), dir.read("b.ovl")) << c.name;
        // A picture of one colour packs to 1001 bytes, so a larger overlay shows that the twins do
        // not agree merely because both came out blank.
        EXPECT_GT(dir.read("a.ovl").size(), 1001u) << c.name;
        std::string expectedReport = b.out;
        // The input name is the one difference allowed between the reports. If the name were
        // absent, find would return npos and replace would throw, failing the test.
        expectedReport.replace(expectedReport.find("b.pic"), 5, "a.pic");
        EXPECT_EQ(a.out, expectedReport) << c.name;
    }
}

TEST(OvlpackBinary, Rle8BitmapAndADamagedOne) {
    // Bottom row: a run of 3 of index 1, a padded stretch 2, 1, 2, an early end of line; then a
    // delta of 4 right and 1 up, and a run of 7 of index 2 in the third row from the bottom.
    IndexedImage palette{.palette = {{}, {.red = 255}, {.green = 255}}};
    // The end of line moves to row 198, column 0, and the delta from there to row 197, column 4,
    // where the 7 pixels start. Row 198 therefore gets no pixel of its own, and the pixels passed
    // over are expected as colour 0.
    const Bytes records = {3, 1, 0, 3, 2, 1, 2, 0, 0, 0, 0, 2, 4, 1, 7, 2, 0, 1};
    e2e::ScratchDir dir;
    dir.writeBytes("rle.bmp", writeBitmap(palette, {.compression = 1, .rle8 = records}));
    // 250 + 71 = 321 pixels in one row, one too many, although the end marker is in place.
    dir.writeBytes("broken.bmp",
                   writeBitmap(palette, {.compression = 1, .rle8 = {250, 1, 71, 1, 0, 1}}));
    const e2e::RunResult good = e2e::runOvlpack(dir, {"rle.bmp", "rle.ovl"});
    ASSERT_EQ(good.exitCode, 0) << good.err;
    // Colours: index 1 is 18, index 2 is 6, the rest 0. Row 197 (the third from the bottom):
    // 4 x 0, 7 x 6, 309 x 0; row 198 black; row 199: 3 x 18, 6, 18, 6, then 314 x 0.
    const Bytes overlay = bytesOf(dir.read("rle.ovl"));
    // The opening 160 is the last byte of row 196. Row 197: 4 x 32 = 128, 7 x 32 + 6 = 230, then
    // 309 = 44 x 7 + 1 pixels as 30 + 14 times 224 and a 32. Row 198 is a plain black row.
    const Bytes rows197And198 = {160, 128, 230, 30, 224, 14, 224, 32, 30, 224, 15, 224, 160};
    // 3 x 32 + 18 = 114, single pixels 32 + 6 = 38, 32 + 18 = 50 and 38, then 314 = 44 x 7 + 6
    // pixels ending in 6 x 32 = 192. The final 0 is the end byte.
    const Bytes row199 = {114, 38, 50, 38, 30, 224, 14, 224, 192, 0};
    const Bytes blackRow = {30, 224, 15, 224, 160};
    Bytes expected;
    for (int y = 0; y < 197; ++y) {
        expected.insert(expected.end(), blackRow.begin(), blackRow.end());
    }
    expected.pop_back(); // the 160 of row 196 starts rows197And198
    expected = joined({expected, rows197And198, row199});
    EXPECT_EQ(overlay, expected);
    // Run bytes per row: 46 for each of the 197 black rows on top, 47 for row 197, 46 for row 198,
    // 49 for row 199, and the end byte: 9205.
    EXPECT_EQ(good.out, report("rle.bmp", 197 * 46 + 47 + 46 + 49 + 1, expected.size()));

    // The damage has to be found before anything is reported or written: standard output stays
    // empty and no overlay appears.
    const e2e::RunResult broken = e2e::runOvlpack(dir, {"broken.bmp", "broken.ovl"});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_EQ(broken.out, "");
    EXPECT_EQ(lineCount(broken.err), 1u) << broken.err;
    EXPECT_NE(broken.err.find("damaged RLE8 data"), std::string::npos) << broken.err;
    EXPECT_FALSE(dir.exists("broken.ovl"));
}

TEST(OvlpackBinary, RefusalsPrintOneLineAndWriteNothing) {
    const IndexedImage image = testing::uniformImage({.red = 200});
    Bytes notBitmap = writeBitmap(image);
    // Spoils the first letter of the "BM" signature and leaves the rest of the file sound, so
    // nothing else can be the ground for refusal.
    notBitmap[0] = 'G';
    Bytes damagedPng = testing::writeRgbPng(image);
    // The closing IEND chunk takes 12 bytes, so cutting 30 also damages what stands before it.
    damagedPng.resize(damagedPng.size() - 30);
    testing::PngLayout smallPng{.width = 32, .height = 20};
    // Three samples for each of the 32 x 20 pixels, so the data fits the stated size and only that
    // size is wrong.
    smallPng.samples.assign(32 * 20 * 3, 9);
    struct Case {
        const char* name;
        Bytes file;
        int exitCode;
        const char* says;
    };
    // Unsupported bit counts exit with 2, the other refusals with 1. The text looked for is just
    // the telling part of the message, so the wording around it may change.
    const Case cases[] = {
        {.name = "signature", .file = notBitmap, .exitCode = 1, .says = "not a bitmap"},
        {.name = "4 bits per pixel",
         .file = writeBitmap(image, {.bitCount = 4}),
         .exitCode = 2,
         .says = "8-bit bitmap or as PNG"},
        {.name = "24 bits per pixel",
         .file = writeBitmap(image, {.bitCount = 24}),
         .exitCode = 2,
         .says = "24 bits per pixel"},
        {.name = "other size",
         .file = writeBitmap(image, {.width = 640, .height = 480}),
         .exitCode = 1,
         .says = "width 640 and height 480"},
        {.name = "RLE4",
         .file = writeBitmap(image, {.compression = 2}),
         .exitCode = 1,
         .says = "RLE4"},
        {.name = "colour table into the pixels",
         .file = writeBitmap(image, {.coloursUsed = 200}),
         .exitCode = 1,
         .says = "contradict"},
        {.name = "PNG of another size",
         .file = testing::writePng(smallPng),
         .exitCode = 1,
         .says = "32 x 20"},
        {.name = "damaged PNG", .file = damagedPng, .exitCode = 1, .says = "damaged PNG"},
    };
    for (const Case& c : cases) {
        e2e::ScratchDir dir;
        dir.writeBytes("pic.bmp", c.file);
        const e2e::RunResult run = e2e::runOvlpack(dir, {"pic.bmp", "pic.ovl"});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << run.err;
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_EQ(lineCount(run.err), 1u) << c.name << ": " << run.err;
        // rfind from position 0 matches only at the very start, so this asks whether the line
        // begins with the program and the file name as given.
        EXPECT_EQ(run.err.rfind("ovlpack: pic.bmp: ", 0), 0u) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.name << ": " << run.err;
        EXPECT_FALSE(dir.exists("pic.ovl")) << c.name;
    }
}

TEST(OvlpackBinary, RunTimeErrorsOfTheInput) {
    Bytes truncated = writeBitmap(testing::uniformImage({.red = 200}));
    // The pixels alone take 64000 bytes, so a file of 60000 ends inside them whatever the size of
    // its colour table.
    truncated.resize(60000);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        const char* err;
    };
    // The exit code repeats the number in the message. The folder is expected to fail at the read
    // and not at the open, since the system lets a directory be opened for reading but not read as
    // a file.
    const Case cases[] = {
        {.name = "truncated",
         .args = {"short.bmp", "out.ovl"},
         .exitCode = 100,
         .err = "Runtime error 100 at short.bmp (read)\n"},
        {.name = "headers cut",
         .args = {"tiny.bmp", "out.ovl"},
         .exitCode = 100,
         .err = "Runtime error 100 at tiny.bmp (read)\n"},
        {.name = "missing",
         .args = {"nothing.bmp", "out.ovl"},
         .exitCode = 2,
         .err = "Runtime error 2 at nothing.bmp (open)\n"},
        {.name = "a directory",
         .args = {"folder", "out.ovl"},
         .exitCode = 100,
         .err = "Runtime error 100 at folder (read)\n"},
    };
    for (const Case& c : cases) {
        e2e::ScratchDir dir;
        dir.writeBytes("short.bmp", truncated);
        // 30 bytes end inside the 54 bytes of headers, so this file stops before its layout is
        // fully known.
        dir.writeBytes("tiny.bmp", Bytes(truncated.begin(), truncated.begin() + 30));
        // Every case gets all the inputs and picks one by its arguments; "nothing.bmp" is
        // deliberately never made.
        std::filesystem::create_directory(dir / "folder");
        const e2e::RunResult run = e2e::runOvlpack(dir, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(run.err, c.err) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_FALSE(dir.exists("out.ovl")) << c.name;
    }
}

// An empty name counts as a missing one. The input exists in each case, so the refusal comes from
// the arguments alone.
TEST(OvlpackBinary, MissingOrEmptyNamesGiveTheUsageLine) {
    const std::vector<std::vector<std::string>> argumentLists = {
        {}, {"in.bmp"}, {"", "out.ovl"}, {"in.bmp", ""}};
    for (const auto& args : argumentLists) {
        e2e::ScratchDir dir;
        dir.writeBytes("in.bmp", writeBitmap(testing::uniformImage({.red = 200})));
        const e2e::RunResult run = e2e::runOvlpack(dir, args);
        EXPECT_EQ(run.exitCode, 64) << args.size();
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("usage: ovlpack BITMAP OVERLAY", 0), 0u) << run.err;
        EXPECT_EQ(lineCount(run.err), 1u) << run.err;
        // Counts the directory's entries, which would also reveal an output under a name the test
        // does not foresee.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
            << "only the input";
    }
}

TEST(OvlpackBinary, WriteFailuresComeAfterBothReportLinesAndLeaveNoHalfFile) {
    struct Case {
        const char* name;
        std::string overlay;
        int exitCode;
        std::string err;
    };
    // An overlay name that is a folder gives error 101 at the write, while a path through a
    // missing folder gives error 2 at the create.
    const Case cases[] = {
        {.name = "the overlay name is a folder",
         .overlay = "folder",
         .exitCode = 101,
         .err = "Runtime error 101 at folder (write)\n"},
        {.name = "in a missing folder",
         .overlay = "missing/out.ovl",
         .exitCode = 2,
         .err = "Runtime error 2 at missing/out.ovl (create)\n"},
    };
    for (const Case& c : cases) {
        e2e::ScratchDir dir;
        dir.writeBytes("in.bmp", writeBitmap(testing::uniformImage({.red = 200})));
        std::filesystem::create_directory(dir / "folder");
        const e2e::RunResult run = e2e::runOvlpack(dir, {"in.bmp", c.overlay});
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        // The report is expected in full although the write fails, so it must be printed before
        // the overlay is stored. Red 200 is another colour number, but any single colour gives the
        // same two sizes.
        EXPECT_EQ(run.out, report("in.bmp", 9201, 1001)) << c.name;
        EXPECT_EQ(run.err, c.err) << c.name;
        // The two entries are the input and the folder the test made itself; a third would be a
        // leftover of the failed write.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2)
            << c.name << ": no temporary file may be left";
        // The directory count above does not look into the folder, so a file dropped inside it
        // needs this check.
        EXPECT_TRUE(std::filesystem::is_empty(dir / "folder")) << c.name;
    }
}

TEST(OvlpackBinary, ReplacesAnEarlierOverlayAndTakesNamesAsTyped) {
    e2e::ScratchDir dir;
    std::filesystem::create_directory(dir / "pics");
    dir.writeBytes("pics/one.bmp",
                   writeBitmap(testing::uniformImage({.red = 0, .green = 100, .blue = 200})));
    // The old overlay is far longer than the new one. Writing over it without cutting it off would
    // leave 70000 bytes instead of 1001.
    dir.write("one.ovl", std::string(70000, 'x'));
    const e2e::RunResult run = e2e::runOvlpack(dir, {"./pics/one.bmp", "one.ovl"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The report repeats the name with its leading "./", so the path must not be tidied up before
    // it is printed.
    EXPECT_EQ(run.out, report("./pics/one.bmp", 9201, 1001));
    EXPECT_EQ(dir.read("one.ovl").size(), 1001u);
}

TEST(OvlpackBinary, ReadsAReadOnlyPicture) {
    // Mode bits do not stop root, so the test would pass there without proving anything.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind the superuser";
    }
    e2e::ScratchDir dir;
    dir.writeBytes("locked.bmp", writeBitmap(testing::uniformImage({.red = 200})));
    // With mode 0444 an open that also asks for write access fails, so success shows that the
    // picture is opened for reading only.
    ASSERT_EQ(::chmod((dir / "locked.bmp").c_str(), 0444), 0);
    const e2e::RunResult run = e2e::runOvlpack(dir, {"locked.bmp", "out.ovl"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(dir.read("out.ovl").size(), 1001u);
}

} // namespace
} // namespace ovlpack
