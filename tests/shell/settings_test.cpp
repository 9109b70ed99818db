/*
 * Tests SettingsReader, which takes 16-bit numbers from the bytes of a text, one for each call of
 * next. The tables cover line ends, blanks, the end of the text and the limits of the range. Text
 * that is no number must throw RuntimeError 106 with the place given to the constructor, and not
 * before that value is reached.
 */
#include "shell/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host.h"

namespace tavolen {
namespace {

// May ask for more values than the text holds; the reads past the end must then give 0.
std::vector<std::int16_t> readAll(const std::string& text, std::size_t count) {
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    SettingsReader reader(bytes, "Control.Dat (read)");
    std::vector<std::int16_t> values;
    for (std::size_t i = 0; i < count; ++i) {
        values.push_back(reader.next());
    }
    return values;
}

struct ReadCase {
    const char* name;
    std::string text;
    // Its length also sets how many reads are made, so trailing zeros stand for reads past the
    // end.
    std::vector<std::int16_t> values;
};

TEST(SettingsReader, ReadsValueByValue) {
    // The literals around \x1a are split because a hex escape would otherwise swallow the digits
    // behind it. In the case of the extremes the last 0 is read from "-0", not from the end of the
    // text.
    const ReadCase cases[] = {
        {.name = "plain CR LF lines", .text = "1\r\n-2\r\n3\r\n", .values = {1, -2, 3}},
        {.name = "LF lines", .text = "4\n5\n6\n", .values = {4, 5, 6}},
        {.name = "CR lines", .text = "7\r8\r9\r", .values = {7, 8, 9}},
        {.name = "two on a line: the second is skipped", .text = "1 2\r\n3\r\n", .values = {1, 3, 0}},
        {.name = "control characters before a value", .text = "\t\x01\x1f 12\r\n", .values = {12, 0, 0}},
        {.name = "text after the number", .text = "5 ;x y z\n6\n", .values = {5, 6, 0}},
        {.name = "end of text gives 0", .text = "9", .values = {9, 0, 0}},
        {.name = "Ctrl-Z ends the text", .text = "1\r\n\x1a" "2\r\n", .values = {1, 0, 0}},
        {.name = "Ctrl-Z right after a number", .text = "13\x1a" "99\n", .values = {13, 0, 0}},
        {.name = "a plus sign", .text = "+14\n", .values = {14, 0, 0}},
        {.name = "the 16-bit extremes", .text = "-32768\n32767\n-0\n", .values = {-32768, 32767, 0}},
        {.name = "leading zeros", .text = "007\n", .values = {7, 0, 0}},
        {.name = "blank lines between", .text = "\r\n\r\n\r\n15\r\n\r\n16", .values = {15, 16, 0}},
    };
    for (const ReadCase& row : cases) {
        EXPECT_EQ(readAll(row.text, row.values.size()), row.values) << row.name;
    }
}

TEST(SettingsReader, TextThatIsNotANumberIsRuntimeError106) {
    // 32768 and -32769 lie one beyond the range. "5;x" fails while "5 ;x y z" above gives 5: a
    // blank has to end the number before other text may follow.
    for (const std::string text : {"fast", "12a", "1.5", "-", "+", "+-5", "--5", "32768", "-32769", "40000",
                                   "0x10", "5;x", "\xff"}) {
        const std::vector<std::uint8_t> bytes(text.begin(), text.end());
        SettingsReader reader(bytes, "Control.Dat (read)");
        try {
            reader.next();
            // Reached when next returns instead of throwing, which would otherwise let the case
            // pass.
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.number, 106) << text;
            EXPECT_STREQ(error.what(), "Runtime error 106 at Control.Dat (read)");
        }
    }
}

TEST(SettingsReader, AnErrorComesOnlyWhenTheBadValueIsRead) {
    const std::string text = "1\r\n2\r\nthree\r\n";
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    // Building the reader must not throw although the third line is bad; the two values before it
    // still come out.
    SettingsReader reader(bytes, "here");
    EXPECT_EQ(reader.next(), 1);
    EXPECT_EQ(reader.next(), 2);
    EXPECT_THROW(reader.next(), RuntimeError);
}

} // namespace
} // namespace tavolen
