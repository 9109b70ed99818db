/*
 * Exercises the loading of a card: text lines that wire pins, OPAQUE lines that change the palette
 * and @ lines that decode an overlay into the picture. The fixture gives each test a directory of
 * its own and a Rig with a console on a headless host. A test writes its files there, calls load()
 * or loadText(), then looks at wiring links, time constants, palette entries, pixels and collected
 * warnings. Palette and picture changes carry over from load to load within a Rig, so tests that
 * compare several cards build a new one for each.
 */
#include "card/card_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "circuit/signals.h"
#include "circuit/update.h"
#include "host/headless_host.h"

namespace tavolen {
namespace {

namespace fs = std::filesystem;

using Levels = std::array<std::uint8_t, 3>;

constexpr Levels white = {63, 63, 63};  // COLOUR 26, the spots
constexpr Levels black = {0, 0, 0};     // colour 0
constexpr Levels colour5 = {0, 32, 63}; // 0 x 9 + 1 x 3 + 2

// The horizontal and vertical capacitors of the bats differ by one (20 and 21, damped 120 and
// 121), so a test that compares both axes notices if they are swapped.
ConfigTable tuning() {
    ConfigTable config;
    for (const char* line :
         {"HBATCAP=20", "VBATCAP=21", "HBALLCAP=60", "VBALLCAP=60", "HDAMPCAP=120", "VDAMPCAP=121",
          "RIFLECAP=10", "WALLCAP=5", "HBATSIZE=100", "VBATSIZE=800", "HWALLSIZE=100",
          "BALLSIZE=200", "TCOLOUR=18", "COLOUR=26"}) {
        applyConfigLine(config, line);
    }
    return config;
}

// The time constant an integrator takes from a capacitor value.
Real timeConstantOf(std::int16_t capacitor) {
    Integrator integrator;
    integrator.setTimeConstant(capacitor);
    return integrator.timeConstant;
}

// Members are built in the order of declaration: console and devices are handed config, host,
// keyboard and video, so these must stay above them.
struct Rig {
    ConfigTable config = tuning();
    HeadlessHost host{HeadlessOptions{}};
    Keyboard keyboard;
    Video video;
    Console console{config, host, "/nonexistent/Control.Dat"};
    ConsoleDevices devices{config, keyboard, video, host};

    // Loads the palette, so the spot entries start out as colour 26, the white that the OPAQUE
    // tests compare against.
    Rig() { openGraphics(video, host, config); }
};

// Restores the working directory when it goes out of scope.
struct WorkingDirectory {
    fs::path saved = fs::current_path();
    explicit WorkingDirectory(const fs::path& to) { fs::current_path(to); }
    ~WorkingDirectory() { fs::current_path(saved); }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;
};

class CardFile : public testing::Test {
  protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        // The process id keeps parallel test runs apart and the counter keeps the tests of one
        // process apart; leftovers under a reused id are removed before the directory is made.
        dir = fs::temp_directory_path() /
              ("tavolen_card_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::remove_all(dir);
        fs::create_directories(dir);
        rig = std::make_unique<Rig>();
    }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(dir, error);
    }

