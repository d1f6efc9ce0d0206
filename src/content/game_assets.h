// Everything the scenes share across loads: the generated clips, textures and meshes. Made once
// when the scenes are registered; never changed afterwards (materials are made per scene).
#pragma once

#include <memory>
#include <vector>

#include "content/generated_audio.h"
#include "engine_api/mesh.h"
#include "engine_api/texture.h"

namespace content {


/// The immutable assets of the game scene.
struct GameAssets {
    GameClips clips;
    std::vector<std::shared_ptr<engine::Texture>> trackTextures;
    std::shared_ptr<engine::Texture> sideTexture;

    // Character: the body with its blend shapes ("Breathe" 0, "Wide" 1), head, limbs, props.
    std::shared_ptr<engine::Mesh> body, head, arm, leg, hoverboard, dumbbell;
    // Food and pickups.
    std::shared_ptr<engine::Mesh> apple, leaf, broccoli, carrot, carrotTop, donut, bun, patty, cone, scoop, cookie,
        board, sphere, cherry, bills, coin;
    // Track and stage: one template's strip, the stage's run-up strip, the strip behind the start
    // line (under the camera at the start), and plain shapes.
    std::shared_ptr<engine::Mesh> templateTrack, stageTrack, startTrack, cube, cylinder;
};

/// Generates the assets (a few milliseconds).
std::shared_ptr<const GameAssets> makeGameAssets();

/// A flat strip of track `width` wide and `length` long, starting at z 0 and running along +z,
/// with texture coordinates in tiles of `width` (so every strip tiles the same way).
std::shared_ptr<engine::Mesh> makeTrackStrip(float width, float length);

}  // namespace content
