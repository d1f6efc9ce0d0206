// Weightmachine: the scale at the end of the track: the needle shows the required weight during
// the intro, then weighs the character and names the verdict.
#pragma once

#include "engine_api/component.h"
#include "engine_api/object.h"
#include "engine_api/ref.h"

/// On the weight machine (the finish stage; the object tagged "WEIGHT" is the one whose position
/// the camera moves use). The three references are set by the content.
class Weightmachine : public engine::Component {
public:
    /// Content: the needle; its local x is kilograms × −0.65.
    engine::Ref<engine::Object> reader;
    /// Content: the marker of the required weight; its local x is kilograms × 0.032.
    engine::Ref<engine::Object> average;
    /// Content: an effect object, hidden in the scene, shown once the reading is known.
    engine::Ref<engine::Object> PE;

    /// Puts the needle and the marker on the level's required weight, at once.
    void reqweight();
    /// Puts the needle back to zero, at once.
    void reset();
    /// Weighs the character: needle swing, haptic pulse, verdict, and checkweight 4 s later.
    void checkweight();

protected:
    void start() override;

private:
    void settext();
};
