// The shelf packer behind the text atlas: what it places stays inside and never overlaps,
// it refuses what does not fit, and a reset gives all the room back.
#include <gtest/gtest.h>

#include <vector>

#include "backends/sdl/shelf_packer.h"

namespace {

using backends::sdl::PackedSpot;
using backends::sdl::ShelfPacker;

struct Placed {
    int x, y, w, h;
};

bool overlap(const Placed& a, const Placed& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(ShelfPacker, PlacesInsideWithoutOverlapUntilFullAndAResetGivesTheRoomBack) {
    ShelfPacker packer(100, 60);
    // Heights that share shelves and heights that need new ones, widths that wrap a shelf.
    const int sizes[][2] = {{30, 20}, {30, 18}, {30, 16}, {30, 20}, {50, 10}, {20, 14}, {45, 12}, {10, 8},
                            {60, 9},  {25, 20}, {5, 5},   {40, 15}, {70, 6},  {33, 11}, {12, 19}, {8, 30}};
    std::vector<Placed> placed;
    int refused = 0;
    for (const auto& s : sizes) {
        const std::optional<PackedSpot> spot = packer.place(s[0], s[1]);
        if (!spot) {
            ++refused;
            continue;
        }
        const Placed p{spot->x, spot->y, s[0], s[1]};
        EXPECT_GE(p.x, 0);
        EXPECT_GE(p.y, 0);
        EXPECT_LE(p.x + p.w, 100);
        EXPECT_LE(p.y + p.h, 60);
        for (const Placed& q : placed) EXPECT_FALSE(overlap(p, q)) << p.x << "," << p.y << " over " << q.x << "," << q.y;
        placed.push_back(p);
    }
    EXPECT_GT(placed.size(), 8u);
    EXPECT_GT(refused, 0) << "more than fits was asked for";
    EXPECT_LE(packer.usedHeight(), 60);

    // Nothing of a bad size, nothing larger than the area.
    for (const auto& bad : {PackedSpot{0, 0}, PackedSpot{-3, 4}, PackedSpot{4, -3}, PackedSpot{101, 1}, PackedSpot{1, 61}})
        EXPECT_FALSE(ShelfPacker(100, 60).place(bad.x, bad.y).has_value()) << bad.x << "x" << bad.y;

    packer.reset(100, 60);
    EXPECT_EQ(packer.usedHeight(), 0);
    const std::optional<PackedSpot> whole = packer.place(100, 60);
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->x, 0);
    EXPECT_EQ(whole->y, 0);
    EXPECT_FALSE(packer.place(1, 1).has_value());
}

}  // namespace
