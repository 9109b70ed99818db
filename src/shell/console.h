// The console itself: its spots, the inserted card's wiring, the latches, the reset flags, the
// spot enables and the wall trim, all held by value for the whole run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "card/wiring.h"
#include "config/config.h"
#include "controls/keyboard.h"
#include "host/host.h"
#include "spots/rifle.h"
#include "spots/spot.h"
#include "video/video.h"

namespace tavolen {

constexpr std::string_view controlFileName = "Control.Dat";

struct Console {
    PlayerSpot player1;
    PlayerSpot player2;
    BallSpot ball;
    WallSpot wall;
    RifleSpot rifle;
    CardWiring wiring;
    bool reset1Held = false; // player 1's reset key, sampled each frame
    bool reset2Held = false;
    bool latch30 = false; // pin 30 low while set; also picks whose English steers the ball
    bool latch36 = false; // pin 36 low while set
    bool latch23 = false; // pin 23 low while set, and its whole ring with it
    bool player1On = false;
    bool player2On = false;
    bool rifleOn = false;
    bool ballOn = false;
    bool wallOn = false;
    std::int16_t wallTrim = 100; // percent; 100 puts the wall at the centre

    // Builds the members in the console's order, then reads the saved knob settings when the
    // settings file can be opened.
    Console(const ConfigTable& config, Host& host,
            const std::filesystem::path& settingsFile = controlFileName);
};

// What the console drives from one frame to the next besides itself.
struct ConsoleDevices {
    const ConfigTable& config;
    Keyboard& keyboard;
    Video& video;
    Host& host;

    KeyReader keys() const { return KeyReader{keyboard, host}; }
};

} // namespace tavolen
