/*
 * Checks the encoder stage by stage against literal bytes: channel to level, colour to colour
 * number, row to run bytes, and run bytes to repeat groups. A run byte is the run length (1 to 7)
 * times 32 plus the colour number (0 to 26), so it lies between 32 and 250. That leaves the small
 * values free for the second level, where 3 to 30 is a group's count and 0 is the end byte. Runs
 * stop at the end of a row, while groups may go on into the next one. The later tests feed
 * encodeRows into packRepeats, so a change to the run bytes shows up in both.
 */
#include "overlay_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "picture.h"

namespace ovlpack {
namespace {

using Bytes = std::vector<std::uint8_t>;

// n copies of a byte.
Bytes repeated(std::size_t n, std::uint8_t byte) {
    // Round brackets choose the count-and-value constructor; braces would ask for a list of two
    // elements.
    return Bytes(n, byte);
}

// Appends the parts in order. A part written as {165} is a vector holding that one byte, not 165
// zero bytes.
Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// Both thresholds belong to the level below them: 80 still gives 0 and 160 still gives 1.
TEST(ChannelLevel, ThresholdsAt80And160) {
    struct Case {
        std::uint8_t value;
        std::uint8_t level;
    };
    const Case cases[] = {
        {.value = 0, .level = 0},   {.value = 80, .level = 0},  {.value = 81, .level = 1},
        {.value = 160, .level = 1}, {.value = 161, .level = 2}, {.value = 255, .level = 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(channelLevel(c.value), c.level) << "value " << int{c.value};
    }
}

// The number is 9 x red + 3 x green + blue in levels. For 81, 80, 161 the levels are 1, 0, 2,
// which gives 9 + 0 + 2 = 11; all levels at 2 give the largest number, 26.
TEST(Quantise, DigitsAreRedGreenBlue) {
    struct Case {
        Rgb colour;
        std::uint8_t colourNumber;
    };
    const Case cases[] = {
        {.colour = {.red = 81, .green = 80, .blue = 161}, .colourNumber = 11},
        {.colour = {.red = 0, .green = 0, .blue = 0}, .colourNumber = 0},
        {.colour = {.red = 255, .green = 255, .blue = 255}, .colourNumber = 26},
        {.colour = {.red = 255, .green = 0, .blue = 0}, .colourNumber = 18},
        {.colour = {.red = 0, .green = 200, .blue = 0}, .colourNumber = 6},
        {.colour = {.red = 100, .green = 100, .blue = 100}, .colourNumber = 13},
        {.colour = {.red = 80, .green = 161, .blue = 81}, .colourNumber = 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quantise(c.colour), c.colourNumber)
            << int{c.colour.red} << "," << int{c.colour.green} << "," << int{c.colour.blue};
    }
}

// Uses the last index, 255, and a neighbour left at its initial value, so an index off by one
// would give 0 instead of 11.
TEST(Quantise, PaletteIndexTakesItsEntry) {
    Palette palette{};
    palette[255] = Rgb{.red = 81, .green = 80, .blue = 161};
    EXPECT_EQ(quantise(palette, 255), 11);
    EXPECT_EQ(quantise(palette, 254), 0);
}

TEST(EncodeRun, OneRunByteOfUpToSevenPixelsWithinTheRow) {
    struct Case {
        const char* name;
        Bytes row;
        std::size_t position;
        std::uint8_t runByte;
        std::size_t next;
    };
    // From position 7 of ten pixels only 3 are left, so the byte is 3 x 32 + 26 = 122. From
    // position 2 the run counts forward only: 7 pixels, 7 x 32 + 9 = 233, next position 9.
    const Case cases[] = {
        {.name = "a long run stops at 7",
         .row = repeated(20, 5),
         .position = 0,
         .runByte = 229,
         .next = 7},
        {.name = "a colour change ends the run",
         .row = {3, 3, 4, 4},
         .position = 0,
         .runByte = 67,
         .next = 2},
        {.name = "a single pixel", .row = {1, 2, 1}, .position = 1, .runByte = 34, .next = 2},
        {.name = "the row's end ends the run",
         .row = repeated(10, 26),
         .position = 7,
         .runByte = 122,
         .next = 10},
        {.name = "the last pixel",
         .row = repeated(320, 4),
         .position = 319,
         .runByte = 36,
         .next = 320},
        {.name = "from inside a run",
         .row = {0, 9, 9, 9, 9, 9, 9, 9, 9, 9},
         .position = 2,
         .runByte = 233,
         .next = 9},
    };
    for (const Case& c : cases) {
        // The 99 already there shows that encodeRun appends one byte and leaves earlier output
        // alone.
        Bytes firstLevel = {99};
        EXPECT_EQ(encodeRun(c.row, c.position, firstLevel), c.next) << c.name;
        EXPECT_EQ(firstLevel, (Bytes{99, c.runByte})) << c.name;
    }
}

ColourGrid uniformGrid(std::uint8_t colour) {
    ColourGrid grid;
    grid.fill(colour);
    return grid;
}

TEST(EncodeRows, OneColourGivesFortySixRunBytesARow) {
    const Bytes firstLevel = encodeRows(uniformGrid(5));
    ASSERT_EQ(firstLevel.size(), 9201u);
    // 320 = 45 x 7 + 5, so a row is 45 bytes of 7 x 32 + 5 = 229 and one of 5 x 32 + 5 = 165. With
    // the end byte that makes 200 x 46 + 1 = 9201.
    const Bytes row = joined({repeated(45, 229), {165}});
    for (std::size_t y = 0; y < 200; ++y) {
        ASSERT_TRUE(std::equal(row.begin(), row.end(), firstLevel.begin() + 46 * y)) << "row " << y;
    }
    EXPECT_EQ(firstLevel.back(), endByte);
}

TEST(EncodeRows, TenPixelsThenThreeHundredAndTen) {
    ColourGrid grid = uniformGrid(0);
    std::fill_n(grid.begin(), 10, 3);
    std::fill_n(grid.begin() + 10, 310, 4);
    const Bytes firstLevel = encodeRows(grid);
    // 10 pixels split into 7 + 3 (227, 99) and 310 into 44 x 7 + 2 (44 times 228, then 68): 47
    // bytes, one more than a plain row.
    const Bytes topRow = joined({{227, 99}, repeated(44, 228), {68}});
    ASSERT_GE(firstLevel.size(), topRow.size());
    EXPECT_EQ(Bytes(firstLevel.begin(), firstLevel.begin() + 47), topRow);
    EXPECT_EQ(firstLevel.size(), 47u + 199u * 46u + 1u);
}

TEST(EncodeRows, EveryPixelADifferentColourGivesOneByteEach) {
    ColourGrid grid;
    for (std::size_t i = 0; i < grid.size(); ++i) {
        // Two alternating colours are enough to keep every run at one pixel. The width is even, so
        // each row starts with colour 0 again.
        grid[i] = static_cast<std::uint8_t>(i % 2);
    }
    const Bytes firstLevel = encodeRows(grid);
    ASSERT_EQ(firstLevel.size(), 64001u);
    EXPECT_EQ(firstLevel[0], 32);
    EXPECT_EQ(firstLevel[1], 33);
    EXPECT_EQ(firstLevel[63999], 33);
    EXPECT_EQ(firstLevel[64000], endByte);
}

// A group is a count and a byte, so it saves space only from three equal bytes on. What is left
// after a full group of 30 is judged afresh: 1 or 2 bytes stay plain, 3 form a new group. The
// output closes with one end byte even when the input has none or is empty.
TEST(PackRepeats, GroupsGreedilyFromTheLeft) {
    struct Case {
        const char* name;
        Bytes firstLevel;
        Bytes secondLevel;
    };
    const Case cases[] = {
        {.name = "two equal bytes stay plain",
         .firstLevel = {40, 40, 0},
         .secondLevel = {40, 40, 0}},
        {.name = "three make a group", .firstLevel = {40, 40, 40, 0}, .secondLevel = {3, 40, 0}},
        {.name = "30 make one group",
         .firstLevel = joined({repeated(30, 224), {0}}),
         .secondLevel = {30, 224, 0}},
        {.name = "31: a group and a plain byte",
         .firstLevel = joined({repeated(31, 224), {0}}),
         .secondLevel = {30, 224, 224, 0}},
        {.name = "32: a group and two plain bytes",
         .firstLevel = joined({repeated(32, 224), {0}}),
         .secondLevel = {30, 224, 224, 224, 0}},
        {.name = "33: two groups",
         .firstLevel = joined({repeated(33, 224), {0}}),
         .secondLevel = {30, 224, 3, 224, 0}},
        {.name = "mixed",
         .firstLevel = {33, 34, 34, 34, 34, 35, 35, 0},
         .secondLevel = {33, 4, 34, 35, 35, 0}},
        {.name = "bytes behind the end byte are ignored",
         .firstLevel = {50, 0, 50, 50, 50},
         .secondLevel = {50, 0}},
        {.name = "without an end byte the bytes end it",
         .firstLevel = {50, 50, 50},
         .secondLevel = {3, 50, 0}},
        {.name = "nothing at all", .firstLevel = {}, .secondLevel = {0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(packRepeats(c.firstLevel), c.secondLevel) << c.name;
    }
}

TEST(PackRepeats, OneColourGivesThirtyThenFifteen) {
    const Bytes secondLevel = packRepeats(encodeRows(uniformGrid(5)));
    ASSERT_EQ(secondLevel.size(), 1001u);
    // The 45 equal bytes become groups of 30 and 15 and the 165 stays plain: 5 bytes a row, 200 x
    // 5 + 1 = 1001 in all.
    const Bytes row = {30, 229, 15, 229, 165};
    for (std::size_t y = 0; y < 200; ++y) {
        ASSERT_TRUE(std::equal(row.begin(), row.end(), secondLevel.begin() + 5 * y)) << "row " << y;
    }
    EXPECT_EQ(secondLevel.back(), endByte);
}

TEST(PackRepeats, GroupsGoAcrossTheRowEnd) {
    // Top row: 306 pixels of colour 0, then 14 of colour 1; next row: 7 of colour 1, then 0.
    ColourGrid grid = uniformGrid(0);
    // The 21 pixels start at 306 and run 7 past the row's 320, because the grid is stored row
    // after row.
    std::fill_n(grid.begin() + 306, 14 + 7, 1);
    const Bytes firstLevel = encodeRows(grid);
    // Top row: 306 = 43 x 7 + 5 and 14 = 2 x 7, 46 bytes. Next row: 7, then 313 = 44 x 7 + 5,
    // again 46. The run bytes break at the row end, but the three 225s on both sides of it meet in
    // one group.
    const Bytes firstTwoRows =
        joined({repeated(43, 224), {160, 225, 225}, {225}, repeated(44, 224), {160}});
    ASSERT_GT(firstLevel.size(), firstTwoRows.size());
    EXPECT_EQ(Bytes(firstLevel.begin(), firstLevel.begin() + 92), firstTwoRows);

    const Bytes secondLevel = packRepeats(firstLevel);
    const Bytes expected = {30, 224, 13, 224, 160, 3, 225, 30, 224, 14, 224, 160};
    ASSERT_GT(secondLevel.size(), expected.size());
    EXPECT_EQ(Bytes(secondLevel.begin(), secondLevel.begin() + 12), expected);
}

} // namespace
} // namespace ovlpack
