// FOOD: what each kind of pickup does to the weight, the clap and the splash, power-up pickups,
// special item placements and the particle colouring.
#include <set>

#include "level_scene.h"

using leveltest::kStep;
using leveltest::Level;

namespace {

/// A pickup with a splash child, like the content's healthy and junk items.
FOOD& foodWithSplash(Level& level, FOOD::food kind, float value) {
    // spawnFood does not step the world, so the splash child is in place before the pickup's first
    // frame.
    FOOD& f = level.spawnFood(kind, value, {0.4f, 0.5f, 12});
    engine::Object& splash = level.world().createObject("WaterExplosion", &f.object());
    splash.setLocalPosition({0, 0.2f, 0});
    // The scale of 3 differs from the 0.7 that the splash test expects afterwards, so that test
    // can tell whether the pickup code sets the scale itself.
    splash.setLocalScale({3, 3, 3});
    splash.addComponent<engine::ParticleSystem>();
    return f;
}

// Counts the clap triggers over the whole trace, so a test that eats several items gets their sum.
std::size_t claps(Level& level) { return level.times("anim", "trigger", "clap").size(); }

}  // namespace

// One unit of value moves the weight by 10: junk adds, the other kinds take away. Healthy food
// worth 2.5 takes 60 to 35. When the change is refused or bursts the character, expected equals
// from.
struct PickupCase {
    FOOD::food kind;
    float value;
    float from;
    float expected;
    bool burst;
    bool clapAndSplash;
};

class FoodPickup : public ::testing::TestWithParam<PickupCase> {};

TEST_P(FoodPickup, ChangesTheWeightVibratesAndIsEaten) {
    const PickupCase c = GetParam();
    Level level;
    level.startRun();
    // Written directly because the start weight is drawn from the seed, and each case needs its
    // own.
    level.gm().TOTALWEIGHT = c.from;
    FOOD& item = foodWithSplash(level, c.kind, c.value);
    // Taken before eating: item is a plain reference that dangles once the object is destroyed,
    // whereas the Ref can still be asked whether it lives.
    engine::Ref<engine::Object> itemObject(&item.object());
    level.eat(item);
    EXPECT_FLOAT_EQ(level.gm().TOTALWEIGHT, c.expected);
    EXPECT_EQ(level.player().isragdolled, c.burst);
    // One heavy pulse is expected in each case, including the burst and the pickup at weight 0
    // that changes nothing.
    EXPECT_EQ(level.times("haptic", "pattern", "heavy").size(), 1u);
    EXPECT_FALSE(itemObject) << "removed at the end of the contact's frame";
    EXPECT_EQ(claps(level), c.clapAndSplash ? 1u : 0u);
    EXPECT_EQ(level.times("particles", "obj", "WaterExplosion").size(), c.clapAndSplash ? 1u : 0u);
    if (c.clapAndSplash) {
        EXPECT_FLOAT_EQ(level.anim().getLayerWeight(2), 1);
    }
}

// The accepted range ends at 0 and 140. Healthy food at weight 0 would ask for -10, which is
// ignored without a burst, while junk worth 2 at 130 goes over the top.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FoodPickup,
    ::testing::Values(PickupCase{FOOD::food::healthy, 1, 50, 40, false, true},
                      PickupCase{FOOD::food::junk, 1, 50, 60, false, true},
                      PickupCase{FOOD::food::junk, 1, 130, 140, false, true},
                      PickupCase{FOOD::food::junk, 2, 130, 130, true, true},    // asks for 150: bursts
                      PickupCase{FOOD::food::healthy, 1, 0, 0, false, true},    // stays 0, still eaten
                      PickupCase{FOOD::food::healthy, 2.5f, 60, 35, false, true},
                      PickupCase{FOOD::food::Hoverboard, 1, 50, 40, false, false},
                      PickupCase{FOOD::food::dumbell, 2, 50, 30, false, false}));

TEST(Food, OnlyTheCharacterCounts) {
    Level level;
    level.startRun();
    FOOD& item = level.spawnFood(FOOD::food::junk);
    // The stranger has a collider but neither the Player tag nor a PLAYER component, so a pickup
    // that reacted to just any collider would fail here.
    engine::Object& stranger = level.world().createObject("stranger");
    auto& collider = stranger.addComponent<engine::Collider>();
    const float before = level.gm().TOTALWEIGHT;
    level.contact(item.object(), collider);
    level.frame();
    EXPECT_FLOAT_EQ(level.gm().TOTALWEIGHT, before);
    EXPECT_FALSE(item.object().pendingDestroy());
    EXPECT_TRUE(level.times("haptic").empty());
}

