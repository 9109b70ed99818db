// Running the real binaries in a scratch directory, and reading what they leave behind.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

struct RunResult {
    int exitCode = -1;
    std::string out; // standard output
    std::string err; // standard error
};

// A fresh directory under the system's temporary folder, removed again by the destructor.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    void write(const std::string& name, const std::string& content) const;
    void writeBytes(const std::string& name, const std::vector<std::uint8_t>& content) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;

  private:
    std::filesystem::path path_;
};

// Runs `program` with `args` in `directory`, standard input from /dev/null, with the given
// extra environment entries ("NAME=value"); waits at most `timeoutSeconds`.
RunResult run(const std::string& program, const std::vector<std::string>& args,
              const std::filesystem::path& directory, const std::vector<std::string>& environment = {},
              int timeoutSeconds = 120);

// The emulator and the converter built beside these tests.
RunResult runTavolen(const ScratchDir& dir, const std::vector<std::string>& args,
                     const std::vector<std::string>& environment = {});
RunResult runOvlpack(const ScratchDir& dir, const std::vector<std::string>& args);

// A complete TAVOLEN.INI that sets every key; `overrides` lines come after it and win.
std::string standardIni(const std::string& overrides = "");

// A 320 x 200 RGB PNG as written by the headless host's shot command.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // 3 bytes a pixel, row by row
    std::array<std::uint8_t, 3> at(int x, int y) const;
};
Shot readShot(const std::filesystem::path& path);

// Splits CSV trace text into rows of fields (the header row first).
std::vector<std::vector<std::string>> readCsv(const std::string& text);

// Where the pixels of one colour lie in a shot: how many, and their bounding box.
struct PixelBounds {
    int count = 0;
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
};
PixelBounds boundsOfColour(const Shot& shot, std::array<std::uint8_t, 3> colour);
// The number of pixels in a shot that are not black.
int litPixels(const Shot& shot);

// A trace file read by column name: frame rows after the header.
class Trace {
  public:
    explicit Trace(const std::string& text); // throws std::runtime_error on a ragged or empty table
    const std::vector<std::string>& header() const { return header_; }
    std::size_t frames() const { return rows_.size(); }
    std::int64_t at(std::size_t frame, const std::string& column) const;
    bool hasColumn(const std::string& column) const;

  private:
    std::size_t index(const std::string& column) const;
    std::vector<std::string> header_;
    std::vector<std::vector<std::string>> rows_;
};

// The lines of a text, split at LF with a CR before it dropped; a last line without its LF
// counts too.
std::vector<std::string> textLines(const std::string& text);

} // namespace e2e
