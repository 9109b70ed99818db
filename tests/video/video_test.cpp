/*
 * Checks how overlay colour, spots and rifle mark share one byte per pixel, and how the palette
 * turns that byte into a visible colour. The drawing tests change a frame directly and mostly
 * collect the affected coordinates as a set, so that stray pixels count as much as absent ones.
 * The palette tests call openGraphics on a headless host with chosen colours, in some cases
 * makeOpaque after it, and read the entries back from the host. The last test follows a frame
 * through present to the host's display.
 */
#include "video/video.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "config/config.h"
#include "host/headless_host.h"
#include "video/frame_buffer.h"

namespace tavolen {
namespace {

using Levels = std::array<std::uint8_t, 3>;
// Channel levels run from 0 to 63, with 32 as the middle step.
constexpr Levels black = {0, 0, 0};
constexpr Levels grey = {32, 32, 32};
constexpr Levels white = {63, 63, 63};
constexpr Levels red = {63, 0, 0};
constexpr Levels green = {0, 63, 0};
constexpr Levels blue = {0, 0, 63};
constexpr Levels yellow = {63, 63, 0};

// Turns a DacColour into the same array type the expected values use, so that both compare with
// ==.
Levels levelsOf(DacColour colour) {
    return {static_cast<std::uint8_t>(colour.red), static_cast<std::uint8_t>(colour.green),
            static_cast<std::uint8_t>(colour.blue)};
}

// Sets just the two colour slots; the others keep the defaults of ConfigTable. Values outside
// 0..26 are passed on as they are, which the tests with negative colours rely on.
ConfigTable colours(std::int16_t spotColour, std::int16_t markColour) {
    ConfigTable config;
    config.slots[static_cast<std::size_t>(ConfigKey::COLOUR)] = spotColour;
    config.slots[static_cast<std::size_t>(ConfigKey::TCOLOUR)] = markColour;
    return config;
}

// The defaulted comparison orders by x, then y. std::set needs that order to store pixels, and the
// equality that comes with it lets EXPECT_EQ compare whole sets.
struct Pixel {
    int x;
    int y;
    friend auto operator<=>(const Pixel&, const Pixel&) = default;
};

// Scans the whole picture, so comparing the result with an expected set also proves that nothing
// was drawn elsewhere.
std::set<Pixel> pixelsWith(const FrameBuffer& frame, std::uint8_t bit) {
    std::set<Pixel> pixels;
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            if ((frame.pixels[static_cast<std::size_t>(y * screenWidth + x)] & bit) != 0) {
                pixels.insert({x, y});
            }
        }
    }
    return pixels;
}

// Both ends are included: rectangle(300, 190, 308, 195) holds 9 * 6 = 54 pixels. Reversed bounds
// would give an empty set.
std::set<Pixel> rectangle(int left, int top, int right, int bottom) {
    std::set<Pixel> pixels;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            pixels.insert({x, y});
        }
    }
    return pixels;
}

struct FillCase {
    std::string_view name;
    std::array<std::int16_t, 4> box; // left, top, right, bottom
    std::set<Pixel> covered;
};

