// The circuit's number rules: 16-bit signed fields that wrap, 32-bit products, and the one
// rounding rule of the integrators (halves away from zero).
#pragma once

#include <cmath>
#include <cstdint>

namespace tavolen {

using Real = double; // the integrators' floating-point type

// The nearest whole number, halves away from zero: 2.5 gives 3, -2.5 gives -3.
inline std::int32_t roundHalfAway(Real value) {
    return static_cast<std::int32_t>(value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5));
}

// A 32-bit value taken to 16 bits, as a 16-bit register keeps it.
inline std::int16_t wrap16(std::int32_t value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(value)));
}

// A 32-bit value held at the bounds of the 16-bit range instead of wrapping.
inline std::int16_t saturate16(std::int32_t value) {
    return static_cast<std::int16_t>(value < INT16_MIN ? INT16_MIN : (value > INT16_MAX ? INT16_MAX : value));
}

} // namespace tavolen
