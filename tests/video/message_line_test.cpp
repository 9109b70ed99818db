/*
 * Checks the line of text that present draws over a frame on its way to the display. Setting a
 * message stores the text and an expiry tick, 72 ticks ahead for the banner and 36 for later
 * messages. Each present copies the frame, draws the text while an expiry is set, and clears the
 * expiry once the clock has passed it, so one last drawing happens after the time is up. The tests
 * step a headless host tick by tick and look at the display's pixels, taking the expected shapes
 * from the font.
 */
#include "video/message_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/headless_host.h"
#include "video/font.h"
#include "video/video.h"

namespace tavolen {
namespace {

constexpr std::uint8_t yellowEntry = 24;

HeadlessHost hostStartingAt(std::int32_t startTick) {
    HeadlessOptions options;
    options.startTick = startTick;
    return HeadlessHost(std::move(options));
}

// Pixels of the display that differ from the frame that present copied (a black one).
int textPixels(const Picture& display) {
    int count = 0;
    for (const std::uint8_t pixel : display) {
        count += pixel != 0 ? 1 : 0;
    }
    return count;
}

// The box starts inside out, so the first text pixel replaces all four values. If there is no
// text, left stays greater than right.
struct Bounds {
    int left = screenWidth;
    int top = screenHeight;
    int right = -1;
    int bottom = -1;
};

Bounds boundsOfText(const Picture& display) {
    Bounds bounds;
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            if (display[static_cast<std::size_t>(y * screenWidth + x)] != 0) {
                bounds.left = std::min(bounds.left, x);
                bounds.right = std::max(bounds.right, x);
                bounds.top = std::min(bounds.top, y);
                bounds.bottom = std::max(bounds.bottom, y);
            }
        }
    }
    return bounds;
}

// The pixels the font gives a text drawn from column 5, row 191, within the picture.
int glyphPixels(std::string_view text) {
    int count = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        // The cast matters for codes from 128 up, which are negative where char is signed.
        const Glyph* glyph = fontGlyph(static_cast<std::uint8_t>(text[k]));
        if (glyph == nullptr) {
            continue;
        }
        for (const std::uint8_t row : *glyph) {
            for (int column = 0; column < 8; ++column) {
                // Character cells are 8 columns wide and a code without a glyph still takes its
                // cell, since k counts it. Character 39, the 40th, starts at 5 + 8 * 39 = 317, so
                // just its first three columns pass the width check below.
                const int x = 5 + 8 * static_cast<int>(k) + column;
                if ((row & (0x80 >> column)) != 0 && x < screenWidth) {
                    ++count;
                }
            }
        }
    }
    return count;
}

struct Screen {
    HeadlessHost host;
    Video video;
    explicit Screen(std::int32_t startTick) : host(hostStartingAt(startTick)) {}
    // One frame: present the (black) frame, and report whether any text was drawn over it.
    bool presentDrawsText() {
        // This is more than a question: the present may clear an expired message, so calling it
        // twice at the same tick can give two different answers.
        present(video, host);
        return textPixels(host.display()) > 0;
    }
};

// With the start at 1000 the expiry is 1072. The present at tick 1073 is the first past it and
// still draws, so the loop includes start + 73, and the present at 1074 is the first without text.
TEST(MessageLine, TheBannerShowsUntil72TicksHavePassed) {
    constexpr std::int32_t start = 1000;
    Screen screen(start);
    startMessageLine(screen.video.message, screen.host.ticks());
    EXPECT_EQ(screen.video.message.text, "Tavolen");
    // Drawn by every present while the count is at most start + 72, and by the first after.
    for (std::int32_t tick = start; tick <= start + 73; ++tick) {
        // Keeps the loop's counter and the host's clock together, so the tick named in a failure
        // is the real one.
        ASSERT_EQ(screen.host.ticks(), tick);
        EXPECT_TRUE(screen.presentDrawsText()) << "tick " << tick;
        screen.host.idle();
    }
    EXPECT_FALSE(screen.presentDrawsText());
    // An expiry of 0 means that no message is up; the text by itself does not say so.
    EXPECT_EQ(screen.video.message.expiry, 0);
    EXPECT_EQ(screen.video.message.text, "Tavolen") << "the text is kept after it has gone out";
}

