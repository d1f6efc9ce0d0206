// The main-thread dispatcher: order, the thread work runs on, work posted while draining, and a
// throwing item (reported, the drain goes on).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "backends/ads_sim/queued_dispatcher.h"

namespace {

using ads_sim::QueuedDispatcher;

// Checks a queue that carries work from posting threads to the thread that drains it. Posting only
// stores an item; a drain runs what was waiting when it began, in order, and returns how many
// items ran. Work added meanwhile waits for the next drain, and an exception goes to the failure
// handler while the remaining items still run.
TEST(AdsDispatcher, DrainRunsQueuedWorkInOrderOnTheDrainingThread) {
    QueuedDispatcher dispatcher;
    std::vector<int> ran;
    std::vector<std::thread::id> threads;
    std::vector<std::thread> posters;
    // Posted from other threads, one after the other, so the order is known.
    for (int i = 0; i < 3; ++i) {
        std::thread poster([&, i] {
            // The item takes i by value, because it runs after the loop and the posting thread
            // have ended.
            dispatcher.post([&, i] {
                ran.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
        });
        poster.join();
    }
    EXPECT_EQ(dispatcher.pending(), 3u);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(dispatcher.drain(), 3u);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(dispatcher.drain(), 0u);
}

TEST(AdsDispatcher, WorkPostedWhileDrainingWaitsForTheNextDrain) {
    QueuedDispatcher dispatcher;
    std::vector<std::string> ran;
    dispatcher.post([&] {
        ran.push_back("first");
        // This post happens inside drain(), so drain() cannot hold a plain mutex while it runs an
        // item, or the call would deadlock.
        dispatcher.post([&] { ran.push_back("posted by first"); });
    });
    dispatcher.post([&] { ran.push_back("second"); });
    EXPECT_EQ(dispatcher.drain(), 2u);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(dispatcher.drain(), 1u);
    EXPECT_EQ(ran.back(), "posted by first");
}

TEST(AdsDispatcher, AThrowingItemIsReportedAndTheDrainGoesOn) {
    QueuedDispatcher dispatcher;
    std::vector<int> ran;
    std::vector<std::string> failures;
    dispatcher.setFailureHandler([&](const std::string& error) { failures.push_back(error); });
    dispatcher.post([&] { ran.push_back(1); });
    dispatcher.post([&] {
        dispatcher.post([&] { ran.push_back(4); });
        throw std::runtime_error("bad handler");
    });
    // An int is not a std::exception and has no message, so the handler receives the fixed text
    // "unknown exception".
    dispatcher.post([] { throw 42; });
    dispatcher.post([&] { ran.push_back(3); });
    std::size_t drained = 0;
    EXPECT_NO_THROW(drained = dispatcher.drain());
    EXPECT_EQ(drained, 4u) << "the throwing items ran too";
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_EQ(failures, (std::vector<std::string>{"bad handler", "unknown exception"}));
    EXPECT_EQ(dispatcher.drain(), 1u) << "work posted by the throwing item waits for the next drain";
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 4}));
}

TEST(AdsDispatcher, ConcurrentPostersLoseNothing) {
    QueuedDispatcher dispatcher;
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    // A plain int is enough, since the increments run inside drain() on this thread and not on the
    // posters.
    int total = 0;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) dispatcher.post([&] { ++total; });
        });
    }
    std::size_t drained = 0;
    for (auto& poster : posters) {
        drained += dispatcher.drain();  // drains race with the posters on purpose
        poster.join();
    }
    // The last poster may have added items after the drain in its loop turn. With all threads
    // joined, this drain collects the rest and brings the sum to 4 * 500 = 2000.
    drained += dispatcher.drain();
    EXPECT_EQ(drained, static_cast<std::size_t>(kThreads * kEach));
    EXPECT_EQ(total, kThreads * kEach);
}

}  // namespace
