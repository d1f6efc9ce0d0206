// A small game scene for the level-play and shell tests: the runner and character, the camera
// rig, the screens, Mainmanager with plain level templates, the finish stage with the weight
// machine and the special-food display, and scripted contacts in the physics phase.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ads/admobhandler_harlow.h"
#include "ads/pluginmanager.h"
#include "backends/device/trace_haptics.h"
#include "game/camfollow.h"
#include "game/food.h"
#include "game/gamemanager.h"
#include "game/mainmanager.h"
#include "game/player.h"
#include "game/playercontroller.h"
#include "game/specialfood.h"
#include "game/weightmachine.h"
#include "engine_api/animation.h"
#include "engine_api/audio.h"
#include "engine_api/camera.h"
#include "engine_api/mesh.h"
#include "engine_api/particles.h"
#include "engine_api/physics.h"
#include "engine_api/ui_controls.h"
#include "engine_api/ui_graphics.h"
#include "engine_api/world.h"
#include "shell/loadingscreen.h"
#include "shell/uimanager.h"
#include "test_world.h"

namespace leveltest {

using testworld::kStep;
// Level registers both scenes under these indices, but its load() goes straight to the game scene,
// so the loader scene is built only if something loads index 1.
constexpr int kLoaderScene = 1;
constexpr int kGameScene = 2;
/// The finish stage puts the weight machine this far along its own z.
constexpr float kMachineOffsetZ = 2;

/// What the scene holds, for tests of missing content.
struct LevelOptions {
    // A count of 0 leaves the matching Mainmanager list empty, and a false flag leaves its content
    // out, so a test can take away one thing at a time. With stage off, no finish trigger comes
    // from here, so Level::finish() can't be used.
    int templates = 40;
    int specialFoods = 3;
    bool cash = true;
    int textures = 4;
    bool stage = true;
    float speed = 20;
    engine::Vec3 rigOffset{0, 2.5f, -4};
    /// Puts the ad request front and the ad hub in the scene (without an ads SDK).
    bool ads = false;
};

/// A one-second silent clip.
inline std::shared_ptr<engine::AudioClip> clip(const std::string& name) {
    // 8000 zero samples on one channel at 8000 per second make exactly one second.
    return engine::AudioClip::fromFloat(name, 1, 8000, std::vector<float>(8000, 0.0f));
}

/// A pickup template of the given kind.
inline TemplateRef foodTemplate(std::string name, FOOD::food kind, float y = 0.5f) {
    auto t = std::make_shared<engine::Template>();
    t->name = std::move(name);
    t->position = {0, y, 0};
    // The kind is captured by value because the template keeps this function and runs it after
    // foodTemplate() has returned.
    t->build = [kind](engine::Object& root) {
        root.addComponent<engine::Collider>(engine::ColliderShape::Sphere, true);
        root.addComponent<FOOD>().foodtype = kind;
    };
    return t;
}

// The finish stage as a template. Its parts are made only when the template is instantiated, all
// below the root it is given, so they move with the stage. The name "finishtrigger" is a contract
// with Level::finish(), which looks the object up by it.
inline TemplateRef stageTemplate() {
    auto t = std::make_shared<engine::Template>();
    t->name = "stage";
    t->build = [](engine::Object& root) {
        engine::World& w = root.world();
        engine::Object& machine = w.createObject("weightmachine", &root);
        machine.setLocalPosition({0, 0, kMachineOffsetZ});
        machine.setTag("WEIGHT");
        auto& wm = machine.addComponent<Weightmachine>();
        wm.reader = &w.createObject("reader", &machine);
        wm.average = &w.createObject("average", &machine);
        engine::Object& pe = w.createObject("PE", &machine);
        pe.setActive(false);
        wm.PE = &pe;

        engine::Object& trigger = w.createObject("finishtrigger", &root);
        trigger.setTag("FINISHTRIGGER");
        trigger.addComponent<engine::Collider>(engine::ColliderShape::Box, true);

        engine::Object& display = w.createObject("display", &root);
        // Same z as the weight machine, 2 to the side and 1 up, so moving kMachineOffsetZ moves
        // both together.
        display.setLocalPosition({2, 1, kMachineOffsetZ});
        auto& sf = display.addComponent<specialfood>();
        sf.glass = &w.createObject("glass", &display);
        sf.tt = &w.createObject("tt", &display).addComponent<engine::ui::Text3D>();
    };
    return t;
}

// The object is created first and switched off afterwards, so whatever components the caller adds
// next go onto an object that is already inactive.
inline engine::Object& hidden(engine::World& w, const std::string& name, engine::Object* parent) {
    engine::Object& o = w.createObject(name, parent);
    o.setActive(false);
    return o;
}

/// Builds the game scene into `w`.
inline void buildGameScene(engine::World& w, const LevelOptions& opt) {
    // Camera rig: its first child is the level-complete effect; the main camera sits under it.
    engine::Object& rig = w.createObject("rig");
    rig.addComponent<camfollow>().offset = opt.rigOffset;
    // The effect has to be created before the camera: creation order is what makes it the rig's
    // first child.
    engine::Object& effect = hidden(w, "effect", &rig);
    effect.addComponent<engine::ParticleSystem>();
    engine::Object& camera = w.createObject("Main Camera", &rig);
    camera.setTag(engine::Camera::kMainCameraTag);
    camera.addComponent<engine::Camera>();

    // Runner and character.
    engine::Object& runner = w.createObject("runner");
    runner.addComponent<PlayerController>().Speed = opt.speed;
    engine::Object& character = w.createObject("Character", &runner);
    character.setTag("Player");
    character.addComponent<engine::Animator>(3);
    character.addComponent<engine::Collider>(engine::ColliderShape::Capsule);
    // Kinematic, so forces and gravity don't move the character. The contacts that tests need are
    // queued through Level::contact() instead.
    character.addComponent<engine::Rigidbody>().setKinematic(true);
    auto& player = character.addComponent<PLAYER>();
    // Two blend shapes are the least that works here, since Level::body() reads the weight at
    // index 1. Each shape has one offset per vertex, 0.01 along x, so its size must follow the
    // mesh's vertex count.
    auto mesh = engine::Mesh::box();
    for (int i = 0; i < 2; ++i)
        mesh->addBlendShape({"shape" + std::to_string(i), std::vector<engine::Vec3>(mesh->vertexCount(), {0.01f, 0, 0}), {}});
    player.myskin = &w.createObject("body", &character).addComponent<engine::SkinnedMeshRenderer>(mesh);
    player.hoverboard = &hidden(w, "hoverboard", &character);
    engine::Object& d1 = hidden(w, "dumbell1", &character);
    d1.addComponent<engine::MeshRenderer>(engine::Mesh::box());
    engine::Object& d2 = hidden(w, "dumbell2", &character);
    d2.addComponent<engine::MeshRenderer>(engine::Mesh::box());
    player.dumbell1 = &d1;
    player.dumbell2 = &d2;
    engine::Object& mycam = hidden(w, "mycamera", &character);
    mycam.addComponent<engine::Camera>();
    engine::Object& failcam = hidden(w, "levelfailcamera", &character);
    failcam.addComponent<engine::Camera>();
    player.mycamera = &mycam;
    player.levelfailcamera = &failcam;
    engine::Object& pe = w.createObject("pe", &character);
    player.pe = &pe.addComponent<engine::ParticleSystem>();
    engine::Object& hips = w.createObject("hips", &character);
    hips.addComponent<engine::Rigidbody>().setKinematic(true);
    // A child without a Rigidbody, next to the spine which has one, so that code walking the hips'
    // children meets both kinds.
    w.createObject("plain", &hips);
    engine::Object& spine = w.createObject("spine", &hips);
    spine.addComponent<engine::Rigidbody>().setKinematic(true);

    // Level assembly and sound.
    engine::Object& mmObject = w.createObject("Mainmanager");
    // The fields below are filled in after the component is added. The start hooks run in the
    // first frame, which Level::load() steps once the whole scene is built, so they find
    // everything in place.
    auto& mm = mmObject.addComponent<Mainmanager>();
    mm.musicaudiosource = &w.createObject("musicaudiosource", &mmObject).addComponent<engine::AudioSource>();
    mm.AS = &w.createObject("AS", &mmObject).addComponent<engine::AudioSource>();
    mm.bg = clip("bg");
    mm.bg2 = clip("bg2");
    mm.lc = clip("lc");
    mm.lf = clip("lf");
    mm.weightcheck = clip("weightcheck");
    mm.buttonsound = clip("buttonsound");
    mm.unlockfood = clip("unlockfood");
    for (int i = 0; i < opt.templates; ++i) {
        // These level templates carry a name and no build function. The names run from level_0 to
        // level_39 with the default options, which is how a test can tell which one was chosen.
        auto t = std::make_shared<engine::Template>();
        t->name = "level_" + std::to_string(i);
        mm.PREFABS.push_back({t, 66});
    }
    if (opt.stage) mm.stages.push_back(stageTemplate());
    for (int i = 0; i < opt.specialFoods; ++i)
        mm.spclfood.push_back(foodTemplate("special_" + std::to_string(i), FOOD::food::junk, 0.75f));
    if (opt.cash) {
        auto cash = std::make_shared<engine::Template>();
        cash->name = "cash";
        mm.cash = cash;
    }
    mm.pathmat = std::make_shared<engine::Material>("path");
    for (int i = 0; i < opt.textures; ++i) {
        // The red value tells the textures apart: the default four get 0, 60, 120 and 180. The
        // cast wraps above 255, so a sixth texture (5 * 60 = 300) would get 44; the names stay
        // distinct whatever the count.
        auto tex = engine::Texture::filled(2, 2, {static_cast<std::uint8_t>(i * 60), 0, 0, 255});
        tex->setName("track_" + std::to_string(i));
        mm.textures.push_back(tex);
    }

    // Screens.
    engine::Object& uiObject = w.createObject("UIMANAGER");
    auto& ui = uiObject.addComponent<UIMANAGER>();
    ui.startpanel = &hidden(w, "startpanel", &uiObject);
    ui.Hud = &hidden(w, "Hud", &uiObject);
    engine::Object& lc = hidden(w, "levelcomplete", &uiObject);
    lc.addComponent<engine::ui::Image>();
    ui.levelcomplete = &lc;
    ui.levelfail = &hidden(w, "levelfail", &uiObject);
    ui.rawimage = &hidden(w, "rawimage", &uiObject);
    ui.weightgoal = &hidden(w, "weightgoal", &uiObject);
    ui.cheerup = &hidden(w, "cheerup", &uiObject);
    ui.spclitem = &hidden(w, "spclitem", &uiObject);
    engine::Object& settings = w.createObject("settingspanel", &uiObject);
    // The settings panel starts closed by scale, not by being inactive: its height is 0 and both
    // children are scaled to 0. The object itself stays active, unlike the panels made with
    // hidden().
    settings.setLocalScale({1, 0, 1});
    w.createObject("settings_a", &settings).setLocalScale({0, 0, 0});
    w.createObject("settings_b", &settings).setLocalScale({0, 0, 0});
    ui.settingspanel = &settings;
    engine::Object& sound = w.createObject("soundbutton", &uiObject);
    w.createObject("soundoff", &sound);
    ui.soundbutton = &sound;
    engine::Object& vibration = w.createObject("vibrationbutton", &uiObject);
    w.createObject("vibrationoff", &vibration);
    ui.vibrationbutton = &vibration;
    ui.weighttxt = &w.createObject("weighttxt", &uiObject).addComponent<engine::ui::Text>();
    ui.levelno = &w.createObject("levelno", &uiObject).addComponent<engine::ui::Text>();
    // The label hangs under cheerup, so cheerup must be assigned before this line. As that parent
    // starts inactive, the label can't show until cheerup is switched on.
    ui.cheers = &w.createObject("cheers", ui.cheerup.get()).addComponent<engine::ui::Text>();
    ui.lftext = &w.createObject("lftext", &uiObject).addComponent<engine::ui::Text>();
    auto& slider = w.createObject("sl", &uiObject).addComponent<engine::ui::Slider>();
    // Level::bar() returns this slider's value as it is, so tests compare against a scale of 0 to
    // 140, not a fraction.
    slider.setRange(0, 140);
    ui.sl = &slider;

    w.createObject("GAMEMANAGER").addComponent<GAMEMANAGER>();

    if (opt.ads) {
        w.createObject("PluginManager").addComponent<PluginManager>();
        w.createObject("AdmobHandler").addComponent<AdmobHandler_Harlow>();
    }
}

/// The loader scene: a LOADINGSCREEN with its panel and bar.
inline void buildLoaderScene(engine::World& w) {
    engine::Object& root = w.createObject("loader");
    auto& loader = root.addComponent<LOADINGSCREEN>();
    // The bar is a child of this inactive panel, so it appears only once the panel is switched on,
    // and it begins empty.
    engine::Object& panel = hidden(w, "loadingpanel", &root);
    loader.loadingpanel = &panel;
    auto& bar = w.createObject("loadingbar", &panel).addComponent<engine::ui::Image>();
    bar.type = engine::ui::ImageType::Filled;
    bar.setFillAmount(0);
    loader.loadingbar = &bar;
}

/// The test world with the game scene at index 2 and the loader at index 1.
class Level {
public:
    explicit Level(std::uint64_t seed = 1, LevelOptions options = {}, bool hapticsSupported = true)
        : world_(testworld::Setup{.options = {.seed = seed}}), haptics_(world_->trace(), hapticsSupported), options_(options) {
        world_->provide<engine::Haptics>(&haptics_);
        world_->registerScene(kLoaderScene, "loader", [](engine::World& w) { buildLoaderScene(w); });
        // The options are read each time the scene is built, so a reload gets the same content.
        // The function holds this, as does the physics system below, so a Level must stay at one
        // address while its world lives.
        world_->registerScene(kGameScene, "game", [this](engine::World& w) { buildGameScene(w, options_); });
        world_->addSystem(engine::FramePhase::Physics, [this] { deliverContacts(); });
    }

