// Drains the queue outside its lock, so work items may post more work (it waits for the next
// drain) and SDK threads are never held up by game code.
#include "backends/ads_sim/queued_dispatcher.h"

#include <utility>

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
    while (!batch.empty()) {
        std::function<void()> work = std::move(batch.front());
        batch.pop_front();
        try {
            work();
        } catch (...) {
            // Keep what was not run ahead of anything posted meanwhile, then let the caller see it.
            std::lock_guard lock(mutex_);
            queue_.insert(queue_.begin(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
            throw;
        }
        ++ran;
    }
    return ran;
}

std::size_t QueuedDispatcher::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

}  // namespace ads_sim