    fs::path write(const fs::path& name, const std::string& text) const {
        return writeBytes(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    fs::path writeBytes(const fs::path& name, const std::vector<std::uint8_t>& bytes) const {
        const fs::path path = dir / name;
        fs::create_directories(path.parent_path());
        // Binary mode keeps CR, Ctrl-Z and zero bytes as given. The stream closes on return, so
        // the content is written out before a card is loaded.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    void load(const fs::path& cardPath) {
        // Warnings are appended and never cleared here; a test that loads several cards and looks
        // at them must clear the vector itself.
        loadCard(rig->console, rig->devices, cardPath,
                 [this](const std::string& w) { warnings.push_back(w); });
    }
    void loadText(const std::string& text) { load(write("CARD.TXT", text)); }

    Levels paletteEntry(int entry) const {
        return Levels(rig->host.palette().entries[static_cast<std::size_t>(entry)]);
    }
    std::uint8_t pixel(std::size_t i) const { return rig->video.frame.pixels[i]; }

    fs::path dir;
    std::unique_ptr<Rig> rig;
    std::vector<std::string> warnings;
};

TEST_F(CardFile, WiresItsLinesInFileOrder) {
    loadText("Table tennis, two players\r\n2-4\r\n6-8-20\r\n");
    const CardWiring& wiring = rig->console.wiring;
    EXPECT_TRUE(wiring.cardPresent());
    EXPECT_TRUE(wiring.linkedTo6(8));
    EXPECT_TRUE(wiring.linkedTo6(20));
    EXPECT_FALSE(wiring.linkedTo6(14));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(CardFile, RebuildsTheWiringFirst) {
    // Made before the card is loaded. Since the card names neither 6 nor 14, both can end up
    // unwired only if loading drops the earlier links.
    rig->console.wiring.parseLine("6-14");
    loadText("2-4\n");
    EXPECT_EQ(rig->console.wiring.link(14), unconnected);
    EXPECT_EQ(rig->console.wiring.link(6), unconnected);
}

TEST_F(CardFile, AnEmptyFileWiresNothing) {
    loadText("");
    EXPECT_FALSE(rig->console.wiring.cardPresent());
    for (std::int16_t pin = 1; pin <= pinCount; ++pin) {
        EXPECT_EQ(rig->console.wiring.link(pin), unconnected);
    }
}

TEST_F(CardFile, OnlyLinesStartingWithADigitWire) {
    struct Case {
        const char* name{};
        std::string text{};
        bool cardPresent{};
    };
    // A direct link between 2 and 4 decides these cases. In 2-3-4 pin 2 links to 3 instead, and
    // the card does not count as present. A Ctrl-Z before 2-4 hides it, and a lone CR ends a line
    // just as CR LF does.
    const Case cases[] = {
        {.name = "plain", .text = "2-4", .cardPresent = true},
        {.name = "blank first", .text = " 2-4", .cardPresent = false},
        {.name = "tab first", .text = "\t2-4", .cardPresent = false},
        {.name = "letter first", .text = "x2-4", .cardPresent = false},
        {.name = "comment behind", .text = "2-4 ; the card is in", .cardPresent = true},
        {.name = "after an empty line", .text = "\r\n\r\n2-4\r\n", .cardPresent = true},
        {.name = "after a Ctrl-Z", .text = "\x1a\n2-4\n", .cardPresent = false},
        {.name = "CR line ends", .text = "title\r2-4\r", .cardPresent = true},
        {.name = "2-3-4", .text = "2-3-4\n", .cardPresent = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig = std::make_unique<Rig>();
        loadText(c.text);
        EXPECT_EQ(rig->console.wiring.cardPresent(), c.cardPresent);
    }
}

TEST_F(CardFile, LinesAreCutAt255Characters) {
    // 255 characters: "2-4" and dashes; the 256th, a 6, is skipped with the rest of the line.
    loadText("2-4" + std::string(252, '-') + "6-8\n6-20\n");
    // Pins on a line form a ring, so the last pin, 4, links back to 2. Had the cut-off tail been
    // read as a line, pin 8 would have a link.
    EXPECT_EQ(rig->console.wiring.link(4), 2);
    EXPECT_EQ(rig->console.wiring.link(8), unconnected);
    EXPECT_EQ(rig->console.wiring.link(6), 20); // the next line is read as a line of its own

    rig = std::make_unique<Rig>();
    loadText("2-" + std::string(252, '-') + "4\n"); // exactly 255 characters
    EXPECT_TRUE(rig->console.wiring.cardPresent());
}

TEST_F(CardFile, OpaqueMatchesOnlyTheWholeUpperCasedLine) {
    struct Case {
        const char* text{};
        bool opaque{};
    };
    const Case cases[] = {
        {.text = "OPAQUE", .opaque = true},     {.text = "opaque", .opaque = true},
        {.text = "Opaque\r\n", .opaque = true}, {.text = "OPAQUE ", .opaque = false},
        {.text = " OPAQUE", .opaque = false},   {.text = "OPAQUEX", .opaque = false},
        {.text = "OPAQ", .opaque = false},      {.text = "OPAQUE;", .opaque = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        rig = std::make_unique<Rig>();
        ASSERT_EQ(paletteEntry(spotEntriesFirst + 5), white);
        loadText(c.text);
        // Over the cleared picture the background is colour 0: a spot over colour 5 shows 5.
        EXPECT_EQ(paletteEntry(spotEntriesFirst + 5), c.opaque ? colour5 : white);
        EXPECT_EQ(paletteEntry(spotEntriesFirst), white);
    }
}

TEST_F(CardFile, OpaqueTakesTheBackgroundOfThePictureAtThatLine) {
    // Byte 37 is a run of 37 div 32 = 1 pixel of colour 37 mod 32 = 5, and the zero ends the
    // picture.
    write("BACK.OVL", std::string{static_cast<char>(32 + 5), '\0'}); // top-left pixel colour 5

    // OPAQUE runs while the picture is still cleared, so the background is 0: the entries for
    // colour 5 change and entry 64 keeps its white, though the overlay then puts colour 5 in the
    // corner.
    loadText("OPAQUE\n@BACK.OVL\n");
    EXPECT_EQ(pixel(0), 5);
    EXPECT_EQ(paletteEntry(spotEntriesFirst + 5), colour5);
    EXPECT_EQ(paletteEntry(markEntriesFirst + 5), colour5);
    EXPECT_EQ(paletteEntry(spotEntriesFirst), white);

    rig = std::make_unique<Rig>();
    // Now the corner is already 5 when OPAQUE runs, so the roles swap: entry 69 is left white and
    // entry 64 takes colour 0, black.
    loadText("@BACK.OVL\nOPAQUE\n");
    EXPECT_EQ(paletteEntry(spotEntriesFirst + 5), white);
    EXPECT_EQ(paletteEntry(spotEntriesFirst), black);
}

TEST_F(CardFile, APlayer2PositionRingSwitchesItToDamping) {
    struct Case {
        const char* text{};
        bool damped{};
    };
    // Damping needs pins 3 and 5, or 26 and 28, to be connected; 3-26 with 5-28 joins neither
    // pair. In 3-4 then 4-5, the second line points 4 at 5, so the walk from 3 goes 3, 4, 5. In
    // the last case 3-7 points pin 3 away from 5, but the damped constants stay.
    const Case cases[] = {
        {.text = "3-4-5", .damped = true},      {.text = "26-27-28", .damped = true},
        {.text = "5-3", .damped = true},        {.text = "3-4", .damped = false},
        {.text = "26-27", .damped = false},     {.text = "3-26\n5-28", .damped = false},
        {.text = "2-4\n3-4-5", .damped = true}, {.text = "3-4\n4-5", .damped = true},
        {.text = "3-5\n3-7", .damped = true}, // once switched, for the run
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        rig = std::make_unique<Rig>();
        loadText(c.text);
        const PlayerSpot& player2 = rig->console.player2;
        EXPECT_EQ(player2.horizontal.timeConstant, timeConstantOf(c.damped ? 120 : 20));
        EXPECT_EQ(player2.vertical.timeConstant, timeConstantOf(c.damped ? 121 : 21));
        EXPECT_EQ(rig->console.player1.horizontal.timeConstant, timeConstantOf(20));
        EXPECT_EQ(rig->console.player1.vertical.timeConstant, timeConstantOf(21));
    }
}

TEST_F(CardFile, WireLineAppliesTheDampingRuleToo) {
    ConsoleDevices& devices = rig->devices;
    wireLine(rig->console, devices.config, "3-9");
    EXPECT_EQ(rig->console.player2.horizontal.timeConstant, timeConstantOf(20));
    // Pin 9 linked back to 3 until now; this line points it at 5, so the walk 3, 9, 5 connects the
    // pair and the constants switch within this call.
    wireLine(rig->console, devices.config, "9-5");
    EXPECT_TRUE(rig->console.wiring.connected(3, 5));
    EXPECT_EQ(rig->console.player2.horizontal.timeConstant, timeConstantOf(120));
    EXPECT_EQ(rig->console.player2.vertical.timeConstant, timeConstantOf(121));
}

TEST_F(CardFile, RefusedAndRelinkedLinesAreReported) {
    const fs::path card = write("GAME.CRD", "2-4\n6-8-20\n3-45\n3-4-5\n0\n6-99-8\n");
    load(card);
    ASSERT_EQ(warnings.size(), 4u);
    struct Expected {
        const char* line{};
        const char* pin{};
    };
    const Expected expected[] = {
        {.line = "line 3", .pin = "pin 45"},
        {.line = "line 4", .pin = "pin 4"},
        {.line = "line 5", .pin = "pin 0"},
        {.line = "line 6", .pin = "pin 99"},
    };
    for (std::size_t i = 0; i < warnings.size(); ++i) {
        SCOPED_TRACE(warnings[i]);
        EXPECT_NE(warnings[i].find(card.string()), std::string::npos);
        EXPECT_NE(warnings[i].find(expected[i].line), std::string::npos);
        EXPECT_NE(warnings[i].find(expected[i].pin), std::string::npos);
    }
    // The refused lines stored nothing; the re-linked one took its new links.
    const CardWiring& wiring = rig->console.wiring;
    EXPECT_EQ(wiring.link(3), 4);
    EXPECT_EQ(wiring.link(8), 20);
    EXPECT_EQ(wiring.link(4), 5);
    EXPECT_TRUE(wiring.cardPresent());
    EXPECT_TRUE(wiring.connected(3, 5));
}

TEST_F(CardFile, AnOverlayIsDecodedAndShownAtOnce) {
    // Byte 42 gives 1 pixel of colour 10; 5 then multiplies 225 div 32 = 7 into 35 pixels of
    // colour 225 mod 32 = 1. That makes 36 pixels, so index 35 is the last one written.
    write("PIC.OVL", std::string{42, 5, static_cast<char>(225), 0});
    loadText("@PIC.OVL\n");
    EXPECT_EQ(pixel(0), 10);
    EXPECT_EQ(pixel(35), 1);
    EXPECT_EQ(pixel(36), 0);
    EXPECT_EQ(rig->host.display()[0], 10);
    EXPECT_EQ(rig->host.display()[35], 1);
}

TEST_F(CardFile, ALoneEndByteChangesNothingButIsStillShown) {
    write("END.OVL", std::string(1, '\0'));
    rig->video.frame.pixels.fill(7);
    loadText("@END.OVL\n");
    EXPECT_TRUE(std::all_of(rig->video.frame.pixels.begin(), rig->video.frame.pixels.end(),
                            [](std::uint8_t p) { return p == 7; }));
    // No pixel was decoded, so the 7s reach the display only because the picture is presented
    // after the overlay line.
    EXPECT_EQ(rig->host.display()[0], 7);
    EXPECT_EQ(rig->host.display()[pictureBytes - 1], 7);
}

TEST_F(CardFile, ASecondShorterOverlayLeavesTheRestOfTheFirst) {
    std::vector<std::uint8_t> full;
    for (int run = 0; run < 294; ++run) { // 294 x 217 + 28 x 7 + 6 = 64000 pixels of colour 3
        full.insert(full.end(), {31, 7 * 32 + 3});
    }
    full.insert(full.end(), {28, 7 * 32 + 3, 6, 32 + 3, 0});
    writeBytes("FULL.OVL", full);
    write("DOT.OVL", std::string{42, 0});
    // The second overlay rewrites pixel 0 alone, and decoding does not clear the picture first, so
    // colour 3 stays from pixel 1 to the last.
    loadText("@FULL.OVL\n@DOT.OVL\n");
    EXPECT_EQ(pixel(0), 10);
    EXPECT_EQ(pixel(1), 3);
    EXPECT_EQ(pixel(pictureBytes - 1), 3);
}

TEST_F(CardFile, OverlayNamesAreMatchedRegardlessOfCase) {
    write("cards/pic.ovl", std::string{39, 0}); // colour 7
    load(write("cards/CARD.TXT", "@Pic.Ovl\n"));
    EXPECT_EQ(pixel(0), 7);
}

TEST_F(CardFile, TheNameAsWrittenComesBeforeOneThatDiffersInCase) {
    write("cards/PIC.OVL", std::string{39, 0}); // colour 7
    // Needs a file system that tells case apart; otherwise this write would replace the first file
    // and the corner would be 9. With both present, the upper-case file is taken although the card
    // line is in lower case.
    write("cards/pic.ovl", std::string{41, 0}); // colour 9
    load(write("cards/CARD.TXT", "@pic.ovl\n"));
    EXPECT_EQ(pixel(0), 7);
}

TEST_F(CardFile, TheCurrentDirectoryComesBeforeTheCardsOwn) {
    write("cards/PIC.OVL", std::string{39, 0}); // colour 7
    write("work/pic.ovl", std::string{41, 0});  // colour 9
    const fs::path card = write("cards/CARD.TXT", "@PIC.OVL\n");
    {
        // The lower-case file in the current directory wins over the exact match beside the card.
        // The block ends the stay in work before the file there is removed.
        const WorkingDirectory inWork(dir / "work");
        load(card);
        EXPECT_EQ(pixel(0), 9);
    }
    fs::remove(dir / "work" / "pic.ovl");
    rig = std::make_unique<Rig>();
    const WorkingDirectory inWork(dir / "work");
    load(card);
    EXPECT_EQ(pixel(0), 7);
}

TEST_F(CardFile, AnOverlayNameIsCutAt128Characters) {
    const std::string name(128, 'N');
    write(name, std::string{42, 0});
    // Only 128 characters after the @ count, so XYZ is dropped and the file of 128 Ns is found;
    // under the whole name there would be no file.
    loadText("@" + name + "XYZ\n");
    EXPECT_EQ(pixel(0), 10);
}

TEST_F(CardFile, AnEmptyOverlayNameIsSkippedWithAWarning) {
    const fs::path card = write("EMPTY.CRD", "2-4\n@\n");
    rig->video.frame.pixels.fill(7);
    load(card);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(card.string()), std::string::npos);
    EXPECT_NE(warnings[0].find("line 2"), std::string::npos);
    EXPECT_EQ(pixel(0), 7);
    EXPECT_TRUE(rig->console.wiring.cardPresent());
}

TEST_F(CardFile, AMissingOverlayOrCardIsRuntimeError2) {
    const fs::path card = write("LOST.CRD", "2-4\n@NOWHERE.OVL\n");
    try {
        load(card);
        // Reached only if load() returns; without it the test would pass when nothing is thrown.
        ADD_FAILURE() << "a missing overlay went unnoticed";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number, errorFileNotFound);
        EXPECT_NE(error.place.find("NOWHERE.OVL"), std::string::npos);
    }
    try {
        load(dir / "NO_SUCH.CRD");
        ADD_FAILURE() << "a missing card went unnoticed";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.number, errorFileNotFound);
    }
}

TEST_F(CardFile, AnOverlayFileIsReadWholeWhateverItsSize) {
    struct Case {
        const char* name{};
        std::vector<std::uint8_t> bytes{};
        std::size_t pixels{}; // of colour 10 from the top-left corner; the rest stays 7
    };
    std::vector<std::uint8_t> pastLimit(65536, 1); // multipliers only, then one pixel
    // The only run byte stands behind 65536 others, so a reader that stopped at 64 KB would draw
    // no pixel.
    pastLimit.insert(pastLimit.end(), {42, 0});
    std::vector<std::uint8_t> longRuns;
    while (longRuns.size() < 200 * 1024) {
        // Each pair is worth 31 x 7 = 217 pixels, so 102400 pairs go far past 64000. There is no
        // end byte, and the surplus must be dropped.
        longRuns.insert(longRuns.end(), {31, 7 * 32 + 10});
    }
    std::vector<std::uint8_t> multipliers(200 * 1024);
    for (std::size_t i = 0; i < multipliers.size(); ++i) {
        // 1 + i mod 31 stays within 1..31, so no byte is an end byte or a run byte and nothing is
        // drawn.
        multipliers[i] = static_cast<std::uint8_t>(1 + i % 31);
    }
    const Case cases[] = {
        {.name = "65538 bytes", .bytes = pastLimit, .pixels = 1},
        {.name = "200 KB of runs", .bytes = longRuns, .pixels = pictureBytes},
        {.name = "200 KB of multipliers", .bytes = multipliers, .pixels = 0},
        {.name = "empty", .bytes = {}, .pixels = 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig = std::make_unique<Rig>();
        rig->video.frame.pixels.fill(7);
        writeBytes("BIG.OVL", c.bytes);
        loadText("@BIG.OVL\n");
        EXPECT_EQ(std::count(rig->video.frame.pixels.begin(), rig->video.frame.pixels.end(), 10),
                  static_cast<std::ptrdiff_t>(c.pixels));
        EXPECT_EQ(std::count(rig->video.frame.pixels.begin(), rig->video.frame.pixels.end(), 7),
                  static_cast<std::ptrdiff_t>(pictureBytes - c.pixels));
    }
}

// Links only ever hold a pin of the connector or the mark of an unwired pin.
void expectLinksInRange(const CardWiring& wiring) {
    for (std::int16_t pin = 1; pin <= pinCount; ++pin) {
        const std::int16_t next = wiring.link(pin);
        EXPECT_TRUE((next >= 1 && next <= pinCount) || next == unconnected)
            << pin << " links " << next;
    }
}

// A few frames of the circuit on whatever the card left: every walk must end.
void runFrames(Rig& rig, int frames) {
    for (int frame = 0; frame < frames; ++frame) {
        clearSpots(rig.video.frame);
        updateCircuit(rig.console, rig.devices);
        drawSpots(rig.console, rig.devices);
    }
}

TEST_F(CardFile, BadCardsNeitherCrashNorHang) {
    // The constant seed makes mt19937 deliver the same sequence on each run, so a failing card can
    // be reproduced.
    std::mt19937 random(4711u);
    std::string junk = "Junk card\n--\n-\n2-4\n9999999999999999-3\n3-\n44-44-44\n0-0\n";
    junk += "6-8-20-22-24-14-10-12-16\n19-9-21-15-25-38\n31-23-35\n11-17-27-33\n34-30\n42-44\n";
    std::string manyLines;
    for (int line = 0; line < 10000; ++line) {
        const int pins = 1 + static_cast<int>(random() % 6);
        for (int k = 0; k < pins; ++k) {
            manyLines += (k ? "-" : "") + std::to_string(random() % 47); // now and then 0, 45, 46
        }
        manyLines += line % 7 == 0 ? " ; note\r\n" : "\n";
    }
    std::vector<std::uint8_t> binary(64 * 1024);
    for (std::uint8_t& byte : binary) {
        byte = static_cast<std::uint8_t>(random());
        if (byte == '@') {
            byte = '#'; // an overlay name of junk would be a missing file, a run-time error
        }
    }
    // Puts two proper lines in front, so the load has pins to wire before it meets the random
    // bytes.
    binary.insert(binary.begin(), {'2', '-', '4', '\n', '6', '-', '8', '-', '2', '0', '\n'});
    struct Case {
        const char* name{};
        std::vector<std::uint8_t> bytes{};
    };
    const Case cases[] = {
        {.name = "junk", .bytes = {junk.begin(), junk.end()}},
        {.name = "pins outside the connector",
         .bytes = {'2', '-', '4', '\n', '0', '\n', '4', '5', '\n', '9', '9', '\n', '6', '5', '5',
                   '3', '5', '\n'}},
        {.name = "a pin named twice",
         .bytes = {'2', '-', '4', '\n', '6', '-', '8', '-', '6', '-', '4', '\n'}},
        {.name = "10 000 lines", .bytes = {manyLines.begin(), manyLines.end()}},
        {.name = "binary bytes", .bytes = binary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig = std::make_unique<Rig>();
        warnings.clear();
        // Getting through the load and the 20 frames is itself part of the check: a walk that
        // never ended would hang the test here.
        load(writeBytes("BAD.CRD", c.bytes));
        expectLinksInRange(rig->console.wiring);
        runFrames(*rig, 20);
    }
}

} // namespace
} // namespace tavolen
