// specialfood: the glass display next to the scale: each granted step raises the glass by a
// third and counts the percentage up; the third step unlocks the special food with a short show.
#pragma once

#include "engine_api/component.h"
#include "engine_api/object.h"
#include "engine_api/ref.h"
#include "engine_api/ui_graphics.h"

/// On the display object of the finish stage. The display item is placed at this object's
/// position by Mainmanager.
class specialfood : public engine::Component {
public:
    /// The instance of the loaded game scene.
    static inline engine::Ref<specialfood> inst;

    /// Content: the glass cover that rises step by step.
    engine::Ref<engine::Object> glass;
    /// Content: the percentage counter on the display.
    engine::Ref<engine::ui::Text3D> tt;

    /// One step towards the special food (nothing once "SF" is 3).
    void openglass();

protected:
    void awake() override;
    void start() override;

private:
    void Updatetext();
    void lasttext();
    void glassstopped();
    void unlockshow();

    int startvalue = 0;
    int endvalue = 0;
};
