/*
 * Combines overlay, spots and aim mark in one byte per pixel and leaves the mixing to the palette.
 * openGraphics() loads the palette and blanks the frame, so it comes before any drawing; a frame
 * then clears the old spot and mark bits, sets new ones with fillBox() and drawRifleMark(), and
 * ends in present(). makeOpaque() alters palette entries and leaves the pixels as they are.
 */
#include "video/video.h"

#include <algorithm>

namespace tavolen {

namespace {

constexpr std::array<std::int16_t, 3> dacLevels = {0, 32, 63};

} // namespace

DacColour colourLevels(std::int16_t colourNumber) {
    // In C++ the remainder of a negative number is negative or zero, hence the added 27: -1 gives
    // -1 + 27 = 26, the last colour of the cube.
    const int n = ((colourNumber % cubeColours) + cubeColours) % cubeColours;
    return DacColour{dacLevels[static_cast<std::size_t>((n / 9) % 3)],
                     dacLevels[static_cast<std::size_t>((n / 3) % 3)],
                     dacLevels[static_cast<std::size_t>(n % 3)]};
}

void setColour(Host& host, int entry, std::int16_t colourNumber) {
    const DacColour levels = colourLevels(colourNumber);
    host.setPaletteEntry(entry, levels.red, levels.green, levels.blue);
}

void openGraphics(Video& video, Host& host, const ConfigTable& config) {
    host.enterGraphics();
    video.graphicsOn = true;
    const std::int16_t spotColour = configValue(config, ConfigKey::COLOUR);
    const std::int16_t markColour = configValue(config, ConfigKey::TCOLOUR);
    for (int entry = spotEntriesFirst; entry < markEntriesFirst; ++entry) {
        setColour(host, entry, spotColour);
    }
    for (int entry = markEntriesFirst; entry < 256; ++entry) {
        setColour(host, entry, markColour);
    }
    for (int entry = 0; entry < cubeColours; ++entry) {
        setColour(host, entry, static_cast<std::int16_t>(entry));
    }
    // Entries 27..63 (overlay colours 27..31, bit 5) stand for the video mode's own default
    // colours; here they show the colour of their number mod 27.
    for (int entry = cubeColours; entry < spotEntriesFirst; ++entry) {
        setColour(host, entry, static_cast<std::int16_t>(entry));
    }
    video.frame.pixels.fill(0);
}

void closeGraphics(Video& video, Host& host) {
    // The flag makes a second close, or one without an open, do nothing.
    if (video.graphicsOn) {
        host.leaveGraphics();
        video.graphicsOn = false;
    }
}

void makeOpaque(const FrameBuffer& frame, Host& host) {
    const int background = frame.pixels[0];
    for (int entry = spotEntriesFirst; entry < 256; ++entry) {
        // The low five bits of an entry are the overlay colour under the layer: entry 69 = 64 + 5
        // and entry 133 = 128 + 5 both stand for colour 5.
        const int overlayColour = entry % 32;
        if (overlayColour != background && overlayColour < cubeColours) {
            setColour(host, entry, static_cast<std::int16_t>(overlayColour));
        }
    }
}

void clearSpots(FrameBuffer& frame) {
    for (auto& pixel : frame.pixels) {
        pixel &= colourMask;
    }
}

void clampCoordinate(std::int16_t& value, std::int16_t low, std::int16_t high) {
    if (value < low) {
        value = low;
    }
    if (value > high) {
        value = high;
    }
}

void fillBox(FrameBuffer& frame, std::int16_t left, std::int16_t top, std::int16_t right,
             std::int16_t bottom) {
    clampCoordinate(left, spotLeftLimit, spotRightLimit);
    clampCoordinate(top, spotTopLimit, spotBottomLimit);
    clampCoordinate(right, spotLeftLimit, spotRightLimit);
    clampCoordinate(bottom, spotTopLimit, spotBottomLimit);
    // A box wholly outside the playing area collapses here too: with left 0 and right 8, both are
    // clamped to 10 and nothing is drawn.
    if (left >= right || top >= bottom) {
        return; // edges that meet draw nothing; so does a reversed box
    }
    for (int y = top; y <= bottom; ++y) {
        auto* row = frame.pixels.data() + y * screenWidth;
        for (int x = left; x <= right; ++x) {
            // OR keeps the overlay colour: a pixel of 5 becomes 69, and covering it a second time
            // changes nothing more.
            row[x] |= spotBit;
        }
    }
}

void drawRifleMark(FrameBuffer& frame, std::int16_t x, std::int16_t y) {
    constexpr std::array<std::array<int, 2>, 9> crossPixels = {{
        {0, 0}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}, {-2, -2}, {2, -2}, {-2, 2}, {2, 2},
    }};
    for (const auto& [dx, dy] : crossPixels) {
        const int px = x + dx;
        const int py = y + dy;
        if (px >= 0 && px < screenWidth && py >= 0 && py < screenHeight) {
            frame.pixels[static_cast<std::size_t>(py * screenWidth + px)] |= markBit;
        }
    }
}

void present(Video& video, Host& host) {
    Picture& display = host.display();
    display = video.frame.pixels;
    // The text goes into the display copy, so the frame never holds it and nothing has to be
    // erased when the message goes out.
    messageStep(video.message, host, display);
    host.show();
}

} // namespace tavolen
