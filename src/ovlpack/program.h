// The ovlpack command: ovlpack BITMAP OVERLAY.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace ovlpack {

constexpr int exitUsage = 64;

// Converts the picture named by the first argument into the overlay named by the second, prints
// the two report lines on `out` and returns the exit code: 0 done; 1 not a picture or a layout
// it cannot take; 2 a bitmap of other than 8 bits per pixel; 64 a missing name; otherwise the
// number of the run-time error, reported on `err` as "Runtime error N at PLACE".
int runConverter(std::span<const std::string> arguments, std::ostream& out, std::ostream& err);

} // namespace ovlpack
