// The rules of the game shell that level play, the scene content and the tools also rely on: the
// order of the scenes and the stored values the screens and settings own. Change them here only.
#pragma once

namespace shell {

/// Build index of the splash scene, where the game starts.
constexpr int kSplashScene = 0;
/// Build index of the loader scene; the splash loads it, and it survives every later load.
constexpr int kLoaderScene = 1;
/// Build index of the game scene, reloaded for every level.
constexpr int kGameScene = 2;

/// Stored int: levels completed so far, which is also the index of the level to play. Created
/// as 0 by the loader; the level-complete screen adds 1.
constexpr const char* kLevelKey = "LEVEL";
/// Stored int: 0 sound on, any other value off. Created as 0 by the game scene's screens.
constexpr const char* kSoundKey = "SOUND";
/// Stored int: 0 vibration off; any other value, and a missing key, on. The switch writes 1 or 0.
constexpr const char* kIsHapticKey = "IsHaptic";

}  // namespace shell
