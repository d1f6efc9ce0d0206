// UI events: the actions a button runs when tapped and a slider runs when its value changes.
// Actions bound by the scene are kept; actions added at run time can be removed or replaced.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace engine::ui {

/// An ordered list of actions. Scene-bound actions run first, in binding order, then the
/// actions added at run time, in adding order. `removeAllListeners` removes only the run-time
/// actions, so code that sets a button up again replaces its own actions instead of piling
/// them up, and the scene's handler stays.
template <class... Args>
class UiEvent {
public:
    using Action = std::function<void(Args...)>;
    /// Identifies a run-time action for `removeListener`; 0 is never used.
    using ListenerId = std::uint64_t;

    /// Binds an action as part of the scene (the content's builder calls this); never removed.
    void addPersistentListener(Action action) { persistent_.push_back(std::move(action)); }
    /// Adds a run-time action after the others; returns its id.
    ListenerId addListener(Action action) {
        runtime_.push_back({nextId_, std::move(action)});
        return nextId_++;
    }
    /// Removes one run-time action; unknown ids are ignored.
    void removeListener(ListenerId id) { std::erase_if(runtime_, [id](const Entry& e) { return e.id == id; }); }
    /// Removes every run-time action (scene-bound ones stay).
    void removeAllListeners() { runtime_.clear(); }
    /// Replaces every run-time action with `action`.
    ListenerId setListener(Action action) {
        removeAllListeners();
        return addListener(std::move(action));
    }

    /// Runs the scene-bound actions, then the run-time ones. The lists are copied first, so an
    /// action may add or remove actions (they take effect from the next call).
    void invoke(Args... args) const {
        forEachAction([&](const Action& a) { a(args...); });
    }
    /// Calls `run` with each action in invoke order, over a copy of the lists (for callers
    /// that guard each action on its own).
    template <class Runner>
    void forEachAction(Runner&& run) const {
        const std::vector<Action> persistent = persistent_;
        const std::vector<Entry> runtime = runtime_;
        for (const Action& a : persistent)
            if (a) run(a);
        for (const Entry& e : runtime)
            if (e.action) run(e.action);
    }

    std::size_t persistentCount() const { return persistent_.size(); }
    std::size_t runtimeCount() const { return runtime_.size(); }

private:
    struct Entry {
        ListenerId id;
        Action action;
    };
    std::vector<Action> persistent_;
    std::vector<Entry> runtime_;
    ListenerId nextId_ = 1;
};

}  // namespace engine::ui
