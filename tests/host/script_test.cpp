/*
 * Checks the parser for input scripts, from single key names up to whole texts. A good script
 * becomes a list of commands, each with its tick, its kind, the values for that kind and the line
 * it came from. A bad line makes the parser throw instead of skipping it, and the message has to
 * lead back to the script and line. Key names are tested on their own first, since the key command
 * relies on the same codes.
 */
#include "host/script.h"

#include <gtest/gtest.h>

#include <string>

namespace tavolen {
namespace {

struct KeyCase {
    const char* name;
    int scanCode;
};

TEST(Script, KeyNamesGiveTheirSetOneCodesCaseBlind) {
    // Besides names, a key can be given as scan: and a decimal code, so scan:49 and N mean the
    // same key. Upper and lower case are equal in both forms.
    const KeyCase cases[] = {
        {"Escape", 1},     {"escape", 1},     {"ESCAPE", 1},     {"1", 2},          {"9", 10},
        {"0", 11},         {"Minus", 12},     {"Equals", 13},    {"Backspace", 14}, {"Tab", 15},
        {"Q", 16},         {"w", 17},         {"P", 25},         {"Enter", 28},     {"LeftCtrl", 29},
        {"A", 30},         {"L", 38},         {"LeftShift", 42}, {"Z", 44},         {"N", 49},
        {"M", 50},         {"RightShift", 54}, {"LeftAlt", 56},  {"Space", 57},     {"CapsLock", 58},
        {"F1", 59},        {"f10", 68},       {"F11", 87},       {"F12", 88},       {"scan:1", 1},
        {"SCAN:127", 127}, {"scan:49", 49},
    };
    for (const KeyCase& row : cases) {
        const auto code = scanCodeOfKeyName(row.name);
        ASSERT_TRUE(code.has_value()) << row.name;
        EXPECT_EQ(*code, row.scanCode) << row.name;
    }
    // Near misses: an abbreviation, function keys just outside F1 to F12, and codes just outside 1
    // to 127. "10" is refused because the digit names are single characters, and is not taken as a
    // code without its scan: prefix.
    for (const char* bad : {"", "Esc", "F0", "F13", "scan:0", "scan:128", "scan:", "scan:x", "10", "AA", "-"}) {
        EXPECT_FALSE(scanCodeOfKeyName(bad).has_value()) << bad;
    }
}

TEST(Script, ParsesEveryCommandInFileOrder) {
    const auto commands = parseScript("# a comment line\n"
                                      "\n"
                                      "10 key down N   # serve\r\n"
                                      "12 KEY UP n\n"
                                      "  20 mouse 400 250\n"
                                      "30 button left down\n"
                                      "31 button Right up\n"
                                      "40 shot out/picture.png\n"
                                      "5 key down scan:99",
                                      "s.txt");
    ASSERT_EQ(commands.size(), 7u);
    EXPECT_EQ(commands[0].kind, ScriptCommand::Kind::key);
    EXPECT_EQ(commands[0].tick, 10);
    EXPECT_TRUE(commands[0].down);
    EXPECT_EQ(commands[0].scanCode, 49);
    EXPECT_EQ(commands[0].line, 3);
    EXPECT_FALSE(commands[1].down);
    EXPECT_EQ(commands[1].scanCode, 49);
    EXPECT_EQ(commands[2].kind, ScriptCommand::Kind::mouse);
    EXPECT_EQ(commands[2].x, 400);
    EXPECT_EQ(commands[2].y, 250);
    EXPECT_EQ(commands[3].kind, ScriptCommand::Kind::button);
    EXPECT_EQ(commands[3].button, 1);
    EXPECT_TRUE(commands[3].down);
    EXPECT_EQ(commands[4].button, 2);
    EXPECT_FALSE(commands[4].down);
    EXPECT_EQ(commands[5].kind, ScriptCommand::Kind::shot);
    EXPECT_EQ(commands[5].file, "out/picture.png");
    EXPECT_EQ(commands[6].tick, 5); // kept in file order, not sorted
    EXPECT_EQ(commands[6].scanCode, 99);
    EXPECT_EQ(commands[6].line, 9);
}

struct BadLine {
    // A std::string, so that a row can contain NUL bytes.
    std::string text;
    int line;
};

TEST(Script, ABadLineIsAnErrorNamingTheScriptAndTheLine) {
    const BadLine cases[] = {
        {"x key down A\n", 1},
        {"1\n", 1},
        {"1 jump\n", 1},
        {"1 key down\n", 1},
        {"1 key down A B\n", 1},
        {"1 key pressed A\n", 1},
        {"1 key down Nothing\n", 1},
        {"1 mouse 1\n", 1},
        {"1 mouse 1 2 3\n", 1},
        {"1 mouse a 2\n", 1},
        {"1 mouse -1 2\n", 1},
        {"1 mouse 65536 2\n", 1},
        {"1 button middle down\n", 1},
        {"1 button left sideways\n", 1},
        {"1 shot\n", 1},
        {"1 shot a.png b.png\n", 1},
        {"-1 key down A\n", 1},
        {"1.5 key down A\n", 1},
        {"99999999999999999999 key down A\n", 1},
        {"# fine\n1 key down A\n\n2 key down B\n3 kye down C\n", 5},
        {std::string("1 key down A\n\0\0\0\n", 16), 2},
    };
    for (const BadLine& row : cases) {
        try {
            parseScript(row.text, "play.txt");
            // Reached only when nothing was thrown. It records the failure and lets the remaining
            // rows run.
            ADD_FAILURE() << "accepted: " << row.text;
        } catch (const ScriptError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("play.txt line " + std::to_string(row.line)), std::string::npos) << message;
            // The message must stay on one line, whatever the refused text contained.
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

TEST(Script, AnEmptyScriptHasNoCommands) {
    EXPECT_TRUE(parseScript("", "s").empty());
    EXPECT_TRUE(parseScript("# only\n   \n\t\n", "s").empty());
}

} // namespace
} // namespace tavolen
