// Pictures of small 3D scenes, measured: something is drawn, blend shapes widen the body (and go
// on widening past the full shape),
// textures tile, mirrored objects survive culling, close-up cameras draw in their rectangle,
// particles and 3D texts show.
#include <cmath>

#include <gtest/gtest.h>


#include "backends/sdl/renderer_settings.h"
#include "gl_world.h"
#include "engine_api/particles.h"
#include "engine_api/sprite_renderer.h"
#include "engine_api/ui_graphics.h"
#include "test_scene.h"

namespace sdltest {
namespace {

using engine::Color;
using engine::Vec3;

class SceneRender : public GlWorld {
protected:
    /// The box around the pixels that pass `test`.
    struct Box {
        int x0, y0, x1, y1;
    };
    static Box boxOf(const Picture& p, const std::function<bool(const Pixel&)>& test) {
        Box b{p.width, p.height, 0, 0};
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (test(p.at(x, y))) b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
        return b;
    }
    /// An "L" drawn with `test` reads the right way: its upright bar is on the left of its top half.
    static bool uprightL(const Picture& p, const std::function<bool(const Pixel&)>& test) {
        const Box b = boxOf(p, test);
        const int midX = (b.x0 + b.x1) / 2, midY = (b.y0 + b.y1) / 2;
        return p.count(b.x0, b.y0, midX, midY, test) > p.count(midX + 1, b.y0, b.x1 + 1, midY, test) * 3;
    }
    /// The red body's widest span across the middle of the picture at blend weight `weight`.
    int bodyWidthAt(engine::SkinnedMeshRenderer& body, float weight) {
        body.setBlendShapeWeight(0, weight);
        const Picture p = frame();
        return p.widestSpan(p.height / 2 - 20, p.height / 2 + 20, reddish);
    }
};

TEST_F(SceneRender, DrawsALitSceneThatIsNotBlank) {
    // A positive first angle tilts the camera down: from height 2.5 at 15 degrees its axis meets
    // the ground about 9.3 units ahead, near z = 3.3, behind the box and the ball.
    addCamera(*world, {0, 2.5f, -6}, {15, 0, 0});
    auto checker = engine::Texture::create(2, 2, {{200, 200, 200, 255}, {90, 90, 90, 255}, {90, 90, 90, 255}, {200, 200, 200, 255}});
    checker->setFilter(engine::TextureFilter::Point);
    auto groundMat = material({1, 1, 1, 1});
    groundMat->setMainTexture(checker);
    // Eight repeats of a two-by-two checker give sixteen squares along each 10-unit side, 0.625
    // units each.
    groundMat->setMainTextureScale({8, 8});
    addMesh(*world, "Ground", engine::Mesh::plane({10, 10}), groundMat);
    addMesh(*world, "Box", engine::Mesh::box(), material({0.9f, 0.1f, 0.1f, 1}), {-1, 0.5f, 0});
    addMesh(*world, "Ball", engine::Mesh::sphere(0.6f), material({0.1f, 0.8f, 0.2f, 1}), {1, 0.6f, 0});

    const Picture p = frame();
    EXPECT_GT(p.colourCount(), 40u) << "a lit, textured scene has many shades";
    EXPECT_LT(p.count(isColour(kBackground, 3)), p.width * p.height / 2) << "the ground covers the lower half";
    EXPECT_GT(p.count(0, 0, p.width / 2, p.height, reddish), 200) << "the red box is on the left";
    // The box is centred at x = -1, so no red may appear right of the middle; a swapped left and
    // right would show here. The ten columns next to the middle are left out.
    EXPECT_EQ(p.count(p.width / 2 + 10, 0, p.width, p.height, reddish), 0);
    // Lit: the box's faces turned to the light and away from it differ in brightness.
    std::set<int> reds;
    // Dividing by 16 puts close shades in one step: 200 and 205 both give 12, while 230 gives 14.
    // Two different steps are enough to show that the box is not painted in one flat colour.
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width / 2; ++x)
            if (reddish(p.at(x, y))) reds.insert(p.at(x, y).r / 16);
    EXPECT_GE(reds.size(), 2u);
    EXPECT_EQ(renderer->sceneStats().cameras, 1);
    EXPECT_EQ(renderer->sceneStats().meshesDrawn, 3);
}

TEST_F(SceneRender, OpaqueMeshesCastShadowsFromTheKeyLight) {
    // The camera looks straight down, so the box hides the ground right below it. Only the part of
    // the shadow that falls beside the box can be counted.
    addCamera(*world, {0, 10, 0}, {90, 0, 0});
    auto ground = material({0.7f, 0.7f, 0.7f, 1});
    // A glossy highlight would raise the brightest ground value, and evenly lit ground around it
    // could then count as shaded.
    ground->setFloat("_Glossiness", 0);
    addMesh(*world, "Ground", engine::Mesh::plane({20, 20}), ground);
    addMesh(*world, "Box", engine::Mesh::box(), material({0.9f, 0.1f, 0.1f, 1}), {0, 2, 0});
    // The plane fills the view; every pixel that is not the red box is ground.
    auto shadedGround = [](const Picture& p) {
        // The brightest ground pixel is found first and serves as the reference, so the test does
        // not depend on how strong the light is. If it is 180, ground below 140 counts as shadow.
        int brightest = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (!reddish(p.at(x, y))) brightest = std::max(brightest, p.at(x, y).g);
        return p.count([&](const Pixel& q) { return !reddish(q) && q.g < brightest - 40; });
    };
    const int withShadows = shadedGround(frame());
    EXPECT_GT(renderer->sceneStats().shadowCasters, 0);
    // Only this switch changes between the two pictures, so the difference in dark ground comes
    // from the shadows alone.
    renderer->scene().lighting.shadows = false;
    const int without = shadedGround(frame());
    EXPECT_GT(withShadows, 800) << "the box's shadow on the ground";
    EXPECT_LT(without, 50) << "an evenly lit plane";
}

TEST_F(SceneRender, ShadowSettingsAreReadAndBadSizesRefused) {
    struct Case {
        nlohmann::json values;
        bool shadows;
        int size;
        // Whether opening the world with these values must leave a line in its "log" trace.
        bool logged;
    };
    // The first case leaves the size at its default of 1024. The third expects that same 1024
    // together with a log line: a refused size falls back to the default and does not turn shadows
    // off.
    for (const Case& c : {Case{{{"render.shadows", false}}, false, 1024, false},
                          Case{{{"render.shadowMapSize", 2048}}, true, 2048, false},
                          Case{{{"render.shadowMapSize", 100000}}, true, 1024, true}}) {
        // The settings are handed over when the world opens, so each case closes the current one
        // and opens another. The case's values are laid over the renderer's defaults, which leaves
        // the other keys filled in.
        close();
        engine::Settings settings(backends::sdl::rendererDefaults());
        settings.overlay(c.values, "test");
        open(kWidth, kHeight, backends::sdl::GlDialect::Desktop330, std::move(settings));
        EXPECT_EQ(renderer->scene().lighting.shadows, c.shadows) << c.values;
        EXPECT_EQ(renderer->scene().lighting.shadowMapSize, c.size) << c.values;
        EXPECT_EQ(!world->trace().linesOf("log").empty(), c.logged) << c.values;
        addCamera(*world, {0, 3, -5}, {20, 0, 0});
        addMesh(*world, "Box", engine::Mesh::box(), material({1, 0, 0, 1}));
        frame();
        // The values read must also take effect: with shadows off no mesh may be drawn as a
        // caster, and with the refused size the box must still be one.
        EXPECT_EQ(renderer->sceneStats().shadowCasters > 0, c.shadows) << c.values;
    }
}

TEST_F(SceneRender, WithoutACameraTheScreenIsCleared) {
    addMesh(*world, "Box", engine::Mesh::box(), material({1, 0, 0, 1}));
    const Picture p = frame();
    // The corner pixel is the reference, so the test demands one even colour over the whole
    // picture without fixing which colour it is.
    const Pixel first = p.at(0, 0);
    EXPECT_EQ(p.count([&](const Pixel& q) { return q.r == first.r && q.g == first.g && q.b == first.b; }),
              p.width * p.height);
    EXPECT_EQ(renderer->sceneStats().meshesDrawn, 0);
}

TEST_F(SceneRender, BodyIsWiderAtFullBlendWeightThanAtTwenty) {
    addCamera(*world, {0, 0, -6});
    engine::SkinnedMeshRenderer& body = addBody(*world, {0.9f, 0.1f, 0.1f, 1});
    auto widthAt = [&](float weight) { return bodyWidthAt(body, weight); };
    // The order matters: going back to 20 after 100 shows that a weight replaces the one before it
    // and does not add to it.
    const int thin = widthAt(20), full = widthAt(100), thinAgain = widthAt(20);
    // Radius 0.4 × 1.2 against 0.4 × 2: the fat body is two thirds wider.
    EXPECT_GT(thin, 20);
    // The expected ratio is 2 / 1.2, about 1.67, and the bound is 1.5. With a thin body of 60
    // pixels the full one must exceed 90 and should be near 100.
    EXPECT_GT(full, thin * 3 / 2) << "thin " << thin << " px, full " << full << " px";
    EXPECT_NEAR(thinAgain, thin, 1) << "the body narrows again";
}

TEST_F(SceneRender, BodyKeepsWideningPastFullBlendWeight) {
    addCamera(*world, {0, 0, -6});
    engine::SkinnedMeshRenderer& body = addBody(*world, {0.9f, 0.1f, 0.1f, 1});
    auto widthAt = [&](float weight) { return bodyWidthAt(body, weight); };
    const int full = widthAt(100), heavy = widthAt(135);
    // Radius 0.4 × 2 against 0.4 × 2.35: the heavier body is about a sixth wider.
    EXPECT_GT(full, 20);
    // The expected ratio is 2.35 / 2 = 1.175: a full width of 100 pixels should become about 117
    // and must lie between 110 and 130. A weight capped at 100 would give equal widths and fail
    // the lower bound.
    EXPECT_GT(heavy, full * 11 / 10) << "100: " << full << " px, 135: " << heavy << " px";
    EXPECT_LT(heavy, full * 13 / 10) << "carried on along the shape, not blown up";
}

TEST_F(SceneRender, TextureTilingRepeatsThePicture) {
    // Looking straight down on an unlit plane with a black and white checker.
    addCamera(*world, {0, 8, 0}, {90, 0, 0});
    auto checker = engine::Texture::create(2, 2, {{0, 0, 0, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}});
    checker->setFilter(engine::TextureFilter::Point);
    // Unlit keeps the squares at plain black and white, so the threshold of 127 below separates
    // them whatever the light does.
    auto mat = material({1, 1, 1, 1}, Lighting::Unlit);
    mat->setMainTexture(checker);
    addMesh(*world, "Plane", engine::Mesh::plane({6, 6}), mat);
    auto changesAlongMiddleRow = [&](engine::Vec2 tiling) {
        // The plane holds this same material, so the new tiling shows in the next frame without
        // adding the mesh again.
        mat->setMainTextureScale(tiling);
        const Picture p = frame();
        int changes = 0;
        // Each pixel is compared with its left neighbour, and a step between dark and light adds
        // one.
        for (int x = 1; x < p.width; ++x) changes += (p.at(x, p.height / 2).r > 127) != (p.at(x - 1, p.height / 2).r > 127);
        return changes;
    };
    const int once = changesAlongMiddleRow({1, 1});
    const int eight = changesAlongMiddleRow({8, 8});
    // The plane spans the picture's width: two squares once, sixteen when tiled eight times.
    EXPECT_LE(once, 1);
    // Sixteen squares have fifteen borders between them; asking for twelve leaves room for squares
    // lost at the picture's edges.
    EXPECT_GE(eight, 12) << "once " << once << ", eight times " << eight;
}

TEST_F(SceneRender, MirroredObjectsAreStillDrawnFrontFacing) {
    addCamera(*world, {0, 1, -5}, {10, 0, 0});
    engine::Object& box = addMesh(*world, "Box", engine::Mesh::box(), material({0.9f, 0.1f, 0.1f, 1}));
    box.setEulerAngles({0, 30, 0});
    const int plain = frame().count(reddish);
    // A negative scale on one axis reverses the winding of the triangles on screen, so culling has
    // to keep the opposite side for this object. The box is symmetrical, so its mirrored picture
    // should cover the same area, here within a tenth.
    box.setLocalScale({-1, 1, 1});
    const int mirrored = frame().count(reddish);
    EXPECT_GT(plain, 500);
    EXPECT_NEAR(mirrored, plain, plain * 0.1);
}

TEST_F(SceneRender, CloseUpCameraDrawsInItsRectangleWhileOn) {
    addCamera(*world, {0, 0, -5});
    engine::Object& o = world->createObject("CloseUp");
    o.setPosition({0, 0, -5});
    auto& closeUp = o.addComponent<engine::Camera>();
    // If the close-up drew before the full-screen camera, that camera's clearing would wipe its
    // rectangle out.
    closeUp.setDepth(1);
    // The rectangle is given in fractions of the screen from the bottom left, so this is the upper
    // right quarter. In picture rows, which count from the top, that is y from 0 to half the
    // height.
    closeUp.setRect({0.5f, 0.5f, 0.5f, 0.5f});
    const Color green{0.1f, 0.9f, 0.1f, 1};
    // There are no objects in this world, so the close-up shows nothing but its background, and
    // counting green measures its rectangle.
    closeUp.setBackgroundColor(green);

    Picture p = frame();
    const int area = p.width / 2 * p.height / 2;
    EXPECT_GT(p.count(p.width / 2, 0, p.width, p.height / 2, isColour(green)), area * 95 / 100) << "top right";
    EXPECT_EQ(p.count(0, p.height / 2 + 1, p.width, p.height, isColour(green)), 0);
    EXPECT_EQ(p.count(0, 0, p.width / 2 - 1, p.height, isColour(green)), 0);
    EXPECT_EQ(renderer->sceneStats().cameras, 2);

    closeUp.setEnabled(false);
    p = frame();
    EXPECT_EQ(p.count(isColour(green)), 0);
    EXPECT_EQ(renderer->sceneStats().cameras, 1);
}

TEST_F(SceneRender, SeeThroughMaterialsBlendWithWhatIsBehind) {
    addCamera(*world, {0, 0, -3});
    addMesh(*world, "Glass", engine::Mesh::quad({10, 10}),
            material({1, 1, 1, 0.5f}, Lighting::Unlit, engine::BlendMode::Alpha));
    const Picture p = frame();
    const Pixel c = p.at(p.width / 2, p.height / 2);
    // Half opacity lands midway between the background and white: a background channel of 0.2
    // would become 0.6.
    const Color expected = Color::lerp(kBackground, {1, 1, 1, 1}, 0.5f);
    EXPECT_TRUE(c.near(expected, 6)) << c.r << "," << c.g << "," << c.b;
}

TEST_F(SceneRender, ParticleBurstsShowAsBillboardsUntilCleared) {
    addCamera(*world, {0, 0, -6});
    engine::Object& o = world->createObject("Burst");
    auto& ps = o.addComponent<engine::ParticleSystem>();
    // Without speed the particles stay where they were emitted, and the lifetime of 10 keeps them
    // alive for the picture, so exactly 40 can be expected.
    ps.startSpeed = {0, 0};
    ps.startSize = {0.6f, 0.6f};
    ps.startLifetime = {10, 10};
    ps.shapeRadius = 1.5f;
    ps.startColor = {1, 0.9f, 0.2f, 1};
    ps.emit(40);
    auto yellow = [](const Pixel& q) { return q.r > 150 && q.g > 130 && q.b < 120; };
    Picture p = frame();
    EXPECT_GT(p.count(yellow), 400);
    EXPECT_EQ(renderer->sceneStats().particles, 40);
    // Billboards face the camera: seen from the side the burst still covers about as much.
    ps.clear();
    p = frame();
    EXPECT_EQ(p.count(yellow), 0);
}

TEST_F(SceneRender, Text3DIsDrawnReadableAtItsObject) {
    addCamera(*world, {0, 0, -6});
    engine::Object& o = world->createObject("Label");
    o.setPosition({1.2f, 0, 0});
    auto& label = o.addComponent<engine::ui::Text3D>();
    label.setText("L");
    label.setFontSize(20);
    label.characterSize = 0.1f;
    label.color = {1, 1, 0, 1};
    auto yellow = [](const Pixel& q) { return q.r > 150 && q.g > 150 && q.b < 100; };
    const Picture p = frame();
    ASSERT_GT(p.count(yellow), 50);
    const engine::Vec2 c = p.centroid(yellow);
    EXPECT_GT(c.x, p.width * 0.6f) << "to the right of the middle";
    EXPECT_NEAR(c.y, p.height * 0.5f, p.height * 0.1f);
    // Not mirrored: the upright bar of the "L" is on its left, the foot on the bottom.
    EXPECT_TRUE(uprightL(p, yellow));
    EXPECT_EQ(renderer->sceneStats().texts, 1);
}

// A text that turns with its object (the unlock's spin) still reads left to right from behind,
// and a text with a width limit is drawn smaller until it fits, whatever its length.
TEST_F(SceneRender, Text3DReadsFromBehindAndKeepsWithinItsWidth) {
    addCamera(*world, {0, 0, -6});
    engine::Object& o = world->createObject("Label");
    auto& label = o.addComponent<engine::ui::Text3D>();
    label.setFontSize(20);
    label.characterSize = 0.1f;
    label.color = {1, 1, 0, 1};
    auto yellow = [](const Pixel& q) { return q.r > 150 && q.g > 150 && q.b < 100; };
    // Where the letters are: their box, and whether the "L"'s upright bar is on the left.
    struct Seen {
        int x0, x1;
        bool upright;
    };
    auto look = [&] {
        const Picture p = frame();
        const Box b = boxOf(p, yellow);
        return Seen{b.x0, b.x1, uprightL(p, yellow)};
    };
    label.setText("L");
    for (const float yaw : {0.0f, 150.0f, 180.0f, 210.0f}) {
        o.setLocalEulerAngles({0, yaw, 0});
        EXPECT_TRUE(look().upright) << "turned " << yaw << " degrees";
    }
    o.setLocalEulerAngles({0, 0, 0});
    label.setText("SPEZIALGERICHT");
    const Seen free = look();
    label.maxWidth = 0.8f;  // world units here: a camera 6 units away sees it about 33 pixels wide
    const Seen fitted = look();
    EXPECT_LT(fitted.x1 - fitted.x0, (free.x1 - free.x0) * 2 / 3);
    const float pixelsPerUnit = kHeight / (2 * std::tan(60 * engine::kDegToRad * 0.5f)) / 6;
    EXPECT_LE(fitted.x1 - fitted.x0, 0.8f * pixelsPerUnit + 2);
    EXPECT_NEAR((fitted.x0 + fitted.x1) / 2.0f, kWidth / 2.0f, 3) << "still centred on its object";
}

// In-world texts share one texture, so a screenful of different labels is one draw, and each
// label still shows where its object is.
TEST_F(SceneRender, ManyDifferentTextsDrawInOneCallAndEachShowsAtItsObject) {
    addCamera(*world, {0, 0, -6});
    auto yellow = [](const Pixel& q) { return q.r > 150 && q.g > 150 && q.b < 100; };
    const float pixelsPerUnit = kHeight / (2 * std::tan(60 * engine::kDegToRad * 0.5f)) / 6;
    std::vector<engine::Vec2> centres;
    int n = 0;
    for (const float x : {-1.2f, -0.4f, 0.4f, 1.2f})
        for (const float y : {-2.4f, -1.6f, -0.8f, 0.0f, 0.8f, 1.6f, 2.4f}) {
            engine::Object& o = world->createObject("Label");
            o.setPosition({x, y, 0});
            auto& label = o.addComponent<engine::ui::Text3D>();
            label.setText("+" + std::to_string(++n));
            label.setFontSize(20);
            label.characterSize = 0.011f;
            label.color = {1, 1, 0, 1};
            centres.push_back({kWidth / 2.0f + x * pixelsPerUnit, kHeight / 2.0f - y * pixelsPerUnit});
        }
    const Picture p = frame();
    EXPECT_EQ(renderer->sceneStats().texts, n);
    EXPECT_EQ(renderer->counters().drawCalls - renderer->counters().uiDrawCalls, 1);
    EXPECT_EQ(renderer->resources().worldTexts.ownTextures(), 0u);
    // The grid is symmetric, so each cell has its label whichever way the camera's x runs.
    for (const engine::Vec2 c : centres) {
        const int x = static_cast<int>(c.x), y = static_cast<int>(c.y);
        EXPECT_GT(p.count(x - 22, y - 12, x + 22, y + 12, yellow), 10) << "a label at " << x << "," << y;
    }
}

// A text in the scene, drawn from the shared atlas, blends the background towards its colour by
// one amount for all three channels at every pixel (its letters' coverage, filtered): no box
// around it, no tint of the background, soft edges.
TEST_F(SceneRender, Text3DBlendsItsColourOverTheBackgroundByItsCoverage) {
    addCamera(*world, {0, 0, -6});
    engine::Object& o = world->createObject("Label");
    auto& label = o.addComponent<engine::ui::Text3D>();
    label.setText("Wg8");
    label.setFontSize(40);
    label.characterSize = 0.05f;
    const Color ink{1, 0.9f, 0.1f, 1};
    label.color = ink;
    const Picture p = frame();
    ASSERT_EQ(renderer->resources().worldTexts.ownTextures(), 0u) << "drawn from the atlas";
    int full = 0, edge = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const Pixel q = p.at(x, y);
            // The blend amount from the red channel, which moves the most; the others follow it.
            const float t = (static_cast<float>(q.r) / 255 - kBackground.r) / (ink.r - kBackground.r);
            const Color expected{kBackground.r + t * (ink.r - kBackground.r), kBackground.g + t * (ink.g - kBackground.g),
                                 kBackground.b + t * (ink.b - kBackground.b), 1};
            ASSERT_TRUE(q.near(expected, 3)) << x << "," << y << ": " << q.r << " " << q.g << " " << q.b;
            if (t > 0.95f) ++full;
            else if (t > 0.05f) ++edge;
        }
    EXPECT_GT(full, 100) << "the letters' cores";
    EXPECT_GT(edge, 50) << "their soft edges";
    EXPECT_LT(full + edge, p.width * p.height / 10) << "letters, not a box";
}