// The playing area is x 10..308 and y 5..195, smaller than the picture. A box needs left < right
// and top < bottom to draw at all, yet both of its edges are drawn: {100, 50, 101, 51} covers four
// pixels, while {100, 50, 100, 60} covers none. Reversed boxes are not swapped round. The 16-bit
// extremes matter because a width of 65535 does not fit the type of the coordinates.
TEST(FillBox, ClipsToThePlayingAreaAndDrawsBothEdges) {
    const FillCase cases[] = {
        {.name = "wholly beyond the top-left corner", .box = {-20, -20, -5, -5}, .covered = {}},
        {.name = "left equals right", .box = {100, 50, 100, 60}, .covered = {}},
        {.name = "top equals bottom", .box = {100, 50, 120, 50}, .covered = {}},
        {.name = "two by two", .box = {100, 50, 101, 51}, .covered = rectangle(100, 50, 101, 51)},
        {.name = "past the bottom-right corner",
         .box = {300, 190, 400, 250},
         .covered = rectangle(300, 190, 308, 195)},
        {.name = "the whole picture",
         .box = {0, 0, 319, 199},
         .covered = rectangle(10, 5, 308, 195)},
        {.name = "the whole 16-bit range",
         .box = {-32768, -32768, 32767, 32767},
         .covered = rectangle(10, 5, 308, 195)},
        {.name = "wholly beyond the right edge", .box = {309, 50, 400, 60}, .covered = {}},
        {.name = "wholly below the bottom edge", .box = {100, 196, 120, 250}, .covered = {}},
        {.name = "left and right reversed", .box = {120, 60, 110, 70}, .covered = {}},
        {.name = "top and bottom reversed", .box = {110, 70, 120, 60}, .covered = {}},
        {.name = "reversed across the whole area", .box = {308, 195, 10, 5}, .covered = {}},
        {.name = "reversed far outside", .box = {32767, 32767, -32768, -32768}, .covered = {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new frame for each case, so no spot of an earlier box can hide one that is absent
        // here.
        FrameBuffer frame;
        fillBox(frame, c.box[0], c.box[1], c.box[2], c.box[3]);
        EXPECT_EQ(pixelsWith(frame, spotBit), c.covered);
        EXPECT_TRUE(pixelsWith(frame, markBit).empty());
    }
}

TEST(FillBox, SetsOnlyTheSpotBitOverTheOverlay) {
    FrameBuffer frame;
    frame.pixels.fill(5);
    // One pixel inside the box already carries the mark bit, to show that filling adds the spot
    // bit and does not overwrite the byte.
    frame.pixels[60 * screenWidth + 110] = 5 | markBit;
    fillBox(frame, 100, 50, 120, 70);
    EXPECT_EQ(frame.pixels[60 * screenWidth + 110], 5 | markBit | spotBit);
    EXPECT_EQ(frame.pixels[50 * screenWidth + 100], 5 | spotBit);
    // Row 49 and column 121 lie just outside the box and must keep the bare overlay colour.
    EXPECT_EQ(frame.pixels[49 * screenWidth + 100], 5);
    EXPECT_EQ(frame.pixels[50 * screenWidth + 121], 5);
}

TEST(ClearSpots, RemovesSpotAndMarkBitsAndKeepsTheOverlay) {
    FrameBuffer frame;
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
        // 7 and 256 share no factor, so any 256 neighbouring pixels hold every byte value once,
        // and thus each mix of spot, mark and colour bits.
        frame.pixels[i] = static_cast<std::uint8_t>(i * 7 % 256);
    }
    const FrameBuffer before = frame;
    clearSpots(frame);
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
        // A limit of 31 means that the bit worth 32 has to go too, not just the spot and mark
        // bits.
        ASSERT_LE(frame.pixels[i], 31) << "byte " << i;
        ASSERT_EQ(frame.pixels[i], before.pixels[i] & colourMask) << "byte " << i;
    }
}

struct ColourCase {
    std::int16_t number;
    Levels levels;
};

