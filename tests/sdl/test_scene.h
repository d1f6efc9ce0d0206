// Small scenes for the picture tests: a camera, plain and textured surfaces, and a body whose
// blend shape widens it, each on a background that makes it easy to measure.
#pragma once

#include <memory>
#include <string>

#include "engine_api/animation.h"
#include "engine_api/camera.h"
#include "engine_api/material.h"
#include "engine_api/mesh.h"
#include "engine_api/world.h"

namespace sdltest {

inline const engine::Color kBackground{0.10f, 0.20f, 0.60f, 1};

/// A main camera at `position` turned by `euler` degrees, clearing to `background`.
inline engine::Camera& addCamera(engine::World& w, engine::Vec3 position, engine::Vec3 euler = {},
                                 engine::Color background = kBackground) {
    engine::Object& o = w.createObject("Main Camera");
    o.setTag(engine::Camera::kMainCameraTag);
    o.setPosition(position);
    o.setEulerAngles(euler);
    auto& cam = o.addComponent<engine::Camera>();
    cam.setBackgroundColor(background);
    return cam;
}

/// Whether a test surface is shaded by the lights.
enum class Lighting { Lit, Unlit };

/// A material of colour `c`, opaque unless `blend` says otherwise.
inline std::shared_ptr<engine::Material> material(engine::Color c, Lighting lighting = Lighting::Lit,
                                                  engine::BlendMode blend = engine::BlendMode::Opaque) {
    auto m = std::make_shared<engine::Material>("Test");
    m->setColor(c);
    m->setLit(lighting == Lighting::Lit);
    m->setBlendMode(blend);
    return m;
}

/// An object drawing `mesh` with `mat` at `position`.
inline engine::Object& addMesh(engine::World& w, const std::string& name, std::shared_ptr<engine::Mesh> mesh,
                               std::shared_ptr<engine::Material> mat, engine::Vec3 position = {}) {
    engine::Object& o = w.createObject(name);
    o.setPosition(position);
    o.addComponent<engine::MeshRenderer>(std::move(mesh), std::move(mat));
    return o;
}

/// A capsule body with one blend shape, "Fat", that at full weight pushes every vertex out
/// sideways to twice its distance from the body's axis.
inline engine::SkinnedMeshRenderer& addBody(engine::World& w, engine::Color colour, engine::Vec3 position = {}) {
    std::shared_ptr<engine::Mesh> mesh = engine::Mesh::capsule(0.4f, 2.0f, 24, 8);
    engine::BlendShape fat;
    fat.name = "Fat";
    for (const engine::Vec3& v : mesh->vertices()) fat.deltaVertices.push_back({v.x, 0, v.z});
    mesh->addBlendShape(fat);
    engine::Object& o = w.createObject("Body");
    o.setPosition(position);
    return o.addComponent<engine::SkinnedMeshRenderer>(mesh, material(colour));
}

}  // namespace sdltest
