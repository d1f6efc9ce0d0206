// The reference for the frame-loop benchmark: a plain vector of items walked with the same checks
// the engine makes before each update, and a real virtual call. Each piece sits in its own source
// file so that the compiler can neither see the one override nor inline the call.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace bench {

/// What the engine checks before it calls a component's update: started, enabled, still wanted.
struct BareItem {
    virtual ~BareItem() = default;
    virtual void update() = 0;
    bool started = true;
    bool enabled = true;
    bool wantsUpdate = true;
};

/// `count` items whose update adds one to `*sink` (bare_counter.cpp).
std::vector<std::unique_ptr<BareItem>> makeBareCounters(std::size_t count, int* sink);

/// One walk over `list` as the engine walks its update list (bare_loop.cpp): empty slots and
/// items not started or not enabled are passed over; an item that no longer wants updates
/// leaves the list, which is compacted at the end.
void runBareUpdates(std::vector<BareItem*>& list);

}  // namespace bench
