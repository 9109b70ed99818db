// The real window under a private X server, driven by real X key and pointer events: the digit
// key 2 reaches the keyboard handler as set-1 code 3 (the speed goes up a step), the pointer
// moves the rifle through the letterbox, F12 writes a screenshot and Escape ends the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "xvfb_support.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// The trace lines written so far; a line still being written is left out.
std::vector<std::vector<std::string>> completeTraceRows(const ScratchDir& dir) {
    std::string text = dir.read("trace.csv");
    text.erase(text.find_last_of('\n') == std::string::npos ? 0 : text.find_last_of('\n') + 1);
    return readCsv(text);
}

// The values of a few trace columns, one entry per frame.
struct TraceFrame {
    int speed = 0;
    int rifleLeft = 0;
    int rifleTop = 0;
};

std::vector<TraceFrame> traceFrames(const std::vector<std::vector<std::string>>& rows) {
    std::vector<TraceFrame> frames;
    if (rows.empty()) {
        return frames;
    }
    const auto& header = rows.front();
    const auto column = [&](const std::string& name) {
        const auto it = std::find(header.begin(), header.end(), name);
        return it == header.end() ? -1 : static_cast<int>(it - header.begin());
    };
    const int speed = column("speed");
    const int left = column("rifleLeft");
    const int top = column("rifleTop");
    if (speed < 0 || left < 0 || top < 0) {
        return frames;
    }
    const auto field = [](const std::vector<std::string>& row, int index) {
        return index < static_cast<int>(row.size())
                   ? std::stoi(row[static_cast<std::size_t>(index)])
                   : -1;
    };
    for (std::size_t i = 1; i < rows.size(); ++i) {
        frames.push_back({.speed = field(rows[i], speed),
                          .rifleLeft = field(rows[i], left),
                          .rifleTop = field(rows[i], top)});
    }
    return frames;
}

std::optional<std::size_t> firstFrameAimedAt(const std::vector<TraceFrame>& frames, int left,
                                             int top, std::size_t from = 0) {
    for (std::size_t i = from; i < frames.size(); ++i) {
        if (frames[i].rifleLeft == left && frames[i].rifleTop == top) {
            return i;
        }
    }
    return std::nullopt;
}

int shellValue(const std::string& shellText, const std::string& name) {
    const auto at = shellText.find(name + "=");
    return at == std::string::npos ? -1 : std::stoi(shellText.substr(at + name.size() + 1));
}

// Holds a key for several frames: the frame loop reads the key table once a frame, so a press
// shorter than a frame may pass unseen.
void holdKey(const Xdotool& xdotool, const std::string& key) {
    ASSERT_EQ(xdotool.run({"keydown", key}).exitCode, 0) << key;
    std::this_thread::sleep_for(600ms);
    ASSERT_EQ(xdotool.run({"keyup", key}).exitCode, 0) << key;
}