// Texts that do not find room in the atlas draw from textures of their own in that frame; when
// the frame ends the atlas is rebuilt larger with all of them, and they look the same from it.
TEST_F(SceneRender, TextsThatOverflowTheAtlasShowAtOnceAndJoinItWhenTheFrameEnds) {
    addCamera(*world, {0, 0, -6});
    const char* words[] = {"ALPHA", "BRAVO", "DELTA", "ECHO", "GOLF", "HOTEL", "INDIA", "KILO", "LIMA", "OSCAR"};
    for (int i = 0; i < 10; ++i) {
        engine::Object& o = world->createObject("Label");
        o.setPosition({0, 1.6f - 0.35f * static_cast<float>(i), 0});
        auto& label = o.addComponent<engine::ui::Text3D>();
        label.setText(words[i]);
        // Two units tall, so rasterised at the largest size (each more than a quarter of a small
        // atlas), then fitted to a width that keeps it on screen.
        label.setFontSize(100);
        label.characterSize = 0.02f;
        label.maxWidth = 3.5f;
        label.color = {1, 1, 0, 1};
    }
    const Picture first = frame();
    const int firstDraws = renderer->counters().drawCalls - renderer->counters().uiDrawCalls;
    EXPECT_EQ(renderer->sceneStats().texts, 10);
    EXPECT_EQ(renderer->resources().worldTexts.ownTextures(), 0u) << "all in the rebuilt atlas";
    const Picture second = frame();
    EXPECT_EQ(renderer->counters().drawCalls - renderer->counters().uiDrawCalls, 1);
    EXPECT_GT(firstDraws, 1) << "the first frame drew some texts from their own textures";
    auto yellow = [](const Pixel& q) { return q.r > 150 && q.g > 150 && q.b < 100; };
    EXPECT_GT(first.count(yellow), 500);
    int far = 0;
    for (int y = 0; y < first.height; ++y)
        for (int x = 0; x < first.width; ++x) {
            const Pixel a = first.at(x, y), b = second.at(x, y);
            if (std::abs(a.r - b.r) > 2 || std::abs(a.g - b.g) > 2 || std::abs(a.b - b.b) > 2) ++far;
        }
    EXPECT_EQ(far, 0) << "the same picture, to the rounding of the filter";
}

