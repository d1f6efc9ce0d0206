// The game's sounds, synthesised in code: two music loops, the level-complete and level-fail
// jingles, the weighing sound, the button click and the unlock sparkle.
#pragma once

#include <memory>

#include "engine_api/audio.h"

namespace content {

/// Every clip the game scene hands to Mainmanager. The same clips serve every level.
struct GameClips {
    std::shared_ptr<engine::AudioClip> bg;           ///< music loop, first choice
    std::shared_ptr<engine::AudioClip> bg2;          ///< music loop, second choice
    std::shared_ptr<engine::AudioClip> lc;           ///< level complete
    std::shared_ptr<engine::AudioClip> lf;           ///< level fail
    std::shared_ptr<engine::AudioClip> weightcheck;  ///< the scale weighing (2 s, as long as the needle swing)
    std::shared_ptr<engine::AudioClip> buttonsound;  ///< a button click
    std::shared_ptr<engine::AudioClip> unlockfood;   ///< a special food unlocked
};

/// Sample rate of the generated clips.
constexpr int kClipSampleRate = 22050;

/// Makes the clips, their lengths known at once; each clip synthesises its samples the first
/// time they are needed. Deterministic: the same samples on every run and platform.
GameClips makeGameClips();

}  // namespace content
