/*
 * Turns the text of an input script into a list of timed commands, one for each line that holds
 * more than a comment. Each line is cut at its comment mark, split at white space, and checked by
 * the rules of its verb; key names go through the same lookup that is offered to other callers.
 * The first bad line ends the parse with an exception, so a caller gets either the whole script or
 * nothing. Commands stay in file order, and their ticks are not compared with each other.
 */
#include "host/script.h"

#include <array>
#include <sstream>

#include "host/host.h"

namespace tavolen {

namespace {

// Changes only ASCII A to Z, so the result does not depend on the locale and other bytes pass
// through.
std::string lowerCased(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

struct NamedKey {
    std::string_view name;
    std::uint8_t scanCode;
};

// Names must be in lower case here, because the lookup lowers its input first. 0, F11 and F12 are
// listed since their codes lie outside the runs computed below: 0 comes after 9 at 0Bh, and F11
// jumps from F10's 44h to 57h.
constexpr std::array<NamedKey, 15> namedKeys = {{
    {"escape", 0x01}, {"minus", 0x0C}, {"equals", 0x0D}, {"backspace", 0x0E}, {"tab", 0x0F},
    {"enter", 0x1C}, {"leftctrl", 0x1D}, {"leftshift", 0x2A}, {"rightshift", 0x36},
    {"leftalt", 0x38}, {"space", 0x39}, {"capslock", 0x3A}, {"f11", 0x57}, {"f12", 0x58},
    {"0", 0x0B},
}};

// Set-1 make codes of the letter keys, A to Z.
constexpr std::array<std::uint8_t, 26> letterCodes = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

} // namespace

std::optional<std::uint8_t> scanCodeOfKeyName(std::string_view name) {
    const std::string key = lowerCased(name);
    for (const NamedKey& named : namedKeys) {
        if (key == named.name) {
            return named.scanCode;
        }
    }
    // The digit row runs in order from 1, so "9" gives 02h + 8 = 0Ah.
    if (key.size() == 1 && key[0] >= '1' && key[0] <= '9') {
        return static_cast<std::uint8_t>(0x02 + (key[0] - '1'));
    }
    if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') {
        return letterCodes[static_cast<std::size_t>(key[0] - 'a')];
    }
    // Needs two characters or more, so a lone "f" has already been taken as the letter. "f10"
    // gives 3Bh + 9 = 44h.
    if (key.size() >= 2 && key[0] == 'f') {
        if (auto n = parseWholeNumber(std::string_view(key).substr(1), 1, 10)) {
            return static_cast<std::uint8_t>(0x3B + (*n - 1)); // F1..F10
        }
    }
    if (key.rfind("scan:", 0) == 0) {
        // The upper limit of 127 keeps bit 80h clear, which set 1 uses to mark a key's release.
        if (auto n = parseWholeNumber(std::string_view(key).substr(5), 1, 127)) {
            return static_cast<std::uint8_t>(*n);
        }
    }
    return std::nullopt;
}

std::vector<ScriptCommand> parseScript(std::string_view text, const std::string& scriptName) {
    std::vector<ScriptCommand> commands;
    std::istringstream lines{std::string(text)};
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are skipped, so error messages match the line
        // numbers an editor shows.
        ++lineNumber;
        // The cut comes before the split into words, so a # ends the line even inside a file name.
        if (const auto hash = line.find('#'); hash != std::string::npos) {
            line.erase(hash);
        }
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;) {
            words.push_back(word);
        }
        if (words.empty()) {
            continue;
        }
        // Builds the error without throwing it; the throw stays at each call, where it is plain
        // that parsing stops.
        auto fail = [&](const std::string& why) {
            return ScriptError(scriptName + " line " + std::to_string(lineNumber) + ": " + why);
        };
        ScriptCommand command;
        command.line = lineNumber;
        const auto tick = parseWholeNumber(words[0], 0, INT64_MAX / 2);
        if (!tick) {
            throw fail("'" + words[0] + "' is not a tick count");
        }
        command.tick = *tick;
        if (words.size() < 2) {
            throw fail("a command must follow the tick");
        }
        const std::string verb = lowerCased(words[1]);
        // Compares without regard to case, but quotes the word as the script spelled it.
        auto upOrDown = [&](const std::string& word) {
            const std::string state = lowerCased(word);
            if (state != "down" && state != "up") {
                throw fail("expected down or up, found '" + word + "'");
            }
            return state == "down";
        };
        if (verb == "key") {
            if (words.size() != 4) {
                throw fail("expected: TICK key down|up KEY");
            }
            command.kind = ScriptCommand::Kind::key;
            command.down = upOrDown(words[2]);
            const auto code = scanCodeOfKeyName(words[3]);
            if (!code) {
                throw fail("unknown key '" + words[3] + "'");
            }
            command.scanCode = *code;
        } else if (verb == "mouse") {
            if (words.size() != 4) {
                throw fail("expected: TICK mouse X Y");
            }
            // The limits are those of a 16-bit value, not of the picture, so positions beyond its
            // edges are accepted.
            const auto x = parseWholeNumber(words[2], 0, 65535);
            const auto y = parseWholeNumber(words[3], 0, 65535);
            if (!x || !y) {
                throw fail("the pointer position must be two whole numbers 0..65535");
            }
            command.kind = ScriptCommand::Kind::mouse;
            command.x = static_cast<std::int32_t>(*x);
            command.y = static_cast<std::int32_t>(*y);
        } else if (verb == "button") {
            if (words.size() != 4) {
                throw fail("expected: TICK button left|right down|up");
            }
            const std::string which = lowerCased(words[2]);
            if (which != "left" && which != "right") {
                throw fail("expected left or right, found '" + words[2] + "'");
            }
            command.kind = ScriptCommand::Kind::button;
            command.button = which == "left" ? 1 : 2;
            command.down = upOrDown(words[3]);
        } else if (verb == "shot") {
            if (words.size() != 3) {
                throw fail("expected: TICK shot FILE.png");
            }
            command.kind = ScriptCommand::Kind::shot;
            // Taken from the words as written, not lowered like the verb, because file names can
            // be case-sensitive.
            command.file = words[2];
        } else {
            throw fail("unknown command '" + words[1] + "'");
        }
        commands.push_back(command);
    }
    return commands;
}

} // namespace tavolen