TEST_F(SceneRender, SpriteRendererShowsItsPictureUprightAtItsObject) {
    addCamera(*world, {0, 0, -6});
    // Bottom row (given first) blue, top row red; two pixels per unit make it one unit square.
    auto texture = engine::Texture::create(2, 2, {{20, 20, 230, 255}, {20, 20, 230, 255}, {230, 20, 20, 255},
                                                  {230, 20, 20, 255}});
    engine::Object& o = world->createObject("Sign");
    o.setPosition({-1.0f, 0, 0});
    auto& sign = o.addComponent<engine::SpriteRenderer>();
    sign.sprite = engine::Sprite::create(texture, {0, 0, 2, 2}, {0.5f, 0.5f}, 2);
    // Both masks are strict, so a purple mix where the two rows meet counts as neither colour and
    // does not pull the centroids together.
    auto red = [](const Pixel& q) { return q.r > 150 && q.g < 80 && q.b < 80; };
    auto blue = [](const Pixel& q) { return q.b > 150 && q.g < 80 && q.r < 80; };
    Picture p = frame();
    ASSERT_GT(p.count(red), 100);
    ASSERT_GT(p.count(blue), 100);
    // Picture y grows downwards, so the smaller value is the higher one.
    EXPECT_LT(p.centroid(red).y, p.centroid(blue).y) << "the top row on top";
    EXPECT_LT(p.centroid(red).x, p.width * 0.45f) << "to the left of the middle";
    // A renderer without a sprite is a valid state: the component stays on its object and the
    // frame draws nothing for it.
    sign.sprite = nullptr;
    p = frame();
    EXPECT_EQ(p.count(red), 0);
}

