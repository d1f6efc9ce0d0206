// Level template recipes: the track strip, kerbs, food rows and roadside markers of one plan.
#include "content/level_templates.h"

#include <string>

#include "content/food_items.h"
#include "content/level_layout.h"
#include "engine_api/engine.h"
#include "engine_api/mesh.h"

namespace content {

namespace {

using engine::Object;
using engine::Vec3;

// Palette names for the roadside markers, picked by index % 4, so template 5 gets "sprinkle". A
// name missing from the palette shows as magenta, and the modulus must match the number of
// entries.
constexpr const char* kAccents[] = {"arch", "sprinkle", "gold", "dragon"};
constexpr float kMarkerSpacing = 11.0f;

// Runs when a template is instantiated, not when the list is made; positions are relative to
// `root`, so the same recipe works wherever the template is put.
void buildTemplate(Object& root, const std::shared_ptr<const SceneKit>& kit, const TrackPlan& plan, int index) {
    engine::World& w = root.world();
    const GameAssets& a = kit->assets();
    Object& track = w.createObject("track", &root);
    track.addComponent<engine::MeshRenderer>(a.templateTrack, kit->pathmat());
    for (float side : {-1.0f, 1.0f}) {
        Object& kerb = w.createObject("kerb", &root);
        // The centre is 1.5 + 0.1 = 1.6 from the middle, so a kerb 0.2 wide has its inner edge
        // flush with the track's edge at 1.5.
        kerb.setLocalPosition({side * (kTrackWidth / 2 + 0.1f), 0.05f, kTemplateLength / 2});
        kerb.setLocalScale({0.2f, 0.1f, kTemplateLength});
        kerb.addComponent<engine::MeshRenderer>(a.cube, kit->sidepath());
    }
    // Roadside markers in the template's accent colour, so consecutive templates look apart.
    auto accent = kit->material(kAccents[index % 4]);
    // Starting half a spacing in gives z 5.5 to 60.5, six per side, and keeps the 11-unit gap
    // across the joint: the next template's first marker is at 66 + 5.5 = 71.5.
    for (float z = kMarkerSpacing / 2; z < kTemplateLength; z += kMarkerSpacing)
        for (float side : {-1.0f, 1.0f}) {
            Object& marker = w.createObject("marker", &root);
            marker.setLocalPosition({side * 2.4f, 0.4f, z});
            marker.setLocalScale({0.25f, 0.8f, 0.25f});
            marker.addComponent<engine::MeshRenderer>(a.cylinder, accent);
        }
    // A lane without a pickup is skipped, leaving a gap in the row.
    for (const Row& row : plan.rows)
        for (std::size_t lane = 0; lane < 3; ++lane)
            if (row.lanes[lane])
                placeChild(w, foodTemplate(kit, *row.lanes[lane]), root, {kLaneX[lane], kFoodHeight, row.z});
}

}  // namespace

std::vector<LEVELPREFAB> levelPrefabs(std::shared_ptr<const SceneKit> kit) {
    std::vector<LEVELPREFAB> prefabs;
    const auto& plans = levelPlans();
    for (std::size_t i = 0; i < plans.size(); ++i) {
        auto t = std::make_shared<engine::Template>();
        t->name = "level" + std::to_string(i);
        // The recipe keeps this pointer and runs later, so the vector behind levelPlans() must
        // outlive the templates and never be resized.
        const TrackPlan* plan = &plans[i];
        const int index = static_cast<int>(i);
        t->build = [kit, plan, index](Object& root) { buildTemplate(root, kit, *plan, index); };
        prefabs.push_back({t, kTemplateLength});
    }
    return prefabs;
}

std::vector<TemplateRef> specialFoodTemplates(std::shared_ptr<const SceneKit> kit) {
    std::vector<TemplateRef> out;
    for (const SpecialFoodSpec& spec : specialFoods())
        out.push_back(std::make_shared<engine::Template>(specialFoodTemplate(kit, spec)));
    return out;
}

}  // namespace content