// A number is read as 9 * red + 3 * green + blue, with digits 0, 1 and 2 standing for levels 0, 32
// and 63. So 19 = 9 * 2 + 3 * 0 + 1 gives {63, 0, 32}. For negative numbers C++'s % alone is not
// enough: -32768 % 27 is -17, and adding 27 gives 10 = 9 + 1, hence {32, 0, 32}.
TEST(Palette, ColourNumbersAreDigitsOfTheThreeLevelCube) {
    const ColourCase cases[] = {
        {.number = 0, .levels = black},
        {.number = 13, .levels = grey},
        {.number = 26, .levels = white},
        {.number = 18, .levels = red},
        {.number = 6, .levels = green},
        {.number = 2, .levels = blue},
        {.number = 24, .levels = yellow},
        {.number = 1, .levels = {0, 0, 32}},
        {.number = 5, .levels = {0, 32, 63}},
        {.number = 19, .levels = {63, 0, 32}},
        // 27 and more show the colour of the number mod 27.
        {.number = 27, .levels = black},
        {.number = 40, .levels = grey},
        {.number = 53, .levels = white},
        {.number = 31, .levels = {0, 32, 32}},
        // A negative number shows the colour of the number taken mod 27 into 0..26.
        {.number = -1, .levels = white},
        {.number = -27, .levels = black},
        {.number = -14, .levels = grey},
        {.number = -32768, .levels = {32, 0, 32}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(levelsOf(colourLevels(c.number)), c.levels);
    }
}

// Pairs a host with the video state drawn on it. entry() asks the host, not the Video, so it shows
// what really reached the palette; openGraphics has to run first.
struct Screen {
    HeadlessHost host{HeadlessOptions{}};
    Video video;
    Levels entry(int number) const {
        return host.palette().entries[static_cast<std::size_t>(number)];
    }
};

TEST(Palette, LayersShowTheOverlaySpotAndMarkColours) {
    Screen screen;
    openGraphics(screen.video, screen.host, colours(18, 2)); // spots red, the mark blue
    for (int entry = 64; entry < 128; ++entry) {
        EXPECT_EQ(screen.entry(entry), red) << "entry " << entry;
    }
    // Entries 192..255 have both the 64 and the 128 bit set and still show blue: where spot and
    // mark meet, the mark wins.
    for (int entry = 128; entry < 256; ++entry) {
        EXPECT_EQ(screen.entry(entry), blue) << "entry " << entry;
    }
    const std::pair<int, Levels> cube[] = {{0, black}, {13, grey}, {26, white}, {18, red},
                                           {6, green}, {2, blue},  {24, yellow}};
    for (const auto& [entry, levels] : cube) {
        EXPECT_EQ(screen.entry(entry), levels) << "entry " << entry;
    }
    for (int entry = 0; entry < 27; ++entry) {
        EXPECT_EQ(screen.entry(entry), levelsOf(colourLevels(static_cast<std::int16_t>(entry))));
    }
    // Entries 27..63 show the colour of their number mod 27.
    EXPECT_EQ(screen.entry(27), black);
    EXPECT_EQ(screen.entry(40), grey);
    EXPECT_EQ(screen.entry(53), white);
    // Opening graphics must leave an empty frame, with neither overlay colour nor spot nor mark.
    for (const std::uint8_t pixel : screen.video.frame.pixels) {
        ASSERT_EQ(pixel, 0);
    }
}

// -1 wraps to 26, white, and -14 to 13, grey, just as the colour numbers do in colourLevels.
TEST(Palette, ANegativeSpotColourShowsItsColourMod27) {
    Screen screen;
    openGraphics(screen.video, screen.host, colours(-1, -14));
    EXPECT_EQ(screen.entry(64), white);
    EXPECT_EQ(screen.entry(127), white);
    EXPECT_EQ(screen.entry(128), grey);
    EXPECT_EQ(screen.entry(255), grey);
}

struct OpaqueCase {
    int entry;
    Levels levels;
};

// An entry number splits into 128 for the mark, 64 for a spot, a bit worth 32 that does not change
// the result, and the overlay colour in the low five bits. So 101 = 64 + 32 + 5 is a spot over the
// background colour 5 and stays red, while 198 = 128 + 64 + 6 is over colour 6 and turns green.
TEST(MakeOpaque, OverlayColoursOtherThanTheBackgroundHideSpotsAndMark) {
    Screen screen;
    openGraphics(screen.video, screen.host, colours(18, 2));
    // Set before makeOpaque, which reads the background from the frame when it is called.
    screen.video.frame.pixels[0] = 5; // the background colour, taken from the top-left pixel
    // Entries change whether or not their colour occurs in the frame: 90 = 64 + 26 turns white
    // although no pixel here holds 26.
    screen.video.frame.pixels[1] = 6;
    makeOpaque(screen.video.frame, screen.host);
    const OpaqueCase cases[] = {
        // Overlay colour 5, the background: spots and mark still show.
        {.entry = 69, .levels = red},
        {.entry = 101, .levels = red},
        {.entry = 133, .levels = blue},
        {.entry = 165, .levels = blue},
        {.entry = 197, .levels = blue},
        {.entry = 229, .levels = blue},
        // Other overlay colours: the spot or mark takes the overlay's colour.
        {.entry = 70, .levels = green},
        {.entry = 102, .levels = green},
        {.entry = 198, .levels = green},
        {.entry = 64, .levels = black},
        {.entry = 90, .levels = white},
        {.entry = 141, .levels = grey},
        {.entry = 152, .levels = yellow},
        // Overlay colours 27..31 are left as they were.
        {.entry = 91, .levels = red},
        {.entry = 95, .levels = red},
        {.entry = 155, .levels = blue},
        {.entry = 255, .levels = blue},
        // The colour cube itself is untouched.
        {.entry = 5, .levels = {0, 32, 63}},
        {.entry = 6, .levels = green},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(screen.entry(c.entry), c.levels);
    }
}

// The frame is still all 0 after openGraphics, so overlay colour 0 counts as the background.
// Entries 96 = 64 + 32 and 224 = 128 + 64 + 32 also have colour 0 and keep the spot and mark
// colours.
TEST(MakeOpaque, BeforeAnyOverlayTheBackgroundIsBlack) {
    Screen screen;
    openGraphics(screen.video, screen.host, colours(18, 2));
    makeOpaque(screen.video.frame, screen.host);
    EXPECT_EQ(screen.entry(64), red);
    EXPECT_EQ(screen.entry(96), red);
    EXPECT_EQ(screen.entry(128), blue);
    EXPECT_EQ(screen.entry(224), blue);
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_EQ(screen.entry(65), (Levels{0, 0, 32}));
    EXPECT_EQ(screen.entry(70), green);
    EXPECT_EQ(screen.entry(154), white);
}

struct MarkCase {
    std::string_view name;
    std::int16_t x;
    std::int16_t y;
    std::set<Pixel> marked;
};

// The cross is its centre plus two steps along each diagonal, nine pixels when nothing is cut off.
// Pixels beyond an edge must be dropped, not wrapped into the neighbouring row. Clipping follows
// the picture, not the playing area of fillBox: around (310, 193) all nine remain, though x
// reaches 312. From (-3, -3) the nearest arm ends at (-1, -1), still outside. At x = 32767 adding
// 2 would no longer fit 16 bits.
TEST(RifleMark, IsADiagonalCrossClippedAtThePicturesEdges) {
    const MarkCase cases[] = {
        {.name = "in the middle",
         .x = 100,
         .y = 50,
         .marked = {{100, 50},
                    {99, 49},
                    {101, 49},
                    {99, 51},
                    {101, 51},
                    {98, 48},
                    {102, 48},
                    {98, 52},
                    {102, 52}}},
        {.name = "top-left corner", .x = 0, .y = 0, .marked = {{0, 0}, {1, 1}, {2, 2}}},
        {.name = "one in from the corner",
         .x = 1,
         .y = 1,
         .marked = {{1, 1}, {0, 0}, {2, 0}, {0, 2}, {2, 2}, {3, 3}}},
        {.name = "bottom-right corner",
         .x = 319,
         .y = 199,
         .marked = {{319, 199}, {318, 198}, {317, 197}}},
        {.name = "left edge",
         .x = 0,
         .y = 100,
         .marked = {{0, 100}, {1, 99}, {1, 101}, {2, 98}, {2, 102}}},
        {.name = "right edge near the top",
         .x = 318,
         .y = 1,
         .marked = {{318, 1}, {317, 0}, {319, 0}, {317, 2}, {319, 2}, {316, 3}}},
        {.name = "the rifle's far corner",
         .x = 310,
         .y = 193,
         .marked = {{310, 193},
                    {309, 192},
                    {311, 192},
                    {309, 194},
                    {311, 194},
                    {308, 191},
                    {312, 191},
                    {308, 195},
                    {312, 195}}},
        {.name = "wholly outside", .x = -3, .y = -3, .marked = {}},
        {.name = "far outside", .x = 32767, .y = -32768, .marked = {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameBuffer frame;
        drawRifleMark(frame, c.x, c.y);
        EXPECT_EQ(pixelsWith(frame, markBit), c.marked);
        EXPECT_TRUE(pixelsWith(frame, spotBit).empty());
    }
}

// The pixel at (51, 50) is right beside the centre but on no diagonal, so it must keep its old
// value.
TEST(RifleMark, SetsOnlyTheMarkBit) {
    FrameBuffer frame;
    frame.pixels.fill(static_cast<std::uint8_t>(9 | spotBit));
    drawRifleMark(frame, 50, 50);
    EXPECT_EQ(frame.pixels[50 * screenWidth + 50], 9 | spotBit | markBit);
    EXPECT_EQ(frame.pixels[50 * screenWidth + 51], 9 | spotBit);
}

TEST(Present, CopiesTheFrameToTheDisplay) {
    Screen screen;
    openGraphics(screen.video, screen.host, colours(18, 2));
    screen.video.message.expiry = 0; // no message line over the picture
    for (std::size_t i = 0; i < screen.video.frame.pixels.size(); ++i) {
        // Each row is 320 pixels and 320 % 251 = 69, so the pattern shifts from row to row and a
        // copy displaced by a row would not match. Values up to 250 also carry the high bits,
        // which must arrive unchanged.
        screen.video.frame.pixels[i] = static_cast<std::uint8_t>(i % 251);
    }
    present(screen.video, screen.host);
    EXPECT_EQ(screen.host.display(), screen.video.frame.pixels);
}

} // namespace
} // namespace tavolen