TEST(MessageLine, ALaterMessageShowsFor36TicksFromItsCall) {
    constexpr std::int32_t start = 500;
    Screen screen(start);
    startMessageLine(screen.video.message, screen.host.ticks());
    // Ten ticks set the message's time apart from the banner's. The message runs to 546 and is
    // last drawn at 547, while the banner's own time would have lasted until 572.
    for (int i = 0; i < 10; ++i) {
        screen.host.idle();
    }
    const std::int32_t setAt = screen.host.ticks();
    showMessage(screen.video.message, screen.host, "Speed now 110 %");
    // The time counts from the call: two ticks pass before the first present.
    screen.host.idle();
    screen.host.idle();
    for (std::int32_t tick = setAt + 2; tick <= setAt + 37; ++tick) {
        EXPECT_TRUE(screen.presentDrawsText()) << "tick " << tick;
        screen.host.idle();
    }
    EXPECT_FALSE(screen.presentDrawsText());
    // A second present shows that the message stays out and is not drawn again.
    EXPECT_FALSE(screen.presentDrawsText());
}

TEST(MessageLine, TextIsDrawnInYellowFromColumn5OnRows191To198) {
    Screen screen(0);
    showMessage(screen.video.message, screen.host, "Speed now 110 %");
    present(screen.video, screen.host);
    const Picture& display = screen.host.display();
    const Bounds bounds = boundsOfText(display);
    // The bounds are ranges because a glyph may leave blank columns at the sides of its cell.
    // Fifteen cells of 8 columns from column 5 end at 5 + 15 * 8 - 1 = 124.
    EXPECT_GE(bounds.left, 5);
    EXPECT_LE(bounds.left, 12) << "the first character's cell is columns 5..12";
    EXPECT_LE(bounds.right, 124) << "15 characters end at column 124";
    EXPECT_GE(bounds.right, 117) << "the last character's cell is columns 117..124";
    EXPECT_GE(bounds.top, 191);
    EXPECT_LE(bounds.bottom, 198);
    for (const std::uint8_t pixel : display) {
        ASSERT_TRUE(pixel == 0 || pixel == yellowEntry);
    }
    // The bounds alone would let missing pixels pass; the count must match the font's set bits
    // exactly.
    EXPECT_EQ(textPixels(display), glyphPixels("Speed now 110 %"));
    // Glyph bits land where the font puts them: bit 7 of row i of 'S' is pixel (5, 191 + i).
    const Glyph& ess = *fontGlyph('S');
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            const bool set = (ess[static_cast<std::size_t>(row)] & (0x80 >> column)) != 0;
            EXPECT_EQ(display[static_cast<std::size_t>((191 + row) * screenWidth + 5 + column)],
                      set ? yellowEntry : 0)
                << "row " << row << " column " << column;
        }
    }
}

TEST(MessageLine, OnlyTheGlyphsSetBitsChangePixels) {
    Screen screen(0);
    // A non-black background shows what happens between the strokes: a pixel that is not part of a
    // glyph must keep the frame's 13.
    screen.video.frame.pixels.fill(13);
    showMessage(screen.video.message, screen.host, "Wall Trim now 100 %");
    present(screen.video, screen.host);
    int changed = 0;
    for (const std::uint8_t pixel : screen.host.display()) {
        ASSERT_TRUE(pixel == 13 || pixel == yellowEntry);
        changed += pixel == yellowEntry ? 1 : 0;
    }
    EXPECT_EQ(changed, glyphPixels("Wall Trim now 100 %"));
}

TEST(MessageLine, ALongTextIsClippedAtTheRightEdge) {
    // 39 characters fit; the 40th starts at column 317 and is cut at column 319; the rest lie
    // beyond the picture. Nothing lands on the next row or below the picture.
    const std::string text(60, 'H');
    const Glyph& aitch = *fontGlyph('H');
    Screen screen(0);
    showMessage(screen.video.message, screen.host, text);
    present(screen.video, screen.host);
    const Picture& display = screen.host.display();
    const Bounds bounds = boundsOfText(display);
    EXPECT_GE(bounds.top, 191);
    EXPECT_LE(bounds.bottom, 198);
    for (int y = 0; y < screenHeight; ++y) {
        // The text starts at column 5, so columns 0 to 4 are blank unless writing ran past column
        // 319, where the next index in the array is column 0 of the following row.
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(display[static_cast<std::size_t>(y * screenWidth + x)], 0)
                << "column " << x << " row " << y << ": wrapped from the row above";
        }
    }
    // glyphPixels leaves out columns beyond the picture too, so equal counts mean that clipping
    // removes those pixels and no others.
    EXPECT_EQ(textPixels(display), glyphPixels(text));
    // The 40th character's left columns are drawn.
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 3; ++column) {
            const bool set = (aitch[static_cast<std::size_t>(row)] & (0x80 >> column)) != 0;
            EXPECT_EQ(display[static_cast<std::size_t>((191 + row) * screenWidth + 317 + column)],
                      set ? yellowEntry : 0)
                << "row " << row << " column " << 317 + column;
        }
    }
}

