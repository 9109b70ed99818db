/*
 * Checks the charging curve that moves a spot's output toward a target. The calls run in the order
 * capacitor, full or empty charge, target, then repeated steps. A new target opens a curve from
 * the present output, each step moves current along it, and level reads current as a whole number
 * held within 0 to 6200. The curve stops slightly short of its target, so the tests read current
 * where the exact value matters and level where rounding should hide the gap.
 */
#include "spots/integrator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tavolen {
namespace {

enum class Rest { empty, full };

struct ChargeCase {
    std::string_view name;
    std::int16_t capacitor;
    Rest from;
    std::int16_t target;
    std::vector<std::int16_t> levels; // level after step 1, 2, ...
    // When set, the value current must hold after 1000 further steps; when left out, the case ends
    // with its listed levels.
    std::optional<Real> restsAt = std::nullopt;
};

// Each step leaves a fixed share of the remaining distance. With capacitor 1 that is about 1.1 %:
// 6200 shrinks to 69, giving level 6131, then to 0.77, giving 6199.23 and level 6199. With
// capacitor 100 about 95.6 % is left, so 6200 falls to 5927 and then 5666.
TEST(Integrator, ChargesAlongTheWorkedCurves) {
    const ChargeCase cases[] = {
        {.name = "capacitor 1 up to full",
         .capacitor = 1,
         .from = Rest::empty,
         .target = 6200,
         .levels = {6131, 6199, 6200, 6200}},
        {.name = "capacitor 100 down from full",
         .capacitor = 100,
         .from = Rest::full,
         .target = 0,
         .levels = {5927, 5666, 5416}},
        {.name = "capacitor 100 up from empty",
         .capacitor = 100,
         .from = Rest::empty,
         .target = 6200,
         .levels = {273, 534}},
        {.name = "capacitor 100 up to half scale",
         .capacitor = 100,
         .from = Rest::empty,
         .target = 3100,
         .levels = {137, 267}},
        {.name = "a rise of 12380 rests half a unit short",
         .capacitor = 1,
         .from = Rest::empty,
         .target = 12380,
         .levels = {6200, 6200, 6200, 6200},
         .restsAt = 12379.44},
        {.name = "a full swing rests within the rounding",
         .capacitor = 1,
         .from = Rest::empty,
         .target = 6200,
         .levels = {6131, 6199, 6200, 6200},
         .restsAt = 6199.72},
        {.name = "capacitor 0 acts as 1",
         .capacitor = 0,
         .from = Rest::empty,
         .target = 6200,
         .levels = {6131, 6199, 6200, 6200}},
        {.name = "a negative capacitor acts as 1",
         .capacitor = -5,
         .from = Rest::empty,
         .target = 6200,
         .levels = {6131, 6199, 6200, 6200}},
        {.name = "the most negative capacitor acts as 1",
         .capacitor = -32768,
         .from = Rest::full,
         .target = 0,
         .levels = {69, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Integrator integrator;
        integrator.setTimeConstant(c.capacitor);
        if (c.from == Rest::full) {
            integrator.chargeFull();
        } else {
            integrator.discharge();
        }
        // The target comes after the charge because the curve starts from the output that stands
        // at this call.
        integrator.setTarget(c.target);
        for (std::size_t i = 0; i < c.levels.size(); ++i) {
            integrator.step();
            EXPECT_EQ(integrator.level(), c.levels[i]) << "after step " << i + 1;
        }
        if (c.restsAt) {
            for (int i = 0; i < 1000; ++i) {
                integrator.step();
            }
            // Reads current because level would show 6200 both for 12379.44 and for 6199.72. The
            // gaps, 0.56 of 12380 and 0.28 of 6200, are the same share of the swing.
            EXPECT_NEAR(integrator.current, *c.restsAt, 0.005);
        }
        EXPECT_TRUE(std::isfinite(integrator.current));
    }
}

TEST(Integrator, FreshAndDischargedIntegratorsRestAtZero) {
    Integrator fresh;
    EXPECT_EQ(fresh.level(), 0);

    Integrator integrator;
    integrator.setTimeConstant(100);
    integrator.chargeFull();
    integrator.discharge();
    // No target is set after the discharge, so staying at 0 here shows that discharge also dropped
    // the full-scale target.
    integrator.step();
    EXPECT_EQ(integrator.current, 0.0);
    // The next curve begins at 0: capacitor 100 toward 3100 gives 137 after one step.
    integrator.setTarget(3100);
    integrator.step();
    EXPECT_EQ(integrator.level(), 137);
}

TEST(Integrator, RepeatingThePresentTargetDoesNotRestartTheCurve) {
    Integrator once;
    Integrator everyStep;
    for (Integrator* integrator : {&once, &everyStep}) {
        integrator->setTimeConstant(100);
        integrator->discharge();
        integrator->setTarget(6200);
    }
    for (int step = 1; step <= 40; ++step) {
        everyStep.setTarget(6200);
        once.step();
        everyStep.step();
        // Equality is exact on purpose. A curve that closes a fixed share per step looks almost
        // the same when restarted from its present point, so a restart might show up only in the
        // rounding.
        ASSERT_EQ(everyStep.current, once.current) << "step " << step;
    }
    EXPECT_GT(once.level(), 534); // it did move on past the second step of the curve
}

TEST(Integrator, FullTargetRightAfterChargeFullChangesNothing) {
    Integrator integrator;
    integrator.setTimeConstant(100);
    integrator.chargeFull();
    integrator.setTarget(6200);
    EXPECT_EQ(integrator.elapsed, 0.0);
    EXPECT_EQ(integrator.start, 6200.0);
    integrator.step();
    // Start and target are equal, so the swing is 0 and current stays at exactly 6200.
    EXPECT_EQ(integrator.current, 6200.0);
}

TEST(Integrator, ANewTargetStartsFromThePresentOutput) {
    // Half way up toward 6200, the target turns to 0: the output falls from where it is,
    // never jumping, and every value stays between the curve's start and its target.
    Integrator integrator;
    integrator.setTimeConstant(100);
    integrator.discharge();
    integrator.setTarget(6200);
    for (int i = 0; i < 10; ++i) {
        integrator.step();
    }
    const Real turningPoint = integrator.current;
    integrator.setTarget(0);
    EXPECT_EQ(integrator.start, turningPoint);
    EXPECT_EQ(integrator.elapsed, 0.0);
    Real previous = turningPoint;
    for (int i = 0; i < 300; ++i) {
        integrator.step();
        // Equal neighbours are allowed, since the output stops changing once the curve is at rest.
        ASSERT_LE(integrator.current, previous);
        ASSERT_GE(integrator.current, 0.0);
        previous = integrator.current;
    }
    EXPECT_EQ(integrator.level(), 0);
}

struct LevelCase {
    Real current;
    std::int16_t level;
};

// The value 2.5 must give 3, which rules out rounding halves to even. Rounding comes with a hold
// at both ends: -0.5 would round to -1 and is held at 0, and 6200.5 would round to 6201 and is
// held at 6200.
TEST(Integrator, LevelRoundsHalvesAwayFromZeroAndHoldsWithinFullScale) {
    const LevelCase cases[] = {
        {.current = 0.5, .level = 1},         {.current = -0.5, .level = 0},
        {.current = 0.49, .level = 0},        {.current = 2.5, .level = 3},
        {.current = 6199.5, .level = 6200},   {.current = 6200.5, .level = 6200},
        {.current = 12379.44, .level = 6200}, {.current = -300.0, .level = 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        Integrator integrator;
        integrator.current = c.current;
        EXPECT_EQ(integrator.level(), c.level);
    }
}

} // namespace
} // namespace tavolen
