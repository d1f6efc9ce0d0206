// The world's object list over many removals: holes left by destroyed objects may stay for a
// while, but every query sees exactly the live objects in creation order, and each destroy takes
// the object it was asked to, before and after the holes are closed.
#include <algorithm>
#include <string>
#include <vector>

#include "world_fixture.h"

using namespace engine;

namespace {

std::vector<std::string> names(const std::vector<Object*>& objects) {
    std::vector<std::string> out;
    for (const Object* o : objects) out.push_back(o->name());
    return out;
}

TEST(ObjectList, LiveObjectsStayInCreationOrderThroughManyRemovalsAndAdditions) {
    auto w = enginetest::makeWorld();
    std::vector<std::string> expected;
    std::vector<Ref<Object>> made;
    auto make = [&](const std::string& name) {
        Object& o = w->createObject(name);
        o.setTag("Food");
        made.emplace_back(&o);
        expected.push_back(name);
    };
    for (int i = 0; i < 200; ++i) make("p" + std::to_string(i));

    // One destroy or destroyImmediate a frame, from the front, the back and the middle, with
    // now and then a new object: far more frames than it takes for the holes to be closed.
    for (int frame = 0; frame < 150; ++frame) {
        const std::size_t pick = (static_cast<std::size_t>(frame) * 37) % expected.size();
        const std::string victim = expected[pick];
        Object* target = w->find(victim);
        ASSERT_NE(target, nullptr) << victim;
        if (frame % 3 == 0)
            w->destroyImmediate(*target);
        else
            w->destroy(*target);
        expected.erase(expected.begin() + static_cast<long>(pick));
        if (frame % 5 == 0) make("n" + std::to_string(frame));
        w->step(enginetest::kStep);

        ASSERT_EQ(names(w->allObjects()), expected) << "frame " << frame;
        ASSERT_EQ(names(w->findAllWithTag("Food")), expected) << "frame " << frame;
    }
    const auto alive = std::count_if(made.begin(), made.end(), [](const Ref<Object>& r) { return r.get() != nullptr; });
    EXPECT_EQ(static_cast<std::size_t>(alive), expected.size());
}

}  // namespace
