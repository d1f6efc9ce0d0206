// The component lifecycle: hook order on scene load and at run time, activation, removal,
// weak references and scenes.
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>

#include "world_fixture.h"

using namespace engine;
using enginetest::Recorder;

namespace {

// Copies the journal without the entries of one hook, keeping their order. The match is ":" plus
// the hook name anywhere in the entry, so "late" drops "a:late" but keeps "later:start", where no
// colon stands before "late". Most tests here drop the late hooks this way to compare only the
// hooks they are about.
std::vector<std::string> without(const std::vector<std::string>& j, const std::string& hook) {
    std::vector<std::string> out;
    for (auto& e : j)
        if (e.find(":" + hook) == std::string::npos) out.push_back(e);
    return out;
}

}  // namespace

TEST(Lifecycle, SceneLoadAwakesAllThenEnablesThenStartsBeforeFirstUpdate) {
    std::vector<std::string> j;  // outlives the world, whose teardown still records hooks
    auto w = enginetest::makeWorld();
    // The builder makes its objects while the load holds their hooks back, which is why the
    // journal shows both awakes before the first enable instead of awake and enable object by
    // object.
    w->registerScene(0, "s", [&](World& world) {
        world.createObject("a").addComponent<Recorder>(&j, "a");
        world.createObject("b").addComponent<Recorder>(&j, "b");
        Object& hidden = world.createObject("c");
        hidden.addComponent<Recorder>(&j, "c");
        // Switched off while the builder still runs, so the component of c has neither woken nor
        // been enabled when the load hands out its hooks.
        hidden.setActive(false);
    });
    w->loadSceneNow(0);
    EXPECT_EQ(j, (std::vector<std::string>{"a:awake", "b:awake", "a:enable", "b:enable"}));
    j.clear();
    w->step(enginetest::kStep);
    // Starts run as a pass of their own: b:start comes before a:update, so an update can rely on
    // what the start of another component has set up.
    EXPECT_EQ(without(j, "late"), (std::vector<std::string>{"a:start", "b:start", "a:update", "b:update"}));
    // The inactive object's component wakes on its first activation, and starts before its first update.
    j.clear();
    w->find("a");  // still there
    // A lookup by name skips inactive objects, so c has to be reached through the full list.
    for (Object* o : w->allObjects())
        if (o->name() == "c") o->setActive(true);
    // Both hooks run inside setActive itself, before any step. Only the start is left for the next
    // frame.
    EXPECT_EQ(j, (std::vector<std::string>{"c:awake", "c:enable"}));
    j.clear();
    w->step(enginetest::kStep);
    // c starts ahead of the updates of a and b although it joined last, and neither a nor b starts
    // a second time.
    EXPECT_EQ(without(j, "late"), (std::vector<std::string>{"c:start", "a:update", "b:update", "c:update"}));
}

TEST(Lifecycle, ObjectMadeDuringPlayGetsHooksAtOnceAndStartsNextFrame) {
    std::vector<std::string> j;  // outlives the world, whose teardown still records hooks
    auto w = enginetest::makeWorld();
    struct Spawner : Component {
        std::vector<std::string>* j;
        bool done = false;
        explicit Spawner(std::vector<std::string>* jj) : j(jj) {}
        void update() override {
            // Only the first update spawns. Without this flag the second step would make another
            // object, and its awake and enable would show up in the last journal.
            if (done) return;
            done = true;
            // awake and enable run before addComponent returns, so both entries stand ahead of
            // "spawned". The object is called "late" but its recorder's label is "n", so the
            // filter for the late hook does not touch its entries.
            world().createObject("late").addComponent<Recorder>(j, "n");
            j->push_back("spawned");
        }
    };
    w->createObject("s").addComponent<Spawner>(&j);
    w->step(enginetest::kStep);
    // No n:start or n:update here: a component attached in the middle of the updates waits for the
    // next frame for both.
    EXPECT_EQ(without(j, "late"), (std::vector<std::string>{"n:awake", "n:enable", "spawned"}));
    j.clear();
    w->step(enginetest::kStep);
    EXPECT_EQ(without(j, "late"), (std::vector<std::string>{"n:start", "n:update"}));
}