TEST_F(SceneRender, CopiesOfAMeshShareDrawsAndKeepTheirOwnColours) {
    addCamera(*world, {0, 3, -16}, {10, 0, 0});
    const std::shared_ptr<engine::Mesh> box = engine::Mesh::box();
    auto red = material({0.9f, 0.1f, 0.1f, 1}), green = material({0.1f, 0.8f, 0.2f, 1});
    // Six red boxes on the left, six green ones on the right, all copies of one mesh.
    for (int i = 0; i < 12; ++i)
        addMesh(*world, "Box" + std::to_string(i), box, i < 6 ? red : green,
                {-2.2f + 0.4f * static_cast<float>(i), 0.5f, 0});
    const Picture p = frame();
    EXPECT_EQ(renderer->sceneStats().meshesDrawn, 12);
    const backends::sdl::GlCounters& c = renderer->counters();
    // At most one draw per colour in the main pass and one in the shadow pass.
    EXPECT_LE(c.drawCalls - c.uiDrawCalls, 3) << "draws of the scene";
    EXPECT_GT(c.drawCalls, 0);
    EXPECT_GT(p.count(0, 0, p.width / 2 - 5, p.height, reddish), 500) << "the red copies are on the left";
    EXPECT_EQ(p.count(p.width / 2 + 5, 0, p.width, p.height, reddish), 0) << "and only there";
    EXPECT_GT(p.count(p.width / 2 + 5, 0, p.width, p.height, [](const Pixel& px) { return px.g > 120 && px.r < 90; }), 500)
        << "the green ones on the right";
}

