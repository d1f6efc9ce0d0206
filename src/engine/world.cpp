// World: object creation and destruction, the component lifecycle and the frame loop.
// The phases run in the order written down in platform/engine.h.
#include "platform/world.h"

#include <algorithm>
#include <cassert>

#include "engine/traced_prefs.h"
#include "engine/world_internal.h"

namespace engine {

namespace {
constexpr double kClockEpsilon = 1e-6;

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
      tweens_([this](const std::string& what, const std::string& error) { logFailure(what, error); }) {
    trace_.setClock([this] { return time_.time; }, [this] { return time_.frameCount; });
    prefs_ = std::make_unique<TracedPrefs>(std::move(prefs), trace_);
    log_.setDevelopment(options.development);
    liveWorlds().push_back(this);
}

World::~World() {
    // Tear down like an application quit: every object with its hooks, then what is left.
    for (auto& o : objects_)
        if (o && !o->parent_) o->persistent_ = false;
    std::vector<Ref<Object>> roots;
    for (auto& o : objects_)
        if (o && !o->parent_) roots.emplace_back(o.get());
    for (auto& r : roots)
        if (Object* o = r.get()) destroyNow(*o);
    routines_.clear();
    calls_.clear();
    std::erase(liveWorlds(), this);
}

World* World::current() { return liveWorlds().empty() ? nullptr : liveWorlds().back(); }

void World::logFailure(const std::string& what, const std::string& error) { log_.error(failureLine(what, error)); }

template <class Hook>
void World::safeCall(Component& c, const char* what, Hook&& hook) {
    guarded([&] { return std::string(what) + " of " + c.name(); }, std::forward<Hook>(hook));
}

// ---------------------------------------------------------------- frame loop

void World::step(double realSeconds) {
    double dt = std::clamp(realSeconds, 0.0, static_cast<double>(time_.maximumDeltaTime));
    time_.frameCount += 1;
    time_.unscaledDeltaTime = static_cast<float>(dt);
    time_.unscaledTime += dt;
    time_.deltaTime = static_cast<float>(dt * time_.timeScale);
    time_.time += dt * time_.timeScale;
    tweens_.setClock(time_.time, time_.unscaledTime);

    phase_ = FramePhase::Input;
    runInputPhase();
    phase_ = FramePhase::Physics;
    runSystems(FramePhase::Physics);
    phase_ = FramePhase::Update;
    runStarts();
    runUpdates(false);
    phase_ = FramePhase::Routines;
    runRoutines(false);
    phase_ = FramePhase::DelayedCalls;
    runDelayedCalls();
    phase_ = FramePhase::Tweens;
    tweens_.step(time_.time, time_.unscaledTime);
    phase_ = FramePhase::LateUpdate;
    runUpdates(true);
    phase_ = FramePhase::Render;
    runSystems(FramePhase::Render);
    phase_ = FramePhase::EndOfFrame;
    runRoutines(true);
    phase_ = FramePhase::Removals;
    runRemovals();
    phase_ = FramePhase::SceneLoad;
    runSceneLoad();
    compactObjects();
    phase_ = FramePhase::Update;
}

void World::runFor(double seconds, double dt) {
    const double end = time_.unscaledTime + seconds - kClockEpsilon;
    while (time_.unscaledTime < end) step(dt);
}

int World::addSystem(FramePhase phase, std::function<void()> fn, std::string name) {
    if (name.empty()) name = std::to_string(nextSystemId_);
    systems_.push_back({nextSystemId_, phase, std::move(fn), std::move(name)});
    return nextSystemId_++;
}

void World::removeSystem(int id) {
    std::erase_if(systems_, [id](const System& s) { return s.id == id; });
}

void World::runSystems(FramePhase phase) {
    const std::vector<System> snapshot = systems_;
    for (const System& s : snapshot) {
        if (s.phase != phase) continue;
        guarded([&] { return std::string(phaseName(phase)) + " system " + s.name; }, s.fn);
    }
}

void World::setInputSource(std::unique_ptr<InputSource> source) { inputSource_ = std::move(source); }

void World::runInputPhase() {
    input_.beginFrame();
    if (inputSource_) inputSource_->poll(input_, time_);
    auto deliver = [this](auto&& hook, const char* what) {
        std::vector<Ref<Component>> targets;
        for (auto& o : objects_)
            if (o)
                for (auto& c : o->components_)
                    if (c->enableDelivered_) targets.emplace_back(c.get());
        for (auto& r : targets)
            if (Component* c = r.get(); c && c->enableDelivered_) safeCall(*c, what, [&] { hook(*c); });
    };
    if (auto f = input_.focusChange())
        deliver([f](Component& c) { c.onApplicationFocus(*f); }, "onApplicationFocus");
    if (auto p = input_.pauseChange())
        deliver([p](Component& c) { c.onApplicationPause(*p); }, "onApplicationPause");
    runSystems(FramePhase::Input);
}

void World::runStarts() {
    while (!startQueue_.empty()) {
        std::vector<Ref<Component>> batch;
        batch.swap(startQueue_);
        for (auto& r : batch) {
            Component* c = r.get();
            if (!c) continue;
            c->inStartQueue_ = false;
            if (c->started_ || !c->enableDelivered_) continue;  // queued again when enabled
            c->started_ = true;
            safeCall(*c, "start", [c] { c->start(); });
        }
    }
}

void World::runUpdates(bool late) {
    if (late)
        tick<true>();
    else
        tick<false>();
}

template <bool Late>
void World::tick() {
    std::vector<Component*>& list = Late ? lateUpdates_ : updates_;
    bool removed = false;
    std::size_t i = 0;
    // The try sits outside the loop so that the per-component work stays a plain virtual call;
    // after a throw the walk resumes with the next component.
    while (i < list.size()) {
        Component* current = nullptr;
        try {
            for (; i < list.size(); ++i) {
                Component* c = list[i];
                if (!c || !c->started_ || !c->enableDelivered_) continue;
                current = c;
                if constexpr (Late)
                    c->lateUpdate();
                else
                    c->update();
                if (list[i] != c) continue;  // destroyed during its own hook
                if (!(Late ? c->wantsLateUpdate_ : c->wantsUpdate_)) {
                    list[i] = nullptr;
                    (Late ? c->lateIndex_ : c->updateIndex_) = -1;
                    removed = true;
                }
            }
        } catch (...) {
            // The same policy as guarded(); written out here to keep the try outside the loop.
            logFailure(std::string(Late ? "lateUpdate" : "update") + " of " +
                           (list[i] == current && current ? current->name() : std::string("a destroyed component")),
                       currentErrorText());
            ++i;
        }
    }
    if (!removed) return;
    std::size_t w = 0;
    for (std::size_t k = 0; k < list.size(); ++k) {
        if (!list[k]) continue;
        list[w] = list[k];
        (Late ? list[w]->lateIndex_ : list[w]->updateIndex_) = static_cast<long>(w);
        ++w;
    }
    list.resize(w);
}

void World::runDelayedCalls() {
    const std::uint64_t seqLimit = nextCallSeq_;
    for (;;) {
        auto due = calls_.end();
        for (auto it = calls_.begin(); it != calls_.end(); ++it) {
            if (it->seq >= seqLimit || it->due > time_.time + kClockEpsilon) continue;
            if (due == calls_.end() || it->due < due->due || (it->due == due->due && it->seq < due->seq)) due = it;
        }
        if (due == calls_.end()) break;
        DelayedCall call = std::move(*due);
        calls_.erase(due);
        if (Component* c = call.owner.get()) safeCall(*c, "delayed call", call.fn);
    }
}

void World::runRemovals() {
    std::vector<PendingDestroy> due;
    std::erase_if(destroys_, [&](PendingDestroy& d) {
        if (d.due > time_.time + kClockEpsilon) return false;
        due.push_back(std::move(d));
        return true;
    });
    for (auto& d : due) {
        if (Object* o = d.object.get())
            destroyNow(*o);
        else if (Component* c = d.component.get())
            destroyComponentNow(*c);
    }
}

void World::compactObjects() {
    if (!objectsDirty_) return;
    std::size_t w = 0;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        if (!objects_[i]) continue;
        objects_[w] = std::move(objects_[i]);
        objects_[w]->slotIndex_ = w;
        ++w;
    }
    objects_.resize(w);
    objectsDirty_ = false;
}

// ---------------------------------------------------------------- lifecycle

void World::addToTicks(Component& c) {
    c.updateIndex_ = static_cast<long>(updates_.size());
    updates_.push_back(&c);
    c.lateIndex_ = static_cast<long>(lateUpdates_.size());
    lateUpdates_.push_back(&c);
}

void World::removeFromTicks(Component& c) {
    if (c.updateIndex_ >= 0) updates_[c.updateIndex_] = nullptr;
    if (c.lateIndex_ >= 0) lateUpdates_[c.lateIndex_] = nullptr;
    c.updateIndex_ = c.lateIndex_ = -1;
}

void World::componentAttached(Component& c) {
    addToTicks(c);
    if (deferDepth_ > 0)
        deferredHooks_.emplace_back(&c);
    else
        runAwakeAndEnable(c);
}

void World::runAwakeAndEnable(Component& c) {
    Ref<Component> ref(&c);
    if (!c.awoken_ && c.object_->activeInHierarchy_) {
        c.awoken_ = true;
        safeCall(c, "awake", [&c] { c.awake(); });
    }
    if (!ref || c.destroyed_) return;
    if (c.awoken_ && c.enabled_ && c.object_->activeInHierarchy_ && !c.enableDelivered_) {
        c.enableDelivered_ = true;
        safeCall(c, "onEnable", [&c] { c.onEnable(); });
        if (ref && !c.started_ && !c.inStartQueue_) {
            c.inStartQueue_ = true;
            startQueue_.emplace_back(&c);
        }
    }
}

void World::deliverDisable(Component& c) {
    c.enableDelivered_ = false;
    stopAllRoutines(c);
    safeCall(c, "onDisable", [&c] { c.onDisable(); });
}

void World::refreshActive(Object& o) {
    bool parentActive = o.parent_ ? o.parent_->activeInHierarchy_ : true;
    o.activeInHierarchy_ = o.activeSelf_ && parentActive;
    Ref<Object> self(&o);
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.destroyed_ || (deferDepth_ > 0 && !c.awoken_)) continue;
        bool should = o.activeInHierarchy_ && c.enabled_;
        if (should && !c.enableDelivered_)
            runAwakeAndEnable(c);
        else if (!should && c.enableDelivered_)
            deliverDisable(c);
        if (!self) return;
    }
    const std::vector<Object*> kids = o.children_;
    for (Object* k : kids) {
        Ref<Object> kr(k);
        if (kr) refreshActive(*k);
    }
}

