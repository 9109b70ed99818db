/*
 * Feeds byte sequences to decodeOverlay and checks both the pixel count it returns and the picture
 * it leaves. The cases pin the format down: byte 0 ends the data, a byte of 1..31 sets a
 * multiplier, and a higher byte lays byte / 32 pixels, times the multiplier, in colour byte % 32.
 * Each test starts from untouchedFrame, so a pixel skipped or written in excess shows up as a
 * wrong value. Small inputs run as rows of a parameterised suite; whole pictures, overlong data
 * and seeded random data have tests of their own.
 */
#include "video/overlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace tavolen {
namespace {

// Held by every pixel before decoding: a colour number 0..31 with spot and mark bits set,
// which no decoded pixel can hold.
constexpr std::uint8_t untouched = spotBit | markBit | 0x13;

// Filled with the sentinel rather than zeros because colour 0 is a valid run colour: on a zeroed
// frame the run {1, 224} would look the same as no run at all.
FrameBuffer untouchedFrame() {
    FrameBuffer frame;
    frame.pixels.fill(untouched);
    return frame;
}

// A row with pixels = 0 can leave colour out, since the sentinel is then expected everywhere.
struct RunCase {
    const char* name{};
    std::vector<std::uint8_t> bytes{};
    std::size_t pixels = 0; // written from the top-left corner on
    std::uint8_t colour = 0;
};

// In {5, 226, 0} the 5 is a multiplier and 226 = 7 * 32 + 2 means 7 pixels of colour 2, so 5 * 7 =
// 35 pixels are laid. In {3, 4, 64, 0} the 4 replaces the 3 and 64 = 2 * 32 + 0, hence 4 * 2 = 8
// pixels, not 24.
const RunCase runCases[] = {
    {.name = "one pixel", .bytes = {42, 0}, .pixels = 1, .colour = 10},
    {.name = "a multiplied run", .bytes = {5, 226, 0}, .pixels = 35, .colour = 2},
    {.name = "a multiplier replaces the one before",
     .bytes = {3, 4, 64, 0},
     .pixels = 8,
     .colour = 0},
    {.name = "a multiplier alone", .bytes = {9, 0}, .pixels = 0},
    {.name = "a lone end byte", .bytes = {0}, .pixels = 0},
    {.name = "no bytes at all", .bytes = {}, .pixels = 0},
    {.name = "a multiplier before the end byte", .bytes = {42, 5, 0}, .pixels = 1, .colour = 10},
    {.name = "bytes behind the end byte", .bytes = {42, 0, 43, 44}, .pixels = 1, .colour = 10},
    {.name = "no end byte", .bytes = {3, 42}, .pixels = 3, .colour = 10},
    {.name = "the longest run", .bytes = {31, 255, 0}, .pixels = 217, .colour = 31},
    {.name = "a multiplier of one", .bytes = {1, 224, 0}, .pixels = 7, .colour = 0},
    {.name = "colour 26", .bytes = {26 + 32 * 3, 0}, .pixels = 3, .colour = 26},
};

class OverlayRuns : public testing::TestWithParam<RunCase> {};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of RunCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const RunCase& c, std::ostream* out) {
    *out << c.name;
}

TEST_P(OverlayRuns, LayTheirPixelsAndLeaveTheRest) {
    const RunCase& c = GetParam();
    FrameBuffer frame = untouchedFrame();
    EXPECT_EQ(decodeOverlay(c.bytes, frame), c.pixels);
    // Walks the whole picture, not just the run, to catch writes behind the run as well.
    for (std::size_t i = 0; i < pictureBytes; ++i) {
        const std::uint8_t expected = i < c.pixels ? c.colour : untouched;
        // Stops at the first wrong pixel; otherwise one wrong run could report a failure for each
        // of its pixels.
        if (frame.pixels[i] != expected) {
            ADD_FAILURE() << "pixel " << i << " holds " << int{frame.pixels[i]} << ", not "
                          << int{expected};
            break;
        }
    }
}

