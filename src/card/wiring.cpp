#include "card/wiring.h"

#include <algorithm>

namespace tavolen {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isPin(std::int32_t number) { return number >= 1 && number <= pinCount; }

// The part of a wiring line that the jumper parser reads: digits and dashes only.
std::string_view wiringText(std::string_view line) {
    const auto end = std::find_if(line.begin(), line.end(), [](char c) { return !isDigit(c) && c != '-'; });
    return line.substr(0, static_cast<std::size_t>(end - line.begin()));
}

} // namespace

std::int16_t readNumber(std::string_view& line) {
    std::uint16_t value = 0;
    while (!line.empty() && isDigit(line.front())) {
        value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(line.front() - '0'));
        line.remove_prefix(1);
    }
    while (!line.empty() && line.front() == '-') {
        line.remove_prefix(1);
    }
    return static_cast<std::int16_t>(value);
}

WiringOutcome CardWiring::parseLine(std::string_view line) {
    const std::string_view text = wiringText(line);
    WiringOutcome outcome;

    // First look at every number as written, so that a pin outside 1..44 refuses the line
    // before anything is stored (and 65580 is not taken for 44 by 16-bit wrapping).
    std::vector<std::int16_t> pins;
    for (std::string_view rest = text; !rest.empty();) {
        std::int32_t written = 0;
        std::size_t i = 0;
        while (i < rest.size() && isDigit(rest[i])) {
            written = std::min(written * 10 + (rest[i] - '0'), 99999);
            ++i;
        }
        if (!isPin(written)) {
            outcome.refused = true;
            outcome.refusedPin = written;
            return outcome;
        }
        pins.push_back(static_cast<std::int16_t>(written));
        readNumber(rest);
    }
    if (pins.empty()) {
        return outcome;
    }
    for (std::size_t i = 0; i < pins.size(); ++i) {
        const bool namedBefore = std::find(pins.begin(), pins.begin() + static_cast<std::ptrdiff_t>(i),
                                           pins[i]) != pins.begin() + static_cast<std::ptrdiff_t>(i);
        const bool wiredBefore = links[static_cast<std::size_t>(pins[i])] != unconnected;
        if ((namedBefore || wiredBefore) &&
            std::find(outcome.relinkedPins.begin(), outcome.relinkedPins.end(), pins[i]) ==
                outcome.relinkedPins.end()) {
            outcome.relinkedPins.push_back(pins[i]);
        }
    }

    // The jumper group: each pin links to the next, the last back to the first.
    std::string_view rest = text;
    const std::int16_t first = readNumber(rest);
    std::int16_t previous = first;
    while (!rest.empty()) {
        const std::int16_t next = readNumber(rest);
        links[static_cast<std::size_t>(previous)] = next;
        previous = next;
    }
    links[static_cast<std::size_t>(previous)] = first;
    return outcome;
}

std::int16_t CardWiring::link(std::int16_t pin) const {
    return isPin(pin) ? links[static_cast<std::size_t>(pin)] : unconnected;
}

bool CardWiring::connected(std::int16_t a, std::int16_t b) const {
    if (link(a) == unconnected) {
        return false;
    }
    std::int16_t c = a;
    for (int steps = 0; steps < pinCount; ++steps) {
        c = link(c);
        if (c == b) {
            return true;
        }
        if (c == a || c == unconnected) {
            return false;
        }
    }
    return a == b; // a walk that never came round ends as if it had: a is met, b is not
}

bool CardWiring::cardPresent() const { return link(2) == 4; }

bool CardWiring::linkedTo6(std::int16_t pin) const { return cardPresent() && connected(6, pin); }

} // namespace tavolen
