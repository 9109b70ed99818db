/*
 * Tests the comma-separated trace of the console: traceHeader gives the column names and traceRow
 * the values of one frame. The header is compared with its full text, and a row is then checked by
 * looking cells up under their column names. That lookup works by position, so header and row must
 * keep the same number and order of columns.
 */
#include "shell/trace.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tavolen {
namespace {

// Empty cells in the middle are kept, but one behind a final comma would be lost, and the count
// with it.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) {
        out.push_back(cell);
    }
    return out;
}

TEST(Trace, TheHeaderNamesEveryColumnInOrder) {
    std::string expected = "frame,ticks,player1On,player2On,ballOn,wallOn,rifleOn,latch30,latch36,latch23,"
                           "reset1Held,reset2Held";
    for (const char* name : {"player1", "player2", "ball", "wall", "rifle"}) {
        for (const char* field : {"H", "V", "Left", "Top", "Right", "Bottom"}) {
            expected += std::string(",") + name + field;
        }
    }
    expected += ",p1Horizontal,p1Vertical,p1English,p2Horizontal,p2Vertical,p2English,speed,wallTrim";
    EXPECT_EQ(traceHeader(), expected);
    // 12 columns at the start, 5 objects with 6 each, and 8 at the end make 50.
    EXPECT_EQ(fields(traceHeader()).size(), 50u);
}

} // namespace
} // namespace tavolen

#include "host/headless_host.h"

namespace tavolen {
namespace {

TEST(Trace, ARowHoldsTheConsoleStateInTheHeaderOrder) {
    ConfigTable config;
    // Set before the console is built, because its set-up already moves the rifle with this value.
    setConfigValue(config, "RIFLECAP", 1);
    HeadlessHost host(HeadlessOptions{});
    Console console(config, host, "no such settings file");
    console.latch30 = true;
    console.reset2Held = true;
    console.ballOn = true;
    console.wallTrim = -7;
    console.player2.controller.englishPot.value = 999;
    // Four different numbers, so that swapped columns would show.
    console.ball.box = Box{1, 2, 3, 4};
    const std::vector<std::string> header = fields(traceHeader());
    const std::vector<std::string> row = fields(traceRow(12, 1573039, console));
    // Has to stop the test on a mismatch, since cell uses positions in the header to index the
    // row.
    ASSERT_EQ(row.size(), header.size());
    auto cell = [&](const std::string& column) {
        for (std::size_t i = 0; i < header.size(); ++i) {
            if (header[i] == column) {
                return row[i];
            }
        }
        // An unknown column gives a text that no expectation matches. It is spelled as std::string
        // because both returns of the lambda must have the same type.
        return std::string("missing");
    };
    EXPECT_EQ(cell("frame"), "12");
    EXPECT_EQ(cell("ticks"), "1573039");
    EXPECT_EQ(cell("latch30"), "1");
    EXPECT_EQ(cell("latch36"), "0");
    EXPECT_EQ(cell("reset2Held"), "1");
    EXPECT_EQ(cell("ballOn"), "1");
    EXPECT_EQ(cell("player1On"), "0");
    EXPECT_EQ(cell("ballLeft"), "1");
    EXPECT_EQ(cell("ballTop"), "2");
    EXPECT_EQ(cell("ballRight"), "3");
    EXPECT_EQ(cell("ballBottom"), "4");
    EXPECT_EQ(cell("wallLeft"), "0"); // not stepped yet
    EXPECT_EQ(cell("ballH"), "6200");
    // The rifle's set-up stepped it twice towards the pointer at (160, 100) with capacitor 1.
    EXPECT_EQ(cell("rifleLeft"), "155");
    EXPECT_EQ(cell("rifleTop"), "96");
    // Not set by this test: these are the values a fresh console holds, as are the 800 and the
    // speed of 100 below.
    EXPECT_EQ(cell("p1Horizontal"), "200");
    EXPECT_EQ(cell("p2Horizontal"), "800");
    EXPECT_EQ(cell("p2English"), "999");
    EXPECT_EQ(cell("speed"), "100");
    EXPECT_EQ(cell("wallTrim"), "-7");
}

} // namespace
} // namespace tavolen
