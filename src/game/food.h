// FOOD: an item on the track. Running through it changes the weight (healthy lighter, junk
// heavier, two power-ups lighter with an animation); a special item placement becomes the most
// recently unlocked special food.
#pragma once

#include <optional>

#include "engine_api/component.h"
#include "engine_api/math.h"
#include "engine_api/particles.h"
#include "engine_api/physics.h"

/// On an object with a trigger Collider. The item may have a child named "WaterExplosion" with a
/// ParticleSystem (the splash). A dumbbell item carries a Renderer whose material colour the
/// character's dumbbells take.
class FOOD : public engine::Component {
public:
    /// What a contact does.
    enum class food { healthy = 0, junk = 1, Hoverboard = 2, dumbell = 3 };
    /// Whether the placement is replaced by an unlocked special food.
    enum class special { none = 0, specialitem = 1 };

    /// Content: the kind of item.
    food foodtype = food::healthy;
    /// Content: specialitem marks a placement replaced at first activation.
    special itemtype = special::none;
    /// Content: a contact changes the weight by 10 × foodvalue.
    float foodvalue = 1;
    /// Content: colour of the item's particle effects (used by setcolor).
    engine::Color pecolor;
    /// The gradient setcolor fills and hands to the particle systems.
    engine::Gradient cc;

    /// Colours every particle system of the item's hierarchy with `pecolor`, fading out.
    void setcolor();
    /// The change of weight a contact asks for: 10 × foodvalue, heavier for junk and lighter for
    /// the others; nothing for a kind that does nothing on contact.
    std::optional<float> weightChange() const;

protected:
    void start() override;
    void onTriggerEnter(engine::Collider& other) override;

private:
    void clap();
    void splash();
};
