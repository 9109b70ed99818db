/*
 * Implements what the hosts share: the run-time error, the text console, random numbers, number
 * parsing, the tick count and file access. File failures leave as `RuntimeError` with a DOS
 * number, except that `tryReadWholeFile` answers false when a file cannot be opened, which lets a
 * caller fall back. `readWholeFile` is built on it and turns that false into an error through
 * errno. `splitDosTextLines` works on bytes already read and touches no file.
 */
#include "host/host.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <system_error>

namespace tavolen {

// The base class is built first, so the message copies `errorPlace` before the last initialiser
// moves it away.
RuntimeError::RuntimeError(int errorNumber, std::string errorPlace)
    : std::runtime_error("Runtime error " + std::to_string(errorNumber) + " at " + errorPlace),
      number(errorNumber), place(std::move(errorPlace)) {}

void writeConsoleLine(std::string_view text, bool yellow) {
    // Output sent to a file or pipe gets plain text without escape codes. `NO_COLOR` counts as set
    // even when it is empty.
    const bool colour = yellow && ::isatty(STDOUT_FILENO) == 1 && std::getenv("NO_COLOR") == nullptr;
    if (colour) {
        std::cout << "\x1b[1;33m" << text << "\x1b[0m\n";
    } else {
        std::cout << text << '\n';
    }
    std::cout.flush();
}

void RandomGenerator::seed(std::uint32_t value) { engine_.seed(value); }

void RandomGenerator::seedFromTimeOfDay() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    seed(static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
}

std::int32_t RandomGenerator::below(std::int32_t bound) {
    if (bound < 1) {
        return 0;
    }
    // Rejection keeps every value equally likely: draws in the incomplete top band are redrawn.
    const std::uint32_t range = static_cast<std::uint32_t>(bound);
    // `limit` is the last draw of the last complete band. For a bound of 10, 4294967295 % 10 is 5,
    // so 6 values are surplus and the limit is 4294967289. The outer `% range` covers bounds that
    // divide 2^32, such as 8, where nothing is surplus and no draw is rejected.
    const std::uint32_t limit = 0xFFFFFFFFu - (0xFFFFFFFFu % range + 1u) % range;
    std::uint32_t draw = 0;
    do {
        draw = static_cast<std::uint32_t>(engine_());
    } while (draw > limit);
    return static_cast<std::int32_t>(draw % range);
}

std::optional<std::int64_t> parseWholeNumber(std::string_view text, std::int64_t low, std::int64_t high) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test refuses trailing characters, as in "12x", and a number too large for 64 bits
    // comes back as an error. `from_chars` itself accepts no leading blanks or plus sign.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < low ||
        value > high) {
        return std::nullopt;
    }
    return value;
}

std::int32_t ticksSinceMidnight(double secondsSinceMidnight) {
    const auto count = static_cast<std::int64_t>(std::floor(secondsSinceMidnight * ticksPerSecond));
    // The added day and second remainder bring negative moments into range: -1 second gives -19
    // ticks, which becomes 1573021.
    return static_cast<std::int32_t>(((count % ticksPerDay) + ticksPerDay) % ticksPerDay);
}

namespace {

// A missing file or path component gives 2, every other cause 5.
int openErrorNumber(int error) {
    return error == ENOENT || error == ENOTDIR ? errorFileNotFound : errorAccessDenied;
}

} // namespace

bool tryReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    // Reached only once the file is open, so a false return leaves the caller's vector as it was.
    bytes.clear();
    std::uint8_t buffer[65536];
    bool failed = false;
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
        bytes.insert(bytes.end(), buffer, buffer + n);
        // A short read means the end or a failure, and `ferror` tells them apart. A file of
        // exactly 65536 bytes takes a second read, of 0 bytes.
        if (n < sizeof buffer) {
            failed = std::ferror(file) != 0;
            break;
        }
    }
    std::fclose(file);
    if (failed) {
        throw RuntimeError(errorReadPastEnd, path.string() + " (read)");
    }
    return true;
}

std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes;
    errno = 0;
    if (!tryReadWholeFile(path, bytes)) {
        throw RuntimeError(openErrorNumber(errno), path.string() + " (open)");
    }
    // A directory opens but cannot be read: fopen succeeds and fread fails with EISDIR,
    // which tryReadWholeFile already reports as a read error.
    return bytes;
}

void replaceFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    // Placed in the target's own directory, so the rename need not cross file systems.
    const std::filesystem::path temporary = path.string() + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        throw RuntimeError(openErrorNumber(errno), path.string() + " (rewrite)");
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // `fflush` hands the C library's buffer to the system before `fsync` pushes it to the disk;
    // the other way round, buffered bytes would be missed. The rename runs only if writing,
    // flushing and closing all succeeded.
    const bool flushed = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    const bool closed = std::fclose(file) == 0;
    std::error_code renameError;
    if (written && flushed && closed) {
        std::filesystem::rename(temporary, path, renameError);
        if (!renameError) {
            return;
        }
    }
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw RuntimeError(errorDiskWrite, path.string() + " (write)");
}

std::vector<std::string> splitDosTextLines(std::span<const std::uint8_t> bytes) {
    constexpr std::uint8_t carriageReturn = 13;
    constexpr std::uint8_t lineFeed = 10;
    constexpr std::uint8_t endOfFileMark = 26; // Ctrl-Z
    std::vector<std::string> lines;
    std::string line;
    bool lineOpen = false; // characters (or a Ctrl-Z) seen since the last line end
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t c = bytes[i];
        if (c == endOfFileMark) {
            break;
        }
        if (c == carriageReturn || c == lineFeed) {
            lines.push_back(line);
            line.clear();
            lineOpen = false;
            ++i;
            // CR LF is one line end, but LF CR is two and adds an empty line.
            if (c == carriageReturn && i < bytes.size() && bytes[i] == lineFeed) {
                ++i;
            }
            continue;
        }
        if (line.size() < textLineLimit) {
            line.push_back(static_cast<char>(c));
        }
        lineOpen = true;
        ++i;
    }
    // Keeps a last line that has no line end, also one cut off by Ctrl-Z; text that finishes with
    // a line end adds no extra empty line.
    if (lineOpen) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace tavolen