void World::beginDeferredHooks() { ++deferDepth_; }

void World::endDeferredHooks() {
    if (--deferDepth_ > 0) return;
    std::vector<Ref<Component>> pending;
    pending.swap(deferredHooks_);
    for (auto& r : pending) {
        Component* c = r.get();
        if (c && !c->destroyed_ && !c->awoken_ && c->object_->activeInHierarchy_) {
            c->awoken_ = true;
            safeCall(*c, "awake", [c] { c->awake(); });
        }
    }
    for (auto& r : pending) {
        Component* c = r.get();
        if (c && !c->destroyed_) runAwakeAndEnable(*c);
    }
}

// ---------------------------------------------------------------- objects

Object& World::createObject(std::string name, Object* parent) {
    std::unique_ptr<Object> o(new Object(*this, std::move(name)));
    Object& ref = *o;
    ref.slotIndex_ = objects_.size();
    objects_.push_back(std::move(o));
    if (parent) ref.setParent(parent, false);
    return ref;
}

Object& World::instantiate(const Template& t, Vec3 position, Quat rotation, Object* parent) {
    beginDeferredHooks();
    Object& o = createObject(t.name, parent);
    o.setPosition(position);
    o.setRotation(rotation);
    o.setLocalScale(t.scale);
    if (t.build) t.build(o);
    endDeferredHooks();
    return o;
}

