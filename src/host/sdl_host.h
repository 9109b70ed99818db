// The SDL window: a 4:3 letterboxed picture of the 320 x 200 display, the PC keyboard as set-1
// scan codes by physical key, the pointer as the mouse driver, and the real BIOS tick clock.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "host/host.h"
#include "host/picture_png.h"

union SDL_Event;

namespace tavolen {

struct SdlHostOptions {
    int scale = 3;                     // window of 320 * scale x 240 * scale
    bool fullscreen = false;           // start in fullscreen
    std::optional<std::uint32_t> seed; // --seed; otherwise the time of day
};

// No display could be opened: main prints the message on one line and exits non-zero.
struct DisplayUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class SdlHost final : public Host {
  public:
    explicit SdlHost(SdlHostOptions options);
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    std::int32_t ticks() override;
    void waitForTickChange(std::int32_t from) override;
    void idle() override;
    void enterGraphics() override; // opens the window; throws DisplayUnavailable without a display
    void leaveGraphics() override; // closes the window
    void setPaletteEntry(int entry, int red, int green, int blue) override;
    Picture& display() override;
    void show() override;
    void installScanCodeHandler(ScanCodeHandler* handler) override;
    void pumpInput() override;
    void resetMouse() override;
    MouseState readMouse() override;
    void writeLine(std::string_view text, bool yellow) override;
    void seedRandom() override;
    std::int32_t random(std::int32_t bound) override;

  private:
    struct Window; // SDL objects stay out of this header
    void handleEvent(const SDL_Event& event);
    void deliver(std::uint8_t scanByte);
    void toggleFullscreen();
    void writeScreenshot() const;

    SdlHostOptions options_;
    std::unique_ptr<Window> window_; // present from enterGraphics to leaveGraphics
    bool videoStarted_ = false;      // SDL's video subsystem is up
    bool sdlUsed_ = false;           // SDL was started at least once, so SDL_Quit is due
    Picture display_{};
    DacPalette palette_;
    bool paletteChanged_ = true; // since the last show
    ScanCodeHandler* handler_ = nullptr;
    bool closeRequested_ = false; // the window was closed: Escape is held from now on
    MouseState mouse_;
    RandomGenerator random_;
};

} // namespace tavolen
