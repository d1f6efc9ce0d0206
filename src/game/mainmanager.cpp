// Mainmanager: level layout, required weight, track texture, the special-food display and the
// music and sound effects under the sound switch.
#include "game/mainmanager.h"

#include <string>

#include "game/game_rules.h"
#include "game/specialfood.h"
#include "engine_api/tween.h"
#include "shell/shell_rules.h"

namespace {

constexpr int kDirectTemplates = 40;
constexpr float kSecondTemplateZ = 66;
constexpr engine::Vec3 kShortFinish{0, -0.25f, 148.18f};
// The short finish moved back by kSecondTemplateZ, 148.18 + 66 = 214.18, so these three values
// must change together.
constexpr engine::Vec3 kLongFinish{0, -0.25f, 214.18f};
constexpr float kFadeSeconds = 1;
constexpr float kQuickFadeSeconds = 0.2f;

}  // namespace

// Builds the track first and then sets the goal. Both read the stored level number separately, so
// it must not change between them.
void Mainmanager::awake() {
    inst = this;
    spawninglevel();
    setreqweight();
}

void Mainmanager::start() {
    spawnspecialfood();
    invoke(&Mainmanager::setpathtexture, 1.0f);
    // With sound off the sources are muted through their volume; the play methods also check the
    // switch themselves.
    const float volume = soundOn() ? 1.0f : 0.0f;
    if (engine::AudioSource* as = AS.get()) as->setVolume(volume);
    if (engine::AudioSource* music = musicaudiosource.get()) music->setVolume(volume);
}

void Mainmanager::placeTemplate(int index, engine::Vec3 position) {
    // A bad index or an empty slot is logged and skipped, and spawninglevel carries on, so the
    // level still gets its other parts and the finish.
    if (index < 0 || index >= static_cast<int>(PREFABS.size()) || !PREFABS[static_cast<std::size_t>(index)].level) {
        world().log().error("Mainmanager: no level template " + std::to_string(index));
        return;
    }
    world().instantiate(*PREFABS[static_cast<std::size_t>(index)].level, position, engine::Quat::identity());
}

// Chooses the layout by level: 0 to 39 use their own template, 40 to 79 add a second one behind
// it, and later levels draw both at random. The finish stage is placed last, at the distance that
// fits the number of templates.
void Mainmanager::spawninglevel() {
    engine::Prefs& prefs = world().prefs();
    const int level = prefs.getInt(shell::kLevelKey, 0);
    engine::Vec3 finish = kLongFinish;
    if (level < kDirectTemplates) {
        placeTemplate(level, {0, 0, 0});
        finish = kShortFinish;
        totallevelprefab = 1;
    } else if (level < 2 * kDirectTemplates) {
        const char* key = game::kLevelsCompletedKey;
        // The first such load stores 0 and each later one adds 1, so replaying the same level also
        // moves on to another second template.
        const int counter = prefs.hasKey(key) ? prefs.getInt(key, 0) + 1 : 0;
        prefs.setInt(key, counter);
        placeTemplate(level - kDirectTemplates, {0, 0, 0});
        // The counter keeps counting across loads; the second template cycles through all 40.
        const int cycle = ((counter % kDirectTemplates) + kDirectTemplates) % kDirectTemplates;
        // Walks the templates from the last one down: counter 0 gives 39, counter 1 gives 38, and
        // counter 40 gives 39 again. The double remainder above keeps the index valid even for a
        // negative stored counter, -1 becoming cycle 39.
        placeTemplate(kDirectTemplates - 1 - cycle, {0, 0, kSecondTemplateZ});
        totallevelprefab = 2;
    } else {
        const int last = static_cast<int>(PREFABS.size()) - 1;
        if (last < 0) {
            world().log().error("Mainmanager: no level templates");
        } else {
            // Two separate draws, so both halves may be the same template.
            placeTemplate(world().random().range(0, last), {0, 0, 0});
            placeTemplate(world().random().range(0, last), {0, 0, kSecondTemplateZ});
        }
        totallevelprefab = 2;
    }
    if (stages.empty() || !stages.front()) {
        world().log().error("Mainmanager: no finish stage");
        return;
    }
    world().instantiate(*stages.front(), finish, engine::Quat::identity());
}

// The goal is in scale kilograms, so 60 is met exactly by a TOTALWEIGHT of 40. From level 3 on it
// is drawn anew at each load, as a multiple of ten from 20 to at most 100.
void Mainmanager::setreqweight() {
    switch (world().prefs().getInt(shell::kLevelKey, 0)) {
        case 0: weightrequired = 60; break;
        case 1: weightrequired = 50; break;
        case 2: weightrequired = 60; break;
        default: weightrequired = 10 * world().random().range(2, 10); break;
    }
}