    // Left to themselves, members are destroyed in reverse order of declaration, which would take
    // haptics_ first while the world still had a pointer to it.
    ~Level() { world_.reset(); }  // the world goes before the haptics stand-in it uses

    engine::World& world() { return *world_; }
    engine::Prefs& prefs() { return world_->prefs(); }
    /// Loads the game scene now and runs its first frame (the start hooks).
    void load() {
        world_->loadSceneNow(kGameScene);
        frame();
    }
    void frame() { world_->step(kStep); }
    void run(double seconds) { world_->runFor(seconds, kStep); }
    /// Loads the level, waits out the intro (5 s) and taps start: the character runs.
    Level& startRun() {
        // The run of 5.5 s leaves half a second of margin after the 5 s intro. Start is tapped by
        // calling the handler directly, and no frame is stepped afterwards, so the caller sees the
        // state right after the tap.
        load();
        run(5.5);
        ui().starttoplay();
        return *this;
    }
    double now() const { return world_->time().time; }

    /// Delivers a trigger contact to `object` with `other` in the next physics phase.
    void contact(engine::Object& object, engine::Collider& other) {
        // This only queues the contact; nothing happens until a frame is stepped. Contacts queued
        // before the same frame are delivered in the order they were added.
        pending_.push_back({engine::Ref<engine::Object>(&object), engine::Ref<engine::Collider>(&other)});
    }
    /// The character runs into a pickup.
    void eat(FOOD& item) {
        // Here the pickup receives the contact and the character's collider is the other side. In
        // finish() it is the reverse: the character receives it and the trigger is the other side.
        contact(item.object(), *character().getComponent<engine::Collider>());
        frame();
    }
    /// The character enters the finish trigger.
    void finish() {
        // Needs a stage already standing in the scene, because the trigger exists only after
        // stageTemplate() has been instantiated.
        contact(character(), *world_->find("finishtrigger")->getComponent<engine::Collider>());
        frame();
    }

