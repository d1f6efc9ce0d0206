// The 3D draw list: what is on and only that, materials with their stated flags, placements
// through parents, skins with their weights and drawn vertices, cameras in drawing order with the
// main one marked, tinted particles and 3D texts.
#include <gtest/gtest.h>

#include "engine_api/animation.h"
#include "engine_api/camera.h"
#include "engine_api/mesh.h"
#include "engine_api/object.h"
#include "engine_api/particles.h"
#include "engine_api/scene_draw_list.h"
#include "engine_api/ui_graphics.h"
#include "test_world.h"

using namespace engine;

namespace {

// Each test sets up objects in a fresh world, turns them into a draw list with buildSceneDrawList
// and compares the result with the values it stated. The fixture is constructed anew for every
// test, so names and creation order start from nothing each time. The builder has two forms: one
// returns a new list, the other refills a list passed in. No test steps the world before building,
// so a change made to an object has to show in the very next build. Draws are looked up by object
// name, which is why names stay unique within a test.
class SceneDrawListTest : public ::testing::Test {
protected:
    testworld::TestWorld w = testworld::makeWorld();

    // A null material makes a renderer without one, and a null parent puts the object at the top
    // level. The renderer is returned by reference so that a test can go on to change it or its
    // object.
    MeshRenderer& addMesh(const std::string& name, std::shared_ptr<Material> m = nullptr, Object* parent = nullptr) {
        return w->createObject(name, parent).addComponent<MeshRenderer>(Mesh::box(), std::move(m));
    }
    // The result points into list.meshes, so it must not be used once that list has been rebuilt;
    // look the name up again instead. A null result means that nothing by that name is drawn.
    const MeshDraw* find(const SceneDrawList& list, const std::string& name) {
        for (const MeshDraw& d : list.meshes)
            if (d.object && d.object->name() == name) return &d;
        return nullptr;
    }
    std::vector<std::string> names(const SceneDrawList& list) {
        std::vector<std::string> out;
        for (const MeshDraw& d : list.meshes) out.push_back(d.object ? d.object->name() : "?");
        return out;
    }
};

}  // namespace

TEST_F(SceneDrawListTest, ListsOnlyWhatIsOnInCreationOrder) {
    addMesh("shown");
    addMesh("hidden").object().setActive(false);
    Object& parent = w->createObject("parent");
    addMesh("child of hidden", nullptr, &parent);
    // Only the parent is switched off, and that after the child was added; the child must vanish
    // through its parent alone.
    parent.setActive(false);
    // This switches off the renderer and leaves its object active, a different route from "hidden"
    // above.
    addMesh("switched off").setEnabled(false);
    w->createObject("no mesh").addComponent<MeshRenderer>();
    // A mesh that exists but holds no data must be left out just like a missing one.
    w->createObject("empty mesh").addComponent<MeshRenderer>(Mesh::fromData({}), nullptr);
    Object& doomed = addMesh("destroyed").object();
    addMesh("last");
    w->createObject("empty text").addComponent<ui::Text3D>();
    w->createObject("no particles").addComponent<ParticleSystem>();
    // The world does not run between this call and the build, so a destroyed object has to be gone
    // from the list at once. Creating "last" before destroying its neighbour also checks that the
    // order survives the gap.
    w->destroy(doomed);

    const SceneDrawList list = buildSceneDrawList(*w);
    EXPECT_EQ(names(list), (std::vector<std::string>{"shown", "last"}));
    EXPECT_TRUE(list.texts.empty());
    EXPECT_TRUE(list.particles.empty());
    EXPECT_TRUE(list.cameras.empty());
    // With no camera to point at, the index is -1 rather than 0.
    EXPECT_EQ(list.mainCamera, -1);

    // Building again into the same list replaces what was there.
    SceneDrawList reused = list;
    // The copy already holds two draws when this third object appears. A build that appended
    // instead of replacing would end with five names.
    addMesh("new");
    buildSceneDrawList(*w, reused);
    EXPECT_EQ(names(reused), (std::vector<std::string>{"shown", "last", "new"}));
}

