// HapticTouchManager: the stored vibration switch and the haptic pattern of each game event.
#include "shell/haptictouchmanager.h"

#include "platform/haptics.h"
#include "engine_api/world.h"
#include "shell/shell_rules.h"

namespace {

// The switch is read from the store on every call, so a change takes effect at the next event.
void playIfOn(engine::HapticPattern pattern) {
    if (!HapticTouchManager::IsHaptic()) return;
    engine::World* w = engine::World::current();
    if (w == nullptr) return;
    if (engine::Haptics* h = w->service<engine::Haptics>()) h->play(pattern, false);
}

}  // namespace

bool HapticTouchManager::IsHaptic() {
    engine::World* w = engine::World::current();
    return w != nullptr && w->prefs().getInt(shell::kIsHapticKey, 1) != 0;
}

void HapticTouchManager::IsHaptic(bool value) {
    if (engine::World* w = engine::World::current()) w->prefs().setInt(shell::kIsHapticKey, value ? 1 : 0);
}

bool HapticTouchManager::IsHapticAvailable() {
    engine::World* w = engine::World::current();
    if (w == nullptr) return false;
    engine::Haptics* h = w->service<engine::Haptics>();
    return h != nullptr && h->isSupported();
}

void HapticTouchManager::HapticButton() { playIfOn(engine::HapticPattern::Selection); }

void HapticTouchManager::HapticSuccess() { playIfOn(engine::HapticPattern::Success); }

void HapticTouchManager::LightHapticTouch() { playIfOn(engine::HapticPattern::LightImpact); }

void HapticTouchManager::MediumHapticTouch() { playIfOn(engine::HapticPattern::MediumImpact); }

void HapticTouchManager::HeavyHapticTouch() { playIfOn(engine::HapticPattern::HeavyImpact); }

void HapticTouchManager::PlayButton() { HapticButton(); }
