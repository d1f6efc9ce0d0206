// OrbelResAdjustor: places chosen UI objects by the camera's aspect ratio, once, when first
// activated (very tall and wide screens get their own positions).
#pragma once

#include <vector>

#include "engine_api/camera.h"
#include "engine_api/component.h"
#include "engine_api/math.h"
#include "engine_api/object.h"
#include "engine_api/ref.h"

/// One aspect band: when the ratio lies in [range.x, range.y], `objToPlace` goes to `pos`.
struct AspectData {
    /// Lowest (x) and highest (y) aspect ratio of the band, both inclusive.
    engine::Vec2 range;
    /// The object to move.
    engine::Ref<engine::Object> objToPlace;
    /// Its local position in the band.
    engine::Vec3 pos;
};

/// Applies every matching band in list order, so the later of two matching bands wins.
class OrbelResAdjustor : public engine::Component {
public:
    /// The camera whose aspect ratio (width / height) decides.
    engine::Ref<engine::Camera> cam;
    /// The bands, in order.
    std::vector<AspectData> listOfAspectData;

protected:
    void start() override;

private:
    void SetRes();
};
