// Food templates: each look is a few coloured parts; the root carries FOOD and its trigger, a
// floating label says what the item does to the weight, and a splash child shows the bite.
#include "content/food_items.h"

#include <functional>
#include <string>
#include <utility>

#include "game/food.h"
#include "game/game_rules.h"
#include "engine_api/engine.h"
#include "engine_api/mesh.h"
#include "engine_api/particles.h"
#include "engine_api/physics.h"
#include "engine_api/ui_graphics.h"

namespace content {

namespace {

using engine::Color;
using engine::Object;
using engine::Vec3;
using Look = std::function<void(Object& root, const SceneKit& kit)>;

// Turns pickup descriptions into engine templates whose build functions assemble the object when
// they are instantiated. Ordinary and special foods choose a look and a name in different ways,
// then share one builder that adds the game data, the trigger, the look, the label and, for food,
// the splash. The cash prize bypasses that builder and is purely visual, with no game component or
// collider. The build functions hold the scene kit by shared pointer, so its meshes and materials
// stay alive as long as a template may need them.
Object& part(Object& parent, const char* name, const std::shared_ptr<engine::Mesh>& mesh,
             std::shared_ptr<engine::Material> material, Vec3 position = {}, Vec3 scale = {1, 1, 1}) {
    Object& o = parent.world().createObject(name, &parent);
    o.setLocalPosition(position);
    o.setLocalScale(scale);
    o.addComponent<engine::MeshRenderer>(mesh, std::move(material));
    return o;
}

// Both parts sit at the root's origin at full scale, so any offset between fruit and leaf has to
// come from the meshes themselves.
void appleLook(Object& r, const SceneKit& k) {
    part(r, "apple", k.assets().apple, k.material("apple"));
    part(r, "leaf", k.assets().leaf, k.material("leaf"));
}
void broccoliLook(Object& r, const SceneKit& k) { part(r, "broccoli", k.assets().broccoli, k.material("broccoli")); }
void carrotLook(Object& r, const SceneKit& k) {
    part(r, "carrot", k.assets().carrot, k.material("carrot"));
    part(r, "tops", k.assets().carrotTop, k.material("leaf"));
}
void donutLook(Object& r, const SceneKit& k) { part(r, "donut", k.assets().donut, k.material("donut")); }
void burgerLook(Object& r, const SceneKit& k) {
    part(r, "bun", k.assets().bun, k.material("bun"));
    part(r, "patty", k.assets().patty, k.material("patty"));
}
void iceCreamLook(Object& r, const SceneKit& k) {
    part(r, "cone", k.assets().cone, k.material("waffle"));
    part(r, "scoop", k.assets().scoop, k.material("scoop"), {0, 0.1f, 0});
    part(r, "scoop2", k.assets().scoop, k.material("donut"), {0, 0.26f, 0}, {0.85f, 0.85f, 0.85f});
}
void cookieLook(Object& r, const SceneKit& k) {
    part(r, "biscuit", k.assets().cookie, k.material("cookie"));
    // The chips stand at x = −0.08, 0 and 0.08; i % 2 raises only the middle one, by 0.04. They
    // reuse the cherry mesh with the patty's material.
    for (int i = 0; i < 3; ++i)
        part(r, "chip", k.assets().cherry, k.material("patty"),
             {-0.08f + 0.08f * static_cast<float>(i), 0.04f * static_cast<float>(i % 2), -0.05f});
}
void boardLook(Object& r, const SceneKit& k) { part(r, "board", k.assets().board, k.material("boardpickup")); }
void goldenAppleLook(Object& r, const SceneKit& k) {
    part(r, "apple", k.assets().apple, k.material("gold"), {}, {1.1f, 1.1f, 1.1f});
    part(r, "leaf", k.assets().leaf, k.material("leaf"));
}
void rainbowDonutLook(Object& r, const SceneKit& k) {
    part(r, "donut", k.assets().donut, k.material("rainbow"), {}, {1.2f, 1.2f, 1.2f});
    const char* colours[] = {"sprinkle", "gold", "leaf", "cherry"};
    // The loop bound must match the number of colours above. It gives x = −0.12, −0.04, 0.04 and
    // 0.12, with y alternating between 0.12 and 0.07.
    for (int i = 0; i < 4; ++i)
        part(r, "sprinkle", k.assets().cherry, k.material(colours[i]),
             {-0.12f + 0.08f * static_cast<float>(i), 0.12f - 0.05f * static_cast<float>(i % 2), -0.08f});
}
void dragonFruitLook(Object& r, const SceneKit& k) {
    part(r, "fruit", k.assets().sphere, k.material("dragon"), {}, {0.36f, 0.44f, 0.36f});
    // Even steps go to the left side and odd ones to the right, while y climbs through −0.1, 0,
    // 0.1 and 0.2, so the scales zigzag up the fruit.
    for (int i = 0; i < 4; ++i)
        part(r, "scale", k.assets().cube, k.material("leaf"),
             {(i % 2 ? 0.17f : -0.17f), -0.1f + 0.1f * static_cast<float>(i), 0}, {0.06f, 0.1f, 0.03f});
}
void cupcakeLook(Object& r, const SceneKit& k) {
    part(r, "cup", k.assets().cylinder, k.material("gold"), {0, -0.1f, 0}, {0.3f, 0.16f, 0.3f});
    part(r, "cream", k.assets().sphere, k.material("cream"), {0, 0.04f, 0}, {0.34f, 0.22f, 0.34f});
    part(r, "cherry", k.assets().cherry, k.material("cherry"), {0, 0.17f, 0}, {1.6f, 1.6f, 1.6f});
}

// The special flag is tested first, so a marked pickup looks like a cookie whatever its kind or
// value. For food, a value of 1 or less gives the first look, exactly 2 the second, and anything
// higher the third: healthy 3 and healthy 5 are both carrots. An empty result means that no child
// parts are added.
Look lookFor(const Pickup& p) {
    using K = Pickup::Kind;
    if (p.special) return cookieLook;
    switch (p.kind) {
        case K::Healthy:
            return p.value <= 1 ? Look(appleLook) : p.value == 2 ? Look(broccoliLook) : Look(carrotLook);
        case K::Junk:
            return p.value <= 1 ? Look(donutLook) : p.value == 2 ? Look(burgerLook) : Look(iceCreamLook);
        case K::Hoverboard:
            return boardLook;
        case K::Dumbbell:
            return nullptr;  // the root itself draws the dumbbell (its colour is handed on)
    }
    return nullptr;
}

// Repeats the order and value limits of lookFor. Change the two together, or an object's name will
// no longer match its model.
const char* nameFor(const Pickup& p) {
    using K = Pickup::Kind;
    if (p.special) return "cookie";
    switch (p.kind) {
        case K::Healthy:
            return p.value <= 1 ? "apple" : p.value == 2 ? "broccoli" : "carrot";
        case K::Junk:
            return p.value <= 1 ? "donut" : p.value == 2 ? "burger" : "icecream";
        case K::Hoverboard:
            return "hoverboardpickup";
        case K::Dumbbell:
            return "dumbbellpickup";
    }
    return "food";
}

// Translates the content's kind into the game component's own enum by name, so neither enum
// depends on the other's order or numbering. A kind that no case matches counts as healthy.
FOOD::food foodKind(Pickup::Kind k) {
    switch (k) {
        case Pickup::Kind::Healthy:
            return FOOD::food::healthy;
        case Pickup::Kind::Junk:
            return FOOD::food::junk;
        case Pickup::Kind::Hoverboard:
            return FOOD::food::Hoverboard;
        case Pickup::Kind::Dumbbell:
            return FOOD::food::dumbell;
    }
    return FOOD::food::healthy;
}

// Only junk gets the orange; hoverboards and dumbbells share the green of healthy food.
Color effectColor(const Pickup& p) {
    return p.kind == Pickup::Kind::Junk ? Color{1.0f, 0.45f, 0.2f, 1} : Color{0.35f, 0.9f, 0.45f, 1};
}

// The burst releases its 18 particles at time 0, well within the limit of 40. World space keeps
// particles already in flight from following the food if it moves, and the gradient holds one
// colour while its opacity goes from 1 to 0.
void addSplash(Object& root, Color c) {
    Object& fx = root.world().createObject("WaterExplosion", &root);
    auto& ps = fx.addComponent<engine::ParticleSystem>();
    ps.duration = 0.4f;
    ps.bursts = {{0, 18}};
    ps.startLifetime = {0.4f, 0.7f};
    ps.startSpeed = {1.5f, 3.0f};
    ps.startSize = {0.06f, 0.12f};
    ps.startColor = c;
    ps.gravityModifier = 0.8f;
    ps.simulationSpace = engine::SimulationSpace::World;
    ps.maxParticles = 40;
    ps.setColorOverLifetime(engine::Gradient::twoKey(c, c, 1, 0));
}

void addLabel(Object& root, const Pickup& p) {
    Object& o = root.world().createObject("label", &root);
    o.setLocalPosition({0, 0.38f, 0});
    auto& t = o.addComponent<engine::ui::Text3D>();
    // Uses the game's own weight constant, so the number on the label follows when that rule is
    // changed.
    const int kg = game::kWeightPerFoodValue * p.value;
    // Only junk is shown with a plus sign in red; the other kinds, hoverboard and dumbbell
    // included, get a minus sign in green.
    const bool heavier = p.kind == Pickup::Kind::Junk;
    // Appended, not "+" + std::string: GCC 12 warns wrongly (-Wrestrict) about the latter.
    std::string text(1, heavier ? '+' : '-');
    text += std::to_string(kg);
    t.setText(text);
    t.color = heavier ? Color{1, 0.35f, 0.25f, 1} : Color{0.3f, 1, 0.4f, 1};
    t.characterSize = 0.008f;
}

// The build function captures the kit, the pickup and the look by value, so the template stays
// usable after the caller's arguments are gone and can be built more than once.
engine::Template pickupTemplate(std::shared_ptr<const SceneKit> kit, const Pickup& p, std::string name, Look look) {
    engine::Template t;
    t.name = std::move(name);
    // A default place for direct use; placeChild passes its own position instead, so its callers
    // must add the food height themselves.
    t.position = {0, kFoodHeight, 0};
    t.build = [kit, p, look](Object& root) {
        auto& food = root.addComponent<FOOD>();
        food.foodtype = foodKind(p.kind);
        food.itemtype = p.special ? FOOD::special::specialitem : FOOD::special::none;
        food.foodvalue = static_cast<float>(p.value);
        // Set before the gradient and the splash are made, since both read the colour back from
        // this field.
        food.pecolor = effectColor(p);
        food.cc = engine::Gradient::twoKey(food.pecolor, food.pecolor, 1, 0);
        auto& trigger = root.addComponent<engine::Collider>(engine::ColliderShape::Sphere, true);
        trigger.setRadius(kFoodTriggerRadius);
        if (p.kind == Pickup::Kind::Dumbbell)
            root.addComponent<engine::MeshRenderer>(kit->assets().dumbbell, kit->material("dumbbellpickup"));
        // Calling an empty std::function throws, and the dumbbell has no look, so this test is
        // required.
        if (look) look(root, *kit);
        addLabel(root, p);
        if (p.kind == Pickup::Kind::Healthy || p.kind == Pickup::Kind::Junk) addSplash(root, food.pecolor);
    };
    return t;
}

}  // namespace

engine::Template foodTemplate(std::shared_ptr<const SceneKit> kit, const Pickup& pickup) {
    return pickupTemplate(std::move(kit), pickup, nameFor(pickup), lookFor(pickup));
}

// Picks the look by name instead of by kind and value. A name that matches none of the three
// comparisons is drawn as a cupcake but keeps its own name on the template.
engine::Template specialFoodTemplate(std::shared_ptr<const SceneKit> kit, const SpecialFoodSpec& spec) {
    const std::string name = spec.name;
    Look look = name == "goldenapple"    ? Look(goldenAppleLook)
                : name == "rainbowdonut" ? Look(rainbowDonutLook)
                : name == "dragonfruit"  ? Look(dragonFruitLook)
                                         : Look(cupcakeLook);
    Pickup p = spec.pickup;
    p.special = false;  // a special food is an ordinary pickup; only placements are marked
    return pickupTemplate(std::move(kit), p, name, look);
}

engine::Template cashTemplate(std::shared_ptr<const SceneKit> kit) {
    engine::Template t;
    t.name = "cash";
    t.position = {0, kFoodHeight, 0};
    // The display places the prize 0.1 left of and 0.3 under the spot a special food takes, and
    // shows it larger; the prize itself sits that much right and up again, and smaller, so that
    // it stands on the display's stand inside the glass instead of in the stand over its caption.
    t.build = [kit](Object& root) {
        // The offset and scale go on this child because the root's own transform is set by whoever
        // places the template; put on the root, they could be overwritten.
        Object& prize = root.world().createObject("prize", &root);
        prize.setLocalPosition({0.1f, 0.25f, 0});
        prize.setLocalScale({0.7f, 0.7f, 0.7f});
        part(prize, "bills", kit->assets().bills, kit->material("cash"), {0, -0.08f, 0});
        // The coins stand at x = −0.12, 0 and 0.12, the middle one 0.03 higher. These are the
        // prize's local units, so its scale of 0.7 brings the spacing down to 0.084 under the
        // root.
        for (int i = 0; i < 3; ++i)
            part(prize, "coin", kit->assets().coin, kit->material("gold"),
                 {-0.12f + 0.12f * static_cast<float>(i), 0.14f + 0.03f * static_cast<float>(i % 2), -0.12f});
    };
    return t;
}

// The engine call receives a world position along with the parent, so the local position is first
// converted through the parent's transform. The template's rotation is passed on, but its stored
// position is not used.
engine::Object& placeChild(engine::World& world, const engine::Template& t, engine::Object& parent,
                           engine::Vec3 localPosition) {
    return world.instantiate(t, parent.transformPoint(localPosition), t.rotation, &parent);
}

}  // namespace content