    // These accessors look their target up on each call and keep nothing, so they follow a
    // reloaded scene. They dereference without a check, so call them only after load().
    GAMEMANAGER& gm() { return *GAMEMANAGER::inst; }
    UIMANAGER& ui() { return *UIMANAGER::inst; }
    Mainmanager& mm() { return *Mainmanager::inst; }
    PLAYER& player() { return *gm().PLAYER; }
    engine::Object& character() { return *world_->find("Character"); }
    engine::Object& runner() { return *world_->find("runner"); }
    engine::Object& rig() { return *world_->find("rig"); }
    engine::Animator& anim() { return *character().getComponent<engine::Animator>(); }
    // Index 1 is the second blend shape that buildGameScene() adds to the body mesh.
    float body() { return player().myskin->getBlendShapeWeight(1); }
    float bar() { return ui().sl->value(); }
    int action() { return anim().getInteger("action"); }
    /// A pickup placed on the track in the running scene.
    FOOD& spawnFood(FOOD::food kind, float value = 1, engine::Vec3 at = {0, 0.5f, 10}) {
        // The position comes from `at`, whose default is 10 along z at the template's own height
        // of 0.5. The food value is set after the object is made but before another frame is
        // stepped.
        engine::Object& o = world_->instantiate(*foodTemplate("food", kind), at, {});
        FOOD* f = o.getComponent<FOOD>();
        f->foodvalue = value;
        return *f;
    }

