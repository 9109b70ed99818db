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
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <thread>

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

std::string displayUnavailableMessage(const char* sdlError) {
    return std::string("tavolen: cannot open a window (SDL: ") + sdlError +
           "); is a display available? --headless runs without one";
}

} // namespace

struct SdlHost::Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    Picture shown{};   // the picture now on the screen
    bool stale = true; // the screen must be drawn again: new window, resize, expose, fullscreen

    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window() {
        if (texture != nullptr) {
            SDL_DestroyTexture(texture);
        }
        if (renderer != nullptr) {
            SDL_DestroyRenderer(renderer);
        }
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

std::int32_t SdlHost::ticks() { return ticksSinceMidnight(secondsSinceLocalMidnight()); }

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

void SdlHost::idle() { std::this_thread::sleep_for(idleStep); }

void SdlHost::enterGraphics() {
    if (window_) {
        return;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        throw DisplayUnavailable(displayUnavailableMessage(SDL_GetError()));
    }
    videoStarted_ = true;
    sdlUsed_ = true;

    auto window = std::make_unique<Window>();
    const Uint32 flags = Uint32{SDL_WINDOW_RESIZABLE} |
                         (options_.fullscreen ? Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP} : 0u);
    window->window =
        SDL_CreateWindow("Tavolen", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         screenWidth * options_.scale,
                         screenWidth * options_.scale * pictureAspectHeight / pictureAspectWidth,
                         flags);
    if (window->window != nullptr) {
        window->renderer = SDL_CreateRenderer(window->window, -1, 0);
    }
    if (window->renderer != nullptr) {
        window->texture = SDL_CreateTexture(window->renderer, SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_STREAMING, screenWidth, screenHeight);
    }
    if (window->texture == nullptr) {
        const std::string message = displayUnavailableMessage(SDL_GetError());
        window.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStarted_ = false;
        throw DisplayUnavailable(message);
    }
    SDL_SetWindowMinimumSize(window->window, screenWidth, screenWidth * pictureAspectHeight /
                                                              pictureAspectWidth);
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

Picture& SdlHost::display() { return display_; }

void SdlHost::show() {
    if (!window_) {
        return;
    }
    Window& w = *window_;
    // A frame that changed nothing costs nothing: most frames of a resting picture end here.
    if (!w.stale && !paletteChanged_ && w.shown == display_) {
        return;
    }
    std::array<std::uint32_t, 256> argb{};
    for (std::size_t pixel = 0; pixel < argb.size(); ++pixel) {
        const auto rgb = palette_.rgb(static_cast<std::uint8_t>(pixel));
        argb[pixel] = 0xFF000000u | (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) |
                      std::uint32_t{rgb[2]};
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(w.texture, nullptr, &pixels, &pitch) != 0) {
        return;
    }
    for (int y = 0; y < screenHeight; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                                     static_cast<std::ptrdiff_t>(y) * pitch);
        const std::uint8_t* source = display_.data() + static_cast<std::ptrdiff_t>(y) * screenWidth;
        for (int x = 0; x < screenWidth; ++x) {
            row[x] = argb[source[x]];
        }
    }
    SDL_UnlockTexture(w.texture);

    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(w.renderer, &outputWidth, &outputHeight);
    const Letterbox area = letterboxIn(outputWidth, outputHeight);
    const SDL_Rect target{area.x, area.y, area.width, area.height};
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    SDL_RenderClear(w.renderer);
    SDL_RenderCopy(w.renderer, w.texture, nullptr, &target);
    SDL_RenderPresent(w.renderer);

    w.shown = display_;
    w.stale = false;
    paletteChanged_ = false;
}

void SdlHost::installScanCodeHandler(ScanCodeHandler* handler) { handler_ = handler; }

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
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        window_->stale = true;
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
    SDL_SetWindowFullscreen(window_->window, fullscreen ? 0u : Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP});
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
            std::cerr << "tavolen: cannot write screenshot " << name << ": "
                      << std::strerror(errno) << '\n';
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

void SdlHost::resetMouse() {}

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

void SdlHost::writeLine(std::string_view text, bool yellow) { writeConsoleLine(text, yellow); }

void SdlHost::seedRandom() {
    if (options_.seed) {
        random_.seed(*options_.seed);
    } else {
        random_.seedFromTimeOfDay();
    }
}

std::int32_t SdlHost::random(std::int32_t bound) { return random_.below(bound); }

} // namespace tavolen
