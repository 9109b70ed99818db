/*
 * Answers what the console's circuit would show at a pin, working from the card's rings, the
 * latches, the reset keys and the spots' boxes. A ring held low overrides its source; otherwise
 * the pin's successor picks the level. Chains combine these levels with overlaps between spots
 * that are on. The spot flags are stored by computeEnables, and the overlap tests rely on them, so
 * it must have run since the wiring or the latches last changed for the answers to be current.
 */
#include "circuit/signals.h"

#include "shell/console.h"

namespace tavolen {

namespace {

constexpr std::int16_t englishBiasLevel = 3000; // the fixed source on pin 44

// The outputs are inverted: a set latch or a pressed key reads as low.
std::int16_t lowWhile(bool condition) { return condition ? levelLow : levelHigh; }

} // namespace

bool isSpotPin(std::int16_t pin) {
    switch (pin) {
    case 13: case 19: case 21: case 25: case 31: case 35: case 37: case 39:
        return true;
    default:
        return false;
    }
}

void computeEnables(Console& console) {
    // Cleared first, so that the early return without a card leaves all five off.
    console.player1On = false;
    console.player2On = false;
    console.ballOn = false;
    console.wallOn = false;
    console.rifleOn = false;
    if (!console.wiring.cardPresent()) {
        return; // without a card nothing is on
    }
    // Player 2 needs no link to pin 6, unlike the others. The wall and the rifle have no pin here
    // that could pull them off.
    console.player2On = !pulledLow(console, 21);
    console.player1On = !pulledLow(console, 19) && linkedTo6(console, 8);
    console.ballOn = !pulledLow(console, 25) && linkedTo6(console, 20);
    console.wallOn = linkedTo6(console, 14);
    console.rifleOn = linkedTo6(console, 24);
}

bool linkedTo6(const Console& console, std::int16_t pin) { return console.wiring.linkedTo6(pin); }

bool pulledLow(const Console& console, std::int16_t pin) {
    const CardWiring& wiring = console.wiring;
    // Each source acts on the whole ring of its own pin, and pin 38 answers to either reset key.
    // An unwired pin is on no ring and is never held low.
    return (console.latch23 && wiring.connected(23, pin)) ||
           (console.reset1Held && wiring.connected(9, pin)) ||
           (console.reset2Held && wiring.connected(15, pin)) ||
           ((console.reset1Held || console.reset2Held) && wiring.connected(38, pin));
}

std::int16_t pinLevel(const Console& console, std::int16_t pin) {
    if (pulledLow(console, pin)) {
        return levelLow; // the ring is held low whatever its sources say
    }
    // Order within a jumper line matters. "34-30" makes 30 the successor of 34, so pin 34 reads
    // latch 30: 0 while it is set, 6200 while it is clear. An unwired pin has link 99 and falls to
    // the default.
    switch (console.wiring.link(pin)) {
    case 5:
        return console.player2.vertical.level();
    case 9:
        return lowWhile(console.reset1Held);
    case 13:
        return coincide(console, 13, 25) ? levelHigh : levelLow;
    case 15:
        return lowWhile(console.reset2Held);
    case 23:
        return lowWhile(console.latch23);
    case 28:
        return console.player2.horizontal.level();
    case 30:
        return lowWhile(console.latch30);
    case 36:
        return lowWhile(console.latch36);
    case 38:
        return lowWhile(console.reset1Held || console.reset2Held);
    case 42:
        return console.ball.vertical.level();
    case 44:
        return englishBiasLevel;
    default:
        return levelHigh;
    }
}

SpotView spotBox(const Console& console, std::int16_t pin) {
    switch (pin) {
    case 13:
        return {console.wall.box, console.wallOn};
    case 19: case 37:
        return {console.player1.box, console.player1On};
    case 21: case 39:
        return {console.player2.box, console.player2On};
    case 25: case 31: case 35:
        return {console.ball.box, console.ballOn};
    default:
        return {};
    }
}

bool coincide(const Console& console, std::int16_t a, std::int16_t b) {
    const SpotView first = spotBox(console, a);
    // A spot that is off meets nothing, so switching it off also breaks the chains that contain
    // it.
    if (!first.enabled) {
        return false;
    }
    const SpotView second = spotBox(console, b);
    if (!second.enabled) {
        return false;
    }
    return boxesOverlap(first.box, second.box);
}

bool chainActive(const Console& console, std::int16_t a, std::int16_t start) {
    // Zero is no pin number and stands for "no spot met yet". A start that is not a spot pin
    // leaves it so.
    std::int16_t first = 0;
    // An unwired pin has no chain, and the answer is false.
    bool broken = console.wiring.link(a) == unconnected;
    if (isSpotPin(start)) {
        first = start;
    }
    std::int16_t b = a;
    for (int steps = 0; steps < pinCount && !broken; ++steps) {
        if (isSpotPin(b)) {
            // For ring 11-19-25 with no start, pin 11 only has to be high, 19 becomes the first
            // spot, and 25 must then overlap it: player 1 touches the ball. A ring without spot
            // pins holds on its levels alone.
            if (first == 0) {
                first = b;
            } else if (!coincide(console, first, b)) {
                broken = true;
            }
            if (b == 13 && !coincide(console, 13, 25)) {
                broken = true; // the wall takes part only while it meets the ball
            }
        } else if (pinLevel(console, b) == levelLow) {
            broken = true;
        }
        b = console.wiring.link(b);
        if (b == a || b == unconnected) {
            break;
        }
    }
    return !broken;
}

} // namespace tavolen
