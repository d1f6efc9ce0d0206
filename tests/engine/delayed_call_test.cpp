// Delayed calls by member function: timing, cancel by member, cancel-all on removal.
#include "world_fixture.h"

using namespace engine;

namespace {
// Drives delayed calls through a component that logs which member ran and at what world time. The
// tests queue calls with invoke, run the world in fixed steps and then read the log. Due time
// decides who runs first, a cancel matches by member pointer, and destroying the object drops what
// it still had queued.
struct Caller : Component {
    std::vector<std::pair<std::string, double>> calls;
    void showLF() { calls.emplace_back("showLF", world().time().time); }
    void showLC() { calls.emplace_back("showLC", world().time().time); }
};
}  // namespace

TEST(DelayedCalls, RunAfterTheirDelayInDueOrder) {
    auto w = enginetest::makeWorld();
    auto& c = w->createObject("c").addComponent<Caller>();
    w->step(enginetest::kStep);
    const double t0 = w->time().time;
    c.invoke(&Caller::showLC, 1.0f);
    c.invoke(&Caller::showLF, 0.5f);
    EXPECT_TRUE(c.isInvoking(&Caller::showLF));
    w->runFor(1.1, enginetest::kStep);
    ASSERT_EQ(c.calls.size(), 2u);
    EXPECT_EQ(c.calls[0].first, "showLF");
    // Calls fire only on a step, so this one may come up to a step late; the next check bars it
    // from coming early by more than rounding.
    EXPECT_NEAR(c.calls[0].second - t0, 0.5, enginetest::kStep);
    EXPECT_GE(c.calls[0].second - t0, 0.5 - 1e-6);
    EXPECT_EQ(c.calls[1].first, "showLC");
    EXPECT_FALSE(c.isInvoking(&Caller::showLF));
}

TEST(DelayedCalls, CancelByMemberDropsEveryPendingCallOfIt) {
    auto w = enginetest::makeWorld();
    auto& c = w->createObject("c").addComponent<Caller>();
    c.invoke(&Caller::showLF, 0.2f);
    c.invoke(&Caller::showLF, 0.4f);
    c.invoke(&Caller::showLC, 0.3f);
    c.cancelInvoke(&Caller::showLF);
    w->runFor(0.5, enginetest::kStep);
    // The showLF calls due at 0.2 and 0.4 are both gone, which leaves showLC at 0.3.
    ASSERT_EQ(c.calls.size(), 1u);
    EXPECT_EQ(c.calls[0].first, "showLC");
}

TEST(DelayedCalls, RemovalOfTheComponentDropsThemAll) {
    auto w = enginetest::makeWorld();
    auto& c = w->createObject("c").addComponent<Caller>();
    auto& other = w->createObject("d").addComponent<Caller>();
    c.invoke(&Caller::showLF, 0.2f);
    other.invoke(&Caller::showLF, 0.2f);
    w->destroy(c.object());
    w->runFor(0.5, enginetest::kStep);  // c's call must not run on freed memory
    EXPECT_EQ(other.calls.size(), 1u);
}
