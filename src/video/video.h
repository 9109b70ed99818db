// The picture: the palette laid out so each combination of layers shows the right colour by
// itself, the spot and aim-mark drawing, the opaque-overlay palette change, and the per-frame
// copy to the display with the message line over it.
#pragma once

#include <array>
#include <cstdint>

#include "config/config.h"
#include "host/host.h"
#include "video/frame_buffer.h"
#include "video/message_line.h"

namespace tavolen {

// Palette entries of the layers.
constexpr int spotEntriesFirst = 64;  // 64..127: spot bit set, mark bit clear
constexpr int markEntriesFirst = 128; // 128..255: mark bit set
constexpr int cubeColours = 27;       // 3 x 3 x 3 colour cube, n = 9 r + 3 g + b

// The playing area that spots may cover.
constexpr std::int16_t spotLeftLimit = 10;
constexpr std::int16_t spotRightLimit = 308;
constexpr std::int16_t spotTopLimit = 5;
constexpr std::int16_t spotBottomLimit = 195;

struct Video {
    FrameBuffer frame;
    MessageLine message;
    bool graphicsOn = false;
};

struct DacColour {
    std::int16_t red = 0;
    std::int16_t green = 0;
    std::int16_t blue = 0;
};

// The DAC levels of a colour number. Each base-3 digit picks 0, 32 or 63; a number outside
// 0..26, negative included, shows the colour of that number taken mod 27 into 0..26.
DacColour colourLevels(std::int16_t colourNumber);
void setColour(Host& host, int entry, std::int16_t colourNumber);

// Enters graphics, loads the layered palette (spots in COLOUR, the mark in TCOLOUR) and clears
// the picture to overlay colour 0.
void openGraphics(Video& video, Host& host, const ConfigTable& config);
void closeGraphics(Video& video, Host& host);

// Spots and the mark take the overlay's own colour wherever it differs from the background,
// the colour of the top-left pixel at the time of the call.
void makeOpaque(const FrameBuffer& frame, Host& host);

// Removes last frame's spot and mark bits; the overlay colours stay.
void clearSpots(FrameBuffer& frame);

void clampCoordinate(std::int16_t& value, std::int16_t low, std::int16_t high);

// Sets the spot bit over a box, both edges included, clipped to the playing area. A box whose
// clamped edges meet, or that is reversed, draws nothing.
void fillBox(FrameBuffer& frame, std::int16_t left, std::int16_t top, std::int16_t right,
             std::int16_t bottom);

// The aim mark: a diagonal cross five pixels wide and high around (x, y). Pixels beyond the
// picture's edges are left out, never wrapped to the other side.
void drawRifleMark(FrameBuffer& frame, std::int16_t x, std::int16_t y);

// Copies the frame to the display, draws and expires the message line, and shows it.
void present(Video& video, Host& host);

} // namespace tavolen