TEST(MessageLine, CodesWithoutAGlyphDrawNothing) {
    std::string text;
    for (int code = 128; code < 256; ++code) {
        text.push_back(static_cast<char>(code));
    }
    text.push_back('\x7f');
    text.push_back('\x01');
    Screen screen(0);
    showMessage(screen.video.message, screen.host, text);
    EXPECT_FALSE(screen.presentDrawsText());
}

// The expiry is 136, and the loop presents at ticks 100 to 137. The last of these is the first
// past the expiry and clears it, just as it would for a visible text.
TEST(MessageLine, AnEmptyTextDrawsNothingButStillExpires) {
    Screen screen(100);
    showMessage(screen.video.message, screen.host, "");
    EXPECT_GT(screen.video.message.expiry, 0);
    for (int frame = 0; frame <= 37; ++frame) {
        EXPECT_FALSE(screen.presentDrawsText());
        screen.host.idle();
    }
    EXPECT_EQ(screen.video.message.expiry, 0);
}

TEST(MessageLine, KeepsAtMost255CharactersOfAText) {
    Screen screen(0);
    showMessage(screen.video.message, screen.host, std::string(300, 'x'));
    EXPECT_EQ(screen.video.message.text, std::string(255, 'x'));
}

// The banner alone would run to tick 72. The new message sets the expiry to 36, so both presents
// at tick 37 are past it: the first draws once more and clears it, the second finds nothing to
// draw.
TEST(MessageLine, ANewMessageReplacesTheOneShown) {
    Screen screen(0);
    startMessageLine(screen.video.message, screen.host.ticks());
    showMessage(screen.video.message, screen.host, "Speed now 90 %");
    EXPECT_EQ(screen.video.message.text, "Speed now 90 %");
    for (int i = 0; i < 37; ++i) {
        screen.host.idle();
    }
    EXPECT_TRUE(screen.presentDrawsText()) << "the first present past its time still draws it";
    EXPECT_FALSE(screen.presentDrawsText()) << "the banner's longer time does not carry over";
}

// The tick count returns to 0 at midnight, while an expiry set shortly before can lie beyond the
// day's last tick. The restarted count would never pass such an expiry, so the wrap itself has to
// end the message. Up to the wrap the text is drawn as usual.
TEST(MessageLine, AMessageSetJustBeforeMidnightGoesOutWhenTheCountWraps) {
    constexpr std::int32_t setAt = 1573030;
    Screen screen(setAt);
    showMessage(screen.video.message, screen.host, "Speed now 120 %");
    for (std::int32_t tick = setAt; tick < ticksPerDay; ++tick) {
        ASSERT_EQ(screen.host.ticks(), tick);
        EXPECT_TRUE(screen.presentDrawsText()) << "tick " << tick;
        screen.host.idle();
    }
    ASSERT_EQ(screen.host.ticks(), 0);
    // Whether this one present still draws is left open; from the next one on, the text must be
    // gone.
    present(screen.video, screen.host); // the first present after the wrap
    screen.host.idle();
    for (int frame = 0; frame < 40; ++frame) {
        EXPECT_FALSE(screen.presentDrawsText()) << "frame " << frame << " after midnight";
        screen.host.idle();
    }
}

TEST(MessageLine, TheBannerSetJustBeforeMidnightGoesOutToo) {
    Screen screen(ticksPerDay - 10);
    startMessageLine(screen.video.message, screen.host.ticks());
    // Ten presents cover the last ten ticks of the day and the eleventh comes at tick 0. The
    // present that follows, at tick 1, must be blank, although the banner's 72 ticks are far from
    // over.
    for (int frame = 0; frame < 11; ++frame) {
        present(screen.video, screen.host);
        screen.host.idle();
    }
    EXPECT_FALSE(screen.presentDrawsText());
    EXPECT_EQ(screen.video.message.expiry, 0);
}

} // namespace
} // namespace tavolen