TEST(Lifecycle, DeactivationDisablesChildrenAndReactivationEnablesWithoutSecondStart) {
    std::vector<std::string> j;  // outlives the world, whose teardown still records hooks
    auto w = enginetest::makeWorld();
    Object& parent = w->createObject("p");
    Object& child = w->createObject("c", &parent);
    child.addComponent<Recorder>(&j, "c");
    // Gets awake, enable, start and the first update out of the way, so that the journals below
    // hold only what the activation changes cause.
    w->step(enginetest::kStep);
    j.clear();
    parent.setActive(false);
    // The child's own flag stays on while its place in the hierarchy makes it inactive. Because
    // activeSelf is kept, switching the parent back on is enough to bring the child back.
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    w->step(enginetest::kStep);
    // Compared without the filter: the inactive child gets no update and no late hook either in
    // the step that follows.
    EXPECT_EQ(j, (std::vector<std::string>{"c:disable"}));
    j.clear();
    parent.setActive(true);
    w->step(enginetest::kStep);
    // The enable comes again but no c:start, because the component has already started once.
    EXPECT_EQ(without(j, "late"), (std::vector<std::string>{"c:enable", "c:update"}));
}

TEST(Lifecycle, DisabledComponentStartsOnlyOnceEnabled) {
    std::vector<std::string> j;  // outlives the world, whose teardown still records hooks
    auto w = enginetest::makeWorld();
    Object& o = w->createObject("o");
    auto& r = o.addComponent<Recorder>(&j, "r");
    r.setEnabled(false);
    w->step(enginetest::kStep);
    // The object is active when the component is attached, so awake and enable have already run by
    // the time setEnabled(false) adds the disable. The step then adds nothing, not even a start.
    EXPECT_EQ(j, (std::vector<std::string>{"r:awake", "r:enable", "r:disable"}));
    j.clear();
    r.setEnabled(true);
    w->step(enginetest::kStep);
    // The start was put off, not lost: it comes in the first frame that finds the component
    // enabled, after the enable and before the update.
    EXPECT_EQ(without(j, "late"), (std::vector<std::string>{"r:enable", "r:start", "r:update"}));
}

TEST(Lifecycle, DestroyWaitsForEndOfFrameAndRefsTurnNull) {
    std::vector<std::string> j;  // outlives the world, whose teardown still records hooks
    auto w = enginetest::makeWorld();
    Object& o = w->createObject("o");
    Ref<Recorder> comp(o.addComponent<Recorder>(&j, "r"));
    Ref<Object> ref(o);
    w->step(enginetest::kStep);
    // Only marks the object for removal. The next step still gives it a full update before the
    // removal phase runs disable and destroy, in that order.
    w->destroy(o);
    EXPECT_TRUE(ref);  // still there until the removal phase
    j.clear();
    w->step(enginetest::kStep);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(comp);
    EXPECT_EQ(without(j, "late"), (std::vector<std::string>{"r:update", "r:disable", "r:destroy"}));
}

