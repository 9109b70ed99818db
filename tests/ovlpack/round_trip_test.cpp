// Overlays written by ovlpack, decoded by the emulator's own overlay decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "convert.h"
#include "e2e/e2e_support.h"
#include "test_pictures.h"
#include "video/overlay.h"

namespace ovlpack {
namespace {

using testing::IndexedImage;
using Bytes = std::vector<std::uint8_t>;

// The form ovlpack promises beyond what every overlay has: run bytes of colours 0 to 26, and
// multiplier bytes of 3 to 30 each followed by a run byte, up to the one end byte at the end.
void expectWellFormed(const Bytes& overlay, const char* name) {
    ASSERT_FALSE(overlay.empty()) << name;
    EXPECT_EQ(overlay.back(), 0) << name;
    EXPECT_LE(overlay.size(), 65535u) << name;
    for (std::size_t i = 0; i + 1 < overlay.size(); ++i) {
        const std::uint8_t byte = overlay[i];
        ASSERT_NE(byte, 0) << name << ": an end byte at " << i;
        if (byte < 32) {
            ASSERT_GE(byte, 3) << name << " at " << i;
            ASSERT_LE(byte, 30) << name << " at " << i;
            ASSERT_GE(overlay[i + 1], 32) << name << ": no run byte behind the multiplier at " << i;
        } else {
            ASSERT_LE(byte % 32, 26) << name << " at " << i;
        }
    }
}

void expectDecodesTo(const Bytes& overlay, const ColourGrid& colours, const char* name) {
    tavolen::FrameBuffer frame;
    frame.pixels.fill(0xEE); // nothing of this may remain
    EXPECT_EQ(tavolen::decodeOverlay(overlay, frame), picturePixels) << name;
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < picturePixels; ++i) {
        wrong += frame.pixels[i] != colours[i] ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0u) << name;
}

TEST(RoundTrip, TheBinaryGivesBackTheQuantisedPicture) {
    struct Case {
        const char* name;
        IndexedImage image;
        std::size_t overlaySize; // 0: not known in advance
    };
    const Case cases[] = {
        {.name = "random picture", .image = testing::randomImage(2024), .overlaySize = 0},
        {.name = "stripes: a colour change at every pixel",
         .image = testing::stripesImage(),
         .overlaySize = 64001},
    };
    for (const Case& c : cases) {
        e2e::ScratchDir dir;
        dir.writeBytes("in.bmp", testing::writeBitmap(c.image));
        const e2e::RunResult run = e2e::runOvlpack(dir, {"in.bmp", "out.ovl"});
        ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
        const std::string text = dir.read("out.ovl");
        const Bytes overlay(text.begin(), text.end());
        if (c.overlaySize != 0) {
            EXPECT_EQ(overlay.size(), c.overlaySize) << c.name;
            EXPECT_EQ(run.out, "Compressed \"in.bmp\" from 65074 bytes to 64001 bytes.\n"
                               "Second level compression to 64001 bytes.\n");
        }
        expectWellFormed(overlay, c.name);
        expectDecodesTo(overlay, testing::quantised(c.image), c.name);
    }
}

TEST(RoundTrip, ConvertGivesBackTheQuantisedPicture) {
    // Random pictures of few colours make long runs and many groups; of many colours, short runs.
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        IndexedImage image = testing::randomImage(seed);
        const std::size_t colours = seed % 3 == 0 ? 256 : seed % 4 + 1;
        for (std::size_t i = 0; i < picturePixels; ++i) {
            // Runs of a random length up to 40 so that groups of every size turn up.
            image.indices[i] =
                static_cast<std::uint8_t>((image.indices[i / (seed * 3 % 40 + 1)]) % colours);
        }
        const ReadResult<Conversion> conversion = convert(testing::writeBitmap(image));
        ASSERT_TRUE(conversion.ok()) << seed;
        expectWellFormed(conversion.value.secondLevel, "random runs");
        expectDecodesTo(conversion.value.secondLevel, testing::quantised(image), "random runs");
        EXPECT_EQ(conversion.value.firstLevel.back(), 0);
    }
}

} // namespace
} // namespace ovlpack