TEST_F(SceneDrawListTest, MaterialsCarryTheirStatedFlags) {
    struct Case {
        std::string name;
        BlendMode blend;
        CullMode cull;
        bool lit;
        bool castsShadow;
    };
    // Only rows that are both opaque and lit expect a shadow: "glass" is lit but blended, "sign"
    // is opaque but unlit. "card" shows that switching culling off does not cost a mesh its
    // shadow.
    const Case cases[] = {
        {"plain", BlendMode::Opaque, CullMode::Back, true, true},
        {"glass", BlendMode::Alpha, CullMode::Back, true, false},
        {"glow", BlendMode::Additive, CullMode::Off, false, false},
        {"card", BlendMode::Opaque, CullMode::Off, true, true},
        {"sign", BlendMode::Opaque, CullMode::Back, false, false},
    };
    for (const Case& c : cases) {
        auto m = std::make_shared<Material>(c.name);
        m->setBlendMode(c.blend);
        m->setCullMode(c.cull);
        m->setLit(c.lit);
        addMesh(c.name, m);
    }
    const SceneDrawList list = buildSceneDrawList(*w);
    for (const Case& c : cases) {
        const MeshDraw* d = find(list, c.name);
        // The assertion leaves the test on a missing draw, so the lines below never dereference
        // null.
        ASSERT_NE(d, nullptr) << c.name;
        EXPECT_EQ(d->material.blend, c.blend) << c.name;
        EXPECT_EQ(d->material.cull, c.cull) << c.name;
        EXPECT_EQ(d->material.lit, c.lit) << c.name;
        EXPECT_EQ(d->castsShadow, c.castsShadow) << c.name;
    }
}

