// The handle table behind Ref: slots are reused, and each reuse bumps the generation.
#include "engine_api/ref.h"

#include <cassert>

namespace engine {

namespace {
struct HandleTable {
    std::vector<std::uint32_t> generations{0};  // slot 0 is never used, so a default Ref is null
    std::vector<std::uint32_t> live{0};  // the generation alive in each slot, 0 when free
    std::vector<std::uint32_t> freeSlots;

    // Points the inline view at `live`; called after every growth. Slots are never removed.
    void publish() {
        detail::liveGenerations = live.data();
        detail::liveSlots = live.size();
    }
};

// One table for the process: Refs must resolve without knowing which world made their target.
// Only the main thread creates and destroys objects and components. Never destroyed, so the
// view stays valid to the very end of the process: a Ref, a tween or an instance that outlives
// the statics (destroyed at exit) still reads its slot instead of freed memory.
HandleTable& table() {
    static HandleTable* const t = new HandleTable;
    return *t;
}
}  // namespace

Tracked::Tracked() {
    HandleTable& t = table();
    if (!t.freeSlots.empty()) {
        slot_ = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        slot_ = static_cast<std::uint32_t>(t.generations.size());
        t.generations.push_back(0);
        t.live.push_back(0);
        t.publish();
    }
    generation_ = ++t.generations[slot_];
    t.live[slot_] = generation_;
}

Tracked::~Tracked() {
    HandleTable& t = table();
    assert(t.live[slot_] == generation_);
    t.live[slot_] = 0;
    t.freeSlots.push_back(slot_);
}

}  // namespace engine