// Tweens read a target's slot with no bound check, which holds only while the handle table
// never shrinks: slots of destroyed instances stay readable (as free), whole worlds going
// included, and a slot is reused only with a new generation.
TEST(Lifecycle, HandleSlotsStayReadableAfterTheirInstancesAndWorldsAreGone) {
    // Slot and generation of each object, kept as plain numbers so that they can be looked up
    // after the objects and their world are gone.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> handles;
    std::size_t slotsAtMost = 0;
    {
        auto w = enginetest::makeWorld();
        for (int i = 0; i < 300; ++i) {
            Object& o = w->createObject("o");
            handles.emplace_back(o.handleSlot(), o.handleGeneration());
        }
        // Taken while the world is alive. The table may grow later, but a smaller size after the
        // world's end would leave old slots beyond the bound.
        slotsAtMost = detail::liveSlots;
        for (const auto& [slot, generation] : handles) {
            // An ASSERT, not an EXPECT, because the next line indexes the table with this slot and
            // must not run when it is out of range.
            ASSERT_LT(slot, detail::liveSlots);
            EXPECT_EQ(detail::liveGenerations[slot], generation);
        }
    }
    EXPECT_GE(detail::liveSlots, slotsAtMost);
    for (const auto& [slot, generation] : handles) {
        ASSERT_LT(slot, detail::liveSlots);
        // A free slot reads as generation 0. The handles kept from the dead objects carry other
        // generations, so comparing one with its slot fails and isAlive answers false.
        EXPECT_EQ(detail::liveGenerations[slot], 0u);
        EXPECT_FALSE(Tracked::isAlive(slot, generation));
    }
    auto w = enginetest::makeWorld();
    Object& again = w->createObject("again");
    // The test does not demand that an old slot is handed out again. If it is, the generation has
    // to differ, or an old reference to that slot would take the new object for its former target.
    const auto same = std::find_if(handles.begin(), handles.end(),
                                   [&](const auto& h) { return h.first == again.handleSlot(); });
    if (same != handles.end()) {
        EXPECT_NE(same->second, again.handleGeneration());
    }
    EXPECT_EQ(detail::liveGenerations[0], 0u);  // slot 0 is never handed out
}

TEST(Lifecycle, DestroyAfterDelayAndDestroyImmediate) {
    auto w = enginetest::makeWorld();
    Object& a = w->createObject("a");
    Object& b = w->createObject("b");
    Object& bChild = w->createObject("bc", &b);
    Ref<Object> ra(a), rb(b), rbc(bChild);
    // With the 0.5 s delay the object is still there after 0.45 s of steps and gone after 0.1 s
    // more, at about 0.55 s. The margins on both sides keep the check clear of the exact frame in
    // which the delay runs out.
    w->destroy(a, 0.5f);
    w->runFor(0.45, enginetest::kStep);
    EXPECT_TRUE(ra);
    w->runFor(0.1, enginetest::kStep);
    EXPECT_FALSE(ra);
    // No step follows: the references to b and its child have to be null as soon as the call
    // returns.
    w->destroyImmediate(b);
    EXPECT_FALSE(rb);
    EXPECT_FALSE(rbc);  // children go with their parent
}

TEST(Lifecycle, ComponentDestroyedInItsOwnUpdateIsSafe) {
    std::vector<std::string> j;  // outlives the world, whose teardown still records hooks
    auto w = enginetest::makeWorld();
    struct SelfDestruct : Component {
        // This removes the object whose update is still on the call stack, so nothing of the
        // component may be used after the call.
        void update() override { world().destroyImmediate(object()); }
    };
    Ref<Object> o(w->createObject("o"));
    o->addComponent<SelfDestruct>();
    // Made after the object that destroys itself, so its update shows that the frame's loop
    // carries on past the removed component.
    w->createObject("after").addComponent<Recorder>(&j, "after");
    w->step(enginetest::kStep);
    EXPECT_FALSE(o);
    EXPECT_EQ(without(j, "late"), (std::vector<std::string>{"after:awake", "after:enable", "after:start", "after:update"}));
}

TEST(Lifecycle, SceneLoadHappensAtEndOfFrameAndKeepsPersistentObjects) {
    std::vector<std::string> j;  // outlives the world, whose teardown still records hooks
    auto w = enginetest::makeWorld();
    w->registerScene(1, "one", [&](World& world) { world.createObject("from-one").addComponent<Recorder>(&j, "one"); });
    w->registerScene(2, "two", [&](World& world) { world.createObject("from-two"); });
    w->loadSceneNow(1);
    Object& keeper = w->createObject("keeper");
    // Exempts the keeper from the removal that comes with the next scene load. The object from
    // scene one has no such mark and goes.
    w->dontDestroyOnLoad(keeper);
    Ref<Object> keep(keeper);
    w->step(enginetest::kStep);
    j.clear();
    w->loadScene(2);
    // loadScene only files a request. Until the step reaches the end of its frame the old scene
    // stays active, which is why its recorder gets one more update before disable and destroy.
    EXPECT_EQ(w->activeSceneIndex(), 1);
    w->step(enginetest::kStep);
    EXPECT_EQ(w->activeSceneIndex(), 2);
    EXPECT_EQ(without(j, "late"), (std::vector<std::string>{"one:update", "one:disable", "one:destroy"}));
    EXPECT_TRUE(keep);
    EXPECT_EQ(w->find("from-one"), nullptr);
    EXPECT_NE(w->find("from-two"), nullptr);
    auto scenes = w->trace().linesOf("scene");
    // One trace line per load: the first from loadSceneNow(1), the second from the queued load of
    // scene 2.
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[1]["index"], 2);
}

