// The headless runner: no window and no real time. The clock advances one tick per frame wait
// and one per idle turn, input comes from the script, and shots are written as PNG files, so a
// card and a script give the same run on every machine.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/host.h"
#include "host/picture_png.h"
#include "host/script.h"

namespace tavolen {

struct HeadlessOptions {
    std::int32_t startTick = 0;
    std::optional<std::uint32_t> seed;
    std::vector<ScriptCommand> script;
};

class HeadlessHost final : public Host {
  public:
    explicit HeadlessHost(HeadlessOptions options);

    std::int32_t ticks() override;
    void waitForTickChange(std::int32_t from) override;
    void idle() override;
    void enterGraphics() override {}
    void leaveGraphics() override {}
    void setPaletteEntry(int entry, int red, int green, int blue) override;
    Picture& display() override { return display_; }
    void show() override; // writes the shots that have come due
    // Key commands due before a handler is installed are lost, as the table is cleared then.
    void installScanCodeHandler(ScanCodeHandler* handler) override;
    void pumpInput() override;
    void resetMouse() override {} // moves nothing
    MouseState readMouse() override;
    void writeLine(std::string_view text, bool yellow) override;
    void seedRandom() override;
    std::int32_t random(std::int32_t bound) override;

    const DacPalette& palette() const { return palette_; }

  private:
    void applyDueCommands();
    std::int64_t clock_; // ticks since the start of the run's first day, never wrapped
    std::optional<std::uint32_t> seed_;
    std::vector<ScriptCommand> script_;
    std::vector<bool> applied_;    // per script line: taken effect (or written, for a shot)
    std::size_t firstPending_ = 0; // every line before it has taken effect
    ScanCodeHandler* handler_ = nullptr;
    MouseState mouse_;
    Picture display_{};
    DacPalette palette_;
    RandomGenerator random_;
};

} // namespace tavolen
