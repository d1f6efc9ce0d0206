// The handle table behind Ref: slots are reused, and each reuse bumps the generation.
#include "platform/ref.h"

#include <cassert>

namespace engine {

namespace {
struct HandleTable {
    std::vector<std::uint32_t> generations{0};  // slot 0 is never used, so a default Ref is null
    std::vector<std::uint32_t> freeSlots;
};

// One table for the process: Refs must resolve without knowing which world made their target.
// Only the main thread creates and destroys objects and components.
HandleTable& table() {
    static HandleTable t;
    return t;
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
    }
    std::vector<std::uint32_t>& live = detail::liveGenerations;
    if (live.size() < t.generations.size()) live.resize(t.generations.size(), 0);
    generation_ = ++t.generations[slot_];
    live[slot_] = generation_;
}

Tracked::~Tracked() {
    HandleTable& t = table();
    assert(detail::liveGenerations[slot_] == generation_);
    detail::liveGenerations[slot_] = 0;
    t.freeSlots.push_back(slot_);
}

}  // namespace engine
