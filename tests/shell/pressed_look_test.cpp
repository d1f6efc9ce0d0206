// A held button darkens while the finger is down on it and comes back when it lifts or slides off.
#include <gtest/gtest.h>

#include "shell/pressed_look.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

class PressedLookTest : public UiWorld {};

TEST_F(PressedLookTest, AButtonDarkensOnlyWhileTheFingerIsDownOnIt) {
    using namespace engine::ui;
    auto& button = createButton(world, "ok", canvas->object(), RectLayout::at({0.5f, 0.5f}, {}, {400, 200}), "OK",
                                {0.4f, 0.8f, 0.2f, 1});
    auto& look = button.object().addComponent<PressedLook>();
    auto* image = button.object().getComponent<Image>();
    const engine::Color normal = image->color();
    struct Step {
        engine::Vec2 pointer;
        bool held;
        bool pressed;
    };
    const Step steps[] = {
        {{540, 960}, false, false},  // hovering is not pressing
        {{540, 960}, true, true},    // down on it
        {{900, 960}, true, false},   // slid off, still held
        {{540, 960}, true, true},    // back on
        {{540, 960}, false, false},  // lifted
        {{100, 100}, true, false},   // down elsewhere
    };
    for (const Step& s : steps) {
        in->pointer = s.pointer;
        in->held = s.held;
        frame();  // the look follows in the same frame, the lift's own included
        EXPECT_EQ(look.pressed(), s.pressed) << s.pointer.x << "," << s.pointer.y << " held " << s.held;
        if (s.pressed) {
            EXPECT_LT(image->color().g, normal.g);
            EXPECT_EQ(image->color().a, normal.a);
        } else {
            EXPECT_EQ(image->color().g, normal.g);
        }
    }
}

}  // namespace
}  // namespace uitest
