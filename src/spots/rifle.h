// The rifle: a spot whose targets follow the mouse pointer, so the aim point glides after it
// with the RIFLECAP time constant, and which keeps the button words of its last two reads, so a
// shot is a fresh press of the left button.
#pragma once

#include <cstdint>

#include "config/config.h"
#include "host/host.h"
#include "spots/spot.h"

namespace tavolen {

constexpr std::int16_t rifleSpotSize = 140; // circuit units; only the top-left corner is used
constexpr std::uint16_t leftButton = 1;
constexpr std::uint16_t rightButton = 2;

struct RifleSpot : Spot {
    std::uint16_t buttons = 0;         // the latest read
    std::uint16_t previousButtons = 0; // the read before

    // Built anew in place, aimed twice at the pointer, then the mouse driver is reset.
    void setUp(const ConfigTable& config, Host& host);
    // One read of the mouse: pointer x 6200 div 320 and y x 6200 div 200 become the targets.
    void update(Host& host);
    // Left button down now, up at the read before, and right button up now.
    bool fired() const;
    bool rightHeld() const;
    void drawMark(FrameBuffer& frame) const;
};

} // namespace tavolen
