// FOOD: special item replacement, the pickup of each kind of item, and the particle colouring.
#include "game/food.h"

#include "game/game_rules.h"
#include "game/gamemanager.h"
#include "game/mainmanager.h"
#include "game/player.h"
#include "engine_api/mesh.h"
#include "engine_api/world.h"
#include "shell/haptictouchmanager.h"

namespace {
constexpr int kClapLayer = 2;
constexpr float kSplashScale = 0.7f;
constexpr float kSplashSeconds = 2;
}  // namespace

// Swaps a special placement for an unlocked special food. With nothing unlocked yet, or for an
// ordinary item, the object stays as placed.
void FOOD::start() {
    const int unlocked = world().prefs().getInt(game::kSpecialFoodsUnlockedKey, 0);
    if (unlocked < 1 || itemtype != special::specialitem) return;
    Mainmanager* mm = Mainmanager::inst.get();
    if (mm == nullptr || mm->spclfood.empty()) {
        // Nothing to put here: the placement stays the item the level content put there.
        world().log().error("FOOD: no special foods to place at " + name());
        return;
    }
    const int n = static_cast<int>(mm->spclfood.size());
    // While foods remain locked this picks the newest unlocked one, and from then on a random one.
    // With five foods, 3 unlocked gives index 2, and 5 unlocked draws from indices 0 to 4.
    const int i = unlocked < n ? unlocked - 1 : world().random().range(0, n - 1);
    mm->presentspecialitem = mm->spclfood[static_cast<std::size_t>(i)];
    TemplateRef chosen = mm->presentspecialitem;
    if (!chosen) return;
    const engine::Vec3 here = object().position();
    // Keeps the placement's x and z but takes height and rotation from the template, so each food
    // sits on the track as its own template defines.
    world().instantiate(*chosen, {here.x, chosen->position.y, here.z}, chosen->rotation);
    world().destroy(object());
}

void FOOD::onTriggerEnter(engine::Collider& other) {
    // An eaten item is gone even though its removal waits for the end of the frame.
    if (!other.object().compareTag("Player") || object().pendingDestroy()) return;
    GAMEMANAGER* gm = GAMEMANAGER::inst.get();
    if (gm == nullptr) return;
    const std::optional<float> change = weightChange();
    if (!change) return;  // an unknown kind does nothing and the item stays
    // changesize takes the new total, not the difference. At weight 50 with foodvalue 2, junk asks
    // for 70 and healthy for 30. A total below 0 leaves the weight alone, yet the pickup still
    // plays and the item is used up.
    const float wanted = gm->TOTALWEIGHT + *change;
    PLAYER* p = gm->PLAYER.get();
    engine::Animator* anim = p ? p->anim.get() : nullptr;

    switch (foodtype) {
        case food::healthy:
        case food::junk:
            HapticTouchManager::HeavyHapticTouch();
            gm->changesize(wanted);
            clap();
            splash();
            break;
        case food::Hoverboard:
            // Clears the layer that an earlier clap() raised, so the clap pose does not mix with
            // the hoverboard animation.
            if (anim) anim->setLayerWeight(kClapLayer, 0);
            HapticTouchManager::HeavyHapticTouch();
            gm->onhoverboard = true;
            if (p) p->activehoverboard();
            gm->changesize(wanted);
            break;
        case food::dumbell: {
            // The base layer always plays at full weight; set as the pickup always did.
            if (anim) anim->setLayerWeight(0, 1);
            HapticTouchManager::HeavyHapticTouch();
            gm->changesize(wanted);
            gm->onhoverboard = true;
            if (p) {
                p->activedumbells();
                auto* own = getComponent<engine::Renderer>();
                // The colour is read before the item is destroyed below; without a renderer or
                // material the default colour is used.
                const engine::Color colour =
                    own && own->drawnMaterial() ? own->drawnMaterial()->color() : engine::Color{};
                for (const auto* bell : {&p->dumbell1, &p->dumbell2})
                    if (engine::Object* o = bell->get())
                        if (auto* r = o->getComponent<engine::Renderer>()) r->material()->setColor(colour);
            }
            break;
        }
    }
    world().destroy(object());
}

std::optional<float> FOOD::weightChange() const {
    const float step = game::kWeightPerFoodValue * foodvalue;
    switch (foodtype) {
        case food::junk:
            return step;
        case food::healthy:
        case food::Hoverboard:
        case food::dumbell:
            return -step;
    }
    // Reached when foodtype holds a number outside the enum, for example from bad content; the
    // empty result makes onTriggerEnter leave the item in place.
    return std::nullopt;
}

void FOOD::clap() {
    GAMEMANAGER* gm = GAMEMANAGER::inst.get();
    // No clap while a power-up is active, since its animation has the character's arms and the
    // Hoverboard case has just lowered this layer.
    if (gm == nullptr || gm->onhoverboard) return;
    PLAYER* p = gm->PLAYER.get();
    if (engine::Animator* anim = p ? p->anim.get() : nullptr) {
        anim->setLayerWeight(kClapLayer, 1);
        anim->setTrigger("clap");
    }
}

void FOOD::splash() {
    engine::Object* effect = object().find("WaterExplosion");
    if (effect == nullptr) return;
    effect->setPosition(object().position());
    // Detached with its world pose kept, because a child would be destroyed together with the item
    // before the splash could be seen.
    effect->setParent(nullptr, true);
    // Set after detaching, so the scale no longer depends on the item's own scale.
    effect->setLocalScale({kSplashScale, kSplashScale, kSplashScale});
    effect->setRotation(engine::Quat::identity());
    if (auto* ps = effect->getComponent<engine::ParticleSystem>()) ps->play();
    // With no parent left to take it away, the effect needs its own delayed removal.
    world().destroy(*effect, kSplashSeconds);
}

void FOOD::setcolor() {
    for (auto* ps : object().getComponentsInChildren<engine::ParticleSystem>(true)) {
        // Both colour keys are the same, so the hue stays constant while alpha runs from 1 at
        // birth to 0 at the end of life.
        cc.setKeys({{pecolor, 0}, {pecolor, 1}}, {{1, 0}, {0, 1}});
        ps->setColorOverLifetime(cc);
    }
}
