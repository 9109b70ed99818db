// What the console's core asks of the machine it runs on: the BIOS tick clock, the VGA display
// and its DAC, the keyboard controller, the mouse driver, the text console, the random
// generator, DOS files and the run-time errors that end the program. The core includes no other
// platform header; the SDL window and the headless runner are two implementations of `Host`.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tavolen {

constexpr int screenWidth = 320;  // pixels of a picture row
constexpr int screenHeight = 200; // rows of the picture
constexpr std::size_t pictureBytes = 64000;
using Picture = std::array<std::uint8_t, pictureBytes>;

// BIOS timer: 1193182 / 65536 ticks a second, counted from local midnight.
constexpr std::int32_t ticksPerDay = 1573040; // the count runs 0 .. 1573039, then back to 0
constexpr double ticksPerSecond = 1193182.0 / 65536.0;

// Run-time error numbers, as the console's DOS run-time reports them.
constexpr int errorFileNotFound = 2;
constexpr int errorAccessDenied = 5;
constexpr int errorReadPastEnd = 100;
constexpr int errorDiskWrite = 101;
constexpr int errorInvalidNumber = 106;
constexpr int errorHeapExhausted = 203;

// A run-time error unwinds to main, which closes the window, prints
// "Runtime error N at PLACE" and exits with N.
struct RuntimeError : std::runtime_error {
    RuntimeError(int number, std::string place);
    int number;
    std::string place;
};

// Set-1 scan code bytes from the keyboard controller: make codes 00h..7Fh, break codes with the
// top bit set, E0h before extended keys.
class ScanCodeHandler {
  public:
    virtual void scanByte(std::uint8_t byte) = 0;

  protected:
    ~ScanCodeHandler() = default;
};

// The mouse driver's answer to "get position and button status".
struct MouseState {
    std::uint16_t buttons = 0; // bit 0 left, bit 1 right
    std::int32_t x = 160;      // pointer, in 320 x 200 picture pixels (may exceed the picture)
    std::int32_t y = 100;
};

class Host {
  public:
    virtual ~Host() = default;

    // Clock.
    virtual std::int32_t ticks() = 0;
    // Returns once ticks() differs from `from`; sleeps meanwhile, never spins.
    virtual void waitForTickChange(std::int32_t from) = 0;
    // One turn of a loop that polls the keys while the frame stands still (about 1 ms).
    virtual void idle() = 0;

    // Display.
    virtual void enterGraphics() = 0;
    virtual void leaveGraphics() = 0;
    // Loads one palette entry; red, green and blue on the DAC's 6-bit scale 0..63.
    virtual void setPaletteEntry(int entry, int red, int green, int blue) = 0;
    // The display picture: `present` copies the frame into it and the message line draws on it.
    virtual Picture& display() = 0;
    // Shows the display picture.
    virtual void show() = 0;

    // Keyboard: the installed handler receives every scan code byte that pumpInput delivers;
    // with no handler installed the bytes are lost.
    virtual void installScanCodeHandler(ScanCodeHandler* handler) = 0;
    virtual void pumpInput() = 0;

    // Mouse driver.
    virtual void resetMouse() = 0;
    virtual MouseState readMouse() = 0;

    // Text console: one line, in yellow when asked (and when the terminal shows colour).
    virtual void writeLine(std::string_view text, bool yellow) = 0;

    // Random generator: seeded from the time of day, or from the command line.
    virtual void seedRandom() = 0;
    virtual std::int32_t random(std::int32_t bound) = 0; // uniform in 0 .. bound - 1
};

// Shared by the hosts.

// The text console: writes one line to standard output, in yellow (ANSI) only when standard
// output is a terminal and NO_COLOR is unset.
void writeConsoleLine(std::string_view text, bool yellow);

// The random generator: a Mersenne twister, whose sequence the language fixes, and a bound
// taken by rejection, so a seed gives the same numbers on every machine.
class RandomGenerator {
  public:
    void seed(std::uint32_t value);
    void seedFromTimeOfDay();
    std::int32_t below(std::int32_t bound); // uniform in 0 .. bound - 1; 0 for a bound below 1

  private:
    std::mt19937 engine_{5489u};
};

// A whole decimal number (an optional minus sign, then digits only) within low..high, or nothing:
// the command line's and the script's numbers.
std::optional<std::int64_t> parseWholeNumber(std::string_view text, std::int64_t low, std::int64_t high);

// The BIOS tick count of a moment of local time: whole ticks since local midnight.
std::int32_t ticksSinceMidnight(double secondsSinceMidnight);

// DOS files.

// Reads a whole file opened for reading only. Errors: 2 when the file does not exist,
// 5 when it cannot be opened, 100 on a read failure. `place` names the file in the message.
std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path);
// Like readWholeFile, but an absent or unopenable file gives no bytes and false.
bool tryReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes);
// Writes `bytes` to a temporary file beside `path`, then renames it over `path`, so a failed
// write leaves the old file whole. Failure: run-time error 101 (or 5 when creation is denied).
void replaceFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// The one DOS text line reader: CR, CR LF and LF each end a line, Ctrl-Z ends the file, at most
// 255 characters of a line are kept and the rest of that line is skipped.
constexpr std::size_t textLineLimit = 255;
std::vector<std::string> splitDosTextLines(std::span<const std::uint8_t> bytes);

} // namespace tavolen
