// PlayerController: pushes the runner forward along the track and slides the character inside
// it from the player's horizontal drag, while the run flag is on.
#pragma once

#include "engine_api/animation.h"
#include "engine_api/component.h"
#include "engine_api/math.h"
#include "engine_api/object.h"
#include "engine_api/ref.h"

/// On the runner, a carrier object whose first child is the character (the object with PLAYER
/// and its Animator). The scene sets `Speed`; everything else is taken at creation.
class PlayerController : public engine::Component {
public:
    /// The runner's first child (the character); set at creation.
    engine::Ref<engine::Object> CHARACTER;
    /// Declared flag; nothing reads or sets it.
    static inline bool PlayerUnderExchange = false;
    /// Forward step size: the runner moves Speed × clamp(10 × frame time, 0, 1) per frame.
    float Speed = 20;

    /// Clamps an angle in degrees to [min, max], trying it a full turn lower (or higher) first.
    static float ClampAngle(float angle, float min, float max);

protected:
    void awake() override;
    void update() override;

private:
    engine::Ref<engine::Animator> ANIM;
    float mousex = 0;
    /// Where the character should sit inside the runner: x in [−1.1, 1.1], y and z 0.
    engine::Vec3 direction;
    int RoomNumber = 0;
};
