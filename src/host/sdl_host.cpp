#include "host/sdl_host.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <thread>
#include <vector>

#include "host/scancodes.h"

namespace tavolen {

namespace {

constexpr int pictureAspectWidth = 4; // the picture fills a 4:3 area, as on the television
constexpr int pictureAspectHeight = 3;
constexpr std::uint8_t escapeMake = 0x01;
constexpr auto idleStep = std::chrono::milliseconds(1);
// Wakes a little after the tick boundary, so that rounding never lands the check just before it.
constexpr double tickWakeMargin = 0.0002; // seconds
constexpr int screenshotNumberLimit = 100000;

// The 4:3 area of a window that the picture fills; the rest of the window is black bars.
struct Letterbox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

Letterbox letterboxIn(int windowWidth, int windowHeight) {
    Letterbox area;
    area.width = windowWidth;
    area.height = windowWidth * pictureAspectHeight / pictureAspectWidth;
    if (area.height > windowHeight) {
        area.height = windowHeight;
        area.width = windowHeight * pictureAspectWidth / pictureAspectHeight;
    }
    area.x = (windowWidth - area.width) / 2;
    area.y = (windowHeight - area.height) / 2;
    return area;
}

// A window coordinate through the letterbox to a picture pixel; the bars clamp to the edges.
std::int32_t pictureCoordinate(int windowCoordinate, int areaStart, int areaLength, int pixels) {
    const std::int64_t scaled =
        static_cast<std::int64_t>(windowCoordinate - areaStart) * pixels / areaLength;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(scaled, 0, pixels - 1));
}

// Local time of day in seconds, with the fraction, as the BIOS clock counts it from midnight.
double secondsSinceLocalMidnight() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    ::localtime_r(&now.tv_sec, &local);
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
           static_cast<double>(now.tv_nsec) / 1e9;
}

std::string displayUnavailableMessage(const std::string& reason) {
    return "tavolen: cannot open a window (" + reason +
           "); is a display available? --headless runs without one";
}

std::string sdlReason() {
    return std::string("SDL: ") + SDL_GetError();
}

// False when no display can be there: no X or Wayland display named and no graphics device for
// a console driver. Asking SDL then would only add the display libraries' own complaints.
bool displayMayExist() {
    std::error_code ignored;
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return set("SDL_VIDEODRIVER") || set("DISPLAY") || set("WAYLAND_DISPLAY") ||
           std::filesystem::exists("/dev/dri", ignored);
}

// The memory-only drivers, unless the user asked for one by name.
bool invisibleVideoDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) {
        return true;
    }
    const std::string name = driver;
    if (name != "offscreen" && name != "dummy") {
        return false;
    }
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    return requested == nullptr || std::string(requested).find(name) == std::string::npos;
}

} // namespace

struct SdlHost::Window {
    SDL_Window* window = nullptr;
    Picture shown{};   // the picture now on the screen
    bool stale = true; // the screen must be drawn again: new window, resize, expose, fullscreen

    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window() {
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
    }
};

SdlHost::SdlHost(SdlHostOptions options) : options_(std::move(options)) {
    options_.scale = std::max(options_.scale, 1);
}

SdlHost::~SdlHost() {
    leaveGraphics();
    if (sdlUsed_) {
        SDL_Quit();
    }
}

std::int32_t SdlHost::ticks() {
    return ticksSinceMidnight(secondsSinceLocalMidnight());
}

void SdlHost::waitForTickChange(std::int32_t from) {
    for (;;) {
        const double now = secondsSinceLocalMidnight();
        if (ticksSinceMidnight(now) != from) {
            return;
        }
        // Sleep to the next tick boundary. At midnight the time of day falls back to 0 and the
        // count with it, which the next check sees as a change.
        const double nextBoundary = (std::floor(now * ticksPerSecond) + 1.0) / ticksPerSecond;
        const double wait = std::clamp(nextBoundary - now, 0.0, 1.0 / ticksPerSecond);
        std::this_thread::sleep_for(std::chrono::duration<double>(wait + tickWakeMargin));
    }
}

void SdlHost::idle() {
    std::this_thread::sleep_for(idleStep);
}

