// The shipped cards, each run headless on the repository's TAVOLEN.INI and the overlay that the
// build packed beside it: every card loads without a warning, shows its overlay, and plays as
// its own comment lines tell the players.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

using e2e::ScratchDir;

const std::filesystem::path sourceDir{TAVOLEN_SOURCE_DIR};

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string cardPath(const std::string& game) { return (sourceDir / "cards" / (game + ".card")).string(); }

// The trace of one run, its columns found by the names of the header line.
class Trace {
  public:
    explicit Trace(const std::string& text) : rows_(e2e::readCsv(text)) {
        if (!rows_.empty()) {
            for (std::size_t i = 0; i < rows_.front().size(); ++i) {
                columns_[rows_.front()[i]] = i;
            }
        }
    }
    std::size_t frames() const { return rows_.empty() ? 0 : rows_.size() - 1; }
    int at(std::size_t frame, const std::string& column) const {
        return std::stoi(rows_.at(frame + 1).at(columns_.at(column)));
    }
    int changes(const std::string& column, std::size_t from = 0) const {
        int count = 0;
        for (std::size_t f = from + 1; f < frames(); ++f) {
            count += at(f, column) != at(f - 1, column) ? 1 : 0;
        }
        return count;
    }
    int lowest(const std::string& column, std::size_t from) const {
        int value = at(from, column);
        for (std::size_t f = from; f < frames(); ++f) {
            value = std::min(value, at(f, column));
        }
        return value;
    }
    int highest(const std::string& column, std::size_t from) const {
        int value = at(from, column);
        for (std::size_t f = from; f < frames(); ++f) {
            value = std::max(value, at(f, column));
        }
        return value;
    }

  private:
    std::vector<std::vector<std::string>> rows_;
    std::map<std::string, std::size_t> columns_;
};

struct CardRun {
    e2e::RunResult result;
    Trace trace{""};
};

// Runs a shipped card in `dir` with the shipped TAVOLEN.INI and `iniOverrides` after it.
CardRun runCard(const ScratchDir& dir, const std::string& game, int frames, const std::string& script,
                const std::string& iniOverrides = "") {
    dir.write("TAVOLEN.INI", readText(sourceDir / "TAVOLEN.INI") + iniOverrides);
    dir.write("script.txt", script);
    CardRun run;
    run.result = e2e::runTavolen(dir, {"--headless", "--seed", "3", "--frames", std::to_string(frames),
                                       "--script", "script.txt", "--trace", "trace.csv", cardPath(game)});
    run.trace = Trace(dir.exists("trace.csv") ? dir.read("trace.csv") : "");
    return run;
}

// The 8-bit levels of a colour number as the window and the shots show it: digits 0, 1, 2 are
// the DAC levels 0, 32, 63, each widened as (v << 2) | (v >> 4).
std::array<std::uint8_t, 3> rgbOf(int colour) {
    constexpr std::array<std::uint8_t, 3> widened{0, 130, 255};
    return {widened[static_cast<std::size_t>(colour / 9 % 3)], widened[static_cast<std::size_t>(colour / 3 % 3)],
            widened[static_cast<std::size_t>(colour % 3)]};
}

bool boxesMeet(const Trace& t, std::size_t f, const std::string& a, const std::string& b) {
    return t.at(f, a + "Left") <= t.at(f, b + "Right") && t.at(f, b + "Left") <= t.at(f, a + "Right") &&
           t.at(f, a + "Top") <= t.at(f, b + "Bottom") && t.at(f, b + "Top") <= t.at(f, a + "Bottom");
}

// ---- every card: loads clean and shows its overlay -------------------------------------------

struct OverlayProbe {
    const char* game;
    int x, y;   // a pixel that no spot covers at the first frame
    int colour; // the colour number the scene paints there
};

class EveryCard : public ::testing::TestWithParam<OverlayProbe> {};

