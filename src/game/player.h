// PLAYER: the character itself: its props and their 2.5-second power-ups, the ragdoll that ends
// a failed run, and the finish sequence that walks it onto the weight machine.
#pragma once

#include <vector>

#include "engine_api/animation.h"
#include "engine_api/component.h"
#include "engine_api/object.h"
#include "engine_api/particles.h"
#include "engine_api/physics.h"
#include "engine_api/ref.h"
#include "engine_api/routine.h"

/// On the character: the runner's first child, with an Animator of at least 3 layers ("action",
/// "clap", layer 1 the weight layer, layer 2 the clap layer). The finish contact is delivered to
/// this object, so the character's collider tagged "Player" (with a kinematic Rigidbody) sits on
/// this object. Bones with Rigidbodies below it form the ragdoll.
class PLAYER : public engine::Component {
public:
    /// The Animator on this object; taken at first activation.
    engine::Ref<engine::Animator> anim;
    /// Scene: the body mesh; blend shape 1 widens the body (0..100).
    engine::Ref<engine::SkinnedMeshRenderer> myskin;
    /// Scene: the board model, hidden until a hoverboard power-up.
    engine::Ref<engine::Object> hoverboard;
    /// Scene: the first dumbbell model (with a Renderer whose material takes the pickup's colour).
    engine::Ref<engine::Object> dumbell1;
    /// Scene: the second dumbbell model (with a Renderer).
    engine::Ref<engine::Object> dumbell2;
    /// Every active object of this hierarchy with a Rigidbody, parents first; set at first activation.
    std::vector<engine::Ref<engine::Object>> rbs;
    /// Scene: the close-up camera object shown for the dance (kept hidden until then).
    engine::Ref<engine::Object> mycamera;
    /// Scene: the close-up camera object shown instead when the character is ragdolled.
    engine::Ref<engine::Object> levelfailcamera;
    /// Scene: the effect played on every accepted weight change.
    engine::Ref<engine::ParticleSystem> pe;
    /// True once the ragdoll is on; the finish trigger is ignored from then on.
    bool isragdolled = false;

    /// Hoverboard pickup: cancels a running power-up and shows the board for 2.5 s.
    void activehoverboard();
    /// Dumbbell pickup: cancels a running power-up and shows both dumbbells for 2.5 s.
    void activedumbells();
    /// Burst: the animator stops posing and every bone's body falls.
    void activeragdol();

protected:
    void start() override;
    void onTriggerEnter(engine::Collider& other) override;

private:
    engine::Routine Hboard();
    engine::Routine dumbells();
    void finish();
    void setAction(int value);
};
