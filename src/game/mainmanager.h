// Mainmanager: lays the level out from the stored level number (templates, finish stage,
// required weight, track texture, special-food display) and plays the music and sound effects.
#pragma once

#include <memory>
#include <vector>

#include "engine_api/audio.h"
#include "engine_api/component.h"
#include "engine_api/material.h"
#include "engine_api/math.h"
#include "engine_api/object.h"
#include "engine_api/ref.h"
#include "engine_api/texture.h"
#include "engine_api/world.h"

/// A scene object template; null stands for an empty slot.
using TemplateRef = std::shared_ptr<const engine::Template>;

/// One level template with its declared length.
struct LEVELPREFAB {
    /// Content: a stretch of track with its food and props, placed at z 0 or z 66.
    TemplateRef level;
    /// Content: declared with each entry; nothing reads it.
    float dist = 0;
};

/// One per game scene, reachable through `inst`. The level is built at creation, so the
/// templates, the finish stage and `weightrequired` exist before anyone else's start.
class Mainmanager : public engine::Component {
public:
    /// Scene: the source that plays the background music (looping is its own setting).
    engine::Ref<engine::AudioSource> musicaudiosource;
    /// Scene: the source of the one-shot sound effects.
    engine::Ref<engine::AudioSource> AS;
    /// Content: background music, first choice.
    std::shared_ptr<engine::AudioClip> bg;
    /// Content: background music, second choice.
    std::shared_ptr<engine::AudioClip> bg2;
    /// Content: level-complete sound.
    std::shared_ptr<engine::AudioClip> lc;
    /// Content: level-fail sound.
    std::shared_ptr<engine::AudioClip> lf;
    /// Declared; nothing plays it.
    std::shared_ptr<engine::AudioClip> burrger;
    /// Declared; nothing plays it.
    std::shared_ptr<engine::AudioClip> drink;
    /// Content: weighing sound.
    std::shared_ptr<engine::AudioClip> weightcheck;
    /// Content: button press sound.
    std::shared_ptr<engine::AudioClip> buttonsound;
    /// Content: played when a special food is unlocked.
    std::shared_ptr<engine::AudioClip> unlockfood;
    /// The instance of the loaded game scene.
    static inline engine::Ref<Mainmanager> inst;
    /// Content: the level templates, at least 40 (indices 0 to 39 are addressed directly).
    std::vector<LEVELPREFAB> PREFABS;
    /// Content: finish stages; only the first is used. It carries the weight machine (tag
    /// "WEIGHT"), the trigger tagged "FINISHTRIGGER" and the special-food display.
    std::vector<TemplateRef> stages;
    /// Content: the special foods in unlock order (ordinary pickups, itemtype none).
    std::vector<TemplateRef> spclfood;
    /// Content: the cash prize shown once every special food is unlocked.
    TemplateRef cash;
    /// The level's required weight in kilograms; set at creation.
    int weightrequired = 40;
    /// Content: the track surface material; its "_MainTex" is chosen per level.
    std::shared_ptr<engine::Material> pathmat;
    /// Declared; nothing changes it.
    std::shared_ptr<engine::Material> sidepath;
    /// Content: track textures, at least 4.
    std::vector<std::shared_ptr<engine::Texture>> textures;
    /// Declared; nothing reads it.
    std::vector<engine::Color> colors;
    /// The special-food template that replaces special item placements this level (set by FOOD).
    TemplateRef presentspecialitem;
    /// The holder of the item in the special-food display; made at first activation.
    engine::Ref<engine::Object> SF;

    /// Picks bg or bg2 and plays it (sound on only).
    void playbgmusic();
    /// Fades the music out over 1 s (sound on only).
    void stopbgmusic();
    /// Fades the music out over 0.2 s and plays the weighing clip (sound on only).
    void playweightmachinesound();
    /// Fades the music out over 0.2 s and plays the level-complete clip (sound on only).
    void playlcsound();
    /// Fades the music out over 0.2 s and plays the level-fail clip (sound on only).
    void playlfsound();
    /// Plays the button sound (sound on only).
    void playbutton();

protected:
    void awake() override;
    void start() override;

private:
    void spawninglevel();
    void setreqweight();
    void setpathtexture();
    void spawnspecialfood();
    bool soundOn();
    void fadeMusic(float seconds);
    void placeTemplate(int index, engine::Vec3 position);

    int totallevelprefab = 0;
};
