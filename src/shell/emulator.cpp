/*
 * Runs the emulator from start-up to shutdown around its frame loop. runEmulator builds the
 * keyboard, video and console and lends the devices to each frame by reference through
 * ConsoleDevices, so they must outlive the loop. An exception skips the steps after the loop, so
 * the settings are saved on a normal end only.
 */
#include "shell/emulator.h"

#include <memory>

#include "circuit/update.h"
#include "config/config.h"
#include "controls/keymap.h"
#include "shell/settings.h"

namespace tavolen {

void runFrame(Console& console, ConsoleDevices& devices, TraceWriter* trace, std::int64_t frame) {
    // Taken before any work, so the wait at the end counts the frame's own time as part of the
    // tick. The trace row carries the same count.
    const std::int32_t frameStart = devices.host.ticks();
    clearSpots(devices.video.frame);
    updateCircuit(console, devices);
    drawSpots(console, devices);
    if (trace != nullptr) {
        trace->write(frame, frameStart, console);
    }
    present(devices.video, devices.host);
    // Lost ticks are not made up: a frame that overran is followed at once by the next.
    devices.host.waitForTickChange(frameStart);
}

int runEmulator(Host& host, const RunOptions& options, const WarningSink& warn) {
    // Module start-up: configuration, text console, keyboard, message line, spot scales (the
    // scale divisors are constants).
    const ConfigTable config = loadConfig();
    Keyboard keyboard;
    initKeyboard(keyboard);
    auto video = std::make_unique<Video>();
    startMessageLine(video->message, host.ticks());

    host.seedRandom();
    // The settings path is left at its default, controlFileName, which is also where shutdown
    // saves, so knob positions carry over to the next run.
    auto console = std::make_unique<Console>(config, host);
    const KeyMap keyMap = loadKeyMap();
    console->player1.controller.assignKeys(keyMap.keyAt(1), keyMap.keyAt(2), keyMap.keyAt(3),
                                           keyMap.keyAt(4), keyMap.keyAt(5), keyMap.keyAt(6),
                                           keyMap.keyAt(7));
    console->player2.controller.assignKeys(keyMap.keyAt(8), keyMap.keyAt(9), keyMap.keyAt(10),
                                           keyMap.keyAt(11), keyMap.keyAt(12), keyMap.keyAt(13),
                                           keyMap.keyAt(14));
    std::unique_ptr<TraceWriter> trace;
    // Created before the graphics open, so a trace path that cannot be created ends the run before
    // that step.
    if (options.traceFile) {
        trace = std::make_unique<TraceWriter>(*options.traceFile);
    }

    ConsoleDevices devices{config, keyboard, *video, host};
    openGraphics(*video, host, config);
    // With no card named, the console keeps the empty wiring its constructor gave it.
    if (options.cardFile) {
        loadCard(*console, devices, *options.cardFile, warn);
    }
    installKeyboard(keyboard, host);
    const KeyReader keys = devices.keys();
    std::int64_t frame = 0;
    for (;;) {
        runFrame(*console, devices, trace.get(), frame);
        ++frame;
        // Tested after the frame, so at least one runs. With a limit of 3, frames 0, 1 and 2 run
        // and the loop ends when frame reaches 3.
        if (keys.escapePressed() || (options.frameLimit && frame >= *options.frameLimit)) {
            break;
        }
    }

    removeKeyboard(keyboard, host);
    closeGraphics(*video, host);
    saveSettingsFile(*console, controlFileName);
    host.writeLine(titleLine, true);
    host.writeLine(creditsLine, true);
    host.writeLine("", true);
    return 0;
}

} // namespace tavolen
