// The rules of level play that more than one part of the game (or a tool that plays it) needs:
// the weight range, how the scale reads, when a weigh-in misses, how a drag steers, what a food
// item weighs, and the stored values level play owns. Change a rule here and nowhere else.
#pragma once

namespace game {

/// The heaviest accepted weight: TOTALWEIGHT stays within 0 to this, inclusive; anything above
/// it bursts the body. Also the upper end of the HUD weight bar and of the body's blend layer.
constexpr float kMaxWeight = 140;
/// The scale reads TOTALWEIGHT plus this many kilograms; the required weight is in scale kilograms.
constexpr float kScaleOffset = 20;
/// A reading this many kilograms or more from the required weight is "MISSED": the special-food
/// step is then only offered for a rewarded ad.
constexpr float kMissDistance = 80;
/// The scale's needle moves this far on its local x per scale kilogram (it turns the other way).
constexpr float kReaderPerKg = -0.65f;
/// The marker of the required weight moves this far on its local x per scale kilogram.
constexpr float kMarkerPerKg = 0.032f;
/// Running through a food item changes the weight by this many times its foodvalue.
constexpr int kWeightPerFoodValue = 10;

/// The drag steers by the "Mouse X" axis × kSteerFactor × kDegreesToRadians per frame.
constexpr float kSteerFactor = 3;
/// π/180, as the steering has always written it.
constexpr float kDegreesToRadians = 0.017453292f;
/// The character's place inside the runner stays within ±this on x.
constexpr float kSteerLimit = 1.1f;

/// Glass steps that unlock one special food.
constexpr int kStepsToUnlock = 3;

/// Stored int: counter that picks the second template of levels 40 to 79; absent until the
/// first such level loads.
constexpr const char* kLevelsCompletedKey = "LEVELSCOMPLETED";
/// Stored int: steps towards the special food in the display, 0 to kStepsToUnlock.
constexpr const char* kSpecialFoodStepsKey = "SF";
/// Stored int: special foods unlocked so far (wraps to 0).
constexpr const char* kSpecialFoodsUnlockedKey = "SFUNLOCKED";

}  // namespace game