TEST_P(EveryCard, LoadsWithoutWarningsAndShowsItsOverlay) {
    const OverlayProbe probe = GetParam();
    ScratchDir dir;
    const CardRun run = runCard(dir, probe.game, 3, "0 shot first.png\n");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(run.result.err.find("warning"), std::string::npos) << run.result.err;
    ASSERT_TRUE(std::filesystem::exists(sourceDir / "cards" / (std::string(probe.game) + ".ovl")));
    const e2e::Shot shot = e2e::readShot(dir / "first.png");
    EXPECT_EQ(shot.at(probe.x, probe.y), rgbOf(probe.colour)) << probe.game;
    // The card is in the slot: player 2 needs nothing but the card to be on, unless pulled low.
    EXPECT_EQ(run.trace.frames(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Cards, EveryCard,
                         ::testing::Values(OverlayProbe{.game = "table_tennis", .x = 100, .y = 50, .colour = 3},
                                           OverlayProbe{.game = "tennis", .x = 50, .y = 60, .colour = 3},
                                           OverlayProbe{.game = "hockey", .x = 15, .y = 100, .colour = 9},
                                           OverlayProbe{.game = "handball", .x = 300, .y = 60, .colour = 9},
                                           OverlayProbe{.game = "volleyball", .x = 280, .y = 26, .colour = 24},
                                           OverlayProbe{.game = "cat_and_mouse", .x = 288, .y = 112, .colour = 24},
                                           OverlayProbe{.game = "slalom", .x = 82, .y = 25, .colour = 18},
                                           OverlayProbe{.game = "shooting_gallery", .x = 246, .y = 135, .colour = 2}),
                         [](const auto& row) { return std::string(row.param.game); });

// ---- the bat-and-ball games: long rallies between the computer players -----------------------

struct RallyCase {
    const char* game;
    bool net; // the centre wall stands on the field
};

class Rally : public ::testing::TestWithParam<RallyCase> {};

TEST_P(Rally, ComputerPlayersKeepTheBallInPlayForThousandsOfFrames) {
    const RallyCase rally = GetParam();
    ScratchDir dir;
    // Player 2 serves: the ball rests at the right until N is pressed.
    const CardRun run = runCard(dir, rally.game, 3000, "10 key down N\n12 key up N\n", "AUTO1=1\nAUTO2=1\n");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const Trace& t = run.trace;
    ASSERT_EQ(t.frames(), 3000u);
    EXPECT_EQ(t.at(5, "latch30"), 0);
    EXPECT_GE(t.highest("ballH", 0), 6150) << "the ball waits at the right for the serve";
    // Each bounce flips the direction latch: far more than a hundred of them.
    EXPECT_GE(t.changes("latch30", 12), 100) << rally.game;
    // Never missed: after the serve the ball turns between the two players' columns.
    const int p1Right = t.at(100, "player1H") + 160;
    const int p2Left = t.at(100, "player2H");
    EXPECT_GT(t.lowest("ballH", 40), p1Right - 400);
    EXPECT_LT(t.highest("ballH", 40), p2Left + 400);
    // Every turn happens where the ball meets a player: set at player 2, cleared at player 1.
    for (std::size_t f = 13; f < t.frames(); ++f) {
        if (t.at(f, "latch30") != t.at(f - 1, "latch30")) {
            // the chain that turned it saw the boxes of the frame before
            const std::string bat = t.at(f, "latch30") == 1 ? "player2" : "player1";
            ASSERT_TRUE(boxesMeet(t, f - 1, "ball", bat)) << rally.game << " frame " << f;
        }
    }
    for (std::size_t f = 1; f < t.frames(); ++f) {
        ASSERT_EQ(t.at(f, "wallOn"), rally.net ? 1 : 0) << rally.game;
        ASSERT_EQ(t.at(f, "ballOn"), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cards, Rally,
                         ::testing::Values(RallyCase{.game = "table_tennis", .net = true},
                                           RallyCase{.game = "tennis", .net = false},
                                           RallyCase{.game = "hockey", .net = false},
                                           RallyCase{.game = "volleyball", .net = true}),
                         [](const auto& row) { return std::string(row.param.game); });

TEST(VolleyballCard, TheNetIsTheShortWallStandingOnTheFloorAtTheCentre) {
    ScratchDir dir;
    const CardRun run = runCard(dir, "volleyball", 80, "");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const Trace& t = run.trace;
    const std::size_t last = t.frames() - 1;
    const int percent = 35; // SMALLWALLPERCENT of the shipped TAVOLEN.INI
    EXPECT_EQ(t.at(last, "wallTop"), (6200 - percent * 62) / 32);
    EXPECT_EQ(t.at(last, "wallBottom"), 6200 / 32);
    EXPECT_LE(t.at(last, "wallLeft"), 155);
    EXPECT_GE(t.at(last, "wallRight"), 155);
    // The net is lower than a ball served at middle height: it flies over the net's top.
    EXPECT_LT(t.at(last, "ballV") + 160, 6200 - percent * 62);
}

TEST(TableTennisCard, TheWallTrimKeysMoveTheNet) {
    ScratchDir dir;
    const CardRun run = runCard(dir, "table_tennis", 80, "20 key down 4\n22 key up 4\n40 key down 4\n42 key up 4\n");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const Trace& t = run.trace;
    EXPECT_EQ(t.at(10, "wallTrim"), 100);
    EXPECT_EQ(t.at(t.frames() - 1, "wallTrim"), 120);
    EXPECT_GT(t.at(t.frames() - 1, "wallLeft"), t.at(10, "wallLeft"));
}

// ---- handball: the front wall sends the ball back -------------------------------------------

TEST(HandballCard, TheFrontWallAndThePlayerReturnTheBall) {
    ScratchDir dir;
    const CardRun run = runCard(dir, "handball", 2000, "10 key down N\n12 key up N\n", "AUTO1=1\n");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const Trace& t = run.trace;
    EXPECT_GE(t.changes("latch30", 12), 60);
    int wallTurns = 0;
    for (std::size_t f = 13; f < t.frames(); ++f) {
        ASSERT_EQ(t.at(f, "player2On"), 1) << "the thrower's knobs must keep moving";
        ASSERT_EQ(t.at(f, "wallOn"), 1);
        if (t.at(f, "latch30") != t.at(f - 1, "latch30")) {
            const bool towardPlayer = t.at(f, "latch30") == 1;
            ASSERT_TRUE(boxesMeet(t, f - 1, "ball", towardPlayer ? "wall" : "player1")) << "frame " << f;
            wallTurns += towardPlayer ? 1 : 0;
        }
    }
    EXPECT_GE(wallTurns, 30);
    // The wall stands at its other place near the right edge, not at the trimmed centre.
    EXPECT_GE(t.at(100, "wallLeft"), 270);
    EXPECT_GT(t.lowest("ballH", 40), t.at(100, "player1H"));
}

TEST(HandballCard, AMissedBallRestsAtTheLeftUntilZServesIt) {
    ScratchDir dir;
    // The player steps out of the ball's way, the ball passes and rests at the left.
    const CardRun run = runCard(dir, "handball", 300,
                                "10 key down N\n12 key up N\n12 key down R\n40 key up R\n200 key down Z\n202 key up Z\n");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const Trace& t = run.trace;
    EXPECT_LT(t.at(199, "ballH"), 50);
    EXPECT_EQ(t.at(199, "latch30"), 1);
    EXPECT_EQ(t.at(210, "latch30"), 0);
    EXPECT_GT(t.at(230, "ballH"), t.at(205, "ballH"));
}

// The thrower's English knob picks the height of every rebound from the wall.
TEST(HandballCard, TheThrowersEnglishAimsTheRebound) {
    // Height of the ball when it first comes back to the striker, with the thrower's knob
    // turned down (P) or up (L) before the serve.
    auto reboundHeight = [](const std::string& aimKey) {
        ScratchDir dir;
        const CardRun run = runCard(dir, "handball", 400,
                                    "2 key down " + aimKey + "\n40 key up " + aimKey +
                                        "\n50 key down N\n52 key up N\n",
                                    "AUTO1=1\n");
        EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
        const Trace& t = run.trace;
        for (std::size_t f = 53; f < t.frames(); ++f) {
            if (t.at(f - 1, "latch30") == 1 && t.at(f, "latch30") == 0) {
                return t.at(f, "ballV"); // the striker's return: the rebound has arrived
            }
        }
        ADD_FAILURE() << "no rebound reached the striker";
        return 0;
    };
    const int low = reboundHeight("P");
    const int high = reboundHeight("L");
    EXPECT_LT(low, 1500);
    EXPECT_GT(high, 4500);
}

// ---- cat and mouse: a catch hides the mouse until a reset -------------------------------------

TEST(CatAndMouseCard, TheCatCatchesTheMouseWhichAResetLetsOutAgain) {
    ScratchDir dir;
    // The mouse (player 1) runs right with W into the waiting cat; the cat backs off to the
    // right with U; Z lets the mouse out again.
    const CardRun run = runCard(dir, "cat_and_mouse", 260,
                                "20 key down W\n33 key up W\n120 key down U\n126 key up U\n"
                                "200 key down Z\n202 key up Z\n");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const Trace& t = run.trace;
    EXPECT_EQ(t.at(10, "player1On"), 1);
    EXPECT_EQ(t.at(10, "latch23"), 0);
    std::size_t caught = 0;
    for (std::size_t f = 20; f < 120 && caught == 0; ++f) {
        caught = t.at(f, "latch23") == 1 ? f : 0;
    }
    ASSERT_GT(caught, 0u) << "the cat never caught the mouse";
    // the catching chain looks at the boxes just stepped in the same frame
    EXPECT_TRUE(boxesMeet(t, caught, "player1", "player2"));
    EXPECT_FALSE(boxesMeet(t, caught - 1, "player1", "player2"));
    // Hidden from the catch on, and still hidden while the cat walks away.
    for (std::size_t f = caught; f < 200; ++f) {
        ASSERT_EQ(t.at(f, "player1On"), 0) << "frame " << f;
    }
    EXPECT_GT(t.at(190, "player2H"), t.at(caught, "player2H") + 300);
    EXPECT_EQ(t.at(205, "latch23"), 0);
    EXPECT_EQ(t.at(205, "player1On"), 1);
    EXPECT_EQ(t.at(259, "player1On"), 1) << "the cat is gone: the mouse stays free";
}

TEST(CatAndMouseCard, TheCatIsHeavierThanTheMouse) {
    ScratchDir dir;
    // Both run toward each other on the same keys for the same five frames.
    const CardRun run = runCard(dir, "cat_and_mouse", 140, "100 key down W\n100 key down Y\n105 key up W\n105 key up Y\n");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const Trace& t = run.trace;
    EXPECT_EQ(t.at(110, "p1Horizontal") - t.at(98, "p1Horizontal"), t.at(98, "p2Horizontal") - t.at(110, "p2Horizontal"))
        << "the knobs turn alike";
    const int mouseRun = t.at(107, "player1H") - t.at(98, "player1H");
    const int catRun = t.at(98, "player2H") - t.at(107, "player2H");
    EXPECT_GT(catRun, 0);
    EXPECT_GT(mouseRun, 2 * catRun) << "the cat runs on the damped capacitors";
}

// ---- slalom: the skier moves on the keys; the opaque overlay hides him ----------------------

TEST(SlalomCard, TheSkierMovesOnTheKeysAndTreesHideHim) {
    ScratchDir dir;
    // The skier runs right for a while, then climbs into the trees along the top edge.
    const CardRun run = runCard(dir, "slalom", 200,
                                "0 shot overlay.png\n20 key down W\n26 key up W\n60 key down R\n100 key up R\n"
                                "50 shot onsnow.png\n150 shot intrees.png\n");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const Trace& t = run.trace;
    EXPECT_GT(t.at(45, "player1H"), t.at(19, "player1H") + 300);
    EXPECT_LT(t.at(140, "player1V"), t.at(59, "player1V") - 2000);
    for (std::size_t f = 1; f < t.frames(); ++f) {
        ASSERT_EQ(t.at(f, "player2On"), 0);
        ASSERT_EQ(t.at(f, "player1On"), 1);
    }
    const e2e::Shot overlay = e2e::readShot(dir / "overlay.png");
    const auto snow = rgbOf(13);
    const auto white = rgbOf(26);
    ASSERT_EQ(overlay.at(0, 0), snow);
    auto count = [&](const e2e::Shot& shot, std::size_t frame, bool overSnow, bool showsWhite) {
        int n = 0;
        for (int y = std::max(5, t.at(frame, "player1Top")); y <= std::min(150, t.at(frame, "player1Bottom")); ++y) {
            for (int x = t.at(frame, "player1Left"); x <= t.at(frame, "player1Right"); ++x) {
                if ((overlay.at(x, y) == snow) == overSnow && (shot.at(x, y) == white) == showsWhite) {
                    ++n;
                }
            }
        }
        return n;
    };
    const e2e::Shot onSnow = e2e::readShot(dir / "onsnow.png");
    EXPECT_GT(count(onSnow, 50, true, true), 100) << "on the snow the skier shows";
    const e2e::Shot inTrees = e2e::readShot(dir / "intrees.png");
    EXPECT_GT(count(inTrees, 150, true, true), 20) << "below the trees he still shows";
    EXPECT_GT(count(inTrees, 150, false, false), 20) << "the trees hide him";
    EXPECT_EQ(count(inTrees, 150, false, true), 0) << "nowhere does he show over a tree";
}

// ---- shooting gallery: a hit knocks the targets down, the right button stands them up -------

TEST(ShootingGalleryCard, AHitHidesTheTargetsAndTheRightButtonBringsThemBack) {
    ScratchDir dir;
    // Aim beside the duck and fire: a miss. Aim at it and fire: a hit. Then the right button.
    const CardRun run = runCard(dir, "shooting_gallery", 160,
                                "1 mouse 150 40\n30 button left down\n32 button left up\n"
                                "40 mouse 260 108\n70 button left down\n72 button left up\n"
                                "110 button right down\n112 button right up\n");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const Trace& t = run.trace;
    EXPECT_EQ(t.at(10, "rifleOn"), 1);
    EXPECT_EQ(t.at(10, "player1On"), 0);
    EXPECT_EQ(t.at(10, "player2On"), 1);
    EXPECT_EQ(t.at(10, "ballOn"), 1);
    for (std::size_t f = 0; f < 70; ++f) {
        ASSERT_EQ(t.at(f, "latch23"), 0) << "a shot beside the duck is no hit (frame " << f << ")";
    }
    // The aim point rests on the duck when the shot is fired ...
    const int aimX = t.at(69, "rifleLeft");
    const int aimY = t.at(69, "rifleTop");
    EXPECT_GE(aimX, t.at(69, "player2Left"));
    EXPECT_LE(aimX, t.at(69, "player2Right"));
    EXPECT_GE(aimY, t.at(69, "player2Top"));
    EXPECT_LE(aimY, t.at(69, "player2Bottom"));
    // ... and the hit knocks the duck and the clay down until the right button.
    std::size_t hit = 0;
    for (std::size_t f = 70; f < 80 && hit == 0; ++f) {
        hit = t.at(f, "latch23") == 1 ? f : 0;
    }
    ASSERT_GT(hit, 0u);
    for (std::size_t f = hit; f < 110; ++f) {
        ASSERT_EQ(t.at(f, "player2On"), 0) << "frame " << f;
        ASSERT_EQ(t.at(f, "ballOn"), 0) << "frame " << f;
    }
    EXPECT_EQ(t.at(120, "latch23"), 0);
    EXPECT_EQ(t.at(120, "player2On"), 1);
    EXPECT_EQ(t.at(120, "ballOn"), 1);
}

TEST(ShootingGalleryCard, NThrowsTheClayAcrossAndZThrowsItBack) {
    ScratchDir dir;
    const CardRun run = runCard(dir, "shooting_gallery", 260, "10 key down N\n12 key up N\n180 key down Z\n182 key up Z\n");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;
    const Trace& t = run.trace;
    EXPECT_GE(t.at(9, "ballH"), 6150);
    EXPECT_EQ(t.at(15, "latch30"), 1);
    EXPECT_LT(t.at(40, "ballH"), 3100) << "the clay flies left";
    EXPECT_LT(t.at(179, "ballH"), 50) << "and lands at the left";
    EXPECT_EQ(t.at(185, "latch30"), 0);
    EXPECT_GT(t.at(230, "ballH"), 3100) << "Z throws it back to the right";
}

} // namespace
