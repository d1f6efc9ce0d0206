// The simulated network's life: construction and shutdown, the clock it reads, the lines it
// buffers for the recorder, and the poll that applies what has fallen due.
#include "backends/ads_sim/sim_core.h"

#include <algorithm>
#include <cmath>

#include "backends/ads_sim/sim_layout.h"

namespace ads_sim {

using nlohmann::json;

// Holds the simulation's shared state behind one mutex and moves it forward when polled. Lines are
// buffered under the lock and handed to the recorder after it is released, only on the thread that
// constructed the object. Due steps are applied in poll, which returns the resulting jobs instead
// of running them. After shutdown, polling yields nothing.
SimCore::SimCore(SimConfig config, Clock clock, Recorder recorder)
    : config_(std::move(config)),
      clock_(std::move(clock)),
      recorder_(std::move(recorder)),
      ownerThread_(std::this_thread::get_id()),
      random_(config_.seed) {}

// The locals are declared outside the locked block so that what they take over is destroyed after
// the mutex is free.
void SimCore::shutdown() {
    std::vector<Pending> dropped;
    Recorder recorder;
    {
        std::lock_guard lock(mutex_);
        alive_ = false;
        dropped = timetable_.takeAll();
        recorder.swap(recorder_);
        unflushed_.clear();
        inspectorClosed_ = nullptr;
    }
    // Callbacks held by the timetable are released here, outside the lock.
}

// Time never runs backwards: if now_ is 5 and the clock says 3, the answer stays 5. Non-finite
// readings are ignored, and a missing clock counts as 0. The caller holds the mutex.
double SimCore::readClock() {
    const double now = clock_ ? clock_() : 0.0;
    if (std::isfinite(now)) now_ = std::max(now_, now);
    return now_;
}

void SimCore::record(const char* what, json fields) { unflushed_.emplace_back(what, std::move(fields)); }

void SimCore::flushRecords() {
    // On another thread the lines stay buffered for a later flush on the owner's thread.
    if (std::this_thread::get_id() != ownerThread_) return;
    std::vector<std::pair<std::string, json>> lines;
    Recorder recorder;
    {
        std::lock_guard lock(mutex_);
        if (!alive_ || !recorder_) {
            unflushed_.clear();
            return;
        }
        lines.swap(unflushed_);
        // Copied so the call can happen unlocked, even if shutdown empties the member meanwhile.
        recorder = recorder_;
    }
    for (const auto& [what, fields] : lines) recorder(what, fields);
}

void SimCore::recordHandlerFailures(const std::vector<std::string>& failures) {
    std::lock_guard lock(mutex_);
    for (const std::string& failure : failures) {
        record("error", json{{"error", "HandlerFailed"}, {"message", failure}});
    }
}

std::vector<SimCore::Job> SimCore::poll() {
    std::vector<Job> jobs;
    {
        std::lock_guard lock(mutex_);
        if (!alive_) return jobs;
        // One reading serves the whole loop, so every step is judged against the same moment.
        const double now = readClock();
        while (std::optional<Pending> pending = timetable_.nextDue(now)) apply(*pending, jobs);
    }
    flushRecords();
    return jobs;
}

AdRecord& SimCore::addAd(Format format, const std::string& unitId, std::shared_ptr<AdHandlers> handlers) {
    AdRecord ad;
    ad.id = nextAdId_++;
    ad.format = format;
    ad.unit = unitId;
    ad.handlers = std::move(handlers);
    const int id = ad.id;
    // Map references survive later insertions, so the returned record stays valid until it is
    // erased.
    return ads_.emplace(id, std::move(ad)).first->second;
}

// Uses the last time read and does not advance the clock.
ScreenView SimCore::view() const {
    std::lock_guard lock(mutex_);
    return layOutScreen(config_, ads_, inspectorOpen_, now_);
}

}  // namespace ads_sim