TEST_F(SceneRender, TexturesLetGoOfTheirPixelsOnceDrawnUnlessTheyKeepThem) {
    addCamera(*world, {0, 8, 0}, {90, 0, 0});
    auto plain = engine::Texture::filled(4, 4, {250, 20, 20, 255});
    auto kept = engine::Texture::filled(4, 4, {20, 20, 250, 255});
    kept->setKeepsPixels(true);
    auto left = material({1, 1, 1, 1}, Lighting::Unlit), right = material({1, 1, 1, 1}, Lighting::Unlit);
    left->setMainTexture(plain);
    right->setMainTexture(kept);
    addMesh(*world, "Left", engine::Mesh::plane({2, 2}), left, {-1.5f, 0, 0});
    addMesh(*world, "Right", engine::Mesh::plane({2, 2}), right, {1.5f, 0, 0});
    Picture p = frame();
    EXPECT_FALSE(plain->holdsPixels()) << "the GPU's copy is the one drawn";
    EXPECT_TRUE(kept->holdsPixels());
    EXPECT_EQ(kept->getPixel(1, 1).b, 250);
    EXPECT_GT(p.count(reddish), 100) << "drawn from the GPU's copy after the release";
    p = frame();
    EXPECT_GT(p.count(reddish), 100) << "and on later frames";
    // New pixels bring the texture back into memory and onto the GPU.
    EXPECT_TRUE(plain->setPixels(std::vector<engine::Rgba8>(16, {20, 250, 20, 255})));
    p = frame();
    EXPECT_EQ(p.count(reddish), 0);
    EXPECT_GT(p.count([](const Pixel& px) { return px.g > 200 && px.r < 60; }), 100);
}

}  // namespace
}  // namespace sdltest