TEST_F(SceneDrawListTest, MaterialValuesAreReadFromTheDrawnMaterial) {
    auto shared = std::make_shared<Material>("track");
    auto texture = Texture::filled(2, 2, {10, 20, 30, 255});
    shared->setMainTexture(texture);
    shared->setMainTextureScale({1, 20});
    shared->setMainTextureOffset({0.5f, 0});
    shared->setFloat(Material::kGlossiness, 7);
    // An opaque material with a faded colour stays opaque: only the flag decides.
    shared->setColor({1, 0, 0, 0.5f});
    addMesh("track", shared);
    // Both renderers start from the same material. Asking this one for material() and changing the
    // colour must leave "track" with its red, which is checked further down.
    MeshRenderer& own = addMesh("own", shared);
    own.material()->setColor({0, 1, 0, 1});
    // No material is given here, so the draw has to fall back to white, no texture, default
    // glossiness and opaque blending.
    addMesh("none");

    const SceneDrawList list = buildSceneDrawList(*w);
    const DrawMaterial& track = find(list, "track")->material;
    EXPECT_EQ(track.texture, texture);
    EXPECT_EQ(track.tiling, (Vec2{1, 20}));
    EXPECT_EQ(track.offset, (Vec2{0.5f, 0}));
    EXPECT_FLOAT_EQ(track.glossiness, 1) << "clamped to 0..1";
    EXPECT_EQ(track.color, (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(track.blend, BlendMode::Opaque);
    EXPECT_EQ(find(list, "own")->material.color, (Color{0, 1, 0, 1})) << "the renderer's own copy";
    const DrawMaterial& none = find(list, "none")->material;
    EXPECT_EQ(none.color, (Color{1, 1, 1, 1}));
    EXPECT_EQ(none.texture, nullptr);
    EXPECT_FLOAT_EQ(none.glossiness, Material::kDefaultGlossiness);
    EXPECT_EQ(none.blend, BlendMode::Opaque);
}

TEST_F(SceneDrawListTest, PlacementsComposeThroughParents) {
    Object& parent = w->createObject("parent");
    parent.setPosition({10, 0, 0});
    parent.setEulerAngles({0, 90, 0});
    parent.setLocalScale({2, 2, 2});
    MeshRenderer& child = addMesh("child", nullptr, &parent);
    // The parent's scale of 2 turns this one unit into two, so the child stands two units from the
    // parent in the world, in a direction set by the 90 degree turn.
    child.object().setLocalPosition({0, 0, 1});
    addMesh("mirrored").object().setLocalScale({-1, 1, 1});

    const SceneDrawList list = buildSceneDrawList(*w);
    const MeshDraw* d = find(list, "child");
    ASSERT_NE(d, nullptr);
    // A corner away from the origin and off every axis is used because the centre alone would not
    // reveal a wrong rotation or scale.
    const Vec3 corner{0.5f, 0.5f, 0.5f};
    const Vec3 want = child.object().transformPoint(corner);
    const Vec3 got = d->placement.transformPoint(corner);
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
    // The unit box's sphere, scaled by 2, around the child's world position.
    EXPECT_NEAR((d->center - child.object().position()).length(), 0, 1e-4f);
    // Half the diagonal of a unit box is sqrt(0.75), about 0.866; doubled by the parent's scale it
    // is sqrt(3), about 1.732.
    EXPECT_NEAR(d->radius, std::sqrt(3.0f), 1e-4f);
    EXPECT_TRUE(d->cullable);
    // The sign tells mirrored placements apart: a uniform scale of 2 gives 2 * 2 * 2 = 8, while
    // (-1, 1, 1) gives -1. A negative determinant reverses the winding of the triangles.
    EXPECT_GT(d->placement.determinant3(), 0);
    EXPECT_LT(find(list, "mirrored")->placement.determinant3(), 0);
}

TEST_F(SceneDrawListTest, SkinnedMeshesCarryWeightsAndTheDrawnVertices) {
    auto mesh = Mesh::box();
    std::vector<Vec3> wide;
    // Each offset repeats the vertex's own x and leaves y and z alone, so a weight of 100 doubles
    // the width.
    for (const Vec3& v : mesh->vertices()) wide.push_back({v.x, 0, 0});
    // This shape takes index 0 and stays at weight 0, so the test would notice weights being
    // listed by use instead of by shape index.
    ASSERT_TRUE(mesh->addBlendShape({"breathe", std::vector<Vec3>(mesh->vertexCount()), {}}));
    ASSERT_TRUE(mesh->addBlendShape({"wide", wide, {}}));
    auto& skin = w->createObject("body").addComponent<SkinnedMeshRenderer>(mesh);
    // Index 1 is "wide". The weight is above 100 on purpose: it has to arrive unclamped, both in
    // the weights and in the vertices.
    skin.setBlendShapeWeight(1, 135);
    addMesh("prop");

    SceneDrawList list = buildSceneDrawList(*w);
    const MeshDraw* body = find(list, "body");
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(body->skin.has_value());
    EXPECT_EQ(body->skin->weights, (std::vector<float>{0, 135}));
    ASSERT_EQ(body->skin->vertices.size(), mesh->vertexCount());
    EXPECT_EQ(std::vector<Vec3>(body->skin->vertices.begin(), body->skin->vertices.end()), skin.deformedVertices());
    // At weight 135 the offset counts 1.35 times, so x becomes x + 1.35x = 2.35x.
    EXPECT_NEAR(body->skin->vertices[0].x, mesh->vertices()[0].x * 2.35f, 1e-5f);
    EXPECT_EQ(body->skin->normals.size(), mesh->vertexCount());
    EXPECT_FALSE(body->cullable) << "blend shapes can push the body past its bounds";
    EXPECT_FALSE(find(list, "prop")->skin.has_value());

    // The same renderer keeps its identity; its revision follows the drawn shape.
    const DrawSkin before = *body->skin;
    // Refilling the list can invalidate `body`, so from here on each check finds the draw again
    // and compares it with the copied skin. Nothing about the renderer has changed yet, so the
    // revision must stay as it was.
    buildSceneDrawList(*w, list);
    EXPECT_EQ(find(list, "body")->skin->id, before.id);
    EXPECT_EQ(find(list, "body")->skin->revision, before.revision);
    skin.setBlendShapeWeight(1, 20);
    buildSceneDrawList(*w, list);
    EXPECT_EQ(find(list, "body")->skin->id, before.id);
    EXPECT_NE(find(list, "body")->skin->revision, before.revision);
    EXPECT_EQ(find(list, "body")->skin->weights[1], 20);
    // A second renderer on the very same mesh must get another id, which shows that the id belongs
    // to the renderer and not to the mesh.
    auto& other = w->createObject("other").addComponent<SkinnedMeshRenderer>(mesh);
    (void)other;
    buildSceneDrawList(*w, list);
    EXPECT_NE(find(list, "other")->skin->id, before.id);
}

TEST_F(SceneDrawListTest, CamerasComeInDrawingOrderWithTheMainOneMarked) {
    // The depth doubles as the x position, so the main camera at depth 0 is later expected at (0,
    // 1, -5).
    auto camera = [&](const std::string& name, float depth, bool main) -> Camera& {
        Object& o = w->createObject(name);
        if (main) o.setTag(Camera::kMainCameraTag);
        o.setPosition({depth, 1, -5});
        auto& c = o.addComponent<Camera>();
        c.setDepth(depth);
        return c;
    };
    // Made first but given the greatest depth, this camera tells creation order from drawing
    // order; the last check of the test relies on it.
    camera("overlay", 2, false).setClearsColor(false);
    Camera& main = camera("main", 0, true);
    main.setFieldOfView(40);
    main.setBackgroundColor({0.1f, 0.2f, 0.3f, 1});
    // Its depth of -1 would put it in front of all the others, so listing a disabled camera would
    // shift the main index from 0 to 1.
    camera("off", -1, false).setEnabled(false);
    camera("closeup", 1, false).setRect({0.5f, 0.5f, 0.5f, 0.5f});

    const SceneDrawList list = buildSceneDrawList(*w);
    ASSERT_EQ(list.cameras.size(), 3u);
    std::vector<std::string> order;
    for (const CameraView& c : list.cameras) order.push_back(c.object->name());
    EXPECT_EQ(order, (std::vector<std::string>{"main", "closeup", "overlay"}));
    ASSERT_EQ(list.mainCamera, 0);
    const CameraView& m = list.cameras[0];
    EXPECT_FLOAT_EQ(m.fieldOfView, 40);
    EXPECT_EQ(m.background, (Color{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(m.position, (Vec3{0, 1, -5}));
    EXPECT_EQ(m.forward, main.object().forward());
    EXPECT_FALSE(list.cameras[2].clearsColor);
    EXPECT_EQ(list.cameras[1].rect, (ViewportRect{0.5f, 0.5f, 0.5f, 0.5f}));

    // Without a tagged camera the first one made is the main one, wherever it is drawn.
    main.object().setTag("Untagged");
    // The value is an index into the sorted cameras, so the first one made sits at 2, behind
    // "main" at 0 and "closeup" at 1.
    EXPECT_EQ(buildSceneDrawList(*w).mainCamera, 2) << "overlay was made first";
}

TEST_F(SceneDrawListTest, ParticlesAreTintedBillboardsInTheWorld) {
    Object& o = w->createObject("sparks");
    o.setPosition({0, 2, 0});
    auto& ps = o.addComponent<ParticleSystem>();
    ps.startSpeed = {0, 0};
    ps.startSize = {0.5f, 0.5f};
    ps.startColor = {1, 1, 0, 1};
    // Emitting by hand puts exactly three particles in the system without any time passing, so
    // they can be compared one by one, in order, with the system's own.
    ps.emit(3);
    auto& glow = w->createObject("glow").addComponent<ParticleSystem>();
    glow.material = std::make_shared<Material>("glow");
    glow.material->setBlendMode(BlendMode::Additive);
    // The start colour is white, so multiplying the two gives this material colour unchanged.
    // "sparks" has no material and keeps its start colour.
    glow.material->setColor({0.5f, 1, 1, 0.5f});
    glow.startColor = {1, 1, 1, 1};
    glow.emit(1);

    const SceneDrawList list = buildSceneDrawList(*w);
    ASSERT_EQ(list.particles.size(), 2u);
    const ParticleDraw& sparks = list.particles[0];
    EXPECT_EQ(sparks.texture, nullptr) << "the soft dot";
    EXPECT_FALSE(sparks.additive);
    ASSERT_EQ(sparks.particles.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sparks.particles[i].position, ps.worldPositionOf(ps.particles()[i]));
        EXPECT_FLOAT_EQ(sparks.particles[i].size, 0.5f);
        EXPECT_EQ(sparks.particles[i].color, (Color{1, 1, 0, 1}));
    }
    EXPECT_TRUE(list.particles[1].additive);
    EXPECT_EQ(list.particles[1].particles[0].color, (Color{0.5f, 1, 1, 0.5f}));
}

TEST_F(SceneDrawListTest, TextsStandAtTheirObjects) {
    Object& o = w->createObject("label");
    o.setPosition({1, 2, 3});
    auto& t = o.addComponent<ui::Text3D>();
    t.setText("+10");
    t.setFontSize(40);
    t.characterSize = 0.05f;
    t.color = {0, 1, 0, 1};
    t.anchor = ui::TextAnchor::LowerLeft;

    const SceneDrawList list = buildSceneDrawList(*w);
    ASSERT_EQ(list.texts.size(), 1u);
    const TextDraw& d = list.texts[0];
    EXPECT_EQ(d.text, "+10");
    // Font size and character size travel separately; the list does not multiply them into one.
    EXPECT_EQ(d.fontSize, 40);
    EXPECT_FLOAT_EQ(d.characterSize, 0.05f);
    EXPECT_EQ(d.color, (Color{0, 1, 0, 1}));
    EXPECT_EQ(d.anchor, ui::TextAnchor::LowerLeft);
    EXPECT_EQ(d.position, (Vec3{1, 2, 3}));
    // The placement has to carry the text's origin to the same point that the position field
    // states.
    EXPECT_EQ(d.placement.transformPoint({}), (Vec3{1, 2, 3}));
}
