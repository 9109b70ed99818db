#include "spots/rifle.h"

#include "video/video.h"

namespace tavolen {

void RifleSpot::setUp(const ConfigTable& config, Host& host) {
    *this = RifleSpot{};
    static_cast<Spot&>(*this) = Spot(rifleSpotSize, rifleSpotSize);
    setTimeConstants(configValue(config, ConfigKey::RIFLECAP), configValue(config, ConfigKey::RIFLECAP));
    update(host);
    update(host);
    host.resetMouse();
}

void RifleSpot::update(Host& host) {
    const MouseState mouse = host.readMouse();
    // The driver's coordinates are unsigned 16-bit words; the products are formed in 32 bits.
    // A target beyond the 16-bit range is held at its top, so a pointer far to the right or
    // below still aims at the picture's far edge instead of wrapping round to a low target.
    const auto x = static_cast<std::int32_t>(static_cast<std::uint16_t>(mouse.x));
    const auto y = static_cast<std::int32_t>(static_cast<std::uint16_t>(mouse.y));
    horizontal.setTarget(saturate16(x * fullScale / screenWidth));
    vertical.setTarget(saturate16(y * fullScale / screenHeight));
    previousButtons = buttons;
    buttons = mouse.buttons;
    step();
}

bool RifleSpot::fired() const {
    return (buttons & (leftButton | rightButton)) == leftButton && (previousButtons & leftButton) == 0;
}

bool RifleSpot::rightHeld() const { return (buttons & rightButton) != 0; }

void RifleSpot::drawMark(FrameBuffer& frame) const { drawRifleMark(frame, box.left, box.top); }

} // namespace tavolen
