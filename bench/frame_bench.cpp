// One whole frame of a table-tennis card on the headless host, beside the least a frame costs
// on any host: clearing the 64000 picture bytes, copying them to the display and expanding
// them through the palette to 32-bit pixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "card/card_file.h"
#include "host/headless_host.h"
#include "host/script.h"
#include "shell/console.h"
#include "shell/emulator.h"

namespace tavolen {
namespace {

ConfigTable tableTennisTuning() {
    ConfigTable config;
    for (const char* line : {"HBATCAP=20",      "VBATCAP=20",
                             "HBALLCAP=60",     "VBALLCAP=60",
                             "HDAMPCAP=120",    "VDAMPCAP=120",
                             "RIFLECAP=10",     "WALLCAP=5",
                             "HBATSIZE=100",    "VBATSIZE=800",
                             "HWALLSIZE=100",   "HWALLWIDE=300",
                             "HWALLEARLY=1500", "SMALLWALLPERCENT=50",
                             "BALLSIZE=200",    "BATACC=4",
                             "BATDEC=2",        "ENGACC=4",
                             "ENGDEC=2",        "ENGVIS=1",
                             "TCOLOUR=18",      "COLOUR=26",
                             "AUTO1=1",         "AUTO2=1"}) {
        applyConfigLine(config, line);
    }
    return config;
}

constexpr std::int16_t serveKey = 0x19; // P, player 2's reset key here

// The console as start-up leaves it for a table-tennis card: both players steered by the
// computer, the English curve wired, and player 2 serving once so the ball goes to and fro.
struct TableTennis {
    ConfigTable config = tableTennisTuning();
    HeadlessHost host{HeadlessOptions{
        .startTick = 0, .seed = 1, .script = parseScript("1 key down P\n3 key up P\n", "serve")}};
    Keyboard keyboard;
    Video video;
    Console console{config, host, "/nonexistent/Control.Dat"};
    ConsoleDevices devices{config, keyboard, video, host};

    TableTennis() {
        openGraphics(video, host, config);
        for (const char* line : {"2-4", "6-8-20-22", "35-37", "31-39", "34-30", "42-44"}) {
            wireLine(console, config, line);
        }
        console.player2.controller.resetKey = serveKey;
        installKeyboard(keyboard, host);
    }
};

// A rally lasts until a player misses; the game is set up afresh (untimed) every so many frames
// so that the timed frames are frames of play.
constexpr std::int64_t framesPerGame = 3000;

void BM_TableTennisFrame(benchmark::State& state) {
    auto game = std::make_unique<TableTennis>();
    std::int64_t frame = 0;
    std::int64_t bounces = 0; // changes of latch 30: the ball turned at a player
    bool heading = game->console.latch30;
    for (auto _ : state) {
        if (frame == framesPerGame) {
            state.PauseTiming();
            game = std::make_unique<TableTennis>();
            frame = 0;
            heading = game->console.latch30;
            state.ResumeTiming();
        }
        runFrame(game->console, game->devices, nullptr, frame++);
        if (game->console.latch30 != heading) {
            heading = game->console.latch30;
            ++bounces;
        }
    }
    benchmark::DoNotOptimize(game->host.display().data());
    state.counters["bouncesPer1000Frames"] =
        static_cast<double>(bounces) * 1000 / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TableTennisFrame);

// The baseline: clear the picture, copy it to the display, and expand it through a palette
// of 32-bit colours, as any host must at least do for every frame it shows.
void BM_ClearCopyExpandBaseline(benchmark::State& state) {
    auto frame = std::make_unique<Picture>();
    auto display = std::make_unique<Picture>();
    auto screen = std::make_unique<std::array<std::uint32_t, pictureBytes>>();
    std::array<std::uint32_t, 256> palette{};
    for (std::size_t entry = 0; entry < palette.size(); ++entry) {
        palette[entry] = 0xFF000000u | static_cast<std::uint32_t>(entry * 0x010203u);
    }
    for (auto _ : state) {
        frame->fill(0);
        benchmark::ClobberMemory();
        *display = *frame;
        std::transform(display->begin(), display->end(), screen->begin(),
                       [&palette](std::uint8_t pixel) { return palette[pixel]; });
        benchmark::DoNotOptimize(screen->data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClearCopyExpandBaseline);

} // namespace
} // namespace tavolen

BENCHMARK_MAIN();
