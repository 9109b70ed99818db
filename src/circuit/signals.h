// The console's wired logic on the card's jumper rings: which spots are on, the signal a ring
// carries, whether a ring is held low, and whether a chain of coincidences holds.
#pragma once

#include <cstdint>

#include "spots/spot.h"

namespace tavolen {

struct Console;

constexpr std::int16_t levelLow = 0;
constexpr std::int16_t levelHigh = 6200; // a pin that no source drives

bool isSpotPin(std::int16_t pin); // 13, 19, 21, 25, 31, 35, 37, 39

void computeEnables(Console& console);
bool linkedTo6(const Console& console, std::int16_t pin);
// The ring of pin p is held low by latch 23 or by a reset key.
bool pulledLow(const Console& console, std::int16_t pin);
// The level the ring carries as seen from p: only p's successor is read as the source.
std::int16_t pinLevel(const Console& console, std::int16_t pin);

struct SpotView {
    Box box;
    bool enabled = false;
};
// The spot a spot pin stands for; any other pin answers a disabled, empty spot.
SpotView spotBox(const Console& console, std::int16_t pin);
bool coincide(const Console& console, std::int16_t a, std::int16_t b);
// Every spot pin of a's ring meets the first spot (start, or the first met), the wall only
// while it meets the ball, and every other member sees a non-zero level. The walk ends after
// 44 steps as if it had come round, for cards that reuse pins.
bool chainActive(const Console& console, std::int16_t a, std::int16_t start);

} // namespace tavolen
