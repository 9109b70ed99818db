// One frame of the console: inputs, latches, the spots' new targets, the enabled spots' steps,
// discharges, hit chains, rifle hits and the computer players; then the drawing.
#pragma once

#include <cstdint>

#include "config/arithmetic.h"
#include "shell/console.h"

namespace tavolen {

constexpr std::int16_t speedStep = 10;   // percent per key press, for speed and trim alike
constexpr std::int16_t lowestSetting = 50;
constexpr std::int16_t highestSetting = 150;
constexpr std::int16_t leftResetLimit = 50;    // player 1 serves only while the ball is left of this
constexpr std::int16_t rightResetLimit = 6150; // player 2 serves only while the ball is right of this
constexpr std::int16_t fullWallHeight = 7750;  // taller than the screen
constexpr std::int16_t shortWallUnit = 62;     // short-wall height per percent (62 x 100 = 6200)

// Scan codes of the main-row digit keys that steer speed and trim.
constexpr std::int16_t slowerKey = 2;     // digit 1
constexpr std::int16_t fasterKey = 3;     // digit 2
constexpr std::int16_t trimLeftKey = 4;   // digit 3
constexpr std::int16_t trimRightKey = 5;  // digit 4

void updateCircuit(Console& console, ConsoleDevices& devices);
void drawSpots(Console& console, ConsoleDevices& devices);
void setUpWall(Console& console, ConsoleDevices& devices);
// While a speed or trim key is held the frame stands still, idling through the host.
void handleSpeedKeys(Console& console, ConsoleDevices& devices);

// The parallel combination of two resistances.
Real parallel(Real x, Real y);
// The bend that joining pins 42 and 44 gives the ball's vertical target: the centre stays,
// the rest is pulled toward it (0 gives 99.32, 6200 gives 6100.68).
Real englishCurve(Real x);

} // namespace tavolen
