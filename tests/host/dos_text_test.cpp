#include "host/host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavolen {
namespace {

using namespace std::string_literals;

// One row of the table: a file's raw bytes and the lines they must split into. The bytes are a
// std::string with its own length, not a C string, because some rows contain NUL characters.
struct TextCase {
    std::string_view name;
    std::string bytes;
    std::vector<std::string> lines;
};

TEST(DosTextLines, SplitAtEachLineEndAndStopAtCtrlZ) {
    const std::string longest(255, 'a');
    // The string literals are shaped by two C++ rules. A hex escape takes in every hex digit that
    // follows, so "\x1a" is closed before "cd", "b" or "abc"; written in one piece, \x1acd would
    // be a single escape. The s suffix keeps the text after an embedded NUL, where a plain literal
    // turned into a std::string would stop.
    const TextCase cases[] = {
        {.name = "CR, CR LF and LF each end a line",
         .bytes = "one\rtwo\r\nthree\nfour\n",
         .lines = {"one", "two", "three", "four"}},
        {.name = "no final line end", .bytes = "one\ntwo", .lines = {"one", "two"}},
        {.name = "one line without any end", .bytes = "HBATCAP 120", .lines = {"HBATCAP 120"}},
        {.name = "empty lines", .bytes = "a\n\nb\r\r\n", .lines = {"a", "", "b", ""}},
        {.name = "LF CR is two line ends", .bytes = "\n\r", .lines = {"", ""}},
        {.name = "CR CR LF is two line ends", .bytes = "x\r\r\ny", .lines = {"x", "", "y"}},
        {.name = "nothing at all", .bytes = "", .lines = {}},
        {.name = "Ctrl-Z in mid-line keeps the text before it",
         .bytes = "first\nab\x1a"
                  "cd\nef\n",
         .lines = {"first", "ab"}},
        {.name = "Ctrl-Z right after a line end adds no line",
         .bytes = "a\n\x1a"
                  "b\n",
         .lines = {"a"}},
        {.name = "Ctrl-Z first",
         .bytes = "\x1a"
                  "abc\n",
         .lines = {}},
        {.name = "NUL bytes are characters", .bytes = "a\0b\n\0\n"s, .lines = {"a\0b"s, "\0"s}},
        {.name = "bytes above 127 are characters", .bytes = "\xff\x80\n", .lines = {"\xff\x80"}},
        {.name = "a line of exactly 255 characters is kept whole",
         .bytes = longest + "\nnext",
         .lines = {longest, "next"}},
        {.name = "a longer line keeps 255 characters and skips the rest",
         .bytes = longest + "bcdef\r\nnext\n",
         .lines = {longest, "next"}},
        {.name = "the skipped rest of a line ends at a lone CR",
         .bytes = longest + std::string(1000, 'z') + "\rnext",
         .lines = {longest, "next"}},
        {.name = "a Ctrl-Z in the skipped rest still ends the file",
         .bytes = longest + "zz\x1a"
                            "zz\nnext\n",
         .lines = {longest}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Going through uint8_t turns a char such as '\xff', which is -1 where char is signed,
        // into the byte 255.
        const std::vector<std::uint8_t> bytes(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(splitDosTextLines(bytes), c.lines);
    }
}

TEST(DosTextLines, AMegabyteLineIsCutAndTheNextLineRead) {
    // 1048576 characters without a line end, then CR LF and "last". The first line must come back
    // as 255 characters, and the CR LF after the long skipped rest must count as one line end, or
    // a third, empty line would appear.
    std::vector<std::uint8_t> bytes(1 << 20, 'q');
    for (const char c : std::string_view("\r\nlast")) {
        bytes.push_back(static_cast<std::uint8_t>(c));
    }
    const auto lines = splitDosTextLines(bytes);
    // An assertion that stops the test, since the next two checks index the lines.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(255, 'q'));
    EXPECT_EQ(lines[1], "last");
}

} // namespace
} // namespace tavolen
