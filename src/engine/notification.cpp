// Notification: the call walks a snapshot so listeners may join or leave while it runs.
#include "platform/notification.h"

#include <algorithm>

namespace engine {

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
        if (stillJoined) (*e.fn)(text);
    }
}

}  // namespace engine