TEST(Food, AnItemIsEatenOnceEvenWhenTwoContactsArriveInOneFrame) {
    Level level;
    level.startRun();
    level.gm().TOTALWEIGHT = 50;
    FOOD& item = level.spawnFood(FOOD::food::junk);
    // contact only queues, and eat queues a second contact before it steps, so one physics phase
    // delivers both. Eating twice would give 70 instead of 60.
    level.contact(item.object(), *level.character().getComponent<engine::Collider>());
    level.eat(item);
    EXPECT_FLOAT_EQ(level.gm().TOTALWEIGHT, 60);
}

TEST(Food, JunkDuringTheHoverboardRaisesTheWeightWithoutAClapButStillSplashes) {
    Level level;
    level.startRun();
    level.gm().TOTALWEIGHT = 50;
    level.eat(level.spawnFood(FOOD::food::Hoverboard));
    EXPECT_FLOAT_EQ(level.anim().getLayerWeight(2), 0);
    level.eat(foodWithSplash(level, FOOD::food::junk, 1));
    level.eat(foodWithSplash(level, FOOD::food::junk, 1));
    // The hoverboard takes 50 down to 40, then the two junk items bring it to 50 and 60.
    EXPECT_FLOAT_EQ(level.gm().TOTALWEIGHT, 60);
    EXPECT_EQ(claps(level), 0u);
    EXPECT_EQ(level.times("particles", "obj", "WaterExplosion").size(), 2u);
    EXPECT_EQ(level.times("sound").size(), 1u) << "only the music: eating plays no sound";
}

TEST(Food, SplashIsDetachedPlacedAtTheItemAndRemovedTwoSecondsLater) {
    Level level;
    level.startRun();
    FOOD& item = foodWithSplash(level, FOOD::food::healthy, 1);
    // Copied before eating, since the item is gone once its contact frame ends.
    const engine::Vec3 at = item.object().position();
    level.eat(item);
    engine::Object* splash = level.world().find("WaterExplosion");
    ASSERT_NE(splash, nullptr);
    engine::Ref<engine::Object> splashRef(splash);
    // The splash has to leave its parent, or it would be destroyed together with the item.
    EXPECT_EQ(splash->parent(), nullptr);
    EXPECT_NEAR(splash->position().x, at.x, 1e-5);
    EXPECT_NEAR(splash->position().z, at.z, 1e-5);
    EXPECT_EQ(splash->localScale(), (engine::Vec3{0.7f, 0.7f, 0.7f}));
    EXPECT_TRUE(splash->getComponent<engine::ParticleSystem>()->isPlaying());
    // The checks fall 1.9 s and 2.05 s after the contact frame, one on each side of the two-second
    // limit.
    level.run(1.9);
    EXPECT_TRUE(splashRef);
    level.run(0.15);
    EXPECT_FALSE(splashRef);
}

TEST(Food, DumbbellPickupGivesTheDumbbellsTheItemsColour) {
    Level level;
    level.startRun();
    FOOD& item = level.spawnFood(FOOD::food::dumbell);
    // foodTemplate adds no renderer, so the test supplies one with a colour to hand over.
    auto material = std::make_shared<engine::Material>("red");
    material->setColor({1, 0, 0, 1});
    item.object().addComponent<engine::MeshRenderer>(engine::Mesh::box(), material);
    level.eat(item);
    for (const auto* bell : {&level.player().dumbell1, &level.player().dumbell2})
        EXPECT_EQ((*bell)->getComponent<engine::Renderer>()->drawnMaterial()->color(), (engine::Color{1, 0, 0, 1}));
    // The dumbbells raise onhoverboard as well, and set the animator's action to 2.
    EXPECT_TRUE(level.gm().onhoverboard);
    EXPECT_EQ(level.action(), 2);
}

// A count from 1 up to one below the number of foods selects index count - 1, so 2 of 3 gives
// special_1. A count that reaches the number of foods allows any of them, and a count of 0 or an
// empty list changes nothing.
struct SpecialCase {
    int unlocked;
    int foods;
    const char* expected;  // null: the placement stays; "*": any special food
};

class FoodSpecial : public ::testing::TestWithParam<SpecialCase> {};

