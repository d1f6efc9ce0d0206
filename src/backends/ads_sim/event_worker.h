// The simulated SDK's own thread: raises events, load completions and rewards, one after the
// other, off the main thread, as the real SDK does.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ads_sim {

/// One worker thread with a FIFO of jobs; started at construction, joined at destruction (jobs
/// not yet started are dropped).
class EventWorker {
public:
    EventWorker();
    ~EventWorker();
    EventWorker(const EventWorker&) = delete;
    EventWorker& operator=(const EventWorker&) = delete;

    /// Queues `jobs` to run on the worker in order.
    void submit(std::vector<std::function<void()>> jobs);
    /// Blocks until every job submitted so far has run.
    void waitUntilIdle();
    /// The messages of jobs that threw since the last call; a throwing job does not stop the worker.
    std::vector<std::string> takeFailures();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::string> failures_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;  // last: starts after everything it uses exists
};

}  // namespace ads_sim
