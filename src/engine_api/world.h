// The world: objects, scenes, the frame loop, routines, delayed calls, tweens and the device-free
// services (time, random, prefs, log, trace, settings, input). One World runs headless and in a
// window alike; the frame order is written down in engine.h. World is the facade that owns the
// frame; the object registry, the lifecycle queues, the scheduler and the scene loader behind it
// live in src/engine/.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine_api/component.h"
#include "engine_api/frame_guard.h"
#include "engine_api/input.h"
#include "engine_api/log.h"
#include "engine_api/notification.h"
#include "engine_api/object.h"
#include "platform/prefs.h"
#include "engine_api/random.h"
#include "engine_api/routine.h"
#include "engine_api/settings.h"
#include "engine_api/time.h"
#include "engine_api/trace.h"
#include "engine_api/tween.h"

namespace engine {

class Lifecycle;
class ObjectRegistry;
class SceneLoader;
class Scheduler;

/// The phases of a frame, in the order they run (see engine.h).
enum class FramePhase { Input, Physics, Update, Routines, DelayedCalls, Tweens, LateUpdate, Render, EndOfFrame,
                        Removals, SceneLoad };

/// A recipe for an object: its own pose and a function that builds its children and components.
struct Template {
    std::string name;
    Vec3 position;
    Quat rotation;
    Vec3 scale{1, 1, 1};
    std::function<void(Object& root)> build;
};

/// Progress of an asynchronous scene load, from 0 to 1.
struct AsyncLoad {
    float progress = 0;
    bool isDone = false;
    /// The request was refused because another load was under way: done at once, nothing loads.
    bool refused = false;
};

/// Builds the objects of a scene.
using SceneBuilder = std::function<void(World&)>;

/// What a world is made with.
struct WorldOptions {
    std::uint64_t seed = 1;
    bool development = false;        ///< development log lines on
    int asyncLoadFrames = 8;         ///< frames an asynchronous load is spread over
};

class World {
public:
    /// `prefs` is the preference store backend (the world traces its writes).
    World(WorldOptions options, std::unique_ptr<Prefs> prefs, Settings settings = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The world that class-wide operations act on: the most recently made one still alive.
    static World* current();

    // --- the frame loop ---
    /// Runs one frame of `realSeconds` (clamped to Time::maximumDeltaTime).
    void step(double realSeconds);
    /// Runs frames of `dt` until `seconds` of unscaled time have passed.
    void runFor(double seconds, double dt);
    /// Adds work to a phase (input, physics and render systems); returns an id for removeSystem.
    /// `name` says what failed in the log line when the work throws. One added while its phase's
    /// systems run waits for that phase's next run.
    int addSystem(FramePhase phase, std::function<void()> fn, std::string name = {});
    /// Stops a system at once: removed while systems run (even by itself), it does not run again.
    void removeSystem(int id);
    /// The phase running now (Update outside a frame).
    FramePhase phase() const { return phase_; }

    // --- failures ---
    /// The failure policy of the frame loop: logs the error line "<what> failed: <error>".
    void logFailure(const std::string& what, const std::string& error);
    /// Runs `work` under the failure policy: whatever it throws, of any type, is logged with what
    /// was running and the caller goes on. `what` is a text, or a function making it (called only
    /// on a failure, so that the hot paths build no strings). Answers false when `work` threw.
    template <class What, class Work>
    bool guarded(What&& what, Work&& work) {
        return guard(std::forward<Work>(work), [&](const std::string& error) {
            if constexpr (std::is_invocable_v<What&>)
                logFailure(what(), error);
            else
                logFailure(std::string(what), error);
        });
    }

    // --- services ---
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    Prefs& prefs() { return *prefs_; }
    Log& log() { return log_; }
    Trace& trace() { return trace_; }
    Settings& settings() { return settings_; }
    Input& input() { return input_; }
    Tweens& tweens() { return tweens_; }
    /// Replaces the input source (scripted, SDL, autopilot); null for none.
    void setInputSource(std::unique_ptr<InputSource> source);
    InputSource* inputSource() const { return inputSource_.get(); }
    /// Backend facilities by interface type (physics, audio, haptics, HTTP, ...), owned elsewhere.
    template <class S>
    void provide(S* service) { services_[typeid(S)] = service; }
    template <class S>
    S* service() const {
        auto it = services_.find(typeid(S));
        return it == services_.end() ? nullptr : static_cast<S*>(it->second);
    }

    // --- objects ---
    /// A new active object at the origin, under `parent` or at the root of the scene.
    Object& createObject(std::string name = "Object", Object* parent = nullptr);
    /// A copy of a template at a pose (world values), under `parent` when given.
    Object& instantiate(const Template& t, Vec3 position, Quat rotation, Object* parent = nullptr);
    Object& instantiate(const Template& t, Object* parent = nullptr);
    /// Destroys at the end of this frame, or after `seconds` of game time.
    void destroy(Object& o, float seconds = 0);
    void destroy(Component& c, float seconds = 0);
    /// Destroys now, with its hooks. Not for an object whose routine is running this instant.
    void destroyImmediate(Object& o);
    /// Keeps a root object (and its children) across scene loads.
    void dontDestroyOnLoad(Object& o);
    /// True while a scene or a template copy is being built (before its awake hooks): changes
    /// made then are configuration, not play, and are not traced.
    bool building() const;

    /// Delivers a trigger contact: calls onTriggerEnter(other) on every component of `o` that has
    /// had its awake hook and is not destroyed (disabled ones too, so a handler can re-enable
    /// itself). Stops as soon as `other` is gone. Called by the physics backend after its step.
    void sendTriggerEnter(Object& o, const Ref<Collider>& other);

    /// The first active object with the tag, in creation order; null when there is none.
    Object* findWithTag(const std::string& tag) const;
    std::vector<Object*> findAllWithTag(const std::string& tag) const;
    /// The first active object with the name.
    Object* find(const std::string& name) const;
    /// The first component of type T on an active object (creation order).
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (auto& o : objectSlots())
            if (o && !o->pendingDestroy_ && (includeInactive || o->activeInHierarchy()))
                if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& o : objectSlots())
            if (o && !o->pendingDestroy_ && (includeInactive || o->activeInHierarchy()))
                for (T* t : o->getComponents<T>()) out.push_back(t);
        return out;
    }
    /// Every live object, in creation order.
    std::vector<Object*> allObjects() const;

