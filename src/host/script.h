// The headless runner's script: timed key, pointer and button input, and screenshots.
//   TICK key down|up KEY      TICK mouse X Y      TICK button left|right down|up
//   TICK shot FILE.png        # starts a comment
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tavolen {

struct ScriptCommand {
    enum class Kind { key, mouse, button, shot };
    std::int64_t tick = 0; // due once the headless clock has reached it
    Kind kind = Kind::key;
    std::uint8_t scanCode = 0; // key: set-1 make code 1..127
    bool down = false;         // key and button
    std::uint16_t button = 0;  // button: 1 left, 2 right
    std::int32_t x = 0;        // mouse
    std::int32_t y = 0;
    std::string file; // shot
    int line = 0;     // where it stands in the script
};

// A bad line: the message names the script and the line number.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The set-1 make code of a key name (case-blind): Escape, 1..9, 0, A..Z, Minus, Equals,
// Backspace, Tab, Enter, LeftCtrl, LeftShift, RightShift, LeftAlt, Space, CapsLock, F1..F12,
// or scan:N for N in 1..127.
std::optional<std::uint8_t> scanCodeOfKeyName(std::string_view name);

std::vector<ScriptCommand> parseScript(std::string_view text, const std::string& scriptName);

} // namespace tavolen
