// The command line: options start with "--", "--" ends them, the first other argument names
// the card file and the rest are ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/emulator.h"

namespace tavolen {

struct CommandLine {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool fullscreen = false;
    int scale = 3;
    std::optional<std::string> scriptFile;
    std::optional<std::uint32_t> seed;
    std::int32_t startTick = 0;
    RunOptions run;
    std::string error; // not empty: a one-line message naming the bad option or value
};

constexpr int usageExitCode = 64;

CommandLine parseCommandLine(const std::vector<std::string>& arguments);
std::string usageText();

} // namespace tavolen
