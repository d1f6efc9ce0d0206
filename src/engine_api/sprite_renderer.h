// A 2D sprite shown in the 3D scene at its object's transform.
#pragma once

#include <memory>

#include "engine_api/component.h"
#include "engine_api/math.h"
#include "engine_api/texture.h"

namespace engine {

/// Draws `sprite` in the scene: centred on its pivot at the object's position, facing along the
/// object's forward axis, `sprite.rect / pixelsPerUnit` world units large before the object's
/// scale, tinted by `color`. A null sprite draws nothing.
class SpriteRenderer : public Component {
public:
    /// The picture shown (may be null).
    std::shared_ptr<const Sprite> sprite;
    /// The tint multiplied with the picture.
    Color color{1, 1, 1, 1};
};

}  // namespace engine