void Mainmanager::setpathtexture() {
    const int level = world().prefs().getInt(shell::kLevelKey, 0);
    int k = 0;
    if (level < 2 * kDirectTemplates) {
        // Ten levels share a texture and the pattern repeats after 40: level 35 gives 3, level 45
        // gives 0 and level 73 gives 3.
        k = (level % kDirectTemplates) / 10;
    } else {
        if (textures.empty()) {
            world().log().error("Mainmanager: no track textures");
            return;
        }
        k = world().random().range(0, static_cast<int>(textures.size()) - 1);
    }
    // Also catches a negative stored level, such as -15, which the division above turns into -1.
    if (k < 0 || k >= static_cast<int>(textures.size()) || !pathmat) {
        world().log().error("Mainmanager: no track texture " + std::to_string(k) + " or no track material");
        return;
    }
    pathmat->setTexture(engine::Material::kMainTex, textures[static_cast<std::size_t>(k)]);
}

// Fills the display with the next food to unlock, or with cash once there is none left. Everything
// hangs from one holder, kept in SF, so the content can be handled as a unit.
void Mainmanager::spawnspecialfood() {
    specialfood* display = specialfood::inst.get();
    if (display == nullptr) {
        world().log().error("Mainmanager: no special-food display");
        return;
    }
    const engine::Vec3 p = display->object().position();
    const int unlocked = world().prefs().getInt(game::kSpecialFoodsUnlockedKey, 0);
    const int n = static_cast<int>(spclfood.size());

    engine::Object& holder = world().createObject("specialfood");
    holder.setPosition(p);
    SF = &holder;

    engine::Object* item = nullptr;
    float f = 1.3f;
    // The index is the count itself, one past the food FOOD::start places on the track: with 2
    // unlocked, the display shows index 2 while the track uses index 1.
    if (unlocked >= 0 && unlocked < n) {
        if (const TemplateRef& t = spclfood[static_cast<std::size_t>(unlocked)])
            item = &world().instantiate(*t, p, t->rotation);
        f = 0.6f;
    } else if (cash) {
        item = &world().instantiate(*cash, p + engine::Vec3{-0.1f, -0.3f, 0}, cash->rotation);
    }
    if (item == nullptr) world().log().error("Mainmanager: nothing to put in the special-food display");
    // Parented with its world pose kept, and before the holder is shifted and scaled, so that both
    // steps carry over to the item.
    if (item) item->setParent(&holder, true);
    holder.setPosition(p + engine::Vec3{0, 0, 0.15f});
    holder.setLocalScale(holder.localScale() * f);
}

// A stored 0 means on, and so does a missing value, so sound plays until it is switched off.
bool Mainmanager::soundOn() { return world().prefs().getInt(shell::kSoundKey, 0) == 0; }

// Fades from whatever the volume is when the tween reads it down to 0. The source is turned down,
// not stopped.
void Mainmanager::fadeMusic(float seconds) {
    engine::AudioSource* music = musicaudiosource.get();
    if (music == nullptr) return;
    engine::Ref<engine::AudioSource> ref(music);
    world().tweens().value(
        engine::Ref<engine::Tracked>(music), std::function<float()>([ref] { return ref ? ref->volume() : 0.0f; }),
        std::function<void(float)>([ref](float v) {
            if (ref) ref->setVolume(v);
        }),
        0.0f, seconds);
}

void Mainmanager::playbgmusic() {
    // Drawn before the sound check, so the random sequence advances equally with sound on or off.
    const int r = world().random().range(0, 1);
    if (!soundOn()) return;
    engine::AudioSource* music = musicaudiosource.get();
    if (music == nullptr) return;
    music->setClip(r == 1 ? bg2 : bg);
    music->play();
}

void Mainmanager::stopbgmusic() {
    if (soundOn()) fadeMusic(kFadeSeconds);
}

void Mainmanager::playweightmachinesound() {
    if (!soundOn()) return;
    // The fade acts on musicaudiosource while the effect plays through AS, so the music gives way
    // to the effect. The level-end sounds below work the same way.
    fadeMusic(kQuickFadeSeconds);
    if (engine::AudioSource* as = AS.get(); as && weightcheck) as->playOneShot(weightcheck);
}

void Mainmanager::playlcsound() {
    if (!soundOn()) return;
    fadeMusic(kQuickFadeSeconds);
    if (engine::AudioSource* as = AS.get(); as && lc) as->playOneShot(lc);
}

void Mainmanager::playlfsound() {
    if (!soundOn()) return;
    fadeMusic(kQuickFadeSeconds);
    if (engine::AudioSource* as = AS.get(); as && lf) as->playOneShot(lf);
}

// Unlike the other effects, a button press leaves the music at its volume.
void Mainmanager::playbutton() {
    if (!soundOn()) return;
    if (engine::AudioSource* as = AS.get(); as && buttonsound) as->playOneShot(buttonsound);
}
