// The shelf packer behind the text atlas: what it places stays inside and never overlaps,
// it refuses what does not fit, and room given back (one rectangle, or all by a reset) is
// used again, whatever height comes next.
#include <gtest/gtest.h>

#include <algorithm>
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

// Texts come and go at ever other sizes: rows freed by one height must serve another, or the
// area fills up with shelves of sizes no longer asked for.
TEST(ShelfPacker, RoomGivenBackIsUsedAgainAtAnyHeightAndNothingEverOverlaps) {
    ShelfPacker packer(120, 120);
    std::vector<Placed> live;
    auto put = [&](int w, int h) {
        const std::optional<PackedSpot> spot = packer.place(w, h);
        if (!spot) return false;
        const Placed p{spot->x, spot->y, w, h};
        EXPECT_LE(p.x + p.w, 120);
        EXPECT_LE(p.y + p.h, 120);
        for (const Placed& q : live) EXPECT_FALSE(overlap(p, q)) << p.x << "," << p.y << " over " << q.x << "," << q.y;
        live.push_back(p);
        return true;
    };
    // Fill with short rectangles, give them all back, then the whole height takes tall ones.
    while (put(40, 10)) {}
    EXPECT_EQ(live.size(), 36u);
    for (const Placed& p : live) packer.release({p.x, p.y}, p.w);
    live.clear();
    EXPECT_EQ(packer.usedHeight(), 0) << "empty rows at the bottom go back";
    EXPECT_TRUE(put(120, 120));
    packer.release({0, 0}, 120);
    live.clear();

    // Give back every other one of a shelf's rectangles: the gaps take rectangles as wide;
    // a second release of one spot changes nothing.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(put(20, 30));
    packer.release({20, 0}, 20);
    packer.release({20, 0}, 20);
    packer.release({60, 0}, 20);
    live.erase(live.begin() + 3);
    live.erase(live.begin() + 1);
    EXPECT_TRUE(put(20, 28));
    EXPECT_TRUE(put(20, 30));
    EXPECT_EQ(packer.usedHeight(), 30) << "both went into the gaps of the first shelf";

    // A churn of sizes, as labels drawn at new sizes while they come closer: whatever is
    // given back makes room, and the placed never overlap.
    unsigned seed = 7;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, static_cast<int>((seed >> 16) % 1000); };
    int refused = 0, leastLiveAtARefusal = 120 * 120;
    for (int round = 0; round < 400; ++round) {
        if (!live.empty() && next() % 3 != 0) {
            const std::size_t k = static_cast<std::size_t>(next()) % live.size();
            packer.release({live[k].x, live[k].y}, live[k].w);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(k));
        }
        if (put(8 + next() % 40, 6 + next() % 30)) continue;
        ++refused;
        int area = 0;
        for (const Placed& p : live) area += p.w * p.h;
        leastLiveAtARefusal = std::min(leastLiveAtARefusal, area);
    }
    EXPECT_GT(refused, 0) << "the churn reached a full area";
    // Rectangles this coarse (up to a tenth of the area each) leave gaps no packer fills.
    EXPECT_GT(leastLiveAtARefusal, 120 * 120 / 4) << "refused only when well filled";
}

}  // namespace
