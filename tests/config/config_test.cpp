/*
 * Feeds short config texts to the reader and checks which slots of the resulting table they set. A
 * text is turned into bytes and passed to `parseConfig`, and the table that comes back is compared
 * slot by slot, except after the random junk, where one slot is checked. The two file tests go
 * through `loadConfig` instead, with a real or an absent file in a temporary directory. The last
 * two tests stand apart from the reader and pin down how the arithmetic helpers treat halves and
 * values beyond 16 bits.
 */
#include "config/config.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../support/temporary_directory.h"
#include "config/arithmetic.h"
#include "host/host.h"

namespace tavolen {
namespace {

using namespace std::string_view_literals;

// The iterator pair picks the vector's range constructor, so the copy runs for the view's full
// length and NUL bytes inside the text are kept.
std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

ConfigTable parseText(std::string_view text) {
    const auto bytes = bytesOf(text);
    return parseConfig(bytes);
}

// The value is signed 16-bit, so a case whose text says 40000 has to list -25536 here.
struct SlotValue {
    ConfigKey key;
    std::int16_t value;
};

// The whole table: the listed slots hold their values, every other slot holds 0.
void expectTable(const ConfigTable& table, const std::vector<SlotValue>& set) {
    // Going through the unlisted slots too makes a value stored under the wrong key fail twice:
    // once where it is missing and once where it landed.
    for (std::size_t slot = 0; slot < configSlots; ++slot) {
        std::int16_t expected = 0;
        // The scan does not stop at a match, so if a key were listed twice its last entry would
        // count.
        for (const auto& entry : set) {
            if (static_cast<std::size_t>(entry.key) == slot) {
                expected = entry.value;
            }
        }
        // A non-fatal check lets one run report every wrong slot. The slot number also indexes
        // `configKeyNames`, so the name in the message is right only while that list and
        // `ConfigKey` keep the same order.
        EXPECT_EQ(configValue(table, static_cast<ConfigKey>(slot)), expected)
            << "slot " << slot << " (" << configKeyNames[slot] << ")";
    }
}

// The views point at string literals, which live as long as the program. A text with a NUL in it
// needs the `sv` suffix, because a view made from a plain literal ends at the first NUL.
struct LineCase {
    std::string_view name;
    std::string_view text;
    std::vector<SlotValue> set;
};

// An untouched slot also reads 0, so cases that expect a stored 0 first give the key another
// value: after `LEGEND 77`, a bare `LEGEND` ends at 0 only if the second line really wrote. Large
// numbers keep their low 16 bits, read as signed: 70000 - 65536 = 4464, and 40000 - 65536 =
// -25536.
TEST(ConfigReader, EachLineSetsWhatItsKeyAndFirstDigitRunSay) {
    // In the Ctrl-Z case the literal is split because a hex escape takes in every hex digit that
    // follows and would swallow the 3. What stands before the Ctrl-Z still counts, giving 12 and
    // not 123. In the NUL case a NUL after the key acts as a separator, but one at the start of a
    // line keeps `VBATCAP` from being recognised.
    const LineCase cases[] = {
        {.name = "equals sign", .text = "HBATCAP=120", .set = {{ConfigKey::HBATCAP, 120}}},
        {.name = "lower-case key, trailing comment",
         .text = "ballsize 3 ; small ball",
         .set = {{ConfigKey::BALLSIZE, 3}}},
        {.name = "digit inside the key", .text = "AUTO1 1", .set = {{ConfigKey::AUTO1, 1}}},
        {.name = "words between key and value",
         .text = "SMALLWALLPERCENT is 40 percent",
         .set = {{ConfigKey::SMALLWALLPERCENT, 40}}},
        {.name = "minus sign passed over", .text = "HBATCAP -5", .set = {{ConfigKey::HBATCAP, 5}}},
        {.name = "value glued to the key makes another key", .text = "HBATCAP120", .set = {}},
        {.name = "AUTO11 names no slot", .text = "AUTO11", .set = {}},
        {.name = "key alone stores 0 over an earlier value",
         .text = "LEGEND 77\nLEGEND",
         .set = {{ConfigKey::LEGEND, 0}}},
        {.name = "key with words but no digit",
         .text = "BATACC 9\nBATACC none",
         .set = {{ConfigKey::BATACC, 0}}},
        {.name = "semicolon comment", .text = "; HBATCAP 5", .set = {}},
        {.name = "hash comment", .text = "# HBATCAP 5", .set = {}},
        {.name = "bracketed section", .text = "[HBATCAP 5]", .set = {}},
        {.name = "indented by a blank", .text = " HBATCAP 5", .set = {}},
        {.name = "indented by a tab", .text = "\tHBATCAP 5", .set = {}},
        {.name = "blank line", .text = "\n\n", .set = {}},
        {.name = "mixed case key", .text = "hBaTcAp 9", .set = {{ConfigKey::HBATCAP, 9}}},
        {.name = "70000 wraps to 4464",
         .text = "WALLCAP 70000",
         .set = {{ConfigKey::WALLCAP, 4464}}},
        {.name = "40000 reads back negative",
         .text = "WALLCAP 40000",
         .set = {{ConfigKey::WALLCAP, -25536}}},
        {.name = "65535 is -1", .text = "COLOUR 65535", .set = {{ConfigKey::COLOUR, -1}}},
        {.name = "65536 wraps to 0",
         .text = "COLOUR 7\nCOLOUR 65536",
         .set = {{ConfigKey::COLOUR, 0}}},
        {.name = "only the first digit run",
         .text = "HWALLSIZE 12 34",
         .set = {{ConfigKey::HWALLSIZE, 12}}},
        {.name = "digits glued to words after the key",
         .text = "ENGVIS x=y-3z4",
         .set = {{ConfigKey::ENGVIS, 3}}},
        {.name = "the later line wins",
         .text = "HBATCAP 1\nVBATCAP 2\nHBATCAP 3",
         .set = {{ConfigKey::HBATCAP, 3}, {ConfigKey::VBATCAP, 2}}},
        {.name = "misspelt key ignored", .text = "HBATCAPP 5\nHBATCA 6", .set = {}},
        {.name = "COLOUR and TCOLOUR are told apart exactly",
         .text = "TCOLOUR 2\nCOLOUR 18",
         .set = {{ConfigKey::TCOLOUR, 2}, {ConfigKey::COLOUR, 18}}},
        {.name = "empty file", .text = "", .set = {}},
        {.name = "carriage returns alone end lines",
         .text = "HBATCAP 1\rVBATCAP 2\r",
         .set = {{ConfigKey::HBATCAP, 1}, {ConfigKey::VBATCAP, 2}}},
        {.name = "CR LF line ends",
         .text = "HBATCAP 1\r\nVBATCAP 2\r\n",
         .set = {{ConfigKey::HBATCAP, 1}, {ConfigKey::VBATCAP, 2}}},
        {.name = "no line end at all", .text = "ENGVIS 3", .set = {{ConfigKey::ENGVIS, 3}}},
        {.name = "Ctrl-Z in mid-line ends the file",
         .text = "HBATCAP 12\x1a"
                 "3\nVBATCAP 4",
         .set = {{ConfigKey::HBATCAP, 12}}},
        {.name = "NUL after the key separates the value",
         .text = "HBATCAP\0 5\n\0VBATCAP 6"sv,
         .set = {{ConfigKey::HBATCAP, 5}}},
        {.name = "every key of the table",
         .text = "HBATCAP 1\nVBATCAP 2\nHBALLCAP 3\nVBALLCAP 4\nHDAMPCAP 5\nVDAMPCAP 6\n"
                 "RIFLECAP 7\nWALLCAP 8\nHBATSIZE 9\nVBATSIZE 10\nHWALLSIZE 11\nHWALLWIDE 12\n"
                 "HWALLEARLY 13\nSMALLWALLPERCENT 14\nBALLSIZE 15\nAUTO1 16\nAUTO2 17\n"
                 "LEGEND 18\nBATACC 19\nBATDEC 20\nENGACC 21\nENGDEC 22\nENGVIS 23\n"
                 "TCOLOUR 24\nCOLOUR 25\n",
         .set = {{ConfigKey::HBATCAP, 1},     {ConfigKey::VBATCAP, 2},
                 {ConfigKey::HBALLCAP, 3},    {ConfigKey::VBALLCAP, 4},
                 {ConfigKey::HDAMPCAP, 5},    {ConfigKey::VDAMPCAP, 6},
                 {ConfigKey::RIFLECAP, 7},    {ConfigKey::WALLCAP, 8},
                 {ConfigKey::HBATSIZE, 9},    {ConfigKey::VBATSIZE, 10},
                 {ConfigKey::HWALLSIZE, 11},  {ConfigKey::HWALLWIDE, 12},
                 {ConfigKey::HWALLEARLY, 13}, {ConfigKey::SMALLWALLPERCENT, 14},
                 {ConfigKey::BALLSIZE, 15},   {ConfigKey::AUTO1, 16},
                 {ConfigKey::AUTO2, 17},      {ConfigKey::LEGEND, 18},
                 {ConfigKey::BATACC, 19},     {ConfigKey::BATDEC, 20},
                 {ConfigKey::ENGACC, 21},     {ConfigKey::ENGDEC, 22},
                 {ConfigKey::ENGVIS, 23},     {ConfigKey::TCOLOUR, 24},
                 {ConfigKey::COLOUR, 25}}},
    };
    for (const auto& c : cases) {
        // A failure is reported at the check inside `expectTable`, which is the same for all
        // cases, so the trace is what tells which text went wrong.
        SCOPED_TRACE(c.name);
        expectTable(parseText(c.text), c.set);
    }
}

TEST(ConfigReader, OnlyTheFirst255CharactersOfALineAreLookedAt) {
    // Key (7 characters), blanks up to column 253, then four digits of which only the first
    // two lie within the 255 that are read; the next line is read again from its start.
    const std::string text = "HBATCAP" + std::string(246, ' ') + "9876\nVBATCAP 5\n";
    // 7 + 246 = 253, so the 9 and the 8 are characters 254 and 255 and give 98, while the 7 and
    // the 6 are passed over.
    expectTable(parseText(text), {{ConfigKey::HBATCAP, 98}, {ConfigKey::VBATCAP, 5}});

    // A value that begins past the 255th character is not seen: the key stores 0.
    const std::string late = "HBATCAP 4\nHBATCAP" + std::string(300, ' ') + "7\n";
    // The digit is character 308 of its line. The 4 stored by the line before makes the 0 visible
    // as a real write.
    expectTable(parseText(late), {{ConfigKey::HBATCAP, 0}});
}

TEST(ConfigReader, BinaryJunkBeforeAGoodLineLeavesTheGoodLineIntact) {
    // Random bytes, with every Ctrl-Z taken out (it would end the file), then a good line.
    std::mt19937 generator(7u);
    // The seed is fixed and the standard defines the sequence of `std::mt19937`, so a failure here
    // repeats with the same bytes.
    std::string junk;
    for (int i = 0; i < 65536; ++i) {
        const auto byte = static_cast<char>(generator() & 0xFFu);
        junk.push_back(byte == '\x1a' ? 'x' : byte);
    }
    // The leading carriage return closes whatever line the junk left open. Without it the key
    // would stand in mid-line and not be seen.
    const ConfigTable table = parseText(junk + "\rVBALLCAP 77\r");
    // Only this slot is checked, since the test makes no promise about what the junk itself may
    // set.
    EXPECT_EQ(configValue(table, ConfigKey::VBALLCAP), 77);
}

TEST(ConfigReader, NulBytesAHugeLineAndAMissingLineEndAreHarmless) {
    const std::string nuls(4096, '\0');
    // The run of NULs forms a line that sets nothing, and the last line counts although no line
    // end follows it.
    expectTable(parseText(nuls + "\nAUTO2 1"), {{ConfigKey::AUTO2, 1}});

    // A line of a million characters: its key and value are read, its tail passed over.
    const std::string megabyteLine = "BATDEC 6 " + std::string(1 << 20, 'q') + "\nENGDEC 2";
    expectTable(parseText(megabyteLine), {{ConfigKey::BATDEC, 6}, {ConfigKey::ENGDEC, 2}});

    // A million digits on one line: the value is the 16-bit remainder of the digits among the
    // first 255 characters, here "RIFLECAP " and 246 nines.
    const std::string digits = "RIFLECAP " + std::string(1 << 20, '9');
    // Reducing after each digit gives the same remainder as reducing the whole number, and the
    // product stays at or below 65535 * 10 + 9, well within 32 bits.
    std::uint32_t expected = 0;
    for (int i = 0; i < 246; ++i) {
        expected = (expected * 10 + 9) % 65536;
    }
    // 246 nines are 10^246 - 1, and 10^246 is a multiple of 65536, so the remainder is 65535. The
    // two casts read that as signed, which makes the expected slot value -1.
    expectTable(
        parseText(digits),
        {{ConfigKey::RIFLECAP, static_cast<std::int16_t>(static_cast<std::uint16_t>(expected))}});
}

TEST(ConfigFile, AMissingFileIsRuntimeErrorTwoNamingIt) {
    const TemporaryDirectory directory;
    const auto missing = directory.path() / "TAVOLEN.INI";
    try {
        (void)loadConfig(missing);
        // Reached only if nothing was thrown. An exception of another type passes the handler by
        // and fails the test through the framework.
        FAIL() << "a missing file was read";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number, errorFileNotFound);
        // The name is searched for, not compared as a whole, so the directory part of the path may
        // vary.
        EXPECT_NE(error.place.find("TAVOLEN.INI"), std::string::npos) << error.place;
    }
}

TEST(ConfigFile, AReadOnlyFileIsRead) {
    const TemporaryDirectory directory;
    const auto file = directory.path() / "TAVOLEN.INI";
    {
        // The inner block closes the stream, so the bytes are on file before the mode changes and
        // the load begins.
        std::ofstream out(file, std::ios::binary);
        out << "HBATCAP 120\r\nballsize 90\r\n\x1a";
    }
    // With write permission gone, a load that opened the file for update would be refused for an
    // ordinary user.
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    expectTable(loadConfig(file), {{ConfigKey::HBATCAP, 120}, {ConfigKey::BALLSIZE, 90}});
}

struct RoundCase {
    double value;
    std::int32_t rounded;
};

// The halves tell this rule from its neighbours: rounding to even would turn 2.5 into 2, and
// adding 0.5 and taking the floor would turn -2.5 into -2.
TEST(CircuitArithmetic, HalvesRoundAwayFromZero) {
    const RoundCase cases[] = {
        {.value = 2.5, .rounded = 3},          {.value = 3.5, .rounded = 4},
        {.value = -2.5, .rounded = -3},        {.value = 0.5, .rounded = 1},
        {.value = -0.5, .rounded = -1},        {.value = 2.49, .rounded = 2},
        {.value = -2.49, .rounded = -2},       {.value = 0.0, .rounded = 0},
        {.value = 12379.44, .rounded = 12379},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(roundHalfAway(c.value), c.rounded);
    }
}

// The same 40000 goes through both helpers: wrapping subtracts 65536 and gives -25536, saturating
// stops at 32767. Wrapping works downwards too, as -32769 + 65536 = 32767.
TEST(CircuitArithmetic, SixteenBitRegistersWrapOrSaturate) {
    EXPECT_EQ(wrap16(70000), 4464);
    EXPECT_EQ(wrap16(40000), -25536);
    EXPECT_EQ(wrap16(-32769), 32767);
    EXPECT_EQ(saturate16(40000), 32767);
    EXPECT_EQ(saturate16(-40000), -32768);
    EXPECT_EQ(saturate16(-1234), -1234);
}

} // namespace
} // namespace tavolen
