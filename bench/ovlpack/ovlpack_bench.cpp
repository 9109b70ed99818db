// Converting one 320 x 200 bitmap, beside the baseline of reading its 65078 bytes from the file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "convert.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low byte first, the order bitmap headers use: 1078 (0x436) goes out as 36 04 00 00 in
// hex.
void put32(Bytes& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// A bottom-up bitmap of 256 colours: rectangles of scenery in random colours, with a band of
// pixel-wide noise, so runs of every length and many groups turn up.
Bytes sceneryBitmap() {
    // The fixed seed gives the same picture on each run with the same standard library, so timings
    // can be compared.
    std::mt19937 engine(1972);
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes out = {'B', 'M'};
    // The total is 14 bytes of file header, 40 of picture header, 1024 of palette and 64000
    // pixels. The pixels start after the first three, hence the offset 1078 two fields on.
    put32(out, 65078);
    put32(out, 0);
    put32(out, 1078);
    put32(out, 40);
    put32(out, 320);
    put32(out, 200);
    // Two 16-bit fields, low byte first: one plane and 8 bits per pixel. The six zero words after
    // them fill the picture header up to its 40 bytes.
    out.insert(out.end(), {1, 0, 8, 0});
    for (int i = 0; i < 6; ++i) {
        put32(out, 0);
    }
    for (int i = 0; i < 256 * 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(byte(engine)));
    }
    // 320 is a multiple of four, so the rows need no padding. Outside the noise band a pixel at x
    // 100 in row 60 gets 2 * 16 + 2 = 34.
    for (int row = 0; row < 200; ++row) {
        for (int x = 0; x < 320; ++x) {
            const bool noise = row >= 90 && row < 110;
            out.push_back(
                static_cast<std::uint8_t>(noise ? byte(engine) : (x / 40) * 16 + row / 25));
        }
    }
    return out;
}

Bytes readFile(const std::string& path) {
    const int file = ::open(path.c_str(), O_RDONLY);
    if (file < 0) {
        throw std::runtime_error("cannot open " + path);
    }
    Bytes bytes;
    // The buffer is larger than the 65078-byte picture, so one read can take it whole; the read
    // that returns 0 then ends the loop.
    std::uint8_t buffer[65536];
    for (ssize_t n; (n = ::read(file, buffer, sizeof buffer)) > 0;) {
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(file);
    return bytes;
}

struct BitmapFile {
    std::string path;
    BitmapFile() {
        // The process id keeps two benchmarks running at the same time from writing to, or
        // deleting, each other's picture.
        path = (std::filesystem::temp_directory_path() /
                ("ovlpack-bench-" + std::to_string(::getpid()) + ".bmp"))
                   .string();
        const Bytes bytes = sceneryBitmap();
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
            throw std::runtime_error("cannot write " + path);
        }
        std::fclose(file);
    }
    ~BitmapFile() { std::filesystem::remove(path); }
};

const BitmapFile& bitmapFile() {
    // Built on the first call and removed at program exit. The benchmarks call this before their
    // loops, so making the picture is not timed.
    static const BitmapFile file;
    return file;
}

void baselineReadBitmapFile(benchmark::State& state) {
    const std::string& path = bitmapFile().path;
    for (auto _ : state) {
        Bytes bytes = readFile(path);
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 65078);
}
BENCHMARK(baselineReadBitmapFile);

void convertBitmapFile(benchmark::State& state) {
    const std::string& path = bitmapFile().path;
    for (auto _ : state) {
        // The file is read anew in each pass, so the baseline's time can be subtracted to leave
        // the cost of converting.
        const Bytes bytes = readFile(path);
        auto conversion = ovlpack::convert(bytes);
        if (!conversion.ok()) {
            state.SkipWithError("the bitmap was refused");
            // SkipWithError does not leave a range-based loop by itself, so the break is needed.
            break;
        }
        benchmark::DoNotOptimize(conversion.value.secondLevel.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 65078);
}
BENCHMARK(convertBitmapFile);

void convertBitmapInMemory(benchmark::State& state) {
    // Read once, ahead of the timed loop, which leaves the file system out of this figure.
    const Bytes bytes = readFile(bitmapFile().path);
    for (auto _ : state) {
        auto conversion = ovlpack::convert(bytes);
        benchmark::DoNotOptimize(conversion.value.secondLevel.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 65078);
}
BENCHMARK(convertBitmapInMemory);

} // namespace

BENCHMARK_MAIN();