// GoogleTest accepts only letters, digits and underscores in a test name and needs each name in
// the suite to be unique. Row names must therefore still differ once spaces, capitals and
// punctuation have become '_'.
INSTANTIATE_TEST_SUITE_P(Bytes, OverlayRuns, testing::ValuesIn(runCases),
                         [](const testing::TestParamInfo<RunCase>& row) {
                             std::string name;
                             for (const char ch : std::string(row.param.name)) {
                                 name += (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ? ch
                                                                                              : '_';
                             }
                             return name;
                         });

TEST(OverlayDecode, TheMultiplierIsOneAgainAfterEachRun) {
    FrameBuffer frame = untouchedFrame();
    // 34 follows the first run without a multiplier and must lay one pixel, not five. 99 = 3 * 32
    // + 3 then lays 9 * 3 = 27 pixels from index 5 + 1 = 6 on.
    const std::vector<std::uint8_t> bytes = {5, 33, 34, 7, 9, 99, 0};
    EXPECT_EQ(decodeOverlay(bytes, frame), 5u + 1u + 27u);
    std::vector<std::uint8_t> expected(pictureBytes, untouched);
    std::fill_n(expected.begin(), 5, 1);      // 1 x 5 of colour 1
    expected[5] = 2;                          // 1 x 1 of colour 2
    std::fill_n(expected.begin() + 6, 27, 3); // 3 x 9 of colour 3: only the 9 counts
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), frame.pixels.begin()));
}

// The second run starts at column 217 of row 0. As 434 - 320 = 114, it ends at column 113 of row
// 1, and the checks sit on both sides of that last pixel.
TEST(OverlayDecode, RunsGoOnPastTheEndOfARow) {
    FrameBuffer frame = untouchedFrame();
    const std::vector<std::uint8_t> bytes = {31, 255, 31, 255, 0}; // 434 pixels of colour 31
    EXPECT_EQ(decodeOverlay(bytes, frame), 434u);
    const auto at = [&frame](int x, int y) {
        return frame.pixels[static_cast<std::size_t>(y * screenWidth + x)];
    };
    EXPECT_EQ(at(0, 0), 31);
    EXPECT_EQ(at(319, 0), 31);
    EXPECT_EQ(at(0, 1), 31);
    EXPECT_EQ(at(113, 1), 31);
    EXPECT_EQ(at(114, 1), untouched);
    EXPECT_EQ(at(0, 2), untouched);
}

// A whole picture of one colour: 294 runs of 217 pixels, one of 28 x 7 and one of 6.
std::vector<std::uint8_t> wholePicture(std::uint8_t colour) {
    // The colour must be 0..31, as a larger one would carry into the count bits. The end byte has
    // to stay last, because PixelsPastTheLastAreDropped overwrites it through back().
    std::vector<std::uint8_t> bytes;
    // 294 * 217 = 63798 pixels; the 28 * 7 + 6 = 202 of the last two runs bring the sum to 64000.
    for (int run = 0; run < 294; ++run) {
        bytes.push_back(31);
        bytes.push_back(static_cast<std::uint8_t>(7 * 32 + colour));
    }
    bytes.insert(bytes.end(), {28, static_cast<std::uint8_t>(7 * 32 + colour), 6,
                               static_cast<std::uint8_t>(32 + colour), 0});
    return bytes;
}

TEST(OverlayDecode, ACompleteOverlayReplacesTheWholePicture) {
    FrameBuffer frame = untouchedFrame();
    EXPECT_EQ(decodeOverlay(wholePicture(3), frame), pictureBytes);
    EXPECT_TRUE(std::all_of(frame.pixels.begin(), frame.pixels.end(),
                            [](std::uint8_t p) { return p == 3; }));
}

// Decoding does not clear the frame first, so pixels behind the shorter overlay keep colour 3 from
// the earlier one.
TEST(OverlayDecode, AShorterSecondOverlayLeavesTheRestOfTheFirst) {
    FrameBuffer frame = untouchedFrame();
    decodeOverlay(wholePicture(3), frame);
    const std::vector<std::uint8_t> second = {42, 5, 225, 0}; // 1 of colour 10, then 35 of colour 1
    EXPECT_EQ(decodeOverlay(second, frame), 36u);
    EXPECT_EQ(frame.pixels[0], 10);
    EXPECT_TRUE(std::all_of(frame.pixels.begin() + 1, frame.pixels.begin() + 36,
                            [](std::uint8_t p) { return p == 1; }));
    EXPECT_TRUE(std::all_of(frame.pixels.begin() + 36, frame.pixels.end(),
                            [](std::uint8_t p) { return p == 3; }));
}

