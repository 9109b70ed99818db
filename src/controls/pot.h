// The knobs: each potentiometer is driven by two held keys with inertia, and a controller groups
// one player's three knobs and reset button.
#pragma once

#include <cstdint>

#include "config/config.h"
#include "controls/keyboard.h"

namespace tavolen {

constexpr std::int16_t noKey = -1;
constexpr std::int16_t potFullScale = 1000; // a knob turned fully clockwise

struct Pot {
    std::int16_t value = 500;
    std::int16_t decreaseKey = noKey;
    std::int16_t increaseKey = noKey;
    std::int16_t acceleration = 0; // change of velocity per frame while a key acts
    std::int16_t deceleration = 0; // decay of velocity per frame; only its magnitude counts
    std::int16_t velocity = 0;

    void setKeys(std::int16_t decrease, std::int16_t increase);
    void setRates(std::int16_t accelerationRate, std::int16_t decelerationRate);
    // One frame of movement. The velocity saturates at the 16-bit range rather than wrapping,
    // and value + velocity is formed in 32 bits before the stops clamp it.
    void update(const KeyReader& keys);
};

struct Controller {
    Pot horizontalPot;
    Pot verticalPot;
    Pot englishPot;
    std::int16_t resetKey = noKey;

    Controller() = default;
    // Player 1 starts left of centre (horizontal 200), player 2 right of it (800).
    Controller(const ConfigTable& config, bool playerOne);

    void assignKeys(std::int16_t horizontalDecrease, std::int16_t horizontalIncrease,
                    std::int16_t verticalDecrease, std::int16_t verticalIncrease,
                    std::int16_t englishDecrease, std::int16_t englishIncrease,
                    std::int16_t reset);
    void update(const KeyReader& keys);
    // Channel 0 horizontal, 1 vertical, 2 English (0..1000), 3 the reset key (1 while held).
    std::int32_t read(std::uint8_t channel, const KeyReader& keys) const;
};

} // namespace tavolen
