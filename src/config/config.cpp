/*
 * Turns the text of the tuning file into a table of 16-bit numbers. The bytes are split into
 * lines, a line that starts with a letter or digit yields a key and a number, and the number lands
 * in the slot whose name equals the key. Writing goes by name and reading by enum position, so
 * `configKeyNames` and `ConfigKey` must keep the same order. Lines are taken in file order, so a
 * repeated key keeps its last value.
 */
#include "config/config.h"

#include "host/host.h"

namespace tavolen {

namespace {

char upperCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isKeyCharacter(char c) { return isDigit(c) || (c >= 'A' && c <= 'Z'); }

} // namespace

std::int16_t configValue(const ConfigTable& table, ConfigKey key) {
    return table.slots[static_cast<std::size_t>(key)];
}

void setConfigValue(ConfigTable& table, std::string_view key, std::int16_t value) {
    for (std::size_t slot = 0; slot < configSlots; ++slot) {
        if (configKeyNames[slot] == key) {
            table.slots[slot] = value;
            return;
        }
    }
}

void applyConfigLine(ConfigTable& table, std::string_view line) {
    if (line.empty() || !isKeyCharacter(upperCase(line.front()))) {
        return; // blank, indented, comment or punctuation: the line sets nothing
    }
    std::string key;
    std::size_t i = 0;
    while (i < line.size() && isKeyCharacter(upperCase(line[i]))) {
        key.push_back(upperCase(line[i]));
        ++i;
    }
    // The sign is skipped too, so "AUTO1 = -5" stores 5. With no digit left the value stays 0, and
    // "COLOUR=" still writes 0 over an earlier setting.
    while (i < line.size() && !isDigit(line[i])) {
        ++i; // blanks, '=', words and a minus sign alike are passed over
    }
    std::uint16_t value = 0; // unsigned 16-bit: 70000 keeps 4464, 40000 reads back as -25536
    while (i < line.size() && isDigit(line[i])) {
        value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(line[i] - '0'));
        ++i;
    }
    setConfigValue(table, key, static_cast<std::int16_t>(value));
}

ConfigTable parseConfig(std::span<const std::uint8_t> bytes) {
    ConfigTable table;
    for (const auto& line : splitDosTextLines(bytes)) {
        applyConfigLine(table, line);
    }
    return table;
}

ConfigTable loadConfig(const std::filesystem::path& path) {
    const auto bytes = readWholeFile(path);
    return parseConfig(bytes);
}

} // namespace tavolen
