// Notification: the call walks a snapshot so listeners may join or leave while it runs; a
// listener that throws is logged and the others still hear the text.
#include "engine_api/notification.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine_api/frame_guard.h"
#include "engine_api/world.h"

namespace engine {

namespace {
// Notifications are class-wide (they outlive scenes), so their failures go to the world that
// class-wide operations act on, or to the console when there is none.
void reportFailure(const std::string& what, const std::string& error) {
    if (World* w = World::current())
        w->logFailure(what, error);
    else
        spdlog::error("{}", failureLine(what, error));
}
}  // namespace

Notification::ListenerId Notification::join(Listener listener) {
    ListenerId id = nextId_++;
    listeners_.push_back({id, std::make_shared<Listener>(std::move(listener))});
    return id;
}

void Notification::leave(ListenerId id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

void Notification::notify(const std::string& text) const {
    const std::vector<Entry> snapshot = listeners_;
    for (const Entry& e : snapshot) {
        bool stillJoined = std::any_of(listeners_.begin(), listeners_.end(),
                                       [&](const Entry& l) { return l.id == e.id; });
        if (!stillJoined) continue;
        guard([&] { (*e.fn)(text); }, [&](const std::string& error) {
            reportFailure("listener " + std::to_string(e.id) + " of a notification of \"" + text + "\"", error);
        });
    }
}

}  // namespace engine
