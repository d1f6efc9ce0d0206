// The same shaders under OpenGL ES 3.0, as phones run them: an ES context, the programs built
// with the ES first lines, and a scene and UI drawn as on the desktop.
#include <gtest/gtest.h>

#include "gl_world.h"
#include "engine_api/ui.h"
#include "test_scene.h"

namespace sdltest {
namespace {

class EsDialect : public GlWorld {
protected:
    void SetUp() override { open(kWidth, kHeight, backends::sdl::GlDialect::Es300); }
};

TEST_F(EsDialect, ShadersBuildAndDrawUnderOpenGlEs3) {
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version.find("OpenGL ES 3"), std::string::npos) << version;
    EXPECT_EQ(backends::sdl::glslHeader(backends::sdl::GlDialect::Es300, true).rfind("#version 300 es\n", 0), 0u);

    addCamera(*world, {0, 0, -6});
    engine::SkinnedMeshRenderer& body = addBody(*world, {0.9f, 0.1f, 0.1f, 1});
    body.setBlendShapeWeight(0, 50);
    auto& canvas = engine::ui::createCanvas(*world, "Canvas");
    engine::ui::createPanel(*world, "Bar", canvas.object(), engine::ui::RectLayout::at({0.5f, 0}, {0, 100}, {800, 100}),
                            {0.1f, 0.9f, 0.2f, 1});
    engine::ui::createText(*world, "Label", canvas.object(), engine::ui::RectLayout::at({0.5f, 1}, {0, -200}, {900, 200}),
                           "PERFECT", 90)
        .setColor({1, 1, 1, 1});
    const Picture p = frame();
    EXPECT_GT(p.count(reddish), 500);
    EXPECT_GT(p.count(isColour({0.1f, 0.9f, 0.2f, 1})), 1000);
    EXPECT_GT(p.count([](const Pixel& q) { return q.r > 220 && q.g > 220 && q.b > 220; }), 100);
}

}  // namespace
}  // namespace sdltest
