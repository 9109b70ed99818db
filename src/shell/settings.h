// Control.Dat: the six knob positions, the ball speed and the wall trim, kept from one run to
// the next as eight decimal lines.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "config/config.h"

namespace tavolen {

struct Console;
struct Controller;

// Reads values the way the settings file is read: characters up to code 32 are skipped; the end
// of the text or a Ctrl-Z gives 0; otherwise the characters up to the next one of code 32 or
// below must be a whole number within -32768..32767 (else run-time error 106), and the rest of
// that line is skipped.
class SettingsReader {
  public:
    SettingsReader(std::span<const std::uint8_t> bytes, std::string place);
    std::int16_t next();

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
    std::string place_;
};

void readPots(Controller& controller, SettingsReader& reader);
void writePots(const Controller& controller, std::string& text);

void loadSettings(Console& console, const ConfigTable& config, SettingsReader& reader);
// The eight values, each followed by CR LF.
std::string saveSettings(const Console& console);

// At construction: a file that cannot be opened leaves the defaults standing.
void loadSettingsFile(Console& console, const ConfigTable& config, const std::filesystem::path& path);
// At shutdown: the file is replaced atomically, so a failed write keeps the old one whole.
void saveSettingsFile(const Console& console, const std::filesystem::path& path);

} // namespace tavolen
