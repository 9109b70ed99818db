/*
 * Turns the text of a card file into console state, one line at a time and in file order. A line
 * that starts with a digit goes to the wiring, one that starts with '@' loads an overlay picture
 * into the frame, and OPAQUE acts on the frame as the lines before it left it. Lines are
 * upper-cased before they are examined, overlay names included, which is why the file search falls
 * back to matching without regard to case. Wiring trouble is reported through the warning sink and
 * reading goes on.
 */
#include "card/card_file.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "video/overlay.h"

namespace tavolen {

namespace {

// Only the letters a to z change, whatever the locale; digits, dashes and bytes above 127 pass
// through.
std::string upperCased(std::string line) {
    for (char& c : line) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return line;
}

std::string lowerCased(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Follows a relative name component by component inside `base`, taking for each the exact
// entry if there is one, else the first entry that differs only in case.
std::optional<std::filesystem::path> matchIgnoringCase(const std::filesystem::path& base,
                                                       const std::filesystem::path& relative) {
    std::filesystem::path current = base;
    for (const auto& component : relative) {
        const std::string wanted = component.string();
        if (wanted.empty() || wanted == ".") {
            continue;
        }
        std::error_code error;
        // An exact entry wins over one that differs in case, and ".." is followed as written. The
        // error code makes a failed lookup count as "not there" instead of throwing.
        if (wanted == ".." || std::filesystem::exists(current / component, error)) {
            current /= component;
            continue;
        }
        std::optional<std::filesystem::path> found;
        std::vector<std::filesystem::path> candidates;
        // An empty path cannot be listed, so "." stands in for the current directory. A directory
        // that cannot be opened gives no candidates, and the search ends without a result.
        for (const auto& entry : std::filesystem::directory_iterator(current.empty() ? "." : current, error)) {
            if (lowerCased(entry.path().filename().string()) == lowerCased(wanted)) {
                candidates.push_back(entry.path().filename());
            }
        }
        if (candidates.empty()) {
            return std::nullopt;
        }
        // With both "tennis.ovl" and "Tennis.ovl" present and "TENNIS.OVL" wanted, byte order puts
        // the capital first and "Tennis.ovl" is taken.
        std::sort(candidates.begin(), candidates.end()); // the same choice on every run
        current /= candidates.front();
    }
    std::error_code error;
    // The path may have led to a directory, which is no overlay.
    if (!std::filesystem::is_regular_file(current, error)) {
        return std::nullopt;
    }
    return current;
}

} // namespace

WiringOutcome wireLine(Console& console, const ConfigTable& config, std::string_view line) {
    WiringOutcome outcome = console.wiring.parseLine(line);
    // Tested after each line, since any line may close the ring. The pins need not be neighbours:
    // "3-7-5" counts as well as "3-5".
    if (console.wiring.connected(3, 5)) {
        console.player2.useDampingCaps(config);
    }
    if (console.wiring.connected(26, 28)) {
        console.player2.useDampingCaps(config);
    }
    return outcome;
}

std::optional<std::filesystem::path> findOverlayFile(const std::string& name,
                                                     const std::filesystem::path& cardFile) {
    const std::filesystem::path written(name);
    std::error_code error;
    if (written.is_absolute()) {
        if (std::filesystem::is_regular_file(written, error)) {
            return written;
        }
        // Only the part below the root is matched; the root itself is kept as written.
        return matchIgnoringCase(written.root_path(), written.relative_path());
    }
    const std::filesystem::path beside = cardFile.parent_path();
    // The empty path means the current directory. Both the exact and the case-blind search finish
    // there before the card's directory is tried, so a case-blind match here beats an exact one
    // beside the card.
    for (const std::filesystem::path& base : {std::filesystem::path(), beside}) {
        const std::filesystem::path exact = base.empty() ? written : base / written;
        if (std::filesystem::is_regular_file(exact, error)) {
            return exact;
        }
        if (auto found = matchIgnoringCase(base, written)) {
            return found;
        }
    }
    return std::nullopt;
}

void loadOverlay(Video& video, Host& host, const std::filesystem::path& file) {
    const std::vector<std::uint8_t> bytes = readWholeFile(file);
    decodeOverlay(bytes, video.frame);
    present(video, host);
}

void loadCard(Console& console, ConsoleDevices& devices, const std::filesystem::path& cardFile,
              const WarningSink& warn) {
    const std::vector<std::uint8_t> bytes = readWholeFile(cardFile);
    const std::string where = cardFile.string();
    // Starts from unwired pins, so no jumper of an earlier card survives and relink warnings
    // concern this card alone.
    console.wiring = CardWiring{};
    int lineNumber = 0;
    for (const std::string& rawLine : splitDosTextLines(bytes)) {
        ++lineNumber;
        const std::string line = upperCased(rawLine);
        const std::string at = where + " line " + std::to_string(lineNumber) + ": ";
        // The first character decides, so a wiring line with a leading space is passed over.
        if (!line.empty() && isDigit(line.front())) {
            const WiringOutcome outcome = wireLine(console, devices.config, line);
            if (outcome.refused) {
                warn(at + "pin " + std::to_string(outcome.refusedPin) +
                     " is not a pin of the connector (1..44); the line is ignored");
            } else if (!outcome.relinkedPins.empty()) {
                // One warning per line is enough: the first relinked pin is named, even if there
                // are more.
                warn(at + "pin " + std::to_string(outcome.relinkedPins.front()) +
                     " is wired again; it takes its new link");
            }
        }
        if (!line.empty() && line.front() == '@') {
            // Drops the '@' and keeps at most 128 characters of the name.
            const std::string name = line.substr(1, overlayNameLimit);
            if (name.empty()) {
                warn(at + "an overlay line without a file name is skipped");
                continue;
            }
            const auto file = findOverlayFile(name, cardFile);
            // When the search finds nothing the name goes on as written, so the failure arises in
            // loading and concerns the name from the card.
            loadOverlay(devices.video, devices.host, file ? *file : std::filesystem::path(name));
        }
        if (line == "OPAQUE") {
            makeOpaque(devices.video.frame, devices.host);
        }
    }
}

} // namespace tavolen