TEST(Lifecycle, AsyncLoadReportsRisingProgressAndFinishesDone) {
    auto w = enginetest::makeWorld();
    w->registerScene(0, "a", [](World& world) { world.createObject("a"); });
    w->registerScene(1, "b", [](World& world) { world.createObject("b"); });
    w->loadSceneNow(0);
    auto load = w->loadSceneAsync(1);
    // Below any real progress, so the first comparison passes even when the load still reports 0.
    float last = -1;
    int frames = 0;
    // The cap of 100 frames turns a load that never ends into a failed check instead of a test
    // that hangs.
    while (!load->isDone && frames < 100) {
        EXPECT_EQ(w->activeSceneIndex(), 0);
        w->step(enginetest::kStep);
        // Equal values pass too, so progress may stand still for a frame but may not fall back.
        EXPECT_GE(load->progress, last);
        last = load->progress;
        ++frames;
    }
    EXPECT_TRUE(load->isDone);
    EXPECT_FLOAT_EQ(load->progress, 1.0f);
    EXPECT_GT(frames, 1);  // spread over frames
    EXPECT_EQ(w->activeSceneIndex(), 1);
    EXPECT_NE(w->find("b"), nullptr);
}

TEST(Lifecycle, UnknownSceneIsLoggedAndTheSceneStays) {
    auto w = enginetest::makeWorld();
    w->registerScene(0, "a", [](World& world) { world.createObject("a"); });
    w->loadSceneNow(0);
    // No scene is registered under 7. The request must be turned down before the current scene is
    // torn down, so object a is still found after the step.
    w->loadScene(7);
    w->step(enginetest::kStep);
    EXPECT_EQ(w->activeSceneIndex(), 0);
    EXPECT_NE(w->find("a"), nullptr);
    auto logs = w->trace().linesOf("log");
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(logs.back()["level"], "error");
}

TEST(Lifecycle, FindsByTagNameAndType) {
    std::vector<std::string> j;  // outlives the world, whose teardown still records hooks
    auto w = enginetest::makeWorld();
    // Made first and given the same tag as the shown object, so a search that did not skip
    // inactive objects would return this one.
    Object& hidden = w->createObject("hidden");
    hidden.setTag("WEIGHT");
    hidden.setActive(false);
    Object& shown = w->createObject("shown");
    shown.setTag("WEIGHT");
    Object& root = w->createObject("root");
    Object& kid = w->createObject("kid", &root);
    auto& rec = kid.addComponent<Recorder>(&j, "k");
    EXPECT_EQ(w->findWithTag("WEIGHT"), &shown);
    EXPECT_EQ(w->findWithTag("nothing"), nullptr);
    EXPECT_EQ(w->find("hidden"), nullptr);
    EXPECT_EQ(w->findObjectOfType<Recorder>(), &rec);
    EXPECT_EQ(root.getComponentInChildren<Recorder>(), &rec);
    // The recorder sits on kid itself, so the search through the parents begins with the object it
    // is called on.
    EXPECT_EQ(kid.getComponentInParent<Recorder>(), &rec);
    EXPECT_EQ(root.find("kid"), &kid);
    kid.setActive(false);
    EXPECT_EQ(root.getComponentInChildren<Recorder>(), nullptr);
    // The argument makes the search take in inactive objects. Without it the same call, one line
    // up, finds nothing once kid is switched off.
    EXPECT_EQ(root.getComponentInChildren<Recorder>(true), &rec);
}

