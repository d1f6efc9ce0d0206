// The palette of the game scene and the per-load materials made from it.
#include "content/scene_kit.h"

#include <utility>

namespace content {

namespace {

// Keeps the game scene's named colours in one constant table and turns them into materials for a
// single scene load. The constructor makes one plain material for each table row, plus two
// textured ones for the track and its kerbs. Lookups by name then hand out those same shared
// materials, so a change to one shows on whatever was built with it. Colour lookups read the table
// instead and do not see such changes. An unknown name gives magenta rather than a failure.
struct PaletteEntry {
    const char* name;
    engine::Color color;
};

constexpr engine::Color kMissing{1, 0, 1, 1};

// Names must be unique: of two rows with one name, the material map would keep the last while
// color() would return the first.
constexpr PaletteEntry kPalette[] = {
    // character
    {"skin", {0.96f, 0.76f, 0.62f, 1}},
    {"shirt", {0.2f, 0.55f, 0.95f, 1}},
    {"shorts", {0.15f, 0.15f, 0.25f, 1}},
    {"board", {0.1f, 0.9f, 0.85f, 1}},
    {"dumbbell", {0.35f, 0.35f, 0.4f, 1}},
    // healthy food
    {"apple", {0.85f, 0.1f, 0.12f, 1}},
    {"leaf", {0.25f, 0.7f, 0.2f, 1}},
    {"broccoli", {0.2f, 0.6f, 0.18f, 1}},
    {"carrot", {1.0f, 0.5f, 0.08f, 1}},
    // junk food
    {"donut", {1.0f, 0.45f, 0.7f, 1}},
    {"bun", {0.9f, 0.62f, 0.3f, 1}},
    {"patty", {0.4f, 0.2f, 0.1f, 1}},
    {"waffle", {0.85f, 0.65f, 0.35f, 1}},
    {"scoop", {1.0f, 0.85f, 0.9f, 1}},
    {"cookie", {0.7f, 0.45f, 0.2f, 1}},
    // pickups
    {"boardpickup", {0.1f, 0.9f, 0.85f, 1}},
    {"dumbbellpickup", {0.6f, 0.2f, 0.85f, 1}},
    // special foods and the cash prize
    {"gold", {1.0f, 0.8f, 0.15f, 1}},
    {"rainbow", {0.75f, 0.2f, 0.95f, 1}},
    {"dragon", {0.95f, 0.2f, 0.55f, 1}},
    {"cream", {1.0f, 0.97f, 0.9f, 1}},
    {"cherry", {0.9f, 0.05f, 0.1f, 1}},
    {"sprinkle", {0.2f, 0.8f, 1.0f, 1}},
    {"cash", {0.3f, 0.75f, 0.35f, 1}},
    // stage
    {"metal", {0.75f, 0.78f, 0.82f, 1}},
    {"dial", {0.98f, 0.98f, 0.95f, 1}},
    {"needle", {0.9f, 0.1f, 0.1f, 1}},
    {"marker", {0.1f, 0.7f, 0.2f, 1}},
    {"glass", {0.7f, 0.9f, 1.0f, 0.35f}},
    {"pedestal", {0.25f, 0.25f, 0.3f, 1}},
    {"arch", {0.95f, 0.3f, 0.2f, 1}},
    {"banner", {1.0f, 1.0f, 1.0f, 1}},
    {"ground", {0.45f, 0.75f, 0.35f, 1}},
};

std::shared_ptr<engine::Material> plain(const std::string& name, engine::Color c) {
    auto m = std::make_shared<engine::Material>(name);
    m->setColor(c);
    return m;
}

}  // namespace

// `assets` must not be null, since it is read at once. With no track textures, pathmat simply
// stays untextured.
SceneKit::SceneKit(std::shared_ptr<const GameAssets> assets) : assets_(std::move(assets)) {
    pathmat_ = std::make_shared<engine::Material>("pathmat");
    if (!assets_->trackTextures.empty()) pathmat_->setMainTexture(assets_->trackTextures.front());
    sidepath_ = std::make_shared<engine::Material>("sidepath");
    sidepath_->setMainTexture(assets_->sideTexture);
    for (const PaletteEntry& e : kPalette) materials_[e.name] = plain(e.name, e.color);
    // Glass lets the food inside show through.
    materials_["glass"]->setBlendMode(engine::BlendMode::Alpha);
}

// A miss builds a new material on each call and does not store it, so two lookups of the same
// unknown name share nothing. Asking for "aple" gives a material named "missing:aple".
std::shared_ptr<engine::Material> SceneKit::material(const std::string& name) const {
    auto it = materials_.find(name);
    return it != materials_.end() ? it->second : plain("missing:" + name, kMissing);
}

engine::Color SceneKit::color(const std::string& name) const {
    for (const PaletteEntry& e : kPalette)
        if (name == e.name) return e.color;
    return kMissing;
}

}  // namespace content
