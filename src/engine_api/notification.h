// Multicast notifications with one text argument ("Success" or an error text).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// A list of listeners called in joining order. A listener may join or leave others, or leave
/// itself, during a call: one that left is not called, one that joined waits for the next call.
/// A listener that throws is logged (in the current world's log) and the others are still called.
class Notification {
public:
    using Listener = std::function<void(const std::string&)>;
    using ListenerId = std::uint64_t;

    /// Adds a listener; the id takes it away again.
    ListenerId join(Listener listener);
    /// Removes a listener; unknown ids are ignored.
    void leave(ListenerId id);
    /// Calls every listener with the text.
    void notify(const std::string& text) const;
    /// Number of listeners joined now.
    std::size_t size() const { return listeners_.size(); }

private:
    struct Entry {
        ListenerId id;
        std::shared_ptr<Listener> fn;
    };
    std::vector<Entry> listeners_;
    ListenerId nextId_ = 1;
};

}  // namespace engine