    /// Times of the trace lines of `ev` whose `field` equals `value` (all lines of `ev` when
    /// `field` is empty).
    std::vector<double> times(const std::string& ev, const std::string& field = "",
                              const nlohmann::json& value = nullptr) const {
        std::vector<double> out;
        // The contains() check must come first: reading a missing key from a const json object
        // with [] is undefined. With an empty field name the value is ignored and each line of the
        // event counts.
        for (const auto& l : world_->trace().linesOf(ev))
            if (field.empty() || (l.contains(field) && l[field] == value)) out.push_back(l["t"].get<double>());
        return out;
    }
    /// Clock value at which an object was last shown (or hidden); -1 when never.
    double lastActive(const std::string& obj, bool on) const {
        // Each match overwrites the one before, so the last line wins. An object shown at 1,
        // hidden at 2 and shown at 3 gives 3 for on = true and 2 for on = false.
        double t = -1;
        for (const auto& l : world_->trace().linesOf("active"))
            if (l["obj"] == obj && l["on"] == on) t = l["t"].get<double>();
        return t;
    }
    bool loggedError(const std::string& text) const {
        // value() falls back to an empty string, so a log line without a level is passed over
        // instead of throwing. The text may stand anywhere in the message.
        for (const auto& l : world_->trace().linesOf("log"))
            if (l.value("level", "") == "error" && l.value("msg", "").find(text) != std::string::npos) return true;
        return false;
    }

private:
    // References rather than bare pointers, because the object may be destroyed between queueing
    // and delivery; deliverContacts() then skips it.
    struct Contact {
        engine::Ref<engine::Object> object;
        engine::Ref<engine::Collider> other;
    };
    void deliverContacts() {
        // The queue is emptied by the swap before any handler runs. A contact queued by a handler
        // therefore waits for the next physics phase and can't disturb the loop.
        std::vector<Contact> due;
        due.swap(pending_);
        for (auto& c : due)
            if (engine::Object* o = c.object.get()) world_->sendTriggerEnter(*o, c.other);
    }

    // Keep world_ declared ahead of haptics_: members are initialised in this order, and haptics_
    // is built from the world's trace.
    testworld::TestWorld world_;
    backends::TraceHaptics haptics_;
    LevelOptions options_;
    std::vector<Contact> pending_;
};

}  // namespace leveltest
