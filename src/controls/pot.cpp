/*
 * Moves simulated knobs from held keys, one step per call. Keys change a knob's velocity, the
 * velocity changes its position, and the position is held within 0..1000. A controller takes its
 * rates from the configuration when built but gets its keys later through `assignKeys`; until then
 * its keys are `noKey` and nothing moves. `update` advances the three knobs, while `read` only
 * reports on them.
 */
#include "controls/pot.h"

#include <algorithm>
#include <cstdlib>

#include "config/arithmetic.h"

namespace tavolen {

void Pot::setKeys(std::int16_t decrease, std::int16_t increase) {
    decreaseKey = decrease;
    increaseKey = increase;
}

void Pot::setRates(std::int16_t accelerationRate, std::int16_t decelerationRate) {
    acceleration = accelerationRate;
    deceleration = decelerationRate;
}

void Pot::update(const KeyReader& keys) {
    const std::int16_t remembered = velocity;
    // The keys' pushes are summed wide, so a key held against the end of the velocity's range
    // still counts as acting: the velocity then stays at the bound instead of decaying.
    std::int32_t pushed = velocity;
    if (keys.keyDown(decreaseKey)) {
        pushed = pushed - acceleration;
    }
    if (keys.keyDown(increaseKey)) {
        pushed = pushed + acceleration;
    }
    // With velocity 32760 and acceleration 20, `pushed` is 32780 and the velocity stops at 32767.
    // Next frame `pushed` is 32787, still different from 32767, so no decay sets in.
    velocity = saturate16(pushed);
    // Two held keys cancel each other out and also land here, as does an acceleration of 0.
    if (pushed == remembered) {
        // No key changed it: the knob coasts toward rest, never past 0.
        const std::int32_t magnitude = std::abs(std::int32_t{velocity});
        // Limiting the decay to the magnitude brings the knob exactly to rest: velocity 5 with
        // deceleration 8 loses 5 and becomes 0. The magnitudes are 32-bit because that of -32768
        // does not fit in 16.
        const std::int32_t decay = std::min(std::abs(std::int32_t{deceleration}), magnitude);
        velocity = static_cast<std::int16_t>(velocity > 0 ? velocity - decay : velocity + decay);
    }
    const std::int32_t moved = std::int32_t{value} + velocity;
    // A stop holds the position but leaves the velocity alone, so a knob driven against 1000 moves
    // back only once its velocity has turned negative.
    value = static_cast<std::int16_t>(moved < 0 ? 0 : (moved > potFullScale ? potFullScale : moved));
}

Controller::Controller(const ConfigTable& config, bool playerOne) {
    horizontalPot.setRates(configValue(config, ConfigKey::BATACC), configValue(config, ConfigKey::BATDEC));
    verticalPot.setRates(configValue(config, ConfigKey::BATACC), configValue(config, ConfigKey::BATDEC));
    englishPot.setRates(configValue(config, ConfigKey::ENGACC), configValue(config, ConfigKey::ENGDEC));
    resetKey = noKey;
    verticalPot.value = 500;
    horizontalPot.value = playerOne ? 200 : 800;
}

void Controller::assignKeys(std::int16_t horizontalDecrease, std::int16_t horizontalIncrease,
                            std::int16_t verticalDecrease, std::int16_t verticalIncrease,
                            std::int16_t englishDecrease, std::int16_t englishIncrease,
                            std::int16_t reset) {
    horizontalPot.setKeys(horizontalDecrease, horizontalIncrease);
    verticalPot.setKeys(verticalDecrease, verticalIncrease);
    englishPot.setKeys(englishDecrease, englishIncrease);
    resetKey = reset;
}

void Controller::update(const KeyReader& keys) {
    horizontalPot.update(keys);
    verticalPot.update(keys);
    englishPot.update(keys);
}

std::int32_t Controller::read(std::uint8_t channel, const KeyReader& keys) const {
    switch (channel) {
    case 0:
        return horizontalPot.value;
    case 1:
        return verticalPot.value;
    case 2:
        return englishPot.value;
    // Channels above 3 answer for the reset key as well.
    default:
        return keys.keyDown(resetKey) ? 1 : 0;
    }
}

} // namespace tavolen
