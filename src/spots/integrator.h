// One resistor-capacitor charging stage: asked for a new level, its output charges from where it
// is toward that level along 1 - e^(-t / RC), one time step per frame.
#pragma once

#include <cstdint>

#include "config/arithmetic.h"

namespace tavolen {

constexpr std::int16_t fullScale = 6200; // circuit units of a full-scale position

struct Integrator {
    Real current = 0;      // the output, in circuit units
    Real timeConstant = 0; // capacitor value / 1000000
    Real elapsed = 0;      // time since the present target was set
    Real start = 0;        // the output when the present target was set
    Real target = 0;       // the level charged toward (always a whole number)

    void discharge();  // at rest at 0
    void chargeFull(); // at rest at 6200
    // A capacitor value below 1 acts as 1, the fastest charge: a key missing from the
    // configuration (0) or a negative one then neither divides by zero nor runs away.
    void setTimeConstant(std::int16_t capacitor);
    // The present target changes nothing, so the curve in progress goes on; any other value
    // starts a new curve from the present output.
    void setTarget(std::int16_t value);
    void step();
    // The output rounded (halves away from zero) and held within 0..6200.
    std::int16_t level() const;
};

} // namespace tavolen