void SdlHost::enterGraphics() {
    if (window_) {
        return;
    }
    if (!displayMayExist()) {
        throw DisplayUnavailable(
            displayUnavailableMessage("neither DISPLAY nor WAYLAND_DISPLAY is set"));
    }
    // A GPU renderer would scale the picture for free, but without a GPU (Xvfb, remote X) it
    // runs a software rasteriser on every core; the picture is scaled here instead.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    sdlUsed_ = true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw DisplayUnavailable(displayUnavailableMessage(sdlReason()));
    }
    videoStarted_ = true;
    // Without any display SDL settles for a driver that draws into memory; a window nobody can
    // see, that never closes, is worse than the message.
    if (invisibleVideoDriver()) {
        const char* driver = SDL_GetCurrentVideoDriver();
        const std::string message = displayUnavailableMessage(
            driver == nullptr ? std::string("SDL found no video driver")
                              : std::string("SDL found only its ") + driver + " video driver");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStarted_ = false;
        throw DisplayUnavailable(message);
    }

    auto window = std::make_unique<Window>();
    const Uint32 flags = Uint32{SDL_WINDOW_RESIZABLE} |
                         (options_.fullscreen ? Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP} : 0u);
    window->window = SDL_CreateWindow(
        "Tavolen", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screenWidth * options_.scale,
        screenWidth * options_.scale * pictureAspectHeight / pictureAspectWidth, flags);
    // The window's own surface (shared memory on X11): a frame sends only the rows it changed.
    if (window->window == nullptr || SDL_GetWindowSurface(window->window) == nullptr) {
        const std::string message = displayUnavailableMessage(sdlReason());
        window.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStarted_ = false;
        throw DisplayUnavailable(message);
    }
    SDL_SetWindowMinimumSize(window->window, screenWidth,
                             screenWidth * pictureAspectHeight / pictureAspectWidth);
    // The rifle's aim mark is the pointer; typed text is never read, so no input method either.
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StopTextInput();
    window_ = std::move(window);
    paletteChanged_ = true;
}

void SdlHost::leaveGraphics() {
    window_.reset();
    if (videoStarted_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStarted_ = false;
    }
}

void SdlHost::setPaletteEntry(int entry, int red, int green, int blue) {
    if (entry < 0 || entry > 255) {
        return;
    }
    const auto before = palette_.entries[static_cast<std::size_t>(entry)];
    palette_.set(entry, red, green, blue);
    if (palette_.entries[static_cast<std::size_t>(entry)] != before) {
        paletteChanged_ = true;
    }
}

Picture& SdlHost::display() {
    return display_;
}

void SdlHost::show() {
    if (!window_) {
        return;
    }
    Window& w = *window_;
    const bool redrawAll = w.stale || paletteChanged_;
    // A frame that changed nothing costs nothing: most frames of a resting picture end here.
    if (!redrawAll && w.shown == display_) {
        return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(w.window);
    if (surface == nullptr || surface->w <= 0 || surface->h <= 0) {
        return;
    }
    const Letterbox area = letterboxIn(surface->w, surface->h);
    if (area.width <= 0 || area.height <= 0) {
        return;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        return;
    }
    if (redrawAll) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0)); // the bars
    }

    // Four-byte surfaces take the colours straight; others get ARGB rows converted by SDL.
    const bool direct = surface->format->BytesPerPixel == 4;
    std::array<std::uint32_t, 256> colour{};
    for (std::size_t pixel = 0; pixel < colour.size(); ++pixel) {
        const auto rgb = palette_.rgb(static_cast<std::uint8_t>(pixel));
        colour[pixel] = direct ? SDL_MapRGB(surface->format, rgb[0], rgb[1], rgb[2])
                               : 0xFF000000u | (std::uint32_t{rgb[0]} << 16) |
                                     (std::uint32_t{rgb[1]} << 8) | std::uint32_t{rgb[2]};
    }
    // Nearest neighbour: each window column and row of the area shows one picture pixel.
    std::vector<int> sourceColumn(static_cast<std::size_t>(area.width));
    for (int x = 0; x < area.width; ++x) {
        sourceColumn[static_cast<std::size_t>(x)] = x * screenWidth / area.width;
    }
    std::vector<std::uint32_t> row(static_cast<std::size_t>(area.width));
    std::vector<SDL_Rect> changed;
    const int bytesPerPixel = surface->format->BytesPerPixel;
    int pictureRow = -1;
    for (int y = 0; y < area.height; ++y) {
        const int sourceRow = y * screenHeight / area.height;
        const std::size_t start = static_cast<std::size_t>(sourceRow) * screenWidth;
        if (!redrawAll &&
            std::equal(display_.begin() + static_cast<std::ptrdiff_t>(start),
                       display_.begin() + static_cast<std::ptrdiff_t>(start + screenWidth),
                       w.shown.begin() + static_cast<std::ptrdiff_t>(start))) {
            continue;
        }
        if (sourceRow != pictureRow) {
            for (int x = 0; x < area.width; ++x) {
                row[static_cast<std::size_t>(x)] =
                    colour[display_[start + static_cast<std::size_t>(
                                                sourceColumn[static_cast<std::size_t>(x)])]];
            }
            pictureRow = sourceRow;
        }
        auto* target = static_cast<std::uint8_t*>(surface->pixels) +
                       static_cast<std::ptrdiff_t>(area.y + y) * surface->pitch +
                       static_cast<std::ptrdiff_t>(area.x) * bytesPerPixel;
        if (direct) {
            std::memcpy(target, row.data(), row.size() * sizeof row[0]);
        } else {
            SDL_ConvertPixels(area.width, 1, SDL_PIXELFORMAT_ARGB8888, row.data(), area.width * 4,
                              surface->format->format, target, surface->pitch);
        }
        // Neighbouring changed rows go to the screen as one rectangle.
        if (!changed.empty() && changed.back().y + changed.back().h == area.y + y) {
            ++changed.back().h;
        } else {
            changed.push_back(SDL_Rect{area.x, area.y + y, area.width, 1});
        }
    }
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    if (redrawAll) {
        SDL_UpdateWindowSurface(w.window);
    } else if (!changed.empty()) {
        SDL_UpdateWindowSurfaceRects(w.window, changed.data(), static_cast<int>(changed.size()));
    }
    w.shown = display_;
    w.stale = false;
    paletteChanged_ = false;
}

