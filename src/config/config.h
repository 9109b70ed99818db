// TAVOLEN.INI: the 25 numbers that tune the circuit (capacitor values, sizes, the computer
// players, the knobs' dynamics and two palette colours).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace tavolen {

// Slot numbers of the configuration table; each slot has exactly one key of that name.
enum class ConfigKey : std::int8_t {
    HBATCAP, VBATCAP, HBALLCAP, VBALLCAP, HDAMPCAP, VDAMPCAP, RIFLECAP, WALLCAP,
    HBATSIZE, VBATSIZE, HWALLSIZE, HWALLWIDE, HWALLEARLY, SMALLWALLPERCENT, BALLSIZE,
    AUTO1, AUTO2, LEGEND, BATACC, BATDEC, ENGACC, ENGDEC, ENGVIS, TCOLOUR, COLOUR,
};
constexpr std::size_t configSlots = 25;

constexpr std::array<std::string_view, configSlots> configKeyNames = {
    "HBATCAP", "VBATCAP", "HBALLCAP", "VBALLCAP", "HDAMPCAP", "VDAMPCAP", "RIFLECAP",
    "WALLCAP", "HBATSIZE", "VBATSIZE", "HWALLSIZE", "HWALLWIDE", "HWALLEARLY",
    "SMALLWALLPERCENT", "BALLSIZE", "AUTO1", "AUTO2", "LEGEND", "BATACC", "BATDEC",
    "ENGACC", "ENGDEC", "ENGVIS", "TCOLOUR", "COLOUR",
};

constexpr std::string_view configFileName = "TAVOLEN.INI";

// No built-in defaults: a slot that no line sets holds 0 (a capacitor value of 0 then acts as
// the smallest capacitor, 1; see the integrator).
struct ConfigTable {
    std::array<std::int16_t, configSlots> slots{};
};

std::int16_t configValue(const ConfigTable& table, ConfigKey key);

// Stores the value under the key that matches exactly (the key arrives upper-cased); an unknown
// key changes nothing.
void setConfigValue(ConfigTable& table, std::string_view key, std::int16_t value);

// One line of the file: skipped unless it starts with a letter or digit; the key is the run of
// letters and digits, the value the first run of digits after it, in 16-bit arithmetic.
void applyConfigLine(ConfigTable& table, std::string_view line);

// The whole file's bytes, read as DOS text.
ConfigTable parseConfig(std::span<const std::uint8_t> bytes);

// Reads the file; a missing or unreadable file is run-time error 2 (or 5) at its name.
ConfigTable loadConfig(const std::filesystem::path& path = configFileName);

} // namespace tavolen