    // --- scenes ---
    // One load at a time: from a request (loadScene or loadSceneAsync) until its scene is built,
    // a further request is refused with an error log line, and a refused loadSceneAsync answers
    // a load that is already done and marked `refused`, so that a routine waiting on it ends at
    // once. The load under way is never replaced: a double tap loads the scene once.
    void registerScene(int buildIndex, std::string name, SceneBuilder builder);
    /// Loads at the end of this frame (the SceneLoad phase).
    void loadScene(int buildIndex);
    /// Loads over the next frames; the build happens in the last step.
    std::shared_ptr<AsyncLoad> loadSceneAsync(int buildIndex);
    /// Loads now (for start-up and tests, outside a frame), whatever load is under way.
    void loadSceneNow(int buildIndex);
    int activeSceneIndex() const;
    /// True while a load runs: from the removal of the old scene until the new one is built and
    /// its awake and enable hooks have run.
    bool loadingScene() const { return loadingScene_; }
    /// Called with the scene's name at the end of every load, after the new scene's awake and
    /// enable hooks.
    Notification sceneLoaded;
    std::string sceneName(int buildIndex) const;
    int sceneCount() const;

private:
    friend class Object;
    friend class Component;
    struct System {
        int id;
        FramePhase phase;
        std::function<void()> fn;
        std::string name;
        bool removed = false;  // removed while systems ran: skipped, erased once the run ends
    };

    // What Object and Component reach through their world.
    void componentAttached(Component& c);
    void refreshActive(Object& o);
    RoutineId startRoutine(Component& owner, Routine routine);
    void stopRoutine(Component& owner, RoutineId id);
    void stopAllRoutines(Component& owner);
    void scheduleCall(Component& owner, CallKey key, std::function<void()> fn, float seconds);
    void cancelCalls(const Component& owner, const CallKey* key);
    bool hasCalls(const Component& owner, const CallKey& key) const;

    const std::vector<std::unique_ptr<Object>>& objectSlots() const;
    void runSystems(FramePhase phase);
    void runInputPhase();
    void buildScene(int buildIndex, const std::string& name, const SceneBuilder& builder);

    // the services
    WorldOptions options_;
    Time time_;
    Random random_;
    Trace trace_;
    Log log_;
    std::unique_ptr<Prefs> prefs_;
    Settings settings_;
    Input input_;
    std::unique_ptr<InputSource> inputSource_;
    Tweens tweens_;
    std::map<std::type_index, void*> services_;

    // the frame loop
    std::vector<std::unique_ptr<System>> systems_;  // boxed: one may be added while another runs
    int nextSystemId_ = 1;
    int runningSystems_ = 0;      // depth of runSystems calls under way
    bool systemsRemoved_ = false;  // some entries are marked removed
    FramePhase phase_ = FramePhase::Update;

    // the parts behind the facade, each in src/engine/
    std::unique_ptr<ObjectRegistry> objects_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<Lifecycle> lifecycle_;
    std::unique_ptr<SceneLoader> scenes_;
    bool loadingScene_ = false;
};

}  // namespace engine
