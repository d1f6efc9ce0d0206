// The due-time queue: order by due time then by insertion, the limit for work added while
// draining, and cancelling.
#include "engine/due_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks a queue that hands out items by due time and, at equal times, in the order they were
// pushed. The helper pops until popDue has nothing more to give for that time and limit. Passing
// the current nextSeq() as limit admits whatever is queued so far, while a limit taken earlier
// shuts out later pushes.
std::vector<std::string> drain(engine::DueQueue<std::string>& q, double now, engine::DueQueue<std::string>::Seq limit) {
    std::vector<std::string> out;
    while (auto item = q.popDue(now, limit)) out.push_back(*item);
    return out;
}

TEST(DueQueue, EarliestFirstThenInsertionOrder) {
    engine::DueQueue<std::string> q;
    q.push(2.0, "c");
    q.push(1.0, "a");
    q.push(2.0, "d");
    q.push(1.0, "b");
    q.push(3.0, "later");
    EXPECT_EQ(drain(q, 2.0, q.nextSeq()), (std::vector<std::string>{"a", "b", "c", "d"}));
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q.nextDue(), 3.0);
}

TEST(DueQueue, ItemsAddedWhileDrainingWaitWithoutHidingOlderOnes) {
    engine::DueQueue<std::string> q;
    q.push(1.0, "old-early");
    q.push(1.5, "old-late");
    // Taken after the two old pushes and before the loop, so the item pushed inside the loop falls
    // outside it.
    const auto limit = q.nextSeq();
    std::vector<std::string> ran;
    bool added = false;
    while (auto item = q.popDue(1.5, limit)) {
        ran.push_back(*item);
        // Work added during the drain and already due sorts before the remaining older item.
        if (!added) q.push(0.5, "young"), added = true;
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"old-early", "old-late"}));
    EXPECT_EQ(drain(q, 1.5, q.nextSeq()), (std::vector<std::string>{"young"}));
}

TEST(DueQueue, EraseIfCancelsAndKeepsOrder) {
    engine::DueQueue<std::string> q;
    // Pushes 20 down to 1, so insertion order is the reverse of due order. The ten even items are
    // erased, and 1, 3, 5 up to 19 must still come out rising.
    for (int i = 0; i < 20; ++i) q.push(20 - i, std::to_string(20 - i));
    EXPECT_EQ(q.eraseIf([](const std::string& s) { return std::stoi(s) % 2 == 0; }), 10u);
    EXPECT_TRUE(q.anyOf([](const std::string& s) { return s == "3"; }));
    EXPECT_FALSE(q.anyOf([](const std::string& s) { return s == "4"; }));
    std::vector<std::string> odd = drain(q, 100, q.nextSeq());
    EXPECT_EQ(odd.front(), "1");
    EXPECT_EQ(odd.back(), "19");
    EXPECT_TRUE(std::is_sorted(odd.begin(), odd.end(), [](auto& a, auto& b) { return std::stoi(a) < std::stoi(b); }));
    EXPECT_TRUE(q.empty());
}

}  // namespace