TEST(SdlWindow, RealKeysPointerScreenshotAndEscapeUnderXvfb) {
    const std::string xvfbProgram = findProgram("Xvfb");
    const std::string xdotoolProgram = findProgram("xdotool");
    if (xvfbProgram.empty() || xdotoolProgram.empty()) {
        GTEST_SKIP() << "Xvfb and xdotool are needed for the window test";
    }
    ScratchDir dir;
    dir.write("TAVOLEN.INI", standardIni());
    dir.write("card.txt", "2-4\r\n6-24\r\n"); // a card with the rifle on
    // Under the leak checker: SDL opens D-Bus, whose global state lives until dbus_shutdown,
    // which SDL leaves to the application; that one library's leak is not ours to report.
    dir.write("leaks.supp", "leak:libdbus-1.so\n");
    XvfbServer server(xvfbProgram);
    const Xdotool xdotool(xdotoolProgram, server, dir.path());
    ChildProcess tavolen(TAVOLEN_BINARY, {"--trace", "trace.csv", "card.txt"}, dir.path(),
                         {server.environment(), "SDL_VIDEODRIVER=x11",
                          "LSAN_OPTIONS=suppressions=" + (dir / "leaks.supp").string()},
                         dir / "out.txt", dir / "err.txt");
    const auto diagnostics = [&] {
        return "\nstdout: " + dir.read("out.txt") + "\nstderr: " + dir.read("err.txt");
    };

    const RunResult found =
        xdotool.run({"search", "--sync", "--onlyvisible", "--name", "^Tavolen$"}, 60);
    ASSERT_EQ(found.exitCode, 0) << "no window appeared" << found.err << diagnostics();
    const std::string window = found.out.substr(0, found.out.find('\n'));
    const RunResult geometry = xdotool.run({"getwindowgeometry", "--shell", window});
    ASSERT_EQ(geometry.exitCode, 0) << geometry.err;
    const int width = shellValue(geometry.out, "WIDTH");
    const int height = shellValue(geometry.out, "HEIGHT");
    EXPECT_EQ(width, 960) << "default window, scale 3";
    EXPECT_EQ(height, 720) << "default window, scale 3";
    ASSERT_EQ(xdotool.run({"windowfocus", window}).exitCode, 0);

    // Key presses count only once the keyboard handler is in, when the frames run. The waits
    // below end early when the trace is written frame by frame, and simply pass otherwise.
    waitUntil([&] { return traceFrames(completeTraceRows(dir)).size() >= 5; }, 10s);

    holdKey(xdotool, "2"); // the digit key 2 raises the ball speed by 10

    // A fifth into the 4:3 area is picture pixel (64, 40): rifle targets 1240 and 1240, so the
    // aim point settles at (62, 38).
    ASSERT_EQ(xdotool
                  .run({"mousemove", "--window", window, std::to_string(width / 5),
                        std::to_string(height / 5)})
                  .exitCode,
              0);
    waitUntil(
        [&] { return firstFrameAimedAt(traceFrames(completeTraceRows(dir)), 62, 38).has_value(); },
        20s);
    // The centre is picture pixel (160, 100): targets 3100 and 3100, aim point (155, 96).
    ASSERT_EQ(xdotool
                  .run({"mousemove", "--window", window, std::to_string(width / 2),
                        std::to_string(height / 2)})
                  .exitCode,
              0);
    waitUntil(
        [&] {
            const auto frames = traceFrames(completeTraceRows(dir));
            return !frames.empty() && frames.back().rifleLeft == 155 &&
                   frames.back().rifleTop == 96;
        },
        20s);

    ASSERT_EQ(xdotool.run({"key", "F12"}).exitCode, 0);
    std::optional<Shot> shot;
    waitUntil(
        [&] {
            try {
                shot = readShot(dir / "tavolen-shot-001.png");
                return true;
            } catch (const std::exception&) {
                return false; // not there yet, or still being written
            }
        },
        20s);

    holdKey(xdotool, "Escape");
    const std::optional<int> exitCode = tavolen.waitForExit(30s);
    ASSERT_TRUE(exitCode.has_value()) << "Escape did not end the run" << diagnostics();
    EXPECT_EQ(*exitCode, 0) << diagnostics();
    const std::string out = dir.read("out.txt");
    EXPECT_NE(out.find("Tavolen version RC5 (29-11-99)"), std::string::npos) << diagnostics();
    EXPECT_EQ(out.find("tavolen-shot"), std::string::npos) << "the screenshot keeps stdout clean";

    // The key: speed 100 at the start, 110 after the press, and no second step.
    const auto frames = traceFrames(readCsv(dir.read("trace.csv")));
    ASSERT_FALSE(frames.empty()) << "no trace" << diagnostics();
    EXPECT_EQ(frames.front().speed, 100);
    const auto raised = std::find_if(frames.begin(), frames.end(),
                                     [](const TraceFrame& f) { return f.speed != 100; });
    ASSERT_NE(raised, frames.end()) << "the key press never reached the console";
    EXPECT_EQ(raised->speed, 110);
    EXPECT_TRUE(
        std::all_of(raised, frames.end(), [](const TraceFrame& f) { return f.speed == 110; }));

    // The pointer: the aim point reached the fifth, later the centre, and stayed there.
    const auto atFifth = firstFrameAimedAt(frames, 62, 38);
    ASSERT_TRUE(atFifth.has_value()) << "the aim point never reached (62, 38)";
    EXPECT_GT(*atFifth, static_cast<std::size_t>(raised - frames.begin()));
    ASSERT_TRUE(firstFrameAimedAt(frames, 155, 96, *atFifth).has_value())
        << "the aim point never reached (155, 96)";
    EXPECT_EQ(frames.back().rifleLeft, 155);
    EXPECT_EQ(frames.back().rifleTop, 96);

    // The screenshot: the 320 x 200 picture, with the aim mark's diagonal cross in TCOLOUR 18
    // (red) at (155, 96) and the pixels beside its centre not part of it.
    ASSERT_TRUE(shot.has_value()) << "F12 wrote no tavolen-shot-001.png" << diagnostics();
    EXPECT_FALSE(dir.exists("tavolen-shot-002.png"));
    ASSERT_EQ(shot->width, 320);
    ASSERT_EQ(shot->height, 200);
    const std::array<std::uint8_t, 3> red{255, 0, 0};
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{
             {155, 96}, {154, 95}, {156, 95}, {154, 97}, {156, 97}, {153, 94}, {157, 98}}) {
        EXPECT_EQ(shot->at(x, y), red) << "aim mark pixel " << x << ", " << y;
    }
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{156, 96}, {155, 97}}) {
        EXPECT_NE(shot->at(x, y), red) << "beside the aim mark " << x << ", " << y;
    }
}

} // namespace
} // namespace e2e