void SdlHost::installScanCodeHandler(ScanCodeHandler* handler) {
    handler_ = handler;
}

void SdlHost::deliver(std::uint8_t scanByte) {
    if (handler_ != nullptr) {
        handler_->scanByte(scanByte);
    }
}

void SdlHost::pumpInput() {
    if (window_) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            handleEvent(event);
        }
    }
    // A closed window holds Escape down for good, so the run ends at the next frame's test
    // even if the keyboard handler is installed only later.
    if (closeRequested_) {
        deliver(escapeMake);
    }
}

void SdlHost::handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        closeRequested_ = true;
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            closeRequested_ = true;
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            window_->stale = true;
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SDL_Keysym& key = event.key.keysym;
        const bool pressed = event.type == SDL_KEYDOWN;
        // The host's own keys act once per press, not on the typematic repeat. They still
        // reach the keyboard handler below, like every other key.
        if (pressed && event.key.repeat == 0) {
            const bool enter =
                key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER;
            if (key.scancode == SDL_SCANCODE_F11 || (enter && (key.mod & KMOD_ALT) != 0)) {
                toggleFullscreen();
            } else if (key.scancode == SDL_SCANCODE_F12) {
                writeScreenshot();
            }
        }
        // A repeated press sends the make code again, as the keyboard's typematic repeat does.
        for (const std::uint8_t byte : setOneBytes(key.scancode, pressed)) {
            deliver(byte);
        }
        break;
    }
    default:
        break;
    }
}

void SdlHost::toggleFullscreen() {
    const bool fullscreen = (SDL_GetWindowFlags(window_->window) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_->window,
                            fullscreen ? 0u : Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP});
    window_->stale = true;
}

void SdlHost::writeScreenshot() const {
    // The first free number: creating the file exclusively claims it, so two runs in one
    // directory never write over each other's pictures.
    for (int number = 1; number < screenshotNumberLimit; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "tavolen-shot-%03d.png", number);
        const int claimed = ::open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (claimed < 0 && errno == EEXIST) {
            continue;
        }
        if (claimed < 0) {
            std::cerr << "tavolen: cannot write screenshot " << name << ": " << std::strerror(errno)
                      << '\n';
            return;
        }
        ::close(claimed);
        if (writePicturePng(name, display_, palette_)) {
            std::cerr << "Screenshot written to " << name << '\n';
        } else {
            std::error_code ignored;
            std::filesystem::remove(name, ignored);
            std::cerr << "tavolen: cannot write screenshot " << name << '\n';
        }
        return;
    }
    std::cerr << "tavolen: no free screenshot name left\n";
}

void SdlHost::resetMouse() {
}

MouseState SdlHost::readMouse() {
    pumpInput();
    if (!window_) {
        return mouse_;
    }
    int x = 0;
    int y = 0;
    const Uint32 buttons = SDL_GetMouseState(&x, &y);
    mouse_.buttons = static_cast<std::uint16_t>(((buttons & SDL_BUTTON_LMASK) != 0 ? 1u : 0u) |
                                                ((buttons & SDL_BUTTON_RMASK) != 0 ? 2u : 0u));
    // Away from the window the pointer keeps the last place it had over the picture.
    if (SDL_GetMouseFocus() == window_->window) {
        int windowWidth = 0;
        int windowHeight = 0;
        SDL_GetWindowSize(window_->window, &windowWidth, &windowHeight);
        const Letterbox area = letterboxIn(windowWidth, windowHeight);
        if (area.width > 0 && area.height > 0) {
            mouse_.x = pictureCoordinate(x, area.x, area.width, screenWidth);
            mouse_.y = pictureCoordinate(y, area.y, area.height, screenHeight);
        }
    }
    return mouse_;
}

void SdlHost::writeLine(std::string_view text, bool yellow) {
    writeConsoleLine(text, yellow);
}

void SdlHost::seedRandom() {
    if (options_.seed) {
        random_.seed(*options_.seed);
    } else {
        random_.seedFromTimeOfDay();
    }
}

std::int32_t SdlHost::random(std::int32_t bound) {
    return random_.below(bound);
}

} // namespace tavolen
