// HapticTouchManager: the stored switch, one pattern per operation, and devices without support.
#include "level_scene.h"
#include "shell/haptictouchmanager.h"

using leveltest::Level;

namespace {

// The tests judge vibration through the world's trace: each haptic line carries the name of its
// pattern, and this returns those names in trace order. The cases fire the static calls below with
// the switch stored on or off, on a device without support and in a world without the service,
// then compare this list.
std::vector<std::string> patterns(Level& level) {
    std::vector<std::string> out;
    for (const auto& l : level.world().trace().linesOf("haptic")) out.push_back(l["pattern"]);
    return out;
}

void playAll() {
    HapticTouchManager::HapticButton();
    HapticTouchManager::HapticSuccess();
    HapticTouchManager::LightHapticTouch();
    HapticTouchManager::MediumHapticTouch();
    HapticTouchManager::HeavyHapticTouch();
    // The instance method gives the same "selection" pattern as HapticButton, so a full run begins
    // and ends with that name.
    HapticTouchManager().PlayButton();
}

}  // namespace

TEST(HapticTouchManager, EmptyStoreVibratesWithEachOperationsPattern) {
    Level level;
    EXPECT_TRUE(HapticTouchManager::IsHaptic());
    EXPECT_FALSE(level.prefs().hasKey("IsHaptic")) << "reading does not write";
    playAll();
    EXPECT_EQ(patterns(level),
              (std::vector<std::string>{"selection", "success", "light", "medium", "heavy", "selection"}));
    EXPECT_TRUE(HapticTouchManager::IsHapticAvailable());
}

TEST(HapticTouchManager, SwitchedOffNothingVibratesAndTheStoreHoldsZero) {
    Level level;
    HapticTouchManager::IsHaptic(false);
    // The fallback of -1 separates a stored 0 from a missing key.
    EXPECT_EQ(level.prefs().getInt("IsHaptic", -1), 0);
    EXPECT_FALSE(HapticTouchManager::IsHaptic());
    playAll();
    EXPECT_TRUE(patterns(level).empty());
    HapticTouchManager::IsHaptic(true);
    EXPECT_EQ(level.prefs().getInt("IsHaptic", -1), 1);
    // This one call is the whole expected list: the six made while the switch was off were
    // dropped, not held back until it came on again.
    HapticTouchManager::MediumHapticTouch();
    EXPECT_EQ(patterns(level), (std::vector<std::string>{"medium"})) << "read again at every event";
}

TEST(HapticTouchManager, AnyStoredValueButZeroCountsAsOn) {
    Level level;
    level.prefs().setInt("IsHaptic", 7);
    EXPECT_TRUE(HapticTouchManager::IsHaptic());
}

TEST(HapticTouchManager, DeviceWithoutHapticsDoesNotFallBackToAPlainVibration) {
    // The switch stays at its default of on, so the empty list comes from the missing support
    // alone.
    Level level(1, {}, /*hapticsSupported=*/false);
    EXPECT_FALSE(HapticTouchManager::IsHapticAvailable());
    playAll();
    EXPECT_TRUE(patterns(level).empty());
}

TEST(HapticTouchManager, WithoutAHapticsServiceNothingHappens) {
    testworld::TestWorld world = testworld::makeWorld();
    EXPECT_FALSE(HapticTouchManager::IsHapticAvailable());
    playAll();
    EXPECT_TRUE(world->trace().linesOf("haptic").empty());
}