TEST_P(FoodSpecial, SpecialItemPlacementBecomesTheUnlockedFood) {
    const SpecialCase c = GetParam();
    leveltest::LevelOptions options;
    options.specialFoods = c.foods;
    Level level(3, options);
    // The prefs belong to the world, not the scene, so they can be set before load and are there
    // when the start hooks run.
    level.prefs().setInt("SFUNLOCKED", c.unlocked);
    level.load();
    FOOD& placement = level.spawnFood(FOOD::food::healthy, 1, {0.7f, 0.2f, 30});
    // No frame has run since the spawn, so the placement is already marked as special when it is
    // first updated.
    placement.itemtype = FOOD::special::specialitem;
    engine::Ref<engine::Object> placed(&placement.object());
    level.frame();
    level.frame();
    if (c.expected == nullptr) {
        EXPECT_TRUE(placed);
        EXPECT_FALSE(level.mm().presentspecialitem);
        return;
    }
    EXPECT_FALSE(placed);
    ASSERT_TRUE(level.mm().presentspecialitem);
    const std::string name = level.mm().presentspecialitem->name;
    if (std::string(c.expected) != "*") {
        EXPECT_EQ(name, c.expected);
    }
    // presentspecialitem gives only the name to look for, so the copy is searched among the root
    // objects past z 29, close to the placement at z 30.
    engine::Object* copy = nullptr;
    for (engine::Object* o : level.world().allObjects())
        if (o->name() == name && o->parent() == nullptr && o->position().z > 29) copy = o;
    ASSERT_NE(copy, nullptr);
    // The y of 0.75 is the one buildGameScene gives its special templates; the placement stood at
    // 0.2.
    EXPECT_EQ(copy->position(), (engine::Vec3{0.7f, 0.75f, 30})) << "the item's x and z, the template's own y";
}

INSTANTIATE_TEST_SUITE_P(Unlocked, FoodSpecial,
                         ::testing::Values(SpecialCase{0, 3, nullptr}, SpecialCase{1, 3, "special_0"},
                                           SpecialCase{2, 3, "special_1"}, SpecialCase{3, 3, "*"},
                                           SpecialCase{5, 3, "*"}, SpecialCase{2, 0, nullptr}));

// A choice made once per level would leave a single name in the set. Thirty even draws would miss
// one of three foods about once in 60,000 runs, and the fixed seed makes the outcome repeatable.
TEST(Food, AllUnlockedDrawsAFreshSpecialFoodForEachPlacement) {
    Level level(11);
    level.prefs().setInt("SFUNLOCKED", 3);
    level.load();
    std::set<std::string> drawn;
    for (int i = 0; i < 30; ++i) {
        FOOD& placement = level.spawnFood(FOOD::food::healthy, 1, {0, 0.5f, 40.0f + static_cast<float>(i)});
        placement.itemtype = FOOD::special::specialitem;
        level.frame();
        drawn.insert(level.mm().presentspecialitem->name);
    }
    EXPECT_EQ(drawn.size(), 3u);
}

TEST(Food, EmptySpecialFoodListLeavesThePlacementAndSaysSo) {
    leveltest::LevelOptions options;
    options.specialFoods = 0;
    Level level(1, options);
    // With any food in the list this count would select special_0, so the empty list is the only
    // reason for the placement to stay.
    level.prefs().setInt("SFUNLOCKED", 1);
    level.load();
    FOOD& placement = level.spawnFood(FOOD::food::healthy);
    placement.itemtype = FOOD::special::specialitem;
    level.frame();
    EXPECT_FALSE(placement.object().pendingDestroy());
    EXPECT_TRUE(level.loggedError("no special foods"));
}

TEST(Food, SetColorFadesEveryParticleSystemFromThePickupColour) {
    Level level;
    level.load();
    FOOD& item = level.spawnFood(FOOD::food::junk);
    item.object().addComponent<engine::ParticleSystem>();
    auto& child = level.world().createObject("sparks", &item.object()).addComponent<engine::ParticleSystem>();
    item.pecolor = {0.2f, 0.4f, 0.6f, 1};
    item.setcolor();
    // Both the item's own system and the one on its child must be recoloured. The colour channels
    // stay the same from start to end while alpha falls from 1 to 0.
    for (auto* ps : {item.getComponent<engine::ParticleSystem>(), &child}) {
        ASSERT_TRUE(ps->colorOverLifetimeEnabled());
        const engine::Color start = ps->colorOverLifetime().evaluate(0);
        const engine::Color end = ps->colorOverLifetime().evaluate(1);
        EXPECT_FLOAT_EQ(start.g, 0.4f);
        EXPECT_FLOAT_EQ(start.a, 1);
        EXPECT_FLOAT_EQ(end.b, 0.6f);
        EXPECT_FLOAT_EQ(end.a, 0);
    }
}
