// The items of the frame-loop benchmark's reference, in their own source file so that the walk
// in bare_loop.cpp makes a real virtual call.
#include "bare_loop.h"

namespace bench {

namespace {

struct BareCounter final : BareItem {
    int* sink;
    explicit BareCounter(int* s) : sink(s) {}
    void update() override { ++*sink; }
};

}  // namespace

std::vector<std::unique_ptr<BareItem>> makeBareCounters(std::size_t count, int* sink) {
    std::vector<std::unique_ptr<BareItem>> items;
    items.reserve(count);
    for (std::size_t i = 0; i < count; ++i) items.push_back(std::make_unique<BareCounter>(sink));
    return items;
}

}  // namespace bench
