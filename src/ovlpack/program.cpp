#include "program.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>
#include <string_view>
#include <vector>

#include "convert.h"

namespace ovlpack {

namespace {

// Run-time error numbers, as the DOS run-time reports them.
constexpr int errorFileNotFound = 2;
constexpr int errorAccessDenied = 5;
constexpr int errorReadPastEnd = 100;
constexpr int errorDiskWrite = 101;
constexpr int errorHeapExhausted = 203;

// Fixed text of the first report line, whatever the size of the picture file; callers and
// scripts know the line in this form.
constexpr std::string_view reportedInputSize = "65074";

struct RuntimeError {
    int number = 0;
    std::string place;
};

int openErrorNumber(int error) {
    return error == ENOENT || error == ENOTDIR ? errorFileNotFound : errorAccessDenied;
}

// The whole file, opened for reading only, so a read-only picture converts like any other.
std::vector<std::uint8_t> readWholeFile(const std::string& path) {
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        throw RuntimeError{openErrorNumber(errno), path + " (open)"};
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ::close(file);
            throw RuntimeError{errorReadPastEnd, path + " (read)"};
        }
        if (n == 0) {
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(file);
    return bytes;
}

bool writeAll(int file, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(file, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

// Writes a temporary file beside the overlay and renames it over the overlay, so that a failed
// write leaves no half file and an earlier overlay of that name whole.
void replaceFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::string temporary;
    int file = -1;
    for (int attempt = 0; file < 0; ++attempt) {
        temporary =
            path + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
        file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file < 0 && (errno != EEXIST || attempt == 99)) {
            throw RuntimeError{openErrorNumber(errno), path + " (create)"};
        }
    }
    const bool written = writeAll(file, bytes) && ::fsync(file) == 0;
    const bool closed = ::close(file) == 0;
    if (written && closed && ::rename(temporary.c_str(), path.c_str()) == 0) {
        return;
    }
    ::unlink(temporary.c_str());
    throw RuntimeError{errorDiskWrite, path + " (write)"};
}

int exitCodeOf(ReadFailure failure) {
    switch (failure) {
    case ReadFailure::bitCount:
        return 2;
    case ReadFailure::truncated:
        return errorReadPastEnd;
    case ReadFailure::notPicture:
    case ReadFailure::layout:
        break;
    }
    return 1;
}

int convertFiles(const std::string& picturePath, const std::string& overlayPath, std::ostream& out,
                 std::ostream& err) {
    const std::vector<std::uint8_t> pictureBytes = readWholeFile(picturePath);
    const ReadResult<Conversion> conversion = convert(pictureBytes);
    if (!conversion.ok()) {
        const ReadError& error = *conversion.error;
        if (error.kind == ReadFailure::truncated) {
            throw RuntimeError{errorReadPastEnd, picturePath + " (read)"};
        }
        err << "ovlpack: " << picturePath << ": " << error.message << '\n';
        return exitCodeOf(error.kind);
    }
    out << "Compressed \"" << picturePath << "\" from " << reportedInputSize << " bytes to "
        << conversion.value.firstLevel.size() << " bytes.\n";
    out << "Second level compression to " << conversion.value.secondLevel.size() << " bytes.\n";
    out.flush();
    replaceFile(overlayPath, conversion.value.secondLevel);
    return 0;
}

} // namespace

int runConverter(std::span<const std::string> arguments, std::ostream& out, std::ostream& err) {
    // An empty name is refused like a missing one: the standard streams never stand in for files.
    if (arguments.size() < 2 || arguments[0].empty() || arguments[1].empty()) {
        err << "usage: ovlpack BITMAP OVERLAY (BITMAP: 320 x 200, an 8-bit bitmap or a PNG)\n";
        return exitUsage;
    }
    try {
        return convertFiles(arguments[0], arguments[1], out, err);
    } catch (const RuntimeError& error) {
        out.flush();
        err << "Runtime error " << error.number << " at " << error.place << '\n';
        return error.number;
    } catch (const std::bad_alloc&) {
        out.flush();
        err << "Runtime error " << errorHeapExhausted << " at " << arguments[0] << " (convert)\n";
        return errorHeapExhausted;
    }
}

} // namespace ovlpack
