// The simulated SDK's worker where a program has no threads (the web build): each job runs as it
// is submitted, in order, so every raised event is queued for the main thread when submit returns,
// exactly as after the threaded worker's waitUntilIdle().
#include <exception>
#include <utility>

#include "backends/ads_sim/event_worker.h"

namespace ads_sim {

EventWorker::EventWorker() = default;

EventWorker::~EventWorker() = default;

void EventWorker::submit(std::vector<std::function<void()>> jobs) {
    for (auto& job : jobs) {
        try {
            job();
        } catch (const std::exception& error) {
            failures_.emplace_back(error.what());
        } catch (...) {
            failures_.emplace_back("unknown exception");
        }
        job = nullptr;  // release what the job captured before the next one runs
    }
}

void EventWorker::waitUntilIdle() {}

std::vector<std::string> EventWorker::takeFailures() { return std::exchange(failures_, {}); }

void EventWorker::run() {}

}  // namespace ads_sim
