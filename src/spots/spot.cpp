/*
 * Turns two charging levels into a pixel rectangle and drives it for the player and ball spots.
 * Targets go into the horizontal and vertical integrators; Spot::step() advances both and derives
 * the box that draw() fills, so a new target or size shows only after a step. Player spots take
 * their targets from the controller's knobs on each update, while the ball's speed acts only
 * through its time constants.
 */
#include "spots/spot.h"

#include "video/video.h"

namespace tavolen {

namespace {

std::int16_t clampSize(std::int16_t size) {
    return size < 0 ? std::int16_t{0} : (size > largestSpotSize ? largestSpotSize : size);
}

// level x 6200 div 1000 for a knob position, in 32 bits.
std::int16_t potTarget(std::int32_t potValue) {
    // Multiplying before dividing keeps the fraction: knob position 500 gives 500 x 6200 / 1000 =
    // 3100, half scale.
    return wrap16(potValue * fullScale / potFullScale);
}

} // namespace

bool boxContains(const Box& box, std::int16_t x, std::int16_t y) {
    return box.left <= x && x <= box.right && box.top <= y && y <= box.bottom;
}

bool boxesOverlap(const Box& a, const Box& b) {
    return boxContains(b, a.left, a.top) || boxContains(b, a.right, a.top) ||
           boxContains(b, a.left, a.bottom) || boxContains(b, a.right, a.bottom) ||
           boxContains(a, b.left, b.top) || boxContains(a, b.right, b.top) ||
           boxContains(a, b.left, b.bottom) || boxContains(a, b.right, b.bottom);
}

Spot::Spot(std::int16_t spotWidth, std::int16_t spotHeight) {
    horizontal.chargeFull();
    vertical.chargeFull();
    setSize(spotWidth, spotHeight);
    setTimeConstants(1, 1);
    horizontal.setTarget(fullScale);
    vertical.setTarget(fullScale);
}

void Spot::setTimeConstants(std::int16_t horizontalCapacitor, std::int16_t verticalCapacitor) {
    horizontal.setTimeConstant(horizontalCapacitor);
    vertical.setTimeConstant(verticalCapacitor);
}

void Spot::setSize(std::int16_t spotWidth, std::int16_t spotHeight) {
    width = clampSize(spotWidth);
    height = clampSize(spotHeight);
}

void Spot::step() {
    horizontal.step();
    vertical.step();
    const std::int16_t left = horizontal.level();
    const std::int16_t top = vertical.level();
    // The far edges are scaled after the size is added, so a spot's pixel width can change by
    // one with its position.
    box.left = static_cast<std::int16_t>(left / horizontalScale);
    box.top = static_cast<std::int16_t>(top / verticalScale);
    // With a width of 30, a left level of 0 spans columns 0 to 1, and a level of 10 spans columns
    // 0 to 2.
    box.right = static_cast<std::int16_t>((left + width) / horizontalScale);
    box.bottom = static_cast<std::int16_t>((top + height) / verticalScale);
}

void Spot::draw(FrameBuffer& frame) const { fillBox(frame, box.left, box.top, box.right, box.bottom); }

PlayerSpot::PlayerSpot(const ConfigTable& config, bool playerOne)
    : Spot(configValue(config, ConfigKey::HBATSIZE), configValue(config, ConfigKey::VBATSIZE)) {
    setTimeConstants(configValue(config, ConfigKey::HBATCAP), configValue(config, ConfigKey::VBATCAP));
    controller = Controller(config, playerOne);
}

void PlayerSpot::useDampingCaps(const ConfigTable& config) {
    setTimeConstants(configValue(config, ConfigKey::HDAMPCAP), configValue(config, ConfigKey::VDAMPCAP));
}

void PlayerSpot::update(const KeyReader& keys) {
    // The controller is updated before it is read, and both targets are set before step(), so a
    // knob's move reaches the box in the same frame.
    controller.update(keys);
    horizontal.setTarget(potTarget(controller.read(0, keys)));
    vertical.setTarget(potTarget(controller.read(1, keys)));
    step();
}

void PlayerSpot::draw(FrameBuffer& frame, const ConfigTable& config, const KeyReader& keys) const {
    Spot::draw(frame);
    if (configValue(config, ConfigKey::ENGVIS) == 0) {
        return;
    }
    const std::int32_t english = controller.read(2, keys);
    const std::int16_t span = wrap16(box.bottom - box.top);
    // For a box from row 50 to row 75 and an English reading of 500, the bar starts at 50 + 25 x
    // 500 / 1000 = row 62.
    const std::int16_t barTop = wrap16(box.top + std::int32_t{span} * english / potFullScale);
    const auto reach = static_cast<std::int16_t>(wrap16(box.right - box.left) / 8);
    // Two rows are the least that fillBox() draws, as it drops a box whose top and bottom meet.
    // For a spot whose edges lie less than 8 pixels apart, reach is 0 and the bar is no wider than
    // the spot.
    fillBox(frame, wrap16(box.left - reach), barTop, wrap16(box.right + reach), wrap16(barTop + 1));
}

BallSpot::BallSpot(const ConfigTable& config)
    : Spot(configValue(config, ConfigKey::BALLSIZE), configValue(config, ConfigKey::BALLSIZE)) {
    setSpeed(config, 100);
}

void BallSpot::setSpeed(const ConfigTable& config, std::int16_t newSpeed) {
    speed = newSpeed;
    // Speed counts in whole tens: 100 to 109 give k = 10 and leave the capacitor as configured,
    // while 150 gives k = 5 and turns a value of 60 into 30.
    const std::int32_t k = 20 - (newSpeed / 10);
    auto capacitor = [k](std::int16_t atNormalSpeed) {
        const std::int32_t value = std::int32_t{atNormalSpeed} * k / 10;
        return static_cast<std::int16_t>(value < 1 ? 1 : (value > INT16_MAX ? INT16_MAX : value));
    };
    setTimeConstants(capacitor(configValue(config, ConfigKey::HBALLCAP)),
                     capacitor(configValue(config, ConfigKey::VBALLCAP)));
}

} // namespace tavolen
