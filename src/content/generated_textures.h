// The game's pictures, made from pixels in code: the four track surfaces and the side strips.
#pragma once

#include <memory>
#include <vector>

#include "engine_api/texture.h"

namespace content {

/// Side of the square track textures, in pixels.
constexpr int kTrackTextureSize = 64;

/// The four track surfaces, in the order levels use them: asphalt with lane marks, wooden
/// planks, a red running track and candy stripes. Every call makes new textures with the
/// same pixels.
std::vector<std::shared_ptr<engine::Texture>> makeTrackTextures();

/// The strip along both sides of the track (kerb stones).
std::shared_ptr<engine::Texture> makeSideTexture();

}  // namespace content
