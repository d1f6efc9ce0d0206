// A second place for some UI objects on a screen wider than tall: the screens are made for a phone
// held upright, and on a wide screen their panels move into the areas beside the world's column.
#pragma once
#include <vector>

#include "engine_api/component.h"
#include "engine_api/object.h"
#include "engine_api/ui_build.h"

namespace content {

/// On the canvas's root: while the UI's screen is wider than tall each listed object takes its
/// landscape rectangle, otherwise the one it was built with (kept the first time it moves).
class LandscapeLayout : public engine::Component {
public:
    struct Place {
        engine::Ref<engine::Object> object;
        engine::ui::RectLayout landscape;
    };
    void add(engine::Object& object, const engine::ui::RectLayout& landscape);

protected:
    void update() override;

private:
    struct Kept {
        Place place;
        engine::ui::RectLayout portrait;
        bool known = false;
    };
    std::vector<Kept> places_;
    int shape_ = 0;  // 0 not applied yet, 1 portrait, 2 landscape
};

}  // namespace content
