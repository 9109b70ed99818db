// libFuzzer entry: any bytes through the picture reader, and what it reads through both levels
// of compression, whose sizes the format bounds.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "convert.h"
#include "overlay_encoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ovlpack::ReadResult<ovlpack::ColourGrid> read =
        ovlpack::readPicture(std::span<const std::uint8_t>(data, size));
    if (!read.ok()) {
        if (read.error->message.empty()) {
            std::abort();
        }
        return 0;
    }
    for (const std::uint8_t colour : read.value) {
        if (colour > 26) {
            std::abort();
        }
    }
    const auto firstLevel = ovlpack::encodeRows(read.value);
    const auto secondLevel = ovlpack::packRepeats(firstLevel);
    if (firstLevel.size() < 9201 || firstLevel.size() > 64001 ||
        secondLevel.size() > firstLevel.size() || secondLevel.back() != ovlpack::endByte) {
        std::abort();
    }
    return 0;
}
