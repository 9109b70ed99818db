// The per-frame trace: one CSV line of console state per frame, written right after the spots
// are drawn, so a card and a script can be checked frame by frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/console.h"

namespace tavolen {

std::string traceHeader();
std::string traceRow(std::int64_t frame, std::int32_t ticks, const Console& console);

class TraceWriter {
  public:
    explicit TraceWriter(const std::filesystem::path& path); // run-time error when it cannot be created
    void write(std::int64_t frame, std::int32_t ticks, const Console& console);

  private:
    std::filesystem::path path_;
    std::ofstream out_;
};

} // namespace tavolen
