// Drains the queue outside its lock, so work items may post more work (it waits for the next
// drain) and SDK threads are never held up by game code. A throwing item is reported through the
// frame loop's failure policy and the drain goes on.
#include "backends/ads_sim/queued_dispatcher.h"

#include <cstdio>
#include <utility>

#include "engine_api/frame_guard.h"

namespace ads_sim {

void QueuedDispatcher::post(std::function<void()> work) {
    if (!work) return;
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
}

std::size_t QueuedDispatcher::drain() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(queue_);
    }
    std::size_t ran = 0;
    for (std::function<void()>& work : batch) {
        engine::guard(work, [this](const std::string& error) {
            if (onFailure_)
                onFailure_(error);
            else
                std::fprintf(stderr, "%s\n", engine::failureLine("ad event handler", error).c_str());
        });
        ++ran;
    }
    return ran;
}

std::size_t QueuedDispatcher::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void QueuedDispatcher::setFailureHandler(std::function<void(const std::string& error)> handler) {
    onFailure_ = std::move(handler);
}

}  // namespace ads_sim
