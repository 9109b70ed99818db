/*
 * Keeps one timed text and paints it straight into the display picture. Setting a message stores
 * its text, start tick and expiry tick; messageStep() draws while the expiry is above 0 and
 * afterwards compares the clock with both ticks. drawText() places characters 8 pixels apart and
 * drawChar() clips each one to the picture.
 */
#include "video/message_line.h"

#include "host/host.h"
#include "video/font.h"

namespace tavolen {

namespace {

void setMessage(MessageLine& message, std::string_view text, std::int32_t now, std::int32_t duration) {
    message.text = std::string(text.substr(0, textLineLimit));
    message.setAt = now;
    message.expiry = now + duration;
}

} // namespace

void startMessageLine(MessageLine& message, std::int32_t now) {
    setMessage(message, bannerText, now, bannerTicks);
}

void showMessage(MessageLine& message, Host& host, std::string_view text) {
    setMessage(message, text, host.ticks(), messageTicks);
}

void drawChar(Picture& target, std::int16_t x, std::int16_t y, std::uint8_t colour, std::uint8_t code) {
    const Glyph* glyph = fontGlyph(code);
    if (glyph == nullptr) {
        return;
    }
    for (int row = 0; row < 8; ++row) {
        const int py = y + row;
        if (py < 0 || py >= screenHeight) {
            continue;
        }
        std::uint8_t bits = (*glyph)[static_cast<std::size_t>(row)];
        for (int column = 7; column >= 0; --column) {
            const int px = x + column;
            if ((bits & 1u) != 0 && px >= 0 && px < screenWidth) {
                target[static_cast<std::size_t>(py * screenWidth + px)] = colour;
            }
            bits = static_cast<std::uint8_t>(bits >> 1);
        }
    }
}

void drawText(Picture& target, std::int16_t x, std::int16_t y, std::uint8_t colour, std::string_view text) {
    for (std::size_t k = 0; k < text.size(); ++k) {
        // The position is formed in 32 bits and tested before the cast, so a long text cannot wrap
        // round to the left. From column 5, the 40th character starts at 317, and the 41st, at
        // 325, ends the loop.
        const std::int32_t charX = x + 8 * static_cast<std::int32_t>(k);
        if (charX >= screenWidth) {
            break; // the rest of the text lies past the right edge
        }
        drawChar(target, static_cast<std::int16_t>(charX), y, colour, static_cast<std::uint8_t>(text[k]));
    }
}

void messageStep(MessageLine& message, Host& host, Picture& display) {
    if (message.expiry > 0) {
        drawText(display, messageColumn, messageRow, messageColour, message.text);
    }
    const std::int32_t now = host.ticks();
    // A message set at tick 100 for 36 ticks is still kept at 136 and goes out at 137.
    if (now > message.expiry || now < message.setAt) {
        message.expiry = 0;
    }
}

} // namespace tavolen
