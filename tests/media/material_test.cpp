// Materials and renderers: textures by property name with their own tiling, the drawing flags,
// and a renderer's own material copy that leaves the shared one alone.
#include <cmath>

#include <gtest/gtest.h>

#include "test_world.h"
#include "engine_api/mesh.h"
#include "engine_api/object.h"

using namespace engine;

TEST(Material, MainTextureIsTheMainTexProperty) {
    Material m;
    EXPECT_EQ(m.mainTexture(), nullptr);
    EXPECT_EQ(m.color(), (Color{1, 1, 1, 1}));
    auto track = Texture::filled(4, 4, {10, 20, 30, 255});
    m.setTexture("_MainTex", track);
    EXPECT_EQ(m.mainTexture(), track);
    EXPECT_TRUE(m.hasTexture(Material::kMainTex));
    EXPECT_FALSE(m.hasTexture("_BumpMap"));
    m.setMainTexture(nullptr);
    EXPECT_FALSE(m.hasTexture("_MainTex"));
}

TEST(Material, TilingAndOffsetBelongToEachTextureProperty) {
    Material m;
    EXPECT_EQ(m.mainTextureScale(), (Vec2{1, 1}));
    EXPECT_EQ(m.mainTextureOffset(), (Vec2{0, 0}));
    m.setTextureScale("_MainTex", {1, 20});
    m.setTextureOffset("_MainTex", {0.5f, 0});
    m.setTextureScale("_DetailTex", {3, 3});
    EXPECT_EQ(m.getTextureScale("_MainTex"), (Vec2{1, 20}));
    EXPECT_EQ(m.getTextureScale("_DetailTex"), (Vec2{3, 3}));
    EXPECT_EQ(m.getTextureOffset("_DetailTex"), (Vec2{0, 0}));
    EXPECT_EQ(m.transformUv("_MainTex", {0.5f, 0.5f}), (Vec2{1.0f, 10.0f}));
    // Setting a texture keeps the tiling; nonsense tiling is ignored.
    m.setMainTexture(Texture::filled(1, 1, {}));
    m.setMainTextureScale({std::nanf(""), 2});
    EXPECT_EQ(m.mainTextureScale(), (Vec2{1, 20}));
}

TEST(Material, RevisionFollowsChanges) {
    Material m;
    const auto r0 = m.revision();
    m.setColor({1, 0, 0, 1});
    EXPECT_GT(m.revision(), r0);
    const auto r1 = m.revision();
    m.setFloat("_Glossiness", std::nanf(""));
    EXPECT_EQ(m.revision(), r1);
    m.setFloat("_Glossiness", 0.2f);
    EXPECT_FLOAT_EQ(m.getFloat("_Glossiness"), 0.2f);
    EXPECT_FLOAT_EQ(m.getFloat("_Missing", 7), 7);
}

TEST(Material, DrawingFlagsAreStatedAndKeptByCopies) {
    Material m("glass");
    EXPECT_EQ(m.blendMode(), BlendMode::Opaque);
    EXPECT_EQ(m.cullMode(), CullMode::Back);
    EXPECT_TRUE(m.lit());
    // A faded colour does not make a material see-through; only its blending does.
    m.setColor({1, 1, 1, 0.3f});
    EXPECT_EQ(m.blendMode(), BlendMode::Opaque);

    auto r = m.revision();
    m.setBlendMode(BlendMode::Alpha);
    EXPECT_GT(m.revision(), r);
    r = m.revision();
    m.setCullMode(CullMode::Off);
    EXPECT_GT(m.revision(), r);
    r = m.revision();
    m.setLit(false);
    EXPECT_GT(m.revision(), r);

    const auto copy = m.clone();
    EXPECT_EQ(copy->blendMode(), BlendMode::Alpha);
    EXPECT_EQ(copy->cullMode(), CullMode::Off);
    EXPECT_FALSE(copy->lit());
    copy->setBlendMode(BlendMode::Additive);
    EXPECT_EQ(m.blendMode(), BlendMode::Alpha) << "the copy is its own";
}

TEST(Renderer, OwnMaterialIsACopyThatLeavesTheSharedOneAlone) {
    auto w = testworld::makeWorld();
    auto shared = std::make_shared<Material>("Dumbbell");
    shared->setColor({0.2f, 0.2f, 0.2f, 1});
    auto& a = w->createObject("dumbell1").addComponent<MeshRenderer>(Mesh::box(), shared);
    auto& b = w->createObject("dumbell2").addComponent<MeshRenderer>(Mesh::box(), shared);

    a.material()->setColor({1, 0, 0, 1});
    EXPECT_EQ(a.drawnMaterial()->color(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(b.drawnMaterial()->color(), (Color{0.2f, 0.2f, 0.2f, 1}));
    EXPECT_EQ(shared->color(), (Color{0.2f, 0.2f, 0.2f, 1}));
    EXPECT_EQ(a.material(), a.material());  // one copy, not a new one on every use

    // Changing the shared material reaches every renderer still drawing it.
    shared->setMainTexture(Texture::filled(2, 2, {}));
    EXPECT_NE(b.drawnMaterial()->mainTexture(), nullptr);
    EXPECT_EQ(a.drawnMaterial()->mainTexture(), nullptr);

    // A new shared material replaces the copy.
    a.setSharedMaterial(shared);
    EXPECT_EQ(a.drawnMaterial(), shared);

    // Without any material the renderer still gets one of its own to change.
    auto& bare = w->createObject("bare").addComponent<MeshRenderer>();
    EXPECT_EQ(bare.drawnMaterial(), nullptr);
    ASSERT_NE(bare.material(), nullptr);
    EXPECT_EQ(bare.drawnMaterial()->color(), (Color{1, 1, 1, 1}));
}

TEST(Renderer, IsVisibleOnlyWhenOnAndShown) {
    auto w = testworld::makeWorld();
    Object& o = w->createObject("food");
    auto& r = o.addComponent<MeshRenderer>(Mesh::sphere());
    EXPECT_TRUE(r.isVisible());
    o.setActive(false);
    EXPECT_FALSE(r.isVisible());
    o.setActive(true);
    r.setEnabled(false);
    EXPECT_FALSE(r.isVisible());
}
