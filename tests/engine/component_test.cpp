// Component storage: components of every size and alignment get blocks of their own, also
// when blocks are handed back and reused.
#include <cstdint>
#include <cstring>

#include "world_fixture.h"

using namespace engine;

namespace {

/// A component whose payload is filled with one byte, so that an overlap with another shows.
template <std::size_t Bytes, std::size_t Align>
struct Filled : Component {
    alignas(Align) unsigned char payload[Bytes];
    unsigned char mark;
    explicit Filled(unsigned char m) : mark(m) { std::memset(payload, m, Bytes); }
    bool intact() const {
        for (unsigned char b : payload)
            if (b != mark) return false;
        return reinterpret_cast<std::uintptr_t>(this) % alignof(Filled) == 0;
    }
};

struct Made {
    std::vector<Ref<Component>> refs;
    std::vector<std::function<bool()>> checks;
};

template <std::size_t Bytes, std::size_t Align>
void make(World& w, Made& made, unsigned char mark) {
    auto& c = w.createObject("c").addComponent<Filled<Bytes, Align>>(mark);
    Ref<Filled<Bytes, Align>> r(&c);
    made.refs.emplace_back(&c);
    made.checks.push_back([r] { return !r || r->intact(); });
}

void makeRound(World& w, Made& made, int round) {
    for (int i = 0; i < 40; ++i) {
        auto mark = static_cast<unsigned char>(round * 40 + i);
        switch (i % 6) {
            case 0: make<1, 1>(w, made, mark); break;
            case 1: make<12, 4>(w, made, mark); break;
            case 2: make<24, 8>(w, made, mark); break;
            case 3: make<48, 16>(w, made, mark); break;
            case 4: make<64, 64>(w, made, mark); break;  // over-aligned
            default: make<3000, 8>(w, made, mark); break;  // larger than small blocks
        }
    }
}

}  // namespace

TEST(Components, EverySizeAndAlignmentGetsItsOwnBlockAlsoAfterReuse) {
    auto w = enginetest::makeWorld();
    Made made;
    makeRound(*w, made, 0);
    for (std::size_t i = 0; i < made.refs.size(); i += 2) w->destroyImmediate(made.refs[i]->object());
    makeRound(*w, made, 1);
    makeRound(*w, made, 2);
    int live = 0;
    for (auto& r : made.refs) live += r ? 1 : 0;
    EXPECT_EQ(live, 100);
    for (std::size_t i = 0; i < made.checks.size(); ++i) EXPECT_TRUE(made.checks[i]()) << "component " << i;
}
