// The simulated player's input: a tap on a close button and a tap on a banner. Each takes effect
// at the next poll.
#include "backends/ads_sim/sim_core.h"

#include <algorithm>

namespace ads_sim {

using nlohmann::json;

void SimCore::closeTapped() {
    serve([&] {
        const double now = readClock();
        json fields{{"input", "CloseTapped"}};
        auto full = ads_.find(fullScreenAdId_);
        auto overlay =
            std::find_if(ads_.begin(), ads_.end(), [](const auto& entry) { return entry.second.overlayOpen; });
        if (inspectorOpen_) {
            fields["target"] = "inspector";
            timetable_.cancelInspectorClose();
            Pending close{now, Step::InspectorClosed};
            close.error = config_.inspector.closeError;
            timetable_.schedule(std::move(close));
        } else if (full != ads_.end() && full->second.onScreen) {
            fields["target"] = "fullScreen";
            fields["ad"] = full->first;
            // A reward whose countdown ended by the tap is due no later than this close and is applied
            // first; the close drops a later one.
            timetable_.cancel(full->first, {Step::Close});
            timetable_.schedule(Pending{now, Step::Close, full->first});
        } else if (overlay != ads_.end()) {
            fields["target"] = "bannerOverlay";
            fields["ad"] = overlay->first;
            timetable_.cancel(overlay->first, {Step::BannerClose});
            timetable_.schedule(Pending{now, Step::BannerClose, overlay->first});
        } else {
            fields["target"] = "none";
        }
        record("input", std::move(fields));
    });
}

void SimCore::bannerTapped(int adId) {
    serve([&] {
        const double now = readClock();
        record("input", json{{"input", "BannerTapped"}, {"ad", adId}});
        auto found = ads_.find(adId);
        const bool anyOverlay =
            std::any_of(ads_.begin(), ads_.end(), [](const auto& entry) { return entry.second.overlayOpen; });
        if (found != ads_.end() && found->second.format == Format::Banner && found->second.hasContent &&
            !found->second.hidden && !anyOverlay && fullScreenAdId_ == 0 && !inspectorOpen_) {
            timetable_.cancel(adId, {Step::BannerOpen});
            timetable_.schedule(Pending{now, Step::BannerOpen, adId});
        }
    });
}

}  // namespace ads_sim