TEST(OverlayDecode, PixelsPastTheLastAreDropped) {
    struct Case {
        const char* name{};
        std::vector<std::uint8_t> bytes{};
        std::size_t pixels{};
        std::uint8_t colour{};
    };
    std::vector<std::uint8_t> longRuns;
    // 204800 bytes make 102400 runs, over 22 million pixels for a picture of 64000.
    while (longRuns.size() < 200 * 1024) { // 200 KB of runs of 7 x 31 pixels, no end byte
        longRuns.insert(longRuns.end(), {31, 255});
    }
    std::vector<std::uint8_t> overRun = wholePicture(4);
    overRun.back() = 31; // the end byte becomes a multiplier for one more run
    // 0xE5 = 7 * 32 + 5, so the extra 31 * 7 = 217 pixels have colour 5 and would stand out
    // against the 4 if one were written.
    overRun.insert(overRun.end(), {0xE5, 0});
    const Case cases[] = {
        {.name = "200 KB of runs", .bytes = longRuns, .pixels = pictureBytes, .colour = 31},
        {.name = "one run past a whole picture",
         .bytes = overRun,
         .pixels = pictureBytes,
         .colour = 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameBuffer frame = untouchedFrame();
        EXPECT_EQ(decodeOverlay(c.bytes, frame), c.pixels);
        EXPECT_TRUE(std::all_of(frame.pixels.begin(), frame.pixels.end(),
                                [&c](std::uint8_t p) { return p == c.colour; }));
    }
}

TEST(OverlayDecode, MultipliersAloneLayNothing) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < 200 * 1024; ++i) {
        // 1 + i % 31 stays in 1..31, so the data holds neither an end byte nor a run.
        bytes.push_back(static_cast<std::uint8_t>(1 + i % 31));
    }
    FrameBuffer frame = untouchedFrame();
    EXPECT_EQ(decodeOverlay(bytes, frame), 0u);
    EXPECT_TRUE(std::all_of(frame.pixels.begin(), frame.pixels.end(),
                            [](std::uint8_t p) { return p == untouched; }));
}

TEST(OverlayDecode, RandomRunsDecodeToThePictureTheyDescribe) {
    // The fixed seed and plain % instead of a standard distribution give the same trials with
    // every standard library.
    std::mt19937 random(20240601u);
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<std::uint8_t> bytes;
        std::vector<std::uint8_t> expected;
        std::vector<std::pair<std::size_t, std::size_t>> runEnds; // bytes and pixels so far
        // The target lies past the 64000 pixels of a picture, so a trial that keeps all its runs
        // also tests the cut at the last pixel.
        while (expected.size() < 70000) {
            const auto colour = static_cast<std::uint8_t>(random() % 32);
            const auto count = static_cast<std::uint8_t>(1 + random() % 7);
            const auto multiplier = static_cast<std::uint8_t>(1 + random() % 31);
            const bool multiplied = random() % 2 == 0;
            if (multiplied) {
                if (random() % 4 == 0) { // a decoy that the next multiplier replaces
                    bytes.push_back(static_cast<std::uint8_t>(1 + random() % 31));
                }
                bytes.push_back(multiplier);
            }
            bytes.push_back(static_cast<std::uint8_t>(count * 32 + colour));
            expected.insert(expected.end(), std::size_t{count} * (multiplied ? multiplier : 1u),
                            colour);
            runEnds.emplace_back(bytes.size(), expected.size());
        }
        // End after a random run (or after the last, past the whole picture), with a dangling
        // multiplier before the end byte and a byte behind it.
        const auto& [byteCount, pixelCount] = runEnds[random() % runEnds.size()];
        // Every third trial keeps all runs. The others are cut at a recorded run end, which keeps
        // the bytes and the expected pixels in step.
        bytes.resize(trial % 3 == 0 ? bytes.size() : byteCount);
        expected.resize(trial % 3 == 0 ? expected.size() : pixelCount);
        // 77 = 2 * 32 + 13 would lay pixels of colour 13 if decoding went on behind the 0.
        bytes.insert(bytes.end(), {12, 0, 77});
        expected.resize(std::min(expected.size(), pictureBytes));
        FrameBuffer frame = untouchedFrame();
        ASSERT_EQ(decodeOverlay(bytes, frame), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), frame.pixels.begin()));
        EXPECT_TRUE(std::all_of(frame.pixels.begin() + static_cast<std::ptrdiff_t>(expected.size()),
                                frame.pixels.end(), [](std::uint8_t p) { return p == untouched; }));
    }
}

} // namespace
} // namespace tavolen
