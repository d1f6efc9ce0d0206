// The level content is fair: for every level the game can build (one template and the stage,
// or any two templates and the stage), with the special placements as placed or replaced by any
// special food, every required weight can be met exactly from every start weight without a
// burst; and each template holds food of every kind and value. Also the route planner's rules.
#include <array>
#include <bitset>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "app/autopilot_route.h"
#include "content/level_layout.h"

namespace scenario {
namespace {

using content::Pickup;

// Start weights (TOTALWEIGHT) the game draws, and the weights that meet a required 20..100 kg.
constexpr std::array<float, 9> kStarts{20, 30, 40, 50, 60, 70, 80, 90, 100};
constexpr std::array<float, 9> kGoals{0, 10, 20, 30, 40, 50, 60, 70, 80};

float deltaOf(const Pickup& p) { return (p.kind == Pickup::Kind::Junk ? 10.0f : -10.0f) * static_cast<float>(p.value); }

std::vector<app::RouteRow> routeRows(const content::TrackPlan& plan, const std::optional<Pickup>& special) {
    std::vector<app::RouteRow> rows;
    for (const content::Row& r : plan.rows) {
        app::RouteRow row{r.z, {}, std::nullopt};
        for (std::size_t lane = 0; lane < 3; ++lane) {
            if (!r.lanes[lane]) continue;
            const Pickup& p = r.lanes[lane]->special && special ? *special : *r.lanes[lane];
            row.delta[lane] = deltaOf(p);
        }
        rows.push_back(row);
    }
    return rows;
}

// Weights 0, 10, ..., 140 as bits; for a stretch of rows, the weights each start can end at.
using Weights = std::bitset<15>;
using Transfer = std::array<Weights, 15>;

int slot(float w) { return static_cast<int>(w / 10); }

Transfer transferOf(const std::vector<app::RouteRow>& rows) {
    Transfer t;
    for (int from = 0; from < 15; ++from)
        for (float w : app::reachableWeights(rows, 10.0f * static_cast<float>(from))) t[from].set(slot(w));
    return t;
}

Weights through(const Weights& from, const Transfer& t) {
    Weights out;
    for (int w = 0; w < 15; ++w)
        if (from.test(w)) out |= t[w];
    return out;
}

TEST(LevelFairness, EveryLevelTheGameCanBuildReachesEveryGoalFromEveryStart) {
    std::vector<std::optional<Pickup>> specials{std::nullopt};
    for (const auto& s : content::specialFoods()) specials.push_back(s.pickup);
    const auto& plans = content::levelPlans();
    ASSERT_GE(plans.size(), 40u);
    for (const auto& special : specials) {
        std::vector<Transfer> templates;
        for (const auto& plan : plans) templates.push_back(transferOf(routeRows(plan, special)));
        const Transfer stage = transferOf(routeRows(content::stagePlan(), special));
        for (float start : kStarts) {
            for (std::size_t a = 0; a < plans.size(); ++a) {
                const Weights afterFirst = templates[a][slot(start)];
                const Weights single = through(afterFirst, stage);
                for (float goal : kGoals)
                    ASSERT_TRUE(single.test(slot(goal))) << "template " << a << " from " << start << " to " << goal;
                for (std::size_t b = 0; b < plans.size(); ++b) {
                    const Weights pair = through(through(afterFirst, templates[b]), stage);
                    for (float goal : kGoals)
                        ASSERT_TRUE(pair.test(slot(goal)))
                            << "templates " << a << "+" << b << " from " << start << " to " << goal;
                }
            }
        }
    }
}

TEST(LevelFairness, EveryTemplateHoldsEveryKindAndValueAndLeavesALaneFreeInEveryRow) {
    for (std::size_t i = 0; i < content::levelPlans().size(); ++i) {
        std::set<std::pair<int, int>> food;  // (kind, value) of healthy and junk
        bool board = false, bells = false, special = false;
        float lastZ = 0;
        for (const content::Row& row : content::levelPlans()[i].rows) {
            EXPECT_GT(row.z, lastZ) << "template " << i;
            EXPECT_LT(row.z, content::kTemplateLength) << "template " << i;
            lastZ = row.z;
            int empty = 0;
            for (const auto& lane : row.lanes) {
                if (!lane) {
                    ++empty;
                    continue;
                }
                if (lane->special)
                    special = true;
                else if (lane->kind == Pickup::Kind::Hoverboard)
                    board = true;
                else if (lane->kind == Pickup::Kind::Dumbbell)
                    bells = true;
                else
                    food.insert({static_cast<int>(lane->kind), lane->value});
            }
            EXPECT_GE(empty, 1) << "template " << i << " row at z " << row.z;
        }
        EXPECT_EQ(food.size(), 6u) << "template " << i << ": healthy and junk of values 1, 2 and 3";
        EXPECT_TRUE(board && bells && special) << "template " << i;
    }
}

TEST(RoutePlanner, NeverPlansABurstAndIgnoresStepsBelowZero) {
    // Two rows: +30 or nothing, then +20 or -50. From 100 the goal 150 is out of reach; the
    // plan must stay at or under 140.
    const std::vector<app::RouteRow> rows{{10, {30.0f, std::nullopt, std::nullopt}, std::nullopt},
                                          {20, {20.0f, -50.0f, std::nullopt}, std::nullopt}};
    app::RoutePlan p = app::planRoute(rows, 100, 150, 1);
    EXPECT_FLOAT_EQ(p.finalWeight, 130);
    EXPECT_EQ(p.lanes, (std::vector<int>{0, 2}));
    // From 20 the -50 step is ignored (the weight stays 20); from 50 it is taken, down to 0.
    EXPECT_EQ(app::reachableWeights(rows, 20), (std::set<float>{0, 20, 40, 50, 70}));
    EXPECT_EQ(app::weightAfter(20, -50), 20);
    EXPECT_EQ(app::weightAfter(130, 10), 140);
    EXPECT_FALSE(app::weightAfter(140, 1));
}

TEST(RoutePlanner, TakesTheFewestLaneChangesAndHonoursForcedLanes) {
    std::vector<app::RouteRow> rows{{10, {-10.0f, std::nullopt, -10.0f}, std::nullopt},
                                    {20, {-10.0f, std::nullopt, -10.0f}, std::nullopt}};
    app::RoutePlan p = app::planRoute(rows, 50, 30, 2);
    EXPECT_EQ(p.lanes, (std::vector<int>{2, 2}));
    rows[1].forced = 1;
    p = app::planRoute(rows, 50, 30, 2);
    EXPECT_EQ(p.lanes, (std::vector<int>{2, 1}));
    EXPECT_FLOAT_EQ(p.finalWeight, 40);
}

}  // namespace
}  // namespace scenario
