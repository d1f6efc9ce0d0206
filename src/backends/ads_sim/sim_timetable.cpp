// The timetable's queue: due times with a small tolerance for a clock summed from frame steps.
#include "backends/ads_sim/sim_timetable.h"

#include <algorithm>
#include <utility>

namespace ads_sim {
namespace {

// Steps due within this margin of the clock count as due, so that latencies expressed in
// seconds survive the rounding of a clock summed from fixed frame steps.
constexpr double kClockTolerance = 1e-6;

}  // namespace

void Timetable::schedule(Pending pending) {
    const double due = pending.due;
    queue_.push(due, std::move(pending));
}

std::optional<Pending> Timetable::nextDue(double now) { return queue_.popDue(now + kClockTolerance); }

void Timetable::cancel(int adId, std::initializer_list<Step> steps) {
    queue_.eraseIf([&](const Pending& p) {
        return p.adId == adId && std::find(steps.begin(), steps.end(), p.step) != steps.end();
    });
}

void Timetable::forget(int adId) {
    queue_.eraseIf([adId](const Pending& p) { return p.adId == adId; });
}

void Timetable::cancelInspectorClose() {
    queue_.eraseIf([](const Pending& p) { return p.step == Step::InspectorClosed && !p.onInspectorClosed; });
}

std::vector<Pending> Timetable::takeAll() { return queue_.takeAll(); }

}  // namespace ads_sim
