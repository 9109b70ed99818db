// Start-up, the frame loop and shutdown of the emulator, in the order the console relies on:
// configuration before any object is built, the picture before the card is read, and the
// keyboard handler hooked only while frames run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "card/card_file.h"
#include "shell/console.h"
#include "shell/trace.h"

namespace tavolen {

constexpr std::string_view titleLine = "Tavolen version RC5 (29-11-99)";
constexpr std::string_view creditsLine =
    "An emulation of the 1972 analog console: four spots, a 44-pin card slot and a rifle.";

struct RunOptions {
    std::optional<std::filesystem::path> cardFile;
    std::optional<std::int64_t> frameLimit; // end after this many frames, as Escape would
    std::optional<std::filesystem::path> traceFile;
};

// One frame: clear the spots, update the circuit, draw, trace, present, wait for the next tick.
void runFrame(Console& console, ConsoleDevices& devices, TraceWriter* trace, std::int64_t frame);

// The whole run. Returns the exit code of a normal end (0); a run-time error is thrown to main,
// which closes the window and reports it.
int runEmulator(Host& host, const RunOptions& options, const WarningSink& warn);

} // namespace tavolen
