/*
 * Runs the console on a counter instead of a timer and feeds it scripted input. Frame waits and
 * idle turns push the clock on; keyboard and mouse calls then apply the input commands whose tick
 * has been reached, while shots wait for `show`, which writes the picture as it stands at that
 * moment. `applied_` makes a command act only once, and `firstPending_` lets both scans skip the
 * finished start of the script.
 */
#include "host/headless_host.h"


namespace tavolen {

HeadlessHost::HeadlessHost(HeadlessOptions options)
    : clock_(options.startTick), seed_(options.seed), script_(std::move(options.script)) {
    applied_.assign(script_.size(), false);
}

// Only the reported count wraps: a clock of 1573040 reads as 0. Script ticks are compared with the
// unwrapped clock, so they can lie beyond midnight.
std::int32_t HeadlessHost::ticks() { return static_cast<std::int32_t>(clock_ % ticksPerDay); }

void HeadlessHost::waitForTickChange(std::int32_t from) {
    if (ticks() == from) {
        ++clock_;
    }
}

void HeadlessHost::idle() { ++clock_; }

void HeadlessHost::setPaletteEntry(int entry, int red, int green, int blue) {
    palette_.set(entry, red, green, blue);
}

void HeadlessHost::show() {
    for (std::size_t i = firstPending_; i < script_.size(); ++i) {
        const ScriptCommand& shot = script_[i];
        if (applied_[i] || shot.kind != ScriptCommand::Kind::shot || shot.tick > clock_) {
            continue;
        }
        applied_[i] = true;
        if (!writePicturePng(shot.file, display_, palette_)) {
            throw RuntimeError(errorDiskWrite, shot.file + " (shot)");
        }
    }
}

void HeadlessHost::installScanCodeHandler(ScanCodeHandler* handler) {
    // Commands already due go to the outgoing handler, or are lost if there is none, before the
    // new one takes over.
    applyDueCommands();
    handler_ = handler;
}

void HeadlessHost::pumpInput() { applyDueCommands(); }

MouseState HeadlessHost::readMouse() {
    applyDueCommands();
    return mouse_;
}

void HeadlessHost::writeLine(std::string_view text, bool yellow) { writeConsoleLine(text, yellow); }

void HeadlessHost::seedRandom() {
    if (seed_) {
        random_.seed(*seed_);
    } else {
        random_.seedFromTimeOfDay();
    }
}

std::int32_t HeadlessHost::random(std::int32_t bound) { return random_.below(bound); }

void HeadlessHost::applyDueCommands() {
    constexpr std::uint8_t breakBit = 0x80;
    // Every due command, in the order of the file; shots wait for the next present.
    for (std::size_t i = firstPending_; i < script_.size(); ++i) {
        const ScriptCommand& command = script_[i];
        if (applied_[i] || command.tick > clock_ || command.kind == ScriptCommand::Kind::shot) {
            continue;
        }
        applied_[i] = true;
        switch (command.kind) {
        case ScriptCommand::Kind::key:
            if (handler_ != nullptr) {
                // Scan code 1Eh is sent as 1Eh when pressed and as 9Eh when released.
                handler_->scanByte(command.down ? command.scanCode
                                                : static_cast<std::uint8_t>(command.scanCode | breakBit));
            }
            break;
        case ScriptCommand::Kind::mouse:
            mouse_.x = command.x;
            mouse_.y = command.y;
            break;
        case ScriptCommand::Kind::button:
            if (command.down) {
                mouse_.buttons = static_cast<std::uint16_t>(mouse_.buttons | command.button);
            } else {
                mouse_.buttons = static_cast<std::uint16_t>(mouse_.buttons & ~command.button);
            }
            break;
        case ScriptCommand::Kind::shot:
            break;
        }
    }
    // The start moves only over an unbroken run of finished commands. With ticks 10, 50, 20 at
    // clock 20, the first and third are done, but the start stays at the second until tick 50.
    while (firstPending_ < script_.size() && applied_[firstPending_]) {
        ++firstPending_;
    }
}

} // namespace tavolen
