// The card file: the text that stands for one game card — its jumper lines, the overlay
// pictures to lay on the screen, and OPAQUE when the overlay's colours hide the spots.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/console.h"

namespace tavolen {

constexpr std::size_t overlayNameLimit = 128;

// Warnings about a card file go here (one line each, without the line end).
using WarningSink = std::function<void(const std::string&)>;

// Applies one wiring line, then switches player 2 to its damped time constants when its
// vertical (pins 3 and 5) or horizontal (pins 26 and 28) position pins share a ring.
WiringOutcome wireLine(Console& console, const ConfigTable& config, std::string_view line);

// Where an overlay named on a card line lies: the name as written, then matched without regard
// to case; in the current directory, then beside the card file.
std::optional<std::filesystem::path> findOverlayFile(const std::string& name,
                                                     const std::filesystem::path& cardFile);

// Decodes the overlay file into the frame and presents it. A missing file is run-time error 2.
void loadOverlay(Video& video, Host& host, const std::filesystem::path& file);

// Reads the whole card: the wiring is rebuilt, then each line takes effect in file order.
void loadCard(Console& console, ConsoleDevices& devices, const std::filesystem::path& cardFile,
              const WarningSink& warn);

} // namespace tavolen
