// The aspect placement: the ratio is read once, so later changes of the window do not move
// anything.
#include "promo/orbelresadjustor.h"

#include "engine_api/log.h"
#include "engine_api/world.h"

void OrbelResAdjustor::start() {
    engine::Camera* camera = cam.get();
    if (camera == nullptr) {
        world().log().error("OrbelResAdjustor on " + name() + " has no camera");
        return;
    }
    world().log().info(std::to_string(camera->aspect()));
    SetRes();
}

void OrbelResAdjustor::SetRes() {
    const float a = cam->aspect();
    for (const AspectData& band : listOfAspectData) {
        if (band.range.x <= a && a <= band.range.y) {
            if (engine::Object* o = band.objToPlace.get()) o->setLocalPosition(band.pos);
        }
    }
}
