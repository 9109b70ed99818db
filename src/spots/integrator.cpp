/*
 * Moves one output along a charging curve, a step at a time. setTarget() takes the present output
 * as the start of a new curve and zeroes the elapsed time; step() then works out the output afresh
 * from start, target and elapsed time, and level() hands it out as a bounded whole number.
 * setTimeConstant() must run before the first step(), since a time constant of 0 would be a
 * divisor there.
 */
#include "spots/integrator.h"

#include <cmath>

namespace tavolen {

namespace {

constexpr Real capacitorToTimeConstant = 1000000;
constexpr Real exponentScale = 10000; // time-constant multiplier in the exponent
constexpr Real exponentFloor = -10;   // past this the curve has settled: 1 - e^-10 = 0.9999546
constexpr Real stepTime = 1 / 22.2;   // time advanced by one step

} // namespace

void Integrator::discharge() {
    current = 0;
    elapsed = 0;
    start = 0;
    target = 0;
}

void Integrator::chargeFull() {
    current = fullScale;
    elapsed = 0;
    start = fullScale;
    target = fullScale;
}

void Integrator::setTimeConstant(std::int16_t capacitor) {
    const std::int16_t usable = capacitor < 1 ? std::int16_t{1} : capacitor;
    timeConstant = static_cast<Real>(usable) / capacitorToTimeConstant;
}

void Integrator::setTarget(std::int16_t value) {
    if (std::int32_t{value} == roundHalfAway(target)) {
        return;
    }
    start = current;
    elapsed = 0;
    target = value;
}

void Integrator::step() {
    elapsed = elapsed + stepTime;
    Real x = (-elapsed) / (timeConstant * exponentScale);
    // At the floor a swing from 0 to 6200 still lacks 6200 x e^-10, about 0.28, so level() rounds
    // to exactly 6200.
    if (x < exponentFloor) {
        x = exponentFloor;
    }
    const Real r = std::exp(x);
    if (target >= start) {
        current = (target - start) * (1 - r);
        current = current + start;
    } else {
        current = (start - target) * (1 - r);
        current = start - current;
    }
}

std::int16_t Integrator::level() const {
    std::int32_t t = roundHalfAway(current);
    if (t < 0) {
        t = 0;
    }
    if (t > fullScale) {
        t = fullScale;
    }
    return static_cast<std::int16_t>(t);
}

} // namespace tavolen
