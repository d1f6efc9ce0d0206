// camfollow: eases the camera rig towards a point at a fixed offset from the running character,
// after all per-frame work, while the run flag is on.
#pragma once

#include "engine_api/component.h"
#include "engine_api/math.h"
#include "engine_api/object.h"
#include "engine_api/ref.h"

/// On the camera rig. The scene sets `offset` (its z is also the z of the start-of-level camera
/// position) and may set `smoothspeed`. The rig's first child must carry a ParticleSystem (the
/// level-complete effect shown by UIMANAGER.playerdance).
class camfollow : public engine::Component {
public:
    /// The instance of the loaded game scene.
    static inline engine::Ref<camfollow> inst;

    /// The runner (the object of the scene's PlayerController); set at first activation.
    engine::Ref<engine::Object> target;
    /// Fraction of the remaining distance covered per frame.
    float smoothspeed = 0.12f;
    /// Offset of the rig from the followed point; set by the scene.
    engine::Vec3 offset;

protected:
    void awake() override;
    void start() override;
    void lateUpdate() override;
};
