// The worker loop: take a job, run it without holding the lock, report when the queue is empty.
#include "backends/ads_sim/event_worker.h"

#include <exception>
#include <optional>
#include <utility>

namespace ads_sim {

EventWorker::EventWorker() : thread_([this] { run(); }) {}

EventWorker::~EventWorker() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(jobs_);
    }
    wake_.notify_all();
    thread_.join();
    // `dropped` is released here, on this thread, after the worker has stopped.
}

void EventWorker::submit(std::vector<std::function<void()>> jobs) {
    if (jobs.empty()) return;
    {
        std::lock_guard lock(mutex_);
        for (auto& job : jobs) jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void EventWorker::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return (jobs_.empty() && !busy_) || stopping_; });
}

std::vector<std::string> EventWorker::takeFailures() {
    std::lock_guard lock(mutex_);
    return std::exchange(failures_, {});
}

void EventWorker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) break;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        std::optional<std::string> failure;
        try {
            job();
        } catch (const std::exception& error) {
            failure = error.what();
        } catch (...) {
            failure = "unknown exception";
        }
        job = nullptr;  // release what the job captured before reporting idle
        lock.lock();
        busy_ = false;
        if (failure) failures_.push_back(std::move(*failure));
        if (jobs_.empty()) idle_.notify_all();
    }
    busy_ = false;
    idle_.notify_all();
}

}  // namespace ads_sim
