// GAMEMANAGER: the run controller of one level: the run flag, the character's weight and body
// size, the level intro and weigh-in camera moves, and the haptic pulse while something moves.
#pragma once

#include "engine_api/component.h"
#include "engine_api/object.h"
#include "engine_api/ref.h"

class PLAYER;

/// One per game scene, reachable through `inst`. Every field here is set by code; the scene only
/// has to supply the objects it looks up at start: one `PLAYER`, one `camfollow`, one object
/// tagged "WEIGHT" carrying a `Weightmachine`, a `UIMANAGER` and a `Mainmanager`.
class GAMEMANAGER : public engine::Component {
public:
    /// The instance of the loaded game scene (null once it is gone).
    static inline engine::Ref<GAMEMANAGER> inst;

    /// True while the character runs forward and can be steered. Starts false.
    bool GAMERUNNING = false;
    /// True while a hoverboard or dumbbell power-up is active.
    bool onhoverboard = false;
    /// The character's weight, 0 to 140 inclusive; the scale reads it as TOTALWEIGHT + 20 kg.
    float TOTALWEIGHT = 0;
    /// The character; looked up at start (the scene's one PLAYER).
    engine::Ref<::PLAYER> PLAYER;
    /// The object tagged "WEIGHT"; looked up at start. Anchors the camera moves.
    engine::Ref<engine::Object> weightmachine;
    /// The camera rig (the object of camfollow.inst); taken at start.
    engine::Ref<engine::Object> cam;
    /// While true a medium haptic impact repeats every 0.2 s.
    bool vibrate = false;

    /// Asks for the weight `size`: 0..140 is taken, above 140 bursts the body, below 0 is ignored.
    void changesize(float size);
    /// Animates the weight bar and the body towards TOTALWEIGHT.
    void SIZE();
    /// The weigh-in camera move and the special-food decision (a delayed call by name).
    void checkweight();

protected:
    void awake() override;
    void start() override;
    void update() override;

private:
    void setrandomsizeonstart();

    /// Seconds left until the next haptic pulse; kept when vibrate turns off.
    float mytimer = 0;
};
