// The main-thread dispatcher of the simulated SDK: a locked queue that any thread posts to and
// the game drains once per frame on the main thread.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "platform/ads_sdk.h"

namespace ads_sim {

/// A FIFO of work items; `post` from any thread, `drain` on the main thread.
class QueuedDispatcher final : public adsdk::MainThreadDispatcher {
public:
    void post(std::function<void()> work) override;
    std::size_t drain() override;
    std::size_t pending() const override;
    void setFailureHandler(std::function<void(const std::string& error)> handler) override;

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    std::function<void(const std::string& error)> onFailure_;  // main thread only
};

}  // namespace ads_sim
