// Every file of the fuzzing corpus through the picture reader: none may crash it, and the known
// ones give what they are known to give.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

#include "convert.h"

namespace ovlpack {
namespace {

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct Known {
    std::optional<ReadFailure> failure{}; // none: read
    std::size_t pixel = 0;                // a pixel to look at when read
    std::uint8_t colour = 0;              // its colour number
};

TEST(Corpus, EveryFileReadsOrIsRefused) {
    // Colour numbers: the 16-entry table has red i x 17, green 90, blue 170, so entry 5 (red 85)
    // is 9 + 3 + 2 = 14 and entry 0 is 0 + 3 + 2 = 5.
    const std::map<std::string, Known> known = {
        {"sixteen_colours.bmp", {.pixel = 0, .colour = 5}},
        {"rle8.bmp", {.pixel = 199 * 320, .colour = 14}},
        {"rle8_run_past_row.bmp", {.failure = ReadFailure::layout}},
        {"rle8_cut_stretch.bmp", {.failure = ReadFailure::layout}},
        {"four_bits.bmp", {.failure = ReadFailure::bitCount}},
        {"table_of_2_31.bmp", {.failure = ReadFailure::layout}},
        {"cut_header.bmp", {.failure = ReadFailure::truncated}},
        {"not_a_bitmap.bin", {.failure = ReadFailure::notPicture}},
        {"palette.png", {.pixel = 0, .colour = 0}}, // entry 0 is transparent
        {"palette_cut.png", {.failure = ReadFailure::layout}},
    };
    std::size_t knownSeen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(OVLPACK_CORPUS_DIR)) {
        const std::string name = entry.path().filename().string();
        const ReadResult<ColourGrid> read = readPicture(readFile(entry.path()));
        if (!read.ok()) {
            EXPECT_FALSE(read.error->message.empty()) << name;
        }
        const auto it = known.find(name);
        if (it == known.end()) {
            continue;
        }
        ++knownSeen;
        const Known& expected = it->second;
        if (expected.failure) {
            ASSERT_FALSE(read.ok()) << name;
            EXPECT_EQ(read.error->kind, *expected.failure) << name << ": " << read.error->message;
        } else {
            ASSERT_TRUE(read.ok()) << name << ": " << read.error->message;
            EXPECT_EQ(read.value[expected.pixel], expected.colour) << name;
        }
    }
    EXPECT_EQ(knownSeen, known.size())
        << "a known corpus file is missing from " << OVLPACK_CORPUS_DIR;
}

} // namespace
} // namespace ovlpack