TEST(Lifecycle, TemplateCopyIsBuiltWholeBeforeItsHooksRun) {
    auto w = enginetest::makeWorld();
    struct NeedsSibling : Component {
        bool sawChild = false;
        // Looks for a child that the template's build adds only after this component. If awake ran
        // inside addComponent, as it does for an object made outside a build, the child would not
        // exist yet and the flag would stay false.
        void awake() override { sawChild = object().find("part") != nullptr; }
    };
    Template t{"pickup", {}, {}, {1, 1, 1}, [](Object& root) {
                   root.addComponent<NeedsSibling>();
                   root.world().createObject("part", &root);
               }};
    // The hooks are held until the build function has returned, and the copy comes back with the
    // template's name and the position given here.
    Object& copy = w->instantiate(t, {1, 2, 3}, Quat::euler({0, 90, 0}));
    EXPECT_TRUE(copy.getComponent<NeedsSibling>()->sawChild);
    EXPECT_EQ(copy.position(), (Vec3{1, 2, 3}));
    EXPECT_EQ(copy.name(), "pickup");
}

TEST(Lifecycle, FocusAndPauseReachActiveComponents) {
    std::vector<std::string> j;  // outlives the world, whose teardown still records hooks
    auto w = enginetest::makeWorld();
    struct Script : InputSource {
        void poll(Input& in, const Time& t) override {
            // The script reports a lost focus in frame 2 and a pause in frame 3, so the three
            // steps below are just enough to reach both.
            if (t.frameCount == 2) in.setFocusChange(false);
            if (t.frameCount == 3) in.setPauseChange(true);
        }
    };
    w->setInputSource(std::make_unique<Script>());
    w->createObject("o").addComponent<Recorder>(&j, "r");
    Object& off = w->createObject("off");
    off.addComponent<Recorder>(&j, "off");
    // This recorder has woken and been enabled before the switch-off, so its silence in the events
    // comes from being inactive, not from never having been set up.
    off.setActive(false);
    w->runFor(3 * enginetest::kStep, enginetest::kStep);
    std::vector<std::string> events;
    for (auto& e : j)
        if (e.find("focus") != std::string::npos || e.find("pause") != std::string::npos) events.push_back(e);
    EXPECT_EQ(events, (std::vector<std::string>{"r:unfocus", "r:pause"}));
}

TEST(Lifecycle, ActiveChangesMadeByCodeAreTracedButSceneSetupIsNot) {
    auto w = enginetest::makeWorld();
    // Switching the panel off is part of building the scene, so it leaves no "active" line. The
    // same call made after the load does.
    w->registerScene(0, "s", [](World& world) { world.createObject("panel").setActive(false); });
    w->loadSceneNow(0);
    EXPECT_TRUE(w->trace().linesOf("active").empty());
    for (Object* o : w->allObjects()) o->setActive(true);
    auto lines = w->trace().linesOf("active");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["obj"], "panel");
    EXPECT_EQ(lines[0]["on"], true);
}

