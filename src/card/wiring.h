// The card's jumpers: for each of the 44 pins of the connector, the next pin of its jumper
// group, so that the pins of one group form a ring.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tavolen {

constexpr std::int16_t pinCount = 44;
constexpr std::int16_t unconnected = 99; // the link of a pin that no jumper touches

// What one wiring line did, for the card reader's warnings.
struct WiringOutcome {
    bool refused = false;       // a pin outside 1..44: nothing of the line was stored
    std::int32_t refusedPin = 0; // the first such number, as written (held at 99999 if longer)
    std::vector<std::int16_t> relinkedPins; // pins that already had a link, or are named twice
};

struct CardWiring {
    std::array<std::int16_t, pinCount + 1> links; // indexed 1..44; slot 0 is never used

    CardWiring() { links.fill(unconnected); }

    // Adds one jumper group from a line of pin numbers joined by dashes ("3-5-27"). The line
    // ends at its first character that is neither a digit nor a dash. A line naming a pin
    // outside 1..44 is refused whole. A pin named again takes its new link as the line writes it.
    WiringOutcome parseLine(std::string_view line);

    std::int16_t link(std::int16_t pin) const;
    // Pin a is wired and pin b lies on a's ring. The walk begins at a's successor, so a is met
    // again only after a whole turn; a card that reuses pins can leave links that never lead
    // back, so the walk ends after 44 steps as if it had come round.
    bool connected(std::int16_t a, std::int16_t b) const;
    // A card is in the slot when pin 2's link is pin 4 (the immediate link, not the ring).
    bool cardPresent() const;
    // The card is in and pin p shares pin 6's ring: how a card switches a feature on.
    bool linkedTo6(std::int16_t pin) const;
};

// Takes the leading number and the dashes after it off the front of the line (16-bit).
std::int16_t readNumber(std::string_view& line);

} // namespace tavolen
