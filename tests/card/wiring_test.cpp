/*
 * Checks how CardWiring turns lines of pin numbers into links: a pin points at the next one named
 * and the last points back to the first, so a line forms a ring. Lines go in through parseLine,
 * and link, connected, cardPresent and linkedTo6 read the result. State builds up, since a later
 * line overwrites the links of pins it names again, so the order of lines matters. Other cases
 * cover refused lines, which must change nothing, and walks over rings that a later line has
 * broken.
 */
#include "card/wiring.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavolen {
namespace {

using PinPair = std::pair<std::int16_t, std::int16_t>;

// Parses the lines in order into one wiring and drops the outcomes, so a refused line goes
// unnoticed here; cases that care about the outcome call parseLine themselves.
CardWiring wired(const std::vector<std::string>& lines) {
    CardWiring wiring;
    for (const std::string& line : lines) {
        wiring.parseLine(line);
    }
    return wiring;
}

TEST(WiringFresh, NoPinIsWiredAndNoCardIsPresent) {
    const CardWiring wiring;
    EXPECT_FALSE(wiring.cardPresent());
    for (std::int16_t a = 1; a <= pinCount; ++a) {
        EXPECT_EQ(wiring.link(a), unconnected) << a;
        EXPECT_FALSE(wiring.linkedTo6(a)) << a;
        // The loop includes a == b: a pin without a link does not count as connected even to
        // itself.
        for (std::int16_t b = 1; b <= pinCount; ++b) {
            EXPECT_FALSE(wiring.connected(a, b)) << a << " " << b;
        }
    }
}

TEST(WiringFresh, RebuildingForgetsEveryEarlierLink) {
    CardWiring wiring = wired({"2-4", "6-8-20"});
    ASSERT_TRUE(wiring.cardPresent());
    wiring = CardWiring{};
    for (std::int16_t pin = 1; pin <= pinCount; ++pin) {
        EXPECT_EQ(wiring.link(pin), unconnected) << pin;
    }
}

// The lists name just the pins worth asking about, while cardPresent is compared for each row, so
// a row that omits it expects no card.
struct RingCase {
    const char* name{};
    std::vector<std::string> lines{};
    std::vector<PinPair> links{}; // pin, its expected link
    bool cardPresent = false;
    std::vector<PinPair> joined{};      // connected(a, b) holds
    std::vector<PinPair> apart{};       // connected(a, b) does not hold
    std::vector<std::int16_t> on6{};    // linkedTo6 holds
    std::vector<std::int16_t> notOn6{}; // linkedTo6 does not hold
};

// The link out of pin 2 decides whether a card is present. 4-7-2 gives 4 to 7, 7 to 2 and, closing
// the ring, 2 to 4, so it is a card; 2-3-4 closes with 4 to 2 and is none. linkedTo6 depends on
// the card too: 8 passes on 6-8-20 beside 2-4 and fails on 6-8 alone.
const RingCase ringCases[] = {
    {.name = "2-4",
     .lines = {"2-4"},
     .links = {{2, 4}, {4, 2}, {3, unconnected}},
     .cardPresent = true,
     .joined = {{2, 4}, {4, 2}, {2, 2}, {4, 4}},
     .apart = {{3, 3}, {2, 3}, {3, 2}, {4, 6}}},
    {.name = "4-2 makes a card present too",
     .lines = {"4-2"},
     .links = {{4, 2}, {2, 4}},
     .cardPresent = true,
     .joined = {{2, 4}}},
    {.name = "4-7-2 links 2 straight to 4",
     .lines = {"4-7-2"},
     .links = {{4, 7}, {7, 2}, {2, 4}},
     .cardPresent = true,
     .joined = {{7, 4}, {2, 7}}},
    {.name = "2-4 with 6-8-20",
     .lines = {"2-4", "6-8-20"},
     .links = {{6, 8}, {8, 20}, {20, 6}},
     .cardPresent = true,
     .joined = {{6, 20}, {20, 8}, {8, 6}},
     .apart = {{6, 2}, {8, 4}, {20, 14}},
     .on6 = {8, 20, 6},
     .notOn6 = {14, 2, 4, 22}},
    {.name = "6-8 alone is no card",
     .lines = {"6-8"},
     .links = {{6, 8}, {8, 6}},
     .cardPresent = false,
     .joined = {{6, 8}, {8, 6}},
     .notOn6 = {8, 6}},
    {.name = "2-3-4 puts 2 and 4 on one ring but 2 does not link to 4",
     .lines = {"2-3-4"},
     .links = {{2, 3}, {3, 4}, {4, 2}},
     .cardPresent = false,
     .joined = {{2, 4}, {4, 3}},
     .notOn6 = {6}},
    {.name = "a lone pin is wired and joined to nothing else",
     .lines = {"5"},
     .links = {{5, 5}},
     .joined = {{5, 5}},
     .apart = {{5, 6}, {6, 5}, {6, 6}}},
    {.name = "a 44-pin ring reaches its far end",
     .lines = {"1-2-3-4-5-6-7-8-9-10-11-12-13-14-15-16-17-18-19-20-21-22-23-24-25-26-27-28-29-"
               "30-31-32-33-34-35-36-37-38-39-40-41-42-43-44"},
     .links = {{1, 2}, {43, 44}, {44, 1}},
     .joined = {{1, 44}, {44, 43}, {2, 1}, {1, 1}, {44, 44}}},
};

class WiringRings : public testing::TestWithParam<RingCase> {};

void PrintTo(const RingCase& c, std::ostream* out) {
    *out << c.name;
}

TEST_P(WiringRings, LinksAndQueries) {
    const RingCase& c = GetParam();
    const CardWiring wiring = wired(c.lines);
    for (const auto& [pin, next] : c.links) {
        EXPECT_EQ(wiring.link(pin), next) << "link of " << pin;
    }
    EXPECT_EQ(wiring.cardPresent(), c.cardPresent);
    for (const auto& [a, b] : c.joined) {
        EXPECT_TRUE(wiring.connected(a, b)) << a << " to " << b;
    }
    for (const auto& [a, b] : c.apart) {
        EXPECT_FALSE(wiring.connected(a, b)) << a << " to " << b;
    }
    for (const std::int16_t pin : c.on6) {
        EXPECT_TRUE(wiring.linkedTo6(pin)) << pin;
    }
    for (const std::int16_t pin : c.notOn6) {
        EXPECT_FALSE(wiring.linkedTo6(pin)) << pin;
    }
}

// googletest wants these names unique and made of letters, digits and underscores, so other
// characters are replaced and the row index is appended: the first row, 2-4, becomes 2_4_0.
INSTANTIATE_TEST_SUITE_P(Lines, WiringRings, testing::ValuesIn(ringCases),
                         [](const testing::TestParamInfo<RingCase>& row) {
                             std::string name;
                             for (const char ch : std::string_view(row.param.name)) {
                                 // The cast matters because std::isalnum is undefined for negative
                                 // values, which a plain char can hold.
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             }
                             return name + "_" + std::to_string(row.index);
                         });

// Whole link tables are compared, so stray pins show up as well: in 3-5;7-9 reading ends at the
// semicolon, and a link for 7 or 9 would break the match.
TEST(WiringLine, SpellingsOfOneGroupGiveTheSameLinks) {
    struct Spelling {
        const char* line{};
        const char* sameAs{};
    };
    const Spelling spellings[] = {
        {.line = "3--5-", .sameAs = "3-5"},
        {.line = "3-5-", .sameAs = "3-5"},
        {.line = "3-----5", .sameAs = "3-5"},
        {.line = "3-5 ; comment", .sameAs = "3-5"},
        {.line = "3-5;7-9", .sameAs = "3-5"},
        {.line = "3-5 7-9", .sameAs = "3-5"},
        {.line = "03-005", .sameAs = "3-5"},
        {.line = "6-8-20\t# player and ball", .sameAs = "6-8-20"},
    };
    for (const Spelling& s : spellings) {
        SCOPED_TRACE(s.line);
        CardWiring actual;
        const WiringOutcome outcome = actual.parseLine(s.line);
        EXPECT_FALSE(outcome.refused);
        CardWiring expected;
        expected.parseLine(s.sameAs);
        EXPECT_EQ(actual.links, expected.links);
    }
}

// readNumber shortens the caller's view: it returns the value of the leading digits and moves past
// them and the dashes that follow. With no digit in front it returns 0 yet still takes a leading
// dash, so -9 leaves 9 while x1 stays whole.
TEST(WiringLine, ReadNumberTakesTheNumberAndItsDashes) {
    struct Case {
        const char* line{};
        std::int16_t number{};
        const char* rest{};
    };
    const Case cases[] = {
        {.line = "12-34", .number = 12, .rest = "34"},
        {.line = "7---8-", .number = 7, .rest = "8-"},
        {.line = "44", .number = 44, .rest = ""},
        {.line = "5 x", .number = 5, .rest = " x"},
        {.line = "-9", .number = 0, .rest = "9"},
        {.line = "x1", .number = 0, .rest = "x1"},
        {.line = "", .number = 0, .rest = ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string_view line = c.line;
        EXPECT_EQ(readNumber(line), c.number);
        EXPECT_EQ(line, c.rest);
    }
}

// A refused line is all or nothing. In 3-45 the valid 3 comes first, so a link written before the
// whole line is checked would already have changed the wiring.
TEST(WiringLine, APinOutsideTheConnectorRefusesTheWholeLine) {
    struct Case {
        const char* line{};
        std::int32_t pin{};
    };
    const Case cases[] = {
        {.line = "0", .pin = 0},           {.line = "45", .pin = 45},
        {.line = "99", .pin = 99},         {.line = "65535", .pin = 65535},
        {.line = "3-45", .pin = 45},       {.line = "45-3", .pin = 45},
        {.line = "3-0-5", .pin = 0},       {.line = "2-4-99-6", .pin = 99},
        {.line = "3-65580", .pin = 65580}, // 44 once taken to 16 bits
        {.line = "3-65539", .pin = 65539}, // 3 once taken to 16 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CardWiring wiring = wired({"2-4"});
        const auto before = wiring.links;
        const WiringOutcome outcome = wiring.parseLine(c.line);
        EXPECT_TRUE(outcome.refused);
        EXPECT_EQ(outcome.refusedPin, c.pin);
        EXPECT_EQ(wiring.links, before);
        EXPECT_TRUE(wiring.cardPresent());
    }
}

// Pins 1 and 44 are the two ends of the accepted range.
TEST(WiringLine, AGoodLineIsNeitherRefusedNorRelinked) {
    CardWiring wiring;
    const WiringOutcome outcome = wiring.parseLine("1-44");
    EXPECT_FALSE(outcome.refused);
    EXPECT_TRUE(outcome.relinkedPins.empty());
    EXPECT_EQ(wiring.link(1), 44);
    EXPECT_EQ(wiring.link(44), 1);
}

TEST(WiringLine, APinNamedAgainTakesItsNewLink) {
    CardWiring wiring = wired({"2-4"});
    const WiringOutcome outcome = wiring.parseLine("3-4-5");
    EXPECT_FALSE(outcome.refused);
    // Pin 4 is listed because it already had a link, back to 2; 3 and 5 had none before this line.
    EXPECT_EQ(outcome.relinkedPins, std::vector<std::int16_t>{4});
    // Written link by link, as the line reads: 3 to 4, 4 to 5, 5 back to 3; 2 keeps its link.
    EXPECT_EQ(wiring.link(2), 4);
    EXPECT_EQ(wiring.link(3), 4);
    EXPECT_EQ(wiring.link(4), 5);
    EXPECT_EQ(wiring.link(5), 3);
    // The card outlasts the overwrite, because 2 still links to 4 even though 4 now leads to 5.
    EXPECT_TRUE(wiring.cardPresent());
    EXPECT_TRUE(wiring.connected(3, 5));
    EXPECT_TRUE(wiring.connected(5, 3));
}

// A repeat within one line counts as relinking even when the link comes out the same: 7 to 8, 8 to
// 7, then both again.
TEST(WiringLine, APinNamedTwiceInOneLineIsReportedOnce) {
    CardWiring wiring;
    const WiringOutcome outcome = wiring.parseLine("7-8-7-8");
    EXPECT_FALSE(outcome.refused);
    EXPECT_EQ(outcome.relinkedPins, (std::vector<std::int16_t>{7, 8}));
    EXPECT_EQ(wiring.link(7), 8);
    EXPECT_EQ(wiring.link(8), 7);
}

// Here 10 goes to 12, 12 to 11 and 11 back to 12, so a walk from 9 or 10 that ended only on
// meeting its start would run forever.
TEST(WiringWalk, ABrokenRingStillEndsEveryWalk) {
    // 2 leads into the ring 4-5-3 and is never met again; 9 leads into 10-11.
    const CardWiring wiring = wired({"2-4", "3-4-5", "9-10", "11-10-12", "12-11"});
    struct Case {
        std::int16_t a{};
        std::int16_t b{};
        bool joined{};
    };
    // On such rings connection has a direction: 2 reaches 3 through 4 and 5, but 4 cannot reach 2.
    // A wired pin is joined to itself even if no walk comes back to it, as with 9.
    const Case cases[] = {
        {.a = 2, .b = 3, .joined = true},   {.a = 2, .b = 5, .joined = true},
        {.a = 2, .b = 6, .joined = false},  {.a = 2, .b = 44, .joined = false},
        {.a = 4, .b = 2, .joined = false},  {.a = 9, .b = 12, .joined = true},
        {.a = 9, .b = 2, .joined = false},  {.a = 10, .b = 9, .joined = false},
        {.a = 12, .b = 11, .joined = true}, {.a = 3, .b = 3, .joined = true},
        {.a = 2, .b = 2, .joined = true},   {.a = 9, .b = 9, .joined = true}, // wired pins
        {.a = 6, .b = 6, .joined = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " to " << c.b);
        EXPECT_EQ(wiring.connected(c.a, c.b), c.joined);
    }
}

// A number outside 1 to 44 reads as an unwired pin, below the range as well as above it, and in
// either argument of connected.
TEST(WiringWalk, PinsOutsideTheConnectorAreNeverWired) {
    const CardWiring wiring = wired({"1-44"});
    for (const std::int16_t pin :
         {std::int16_t{0}, std::int16_t{45}, std::int16_t{99}, std::int16_t{-1}}) {
        EXPECT_EQ(wiring.link(pin), unconnected) << pin;
        EXPECT_FALSE(wiring.connected(pin, 1)) << pin;
        EXPECT_FALSE(wiring.connected(1, pin)) << pin;
    }
}

} // namespace
} // namespace tavolen
