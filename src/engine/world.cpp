// World: the facade over the object registry, the lifecycle, the scheduler and the scene loader,
// and the frame loop that runs their phases in the order written down in engine_api/engine.h.
#include "engine_api/world.h"

#include <algorithm>

#include "engine/lifecycle.h"
#include "engine/object_registry.h"
#include "engine/scene_loader.h"
#include "engine/scheduler.h"
#include "engine/traced_prefs.h"

namespace engine {

namespace {
// Drives the game frame by frame and passes object, routine and scene requests on to the parts
// that carry them out. A step first moves the clocks, then runs input, physics, starts and
// updates, routines, delayed calls, tweens, late updates and rendering. Queued removals and scene
// loading come last, after the frame's hooks and drawing have used the objects. Systems and scene
// builders run guarded, so a failing one does not stop the frame.
const char* phaseName(FramePhase phase) {
    switch (phase) {
        case FramePhase::Input: return "input";
        case FramePhase::Physics: return "physics";
        case FramePhase::Render: return "render";
        default: return "frame";
    }
}

std::vector<World*>& liveWorlds() {
    // Class-wide operations (haptics, the ad facade) act on the newest live world.
    static std::vector<World*> worlds;
    return worlds;
}
}  // namespace

World::World(WorldOptions options, std::unique_ptr<Prefs> prefs, Settings settings)
    : options_(options),
      random_(options.seed),
      log_(trace_),
      settings_(std::move(settings)),
      tweens_([this](const std::string& what, const std::string& error) { logFailure(what, error); }),
      objects_(std::make_unique<ObjectRegistry>()),
      scheduler_(std::make_unique<Scheduler>(*this)),
      lifecycle_(std::make_unique<Lifecycle>(*this, *objects_, *scheduler_)) {
    // Created in the body because its steps use the lifecycle and registry built above. The first
    // step clears the old scene, the second builds the new one; loadingScene_ stays set from one
    // to the end of the other.
    scenes_ = std::make_unique<SceneLoader>(
        log_, options.asyncLoadFrames,
        SceneLoader::Steps{[this] {
                               loadingScene_ = true;
                               lifecycle_->destroyRoots(false);
                               objects_->compact();
                           },
                           [this](int index, const std::string& name, const SceneBuilder& builder) {
                               buildScene(index, name, builder);
                           }});
    // The trace reads the clock through these closures each time, so its entries follow time_ as
    // step advances it.
    trace_.setClock([this] { return time_.time; }, [this] { return time_.frameCount; });
    prefs_ = std::make_unique<TracedPrefs>(std::move(prefs), trace_);
    log_.setDevelopment(options.development);
    // Registered last, so current() does not hand out this world while it is still being
    // constructed.
    liveWorlds().push_back(this);
}

World::~World() {
    // Tear down like an application quit: every object with its hooks, then what is left.
    for (auto& o : objects_->slots())
        if (o && !o->parent_) o->persistent_ = false;
    lifecycle_->destroyRoots(true);
    // Cleared after the destroy hooks, which may still have scheduled routines or calls.
    scheduler_->clear();
    // Unregistered last, so hooks that run during the teardown can still find this world through
    // current().
    std::erase(liveWorlds(), this);
}

// The newest world is at the back; with no live world the result is null.
World* World::current() { return liveWorlds().empty() ? nullptr : liveWorlds().back(); }

void World::logFailure(const std::string& what, const std::string& error) { log_.error(failureLine(what, error)); }

// ---------------------------------------------------------------- frame loop

void World::step(double realSeconds) {
    // A negative time counts as 0 and a long stall is cut: with a maximum of 0.1, a 2 second pause
    // advances the game by 0.1.
    double dt = std::clamp(realSeconds, 0.0, static_cast<double>(time_.maximumDeltaTime));
    time_.frameCount += 1;
    time_.unscaledDeltaTime = static_cast<float>(dt);
    time_.unscaledTime += dt;
    // Only the scaled clock follows timeScale. At 0 game time stands still while unscaledTime runs
    // on.
    time_.deltaTime = static_cast<float>(dt * time_.timeScale);
    time_.time += dt * time_.timeScale;
    // Passed on before any phase runs, so a tween created during this frame meets the new clock
    // values and not those of the last frame.
    tweens_.setClock(time_.time, time_.unscaledTime);

    phase_ = FramePhase::Input;
    runInputPhase();
    phase_ = FramePhase::Physics;
    runSystems(FramePhase::Physics);
    phase_ = FramePhase::Update;
    // Starts come before updates, so a component's start hook has its turn ahead of this frame's
    // update pass.
    lifecycle_->runStarts();
    lifecycle_->runUpdates(false);
    phase_ = FramePhase::Routines;
    scheduler_->runRoutines(false);
    phase_ = FramePhase::DelayedCalls;
    scheduler_->runDelayedCalls();
    phase_ = FramePhase::Tweens;
    tweens_.step(time_.time, time_.unscaledTime);
    phase_ = FramePhase::LateUpdate;
    lifecycle_->runUpdates(true);
    phase_ = FramePhase::Render;
    runSystems(FramePhase::Render);
    phase_ = FramePhase::EndOfFrame;
    scheduler_->runRoutines(true);
    phase_ = FramePhase::Removals;
    // Timed destroys that have come due join the ones queued during the frame and are removed in
    // the same pass.
    lifecycle_->runRemovals(scheduler_->takeDueDestroys());
    phase_ = FramePhase::SceneLoad;
    // Loading waits until the removals are done, so no phase of this frame sees its scene replaced
    // halfway.
    scenes_->step();
    objects_->compact();
    // Between frames the phase reads Update, which is what code called from outside step will see.
    phase_ = FramePhase::Update;
}

void World::runFor(double seconds, double dt) {
    // Clock values are sums of float steps: stop a hair early rather than run one frame too many.
    const double end = time_.unscaledTime + seconds - kClockEpsilon;
    while (time_.unscaledTime < end) step(dt);
}

int World::addSystem(FramePhase phase, std::function<void()> fn, std::string name) {
    if (name.empty()) name = std::to_string(nextSystemId_);
    // Held by pointer so that a System keeps its address when the vector grows: a running system
    // may add another while its own function is still executing.
    systems_.push_back(std::make_unique<System>(System{nextSystemId_, phase, std::move(fn), std::move(name)}));
    return nextSystemId_++;
}

void World::removeSystem(int id) {
    // Outside a run no system function is executing, so the entry can go at once.
    if (runningSystems_ == 0) {
        std::erase_if(systems_, [id](const std::unique_ptr<System>& s) { return s->id == id; });
        return;
    }
    // A system may remove itself or another while it runs: the entry stays (its function may be
    // the one running) and is erased when the run is over.
    for (auto& s : systems_)
        if (s->id == id) {
            s->removed = true;
            systemsRemoved_ = true;
        }
}

void World::runSystems(FramePhase phase) {
    // Systems added during the run wait for the next phase that runs them; removed ones are
    // skipped from then on.
    struct Running {
        World& w;
        explicit Running(World& world) : w(world) { ++w.runningSystems_; }
        ~Running() {
            // Runs can nest, for instance when a system calls step. Only the outermost one erases,
            // because inner erasing would shift the indexes the outer loop still uses.
            if (--w.runningSystems_ > 0 || !w.systemsRemoved_) return;
            w.systemsRemoved_ = false;
            std::erase_if(w.systems_, [](const std::unique_ptr<System>& s) { return s->removed; });
        }
    } running(*this);
    const std::size_t n = systems_.size();
    // Walks by index up to the old size, since a system added on the way may reallocate the vector
    // and invalidate iterators.
    for (std::size_t i = 0; i < n; ++i) {
        System& s = *systems_[i];
        if (s.phase != phase || s.removed) continue;
        guarded([&] { return std::string(phaseName(phase)) + " system " + s.name; }, s.fn);
    }
}

void World::setInputSource(std::unique_ptr<InputSource> source) { inputSource_ = std::move(source); }

void World::runInputPhase() {
    input_.beginFrame();
    // A device or a scenario that fails to answer costs this frame's input, not the frame.
    if (inputSource_) guarded("input polling", [&] { inputSource_->poll(input_, time_); });
    // Focus and pause changes go out after polling and before the input systems, so components
    // have heard of them when the UI handles this frame's taps.
    if (auto f = input_.focusChange())
        lifecycle_->broadcast("onApplicationFocus", [f](Component& c) { c.onApplicationFocus(*f); });
    if (auto p = input_.pauseChange())
        lifecycle_->broadcast("onApplicationPause", [p](Component& c) { c.onApplicationPause(*p); });
    runSystems(FramePhase::Input);
}

// ---------------------------------------------------------------- objects

const std::vector<std::unique_ptr<Object>>& World::objectSlots() const { return objects_->slots(); }

Object& World::createObject(std::string name, Object* parent) {
    Object& o = objects_->add(std::unique_ptr<Object>(new Object(*this, std::move(name))));
    // The object is registered as a root first and then moved under its parent.
    if (parent) o.setParent(parent, false);
    return o;
}

Object& World::instantiate(const Template& t, Vec3 position, Quat rotation, Object* parent) {
    // The scope stays open until return, so hooks wait for the whole template, and texts set while
    // building are not traced.
    Lifecycle::BuildScope build(*lifecycle_);
    Object& o = createObject(t.name, parent);
    // Set after parenting, so the given position and rotation hold in the world whatever the
    // parent's own placement is.
    o.setPosition(position);
    o.setRotation(rotation);
    o.setLocalScale(t.scale);
    if (t.build) t.build(o);
    return o;
}

Object& World::instantiate(const Template& t, Object* parent) {
    Lifecycle::BuildScope build(*lifecycle_);
    Object& o = createObject(t.name, parent);
    // This overload takes placement from the template, relative to the parent.
    o.setLocalPosition(t.position);
    o.setLocalRotation(t.rotation);
    o.setLocalScale(t.scale);
    if (t.build) t.build(o);
    return o;
}

void World::destroy(Object& o, float seconds) {
    if (seconds <= 0) {
        // Marked at once, though the object itself stays until the removals phase, so code later
        // in the frame can tell that it is on its way out.
        o.pendingDestroy_ = true;
        lifecycle_->destroyAtEndOfFrame({Ref<Object>(&o), {}});
    } else {
        // The delay counts scaled time, so a timed destroy does not come due while timeScale is 0.
        scheduler_->destroyAt({Ref<Object>(&o), {}}, time_.time + seconds);
    }
}

void World::destroy(Component& c, float seconds) {
    if (seconds <= 0)
        lifecycle_->destroyAtEndOfFrame({{}, Ref<Component>(&c)});
    else
        scheduler_->destroyAt({{}, Ref<Component>(&c)}, time_.time + seconds);
}

// Does not wait for the removals phase; callers must treat the object as gone afterwards.
void World::destroyImmediate(Object& o) { lifecycle_->destroyNow(o); }

bool World::building() const { return lifecycle_->building(); }

void World::sendTriggerEnter(Object& o, const Ref<Collider>& other) { lifecycle_->sendTriggerEnter(o, other); }

void World::dontDestroyOnLoad(Object& o) {
    Object* root = &o;
    while (root->parent_) root = root->parent_;
    // The flag goes on the topmost parent, so asking for a child marks the entire tree it belongs
    // to.
    root->persistent_ = true;
}

Object* World::findWithTag(const std::string& tag) const { return objects_->findWithTag(tag); }

std::vector<Object*> World::findAllWithTag(const std::string& tag) const { return objects_->findAllWithTag(tag); }

Object* World::find(const std::string& name) const { return objects_->find(name); }

std::vector<Object*> World::allObjects() const { return objects_->all(); }

void World::componentAttached(Component& c) { lifecycle_->componentAttached(c); }

void World::refreshActive(Object& o) { lifecycle_->refreshActive(o); }

// ---------------------------------------------------------------- routines and delayed calls

RoutineId World::startRoutine(Component& owner, Routine routine) {
    return scheduler_->startRoutine(owner, std::move(routine));
}

void World::stopRoutine(Component& owner, RoutineId id) { scheduler_->stopRoutine(owner, id); }

void World::stopAllRoutines(Component& owner) { scheduler_->stopAllRoutines(owner); }

void World::scheduleCall(Component& owner, CallKey key, std::function<void()> fn, float seconds) {
    scheduler_->scheduleCall(owner, key, std::move(fn), seconds);
}

void World::cancelCalls(const Component& owner, const CallKey* key) { scheduler_->cancelCalls(owner, key); }

bool World::hasCalls(const Component& owner, const CallKey& key) const { return scheduler_->hasCalls(owner, key); }

// ---------------------------------------------------------------- scenes

void World::registerScene(int buildIndex, std::string name, SceneBuilder builder) {
    scenes_->registerScene(buildIndex, std::move(name), std::move(builder));
}

std::string World::sceneName(int buildIndex) const { return scenes_->sceneName(buildIndex); }

int World::sceneCount() const { return scenes_->sceneCount(); }

int World::activeSceneIndex() const { return scenes_->activeSceneIndex(); }

void World::loadScene(int buildIndex) { scenes_->request(buildIndex); }

std::shared_ptr<AsyncLoad> World::loadSceneAsync(int buildIndex) { return scenes_->requestAsync(buildIndex); }

void World::loadSceneNow(int buildIndex) { scenes_->loadNow(buildIndex); }

void World::buildScene(int buildIndex, const std::string& name, const SceneBuilder& builder) {
    {
        // The whole scene exists before any of its awake hooks runs.
        Lifecycle::BuildScope build(*lifecycle_);
        // A scene without a builder is simply empty. If a builder fails, what it made so far stays
        // and the load still completes.
        if (builder) guarded([&] { return "building scene " + name; }, [&] { builder(*this); });
        // Emitted inside the scope, so the scene entry precedes whatever the awake hooks trace.
        trace_.emit("scene", {{"index", buildIndex}});
    }
    // Cleared once the scope has closed, and before the listeners are told, so they see a finished
    // load.
    loadingScene_ = false;
    sceneLoaded.notify(name);
}

}  // namespace engine
