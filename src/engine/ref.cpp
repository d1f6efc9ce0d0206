// The handle table behind Ref: slots are reused, and each reuse bumps the generation.
#include "platform/ref.h"

#include <cassert>

namespace engine {

namespace {
struct HandleTable {
    std::vector<std::uint32_t> generations{0};  // slot 0 is never used, so a default Ref is null
    std::vector<bool> alive{false};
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
        t.alive.push_back(false);
    }
    generation_ = ++t.generations[slot_];
    t.alive[slot_] = true;
}

Tracked::~Tracked() {
    HandleTable& t = table();
    assert(t.alive[slot_]);
    t.alive[slot_] = false;
    t.freeSlots.push_back(slot_);
}

bool Tracked::isAlive(std::uint32_t slot, std::uint32_t generation) {
    const HandleTable& t = table();
    return slot < t.generations.size() && t.alive[slot] && t.generations[slot] == generation;
}

}  // namespace engine
