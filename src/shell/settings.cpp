/*
 * Reads and writes the console's saved values as plain text lines. The lines carry no names, so
 * their order is the format: loadSettings and saveSettings must go through the pots, the ball
 * speed and the wall trim in the same order. SettingsReader keeps one position that moves on a
 * line per value, and a file that ends early gives 0 for the values it lacks.
 */
#include "shell/settings.h"

#include <charconv>

#include "host/host.h"
#include "shell/console.h"

namespace tavolen {

namespace {

constexpr std::uint8_t endOfFileMark = 26; // Ctrl-Z

} // namespace

// The bytes are borrowed and must outlive the reader; place is used only in error reports.
SettingsReader::SettingsReader(std::span<const std::uint8_t> bytes, std::string place)
    : bytes_(bytes), place_(std::move(place)) {}

std::int16_t SettingsReader::next() {
    // Ctrl-Z is code 26, so without its own test it would be skipped as a blank.
    while (position_ < bytes_.size() && bytes_[position_] <= 32 && bytes_[position_] != endOfFileMark) {
        ++position_;
    }
    // The position stays where it is, so later calls give 0 as well.
    if (position_ >= bytes_.size() || bytes_[position_] == endOfFileMark) {
        return 0;
    }
    const std::size_t begin = position_;
    while (position_ < bytes_.size() && bytes_[position_] > 32) {
        ++position_;
    }
    const auto* first = reinterpret_cast<const char*>(bytes_.data() + begin);
    const auto* last = reinterpret_cast<const char*>(bytes_.data() + position_);
    // std::from_chars accepts a minus sign but not a plus, so the plus is dropped by hand. "+12"
    // gives 12, while "+-5" is refused, as it would otherwise pass as -5.
    if (first != last && *first == '+') {
        ++first; // a leading plus sign is part of a signed number
        if (first != last && *first == '-') {
            throw RuntimeError(errorInvalidNumber, place_); // but one sign only
        }
    }
    std::int16_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    // The first test catches text without digits and values out of range, such as 40000; the
    // second catches leftovers, as in "12x".
    if (error != std::errc{} || end != last) {
        throw RuntimeError(errorInvalidNumber, place_);
    }
    // The rest of the line, with its line end, is passed over.
    while (position_ < bytes_.size() && bytes_[position_] != '\r' && bytes_[position_] != '\n' &&
           bytes_[position_] != endOfFileMark) {
        ++position_;
    }
    // CR and LF are each optional, so CR LF, a lone LF or a lone CR ends the line.
    if (position_ < bytes_.size() && bytes_[position_] == '\r') {
        ++position_;
    }
    if (position_ < bytes_.size() && bytes_[position_] == '\n') {
        ++position_;
    }
    return value;
}

void readPots(Controller& controller, SettingsReader& reader) {
    controller.horizontalPot.value = reader.next();
    controller.verticalPot.value = reader.next();
    controller.englishPot.value = reader.next();
}

void writePots(const Controller& controller, std::string& text) {
    for (const std::int16_t value :
         {controller.horizontalPot.value, controller.verticalPot.value, controller.englishPot.value}) {
        text += std::to_string(value) + "\r\n";
    }
}

// Values are stored as they are read: if the fifth line is bad, the exception leaves the first
// four in place.
void loadSettings(Console& console, const ConfigTable& config, SettingsReader& reader) {
    readPots(console.player1.controller, reader);
    readPots(console.player2.controller, reader);
    console.ball.setSpeed(config, reader.next());
    console.wallTrim = reader.next();
}

std::string saveSettings(const Console& console) {
    std::string text;
    writePots(console.player1.controller, text);
    writePots(console.player2.controller, text);
    text += std::to_string(console.ball.speed) + "\r\n";
    text += std::to_string(console.wallTrim) + "\r\n";
    return text;
}

void loadSettingsFile(Console& console, const ConfigTable& config, const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes;
    if (!tryReadWholeFile(path, bytes)) {
        return;
    }
    SettingsReader reader(bytes, path.string() + " (read)");
    loadSettings(console, config, reader);
}

void saveSettingsFile(const Console& console, const std::filesystem::path& path) {
    const std::string text = saveSettings(console);
    replaceFileAtomically(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

} // namespace tavolen
