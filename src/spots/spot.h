// The bright rectangles on the screen: two integrators give a spot's top-left corner in circuit
// units, a width and a height its extent; each step turns them into a box of pixels.
#pragma once

#include <cstdint>

#include "config/config.h"
#include "controls/pot.h"
#include "spots/integrator.h"
#include "video/frame_buffer.h"

namespace tavolen {

// Circuit units per pixel: 320 x 20 and 200 x 32 both span 6400, so 0..6200 places a corner
// at x 0..310 and y 0..193.
constexpr std::int16_t horizontalScale = 20;
constexpr std::int16_t verticalScale = 32;

// The largest size that keeps level + size inside 16 bits (32767 - 6200).
constexpr std::int16_t largestSpotSize = 26567;

// A screen rectangle in pixels, both edges included.
struct Box {
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
    friend bool operator==(const Box&, const Box&) = default;
};

bool boxContains(const Box& box, std::int16_t x, std::int16_t y);
// True as soon as a corner of either box lies in the other; two boxes crossing like a plus
// sign, with no corner inside the other, do not meet.
bool boxesOverlap(const Box& a, const Box& b);

struct Spot {
    Integrator horizontal; // left edge, circuit units
    Integrator vertical;   // top edge, circuit units
    std::int16_t width = 0;
    std::int16_t height = 0;
    Box box; // all zero (drawing nothing) until the first step

    Spot() = default;
    // Both integrators rest at 6200 with the time constant of capacitor value 1.
    Spot(std::int16_t spotWidth, std::int16_t spotHeight);

    void setTimeConstants(std::int16_t horizontalCapacitor, std::int16_t verticalCapacitor);
    // Sizes are held within 0..26567, so no box is ever reversed or overflows.
    void setSize(std::int16_t spotWidth, std::int16_t spotHeight);
    void step();
    void draw(FrameBuffer& frame) const;
};

// The centre wall needs nothing beyond a plain spot: the console sizes and places it.
using WallSpot = Spot;

struct PlayerSpot : Spot {
    Controller controller;

    PlayerSpot() = default;
    PlayerSpot(const ConfigTable& config, bool playerOne);

    // Player 2's damped time constants, switched on by the card for good.
    void useDampingCaps(const ConfigTable& config);
    // The knobs move, the integrators take their targets from them, and the spot steps.
    void update(const KeyReader& keys);
    // The spot, and its English indicator when ENGVIS is set: a bar two rows high at the
    // English knob's height, reaching an eighth of the spot's width beyond each side.
    void draw(FrameBuffer& frame, const ConfigTable& config, const KeyReader& keys) const;
};

struct BallSpot : Spot {
    std::int16_t speed = 100; // percent; 100 is normal

    BallSpot() = default;
    explicit BallSpot(const ConfigTable& config);

    // A higher speed gives smaller capacitor values: cap x (20 - speed div 10) div 10. The
    // product is formed in 32 bits and the capacitor held within 1..32767, so a speed of 200 or
    // more, or a large capacitor, never stops the ball or lets it run away.
    void setSpeed(const ConfigTable& config, std::int16_t newSpeed);
};

} // namespace tavolen
