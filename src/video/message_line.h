// The message line: one short text drawn in yellow at the bottom of the display, over the
// copied frame, until its time on the tick clock has run out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/host.h"

namespace tavolen {

constexpr std::int32_t bannerTicks = 72;  // the start banner, about 4 seconds
constexpr std::int32_t messageTicks = 36; // later messages, about 2 seconds
constexpr std::int16_t messageColumn = 5;
constexpr std::int16_t messageRow = 191;
constexpr std::uint8_t messageColour = 24; // palette entry 24: yellow, inside the colour cube
constexpr std::string_view bannerText = "Tavolen";

struct MessageLine {
    std::string text;        // kept after the message has gone out
    std::int32_t expiry = 0; // 0: nothing shown; else the tick count after which it goes out
    std::int32_t setAt = 0;  // the tick count when it was set, to see the midnight wrap
};

// Module start: the banner, shown until 72 ticks from now.
void startMessageLine(MessageLine& message, std::int32_t now);
// A new text replaces the one shown, for 36 ticks from this call (at most 255 characters kept).
void showMessage(MessageLine& message, Host& host, std::string_view text);

// Draws each glyph's set pixels in `colour`; pixels that would fall outside the picture (past
// its right edge or below it) are left out. Codes without a glyph draw nothing.
void drawChar(Picture& target, std::int16_t x, std::int16_t y, std::uint8_t colour, std::uint8_t code);
void drawText(Picture& target, std::int16_t x, std::int16_t y, std::uint8_t colour, std::string_view text);

// The step of `present` after the frame is copied: draws the active message, then expires it
// once the tick count has passed its time, or has wrapped at midnight since it was set.
void messageStep(MessageLine& message, Host& host, Picture& display);

} // namespace tavolen
