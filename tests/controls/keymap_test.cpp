/*
 * Checks the fourteen-entry key map: its defaults, the parsing of its 28-byte form, and loading
 * from a file. One set of test entries exists both as bytes and as expected numbers, and the parse
 * and load tests compare the two through `expectFileEntries`. A missing file and a short file are
 * kept apart: the first gives the defaults, the second raises `RuntimeError` 100.
 */
#include "controls/keymap.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <string_view>
#include <vector>

#include "../support/temporary_directory.h"
#include "host/host.h"
#include "host/script.h"

namespace tavolen {
namespace {

// The fourteen keys by their caps on the US layout, in key map order.
constexpr std::array<std::string_view, keyMapEntries> defaultCaps = {
    "Q", "W", "R", "D", "T", "F", "Z", "Y", "U", "O", "K", "P", "L", "N"};
// Runs parallel to `defaultCaps`: index 3 is D with code 32, which the map returns as entry 4,
// since `keyAt` counts from 1.
constexpr std::array<std::int16_t, keyMapEntries> defaultCodes = {16, 17, 19, 32, 20, 33, 44,
                                                                  21, 22, 24, 37, 25, 38, 49};

TEST(KeyMap, DefaultsAreQWRDTFZAndYUOKPLN) {
    const KeyMap map = defaultKeyMap();
    for (int entry = 1; entry <= 14; ++entry) {
        SCOPED_TRACE(entry);
        const auto index = static_cast<std::size_t>(entry - 1);
        EXPECT_EQ(map.keyAt(entry), defaultCodes[index]);
        // The same key as the script's key names give it, so the defaults sit on those caps.
        EXPECT_EQ(scanCodeOfKeyName(defaultCaps[index]),
                  static_cast<std::uint8_t>(defaultCodes[index]));
    }
}

// 28 bytes: entry n is the little-endian word at offset 2 (n - 1); chosen so that every entry
// differs from its default and the high bytes and negative codes are exercised.
std::vector<std::uint8_t> fileBytes() {
    std::vector<std::uint8_t> bytes;
    const std::array<std::int16_t, keyMapEntries> entries = {1,  2,  3,  0x0102, 5, 6,      -1,
                                                             72, 80, 75, 77,     0, 0x7F00, -32768};
    for (const std::int16_t entry : entries) {
        // Going through the unsigned type keeps the sign out of the shift. The entry 0102h is
        // stored as 02h, 01h, and -1 as FFh, FFh.
        const auto word = static_cast<std::uint16_t>(entry);
        bytes.push_back(static_cast<std::uint8_t>(word & 0xFFu));
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    return bytes;
}

// The entries of `fileBytes` in decimal, as a parse should return them: 0102h is 258 and 7F00h is
// 32512. A change to one list has to be made in the other.
constexpr std::array<std::int16_t, keyMapEntries> fileEntries = {1,  2,  3,  258, 5, 6,     -1,
                                                                 72, 80, 75, 77,  0, 32512, -32768};

void expectFileEntries(const KeyMap& map) {
    for (int entry = 1; entry <= 14; ++entry) {
        EXPECT_EQ(map.keyAt(entry), fileEntries[static_cast<std::size_t>(entry - 1)])
            << "entry " << entry;
    }
}

TEST(KeyMap, TwentyEightBytesReplaceAllFourteenEntries) {
    const auto bytes = fileBytes();
    ASSERT_EQ(bytes.size(), 28u);
    expectFileEntries(parseKeyMap(bytes));
}

// The surplus is 100 bytes of ABh, so reading past entry 14 or counting from the end of the data
// would change the entries.
TEST(KeyMap, BytesAfterTheTwentyEighthAreIgnored) {
    auto bytes = fileBytes();
    for (int i = 0; i < 100; ++i) {
        bytes.push_back(0xAB);
    }
    expectFileEntries(parseKeyMap(bytes));
}

TEST(KeyMap, FewerThanTwentyEightBytesIsRuntimeError100) {
    // 27 is the nearest miss, with just the high byte of the last entry gone, and 0 is an empty
    // input, which is an error here and not a request for defaults.
    for (const std::size_t size : {std::size_t{27}, std::size_t{1}, std::size_t{0}}) {
        SCOPED_TRACE(size);
        auto bytes = fileBytes();
        bytes.resize(size);
        try {
            (void)parseKeyMap(bytes);
            // `FAIL` would return from the test and skip the remaining sizes, while `ADD_FAILURE`
            // lets the loop go on.
            ADD_FAILURE() << "a short file was accepted";
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.number, 100);
            EXPECT_NE(error.place.find("KeyBoard.Dat"), std::string::npos) << error.place;
        }
    }
}

// The stream closes when the function returns, so the file is complete before a caller changes its
// mode or loads it.
void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

TEST(KeyMap, NoFileLeavesTheDefaults) {
    const TemporaryDirectory directory;
    const KeyMap map = loadKeyMap(directory.path() / "KeyBoard.Dat");
    EXPECT_EQ(map.entries, defaultKeyMap().entries);
}

TEST(KeyMap, AReadOnlyFileIsUsed) {
    const TemporaryDirectory directory;
    const auto path = directory.path() / "KeyBoard.Dat";
    writeFile(path, fileBytes());
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    expectFileEntries(loadKeyMap(path));
}

// Shows that the length rule of `parseKeyMap` also holds for a file on disk, and that the load
// does not fall back to the defaults.
TEST(KeyMap, AShortFileStopsTheLoad) {
    const TemporaryDirectory directory;
    const auto path = directory.path() / "KeyBoard.Dat";
    auto bytes = fileBytes();
    bytes.resize(27);
    writeFile(path, bytes);
    try {
        (void)loadKeyMap(path);
        FAIL() << "a 27-byte file was accepted";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number, 100);
    }
}

} // namespace
} // namespace tavolen