Object& World::instantiate(const Template& t, Object* parent) {
    beginDeferredHooks();
    Object& o = createObject(t.name, parent);
    o.setLocalPosition(t.position);
    o.setLocalRotation(t.rotation);
    o.setLocalScale(t.scale);
    if (t.build) t.build(o);
    endDeferredHooks();
    return o;
}

void World::destroy(Object& o, float seconds) {
    if (seconds <= 0) o.pendingDestroy_ = true;
    destroys_.push_back({Ref<Object>(&o), {}, time_.time + std::max(0.0f, seconds)});
}

void World::destroy(Component& c, float seconds) {
    destroys_.push_back({{}, Ref<Component>(&c), time_.time + std::max(0.0f, seconds)});
}

void World::destroyImmediate(Object& o) { destroyNow(o); }

void World::destroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    c.destroyed_ = true;
    if (c.enableDelivered_) deliverDisable(c);
    if (c.awoken_) safeCall(c, "onDestroy", [&c] { c.onDestroy(); });
    stopAllRoutines(c);
    cancelCalls(c, nullptr);
    removeFromTicks(c);
}

void World::destroyNow(Object& o) {
    Ref<Object> self(&o);
    const std::vector<Object*> kids = o.children_;
    for (Object* k : kids) {
        Ref<Object> kr(k);
        if (kr) destroyNow(*k);
    }
    if (!self) return;
    for (std::size_t i = 0; i < o.components_.size(); ++i) destroyComponentNow(*o.components_[i]);
    if (!self) return;
    if (o.parent_) std::erase(o.parent_->children_, &o);
    o.parent_ = nullptr;
    std::unique_ptr<Object> owned = std::move(objects_[o.slotIndex_]);
    objectsDirty_ = true;
    owned.reset();
}