TEST(Lifecycle, ACopyWhoseBuildThrowsLeavesEveryLaterComponentItsHooks) {
    struct Case {
        const char* name;
        bool standard;  // a standard exception, or a throw of another type
        bool posed;     // the overload with a pose
    };
    // Two runs cover both kinds of throw and both overloads of instantiate: a standard exception
    // without a pose, and an int with one.
    for (const Case& k : {Case{"std::exception", true, false}, Case{"throw 42", false, true}}) {
        SCOPED_TRACE(k.name);
        std::vector<std::string> j;  // outlives the world, whose teardown still records hooks
        auto w = enginetest::makeWorld();
        w->registerScene(0, "next", [&j](World& world) {
            world.createObject("in-scene").addComponent<Recorder>(&j, "scene");
        });
        Template broken{"broken", {}, {}, {1, 1, 1}, [&j, k](Object& root) {
                            // Attached before the throw, so the failed build leaves a component
                            // behind whose awake is still owed.
                            root.addComponent<Recorder>(&j, "half");
                            if (k.standard) throw std::runtime_error("no parts");
                            throw 42;
                        }};
        // Made by an update, as the game makes its copies: the update's guard reports the throw.
        struct Maker : Component {
            std::function<void()> make;
            void update() override {
                // The function is moved out before it is called. When it throws, make is already
                // empty, so the later steps do not build the broken copy again.
                if (auto m = std::exchange(make, nullptr)) m();
            }
        };
        w->createObject("maker").addComponent<Maker>().make = [&] {
            if (k.posed)
                w->instantiate(broken, {1, 0, 0}, Quat{});
            else
                w->instantiate(broken);
        };
        w->step(enginetest::kStep);
        EXPECT_TRUE(testworld::loggedError(*w, std::string("update of maker failed: ") +
                                                   (k.standard ? "no parts" : "unknown exception")));
        EXPECT_FALSE(w->building()) << "the build closed with the throw";
        EXPECT_NE(std::find(j.begin(), j.end(), "half:awake"), j.end()) << "what the build attached is awake";

        // If the throw had left the build open, this component's hooks would be held back along
        // with it and the awake would be missing here.
        w->createObject("later").addComponent<Recorder>(&j, "later");
        EXPECT_NE(std::find(j.begin(), j.end(), "later:awake"), j.end()) << "a later component wakes at once";
        w->loadScene(0);
        // The first step gives "later" its start and update and loads the scene at its end. The
        // second is needed for the scene's own component to get its first update.
        w->step(enginetest::kStep);
        w->step(enginetest::kStep);
        for (const char* hook : {"later:start", "later:update", "scene:awake", "scene:enable", "scene:update"})
            EXPECT_NE(std::find(j.begin(), j.end(), hook), j.end()) << hook;
    }
}

TEST(Lifecycle, HookExceptionIsLoggedAndTheFrameGoesOn) {
    std::vector<std::string> j;  // outlives the world, whose teardown still records hooks
    auto w = enginetest::makeWorld();
    struct Thrower : Component {
        void update() override { throw std::runtime_error("boom"); }
    };
    // Made before the recorder, so the throw happens ahead of r:update and would cut it off if the
    // exception ended the frame.
    w->createObject("t").addComponent<Thrower>();
    w->createObject("r").addComponent<Recorder>(&j, "r");
    w->step(enginetest::kStep);
    EXPECT_NE(std::find(j.begin(), j.end(), "r:update"), j.end());
    auto logs = w->trace().linesOf("log");
    ASSERT_FALSE(logs.empty());
    EXPECT_NE(logs[0]["msg"].get<std::string>().find("boom"), std::string::npos);
}

TEST(Lifecycle, ObjectDestroyedBeforeItsFirstFrameNeverStarts) {
    std::vector<std::string> j;
    auto w = enginetest::makeWorld();
    Object& o = w->createObject("brief");
    o.addComponent<Recorder>(&j, "b");
    w->destroyImmediate(o);
    w->step(enginetest::kStep);  // its queued start must be skipped, not run on freed memory
    // The unfiltered comparison shows that the step adds nothing: disable and destroy ran within
    // destroyImmediate, and no start, update or late hook follows.
    EXPECT_EQ(j, (std::vector<std::string>{"b:awake", "b:enable", "b:disable", "b:destroy"}));
}

#ifndef NDEBUG
// Built only without NDEBUG, since the standard assert is compiled out when it is defined and the
// dereference would then not stop the program.
TEST(LifecycleDeathTest, DereferencingARefWhoseTargetIsGoneAssertsInDebugBuilds) {
    auto w = enginetest::makeWorld();
    Object& o = w->createObject("brief");
    Ref<Object> ref(o);
    EXPECT_EQ(ref->name(), "brief");
    EXPECT_EQ(&*ref, &o);
    w->destroyImmediate(o);
    EXPECT_EQ(ref.get(), nullptr) << "get() stays the way to ask";
    // EXPECT_DEATH runs the statement in a child process, so the test goes on here after the
    // abort. The cast to void only discards the result.
    EXPECT_DEATH((void)ref->name(), "Ref dereferenced after its target was destroyed");
    EXPECT_DEATH((void)*Ref<Object>(), "Ref dereferenced");
}
#endif