void World::sendTriggerEnter(Object& o, const Ref<Collider>& other) {
    std::vector<Ref<Component>> targets;
    for (auto& c : o.components_)
        if (c->awoken_ && !c->destroyed_) targets.emplace_back(c.get());
    for (auto& r : targets) {
        Collider* partner = other.get();
        if (!partner) return;
        if (Component* c = r.get(); c && !c->destroyed_)
            safeCall(*c, "onTriggerEnter", [c, partner] { c->onTriggerEnter(*partner); });
    }
}

void World::dontDestroyOnLoad(Object& o) {
    Object* root = &o;
    while (root->parent_) root = root->parent_;
    root->persistent_ = true;
}

Object* World::findWithTag(const std::string& tag) const {
    for (auto& o : objects_)
        if (o && o->activeInHierarchy_ && o->tag_ == tag) return o.get();
    return nullptr;
}

std::vector<Object*> World::findAllWithTag(const std::string& tag) const {
    std::vector<Object*> out;
    for (auto& o : objects_)
        if (o && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
    return out;
}

Object* World::find(const std::string& name) const {
    for (auto& o : objects_)
        if (o && o->activeInHierarchy_ && o->name_ == name) return o.get();
    return nullptr;
}

std::vector<Object*> World::allObjects() const {
    std::vector<Object*> out;
    for (auto& o : objects_)
        if (o) out.push_back(o.get());
    return out;
}

// ---------------------------------------------------------------- scenes

void World::registerScene(int buildIndex, std::string name, SceneBuilder builder) {
    scenes_[buildIndex] = {std::move(name), std::move(builder)};
}

std::string World::sceneName(int buildIndex) const {
    auto it = scenes_.find(buildIndex);
    return it == scenes_.end() ? std::string() : it->second.name;
}

void World::loadScene(int buildIndex) { pendingScene_ = buildIndex; }

std::shared_ptr<AsyncLoad> World::loadSceneAsync(int buildIndex) {
    asyncLoad_ = std::make_shared<AsyncLoad>();
    asyncScene_ = buildIndex;
    asyncStep_ = 0;
    return asyncLoad_;
}

void World::loadSceneNow(int buildIndex) { performLoad(buildIndex); }

void World::runSceneLoad() {
    if (pendingScene_ >= 0) {
        int index = std::exchange(pendingScene_, -1);
        performLoad(index);
        return;
    }
    if (!asyncLoad_) return;
    ++asyncStep_;
    const int frames = std::max(1, options_.asyncLoadFrames);
    if (asyncStep_ < frames) {
        asyncLoad_->progress = static_cast<float>(asyncStep_) / static_cast<float>(frames);
        return;
    }
    std::shared_ptr<AsyncLoad> load = std::move(asyncLoad_);
    performLoad(asyncScene_);
    load->progress = 1;
    load->isDone = true;
}

void World::performLoad(int buildIndex) {
    auto it = scenes_.find(buildIndex);
    if (it == scenes_.end()) {
        log_.error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
        return;
    }
    std::vector<Ref<Object>> roots;
    for (auto& o : objects_)
        if (o && !o->parent_ && !o->persistent_) roots.emplace_back(o.get());
    for (auto& r : roots)
        if (Object* o = r.get()) destroyNow(*o);
    compactObjects();

    activeScene_ = buildIndex;
    SceneBuilder builder = it->second.builder;
    beginDeferredHooks();
    if (builder) guarded([&] { return "building scene " + it->second.name; }, [&] { builder(*this); });
    trace_.emit("scene", {{"index", buildIndex}});
    endDeferredHooks();
}

}  // namespace engine
