// FinishFraming: each frame from the finish on, the pivot turns (about the rig's up axis, a
// little at a time) towards the middle of what must be seen, and backs away along the camera's
// line of sight by the least distance that puts every point the character and the display draw
// inside the view (with a margin) and keeps the camera clear of the body. Backing away along the
// line of sight only ever brings a point nearer the middle of the view, so that least distance
// is found per point in closed form.
#include "game/finish_framing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine_api/animation.h"
#include "engine_api/camera.h"
#include "engine_api/world.h"
#include "game/gamemanager.h"
#include "game/player.h"
#include "game/specialfood.h"

namespace {

using engine::Vec3;

constexpr float kMaxPullBack = 12;
constexpr float kMaxTurn = 30;

// Every point of what `root` draws now: the vertices of its widened body and the corners of the
// boxes around its other meshes.
void addDrawnPoints(const engine::Object& root, std::vector<Vec3>& out) {
    for (const auto* skin : root.getComponentsInChildren<engine::SkinnedMeshRenderer>())
        if (skin->isVisible())
            for (const Vec3& v : skin->deformedVertices()) out.push_back(skin->object().transformPoint(v));
    for (const auto* part : root.getComponentsInChildren<engine::MeshRenderer>()) {
        if (!part->isVisible() || !part->mesh()) continue;
        const engine::Bounds b = part->mesh()->bounds();
        for (float x : {b.min.x, b.max.x})
            for (float y : {b.min.y, b.max.y})
                for (float z : {b.min.z, b.max.z}) out.push_back(part->object().transformPoint({x, y, z}));
    }
}

float boxDistance(Vec3 p, Vec3 min, Vec3 max) {
    const float dx = std::max({min.x - p.x, 0.0f, p.x - max.x});
    const float dy = std::max({min.y - p.y, 0.0f, p.y - max.y});
    const float dz = std::max({min.z - p.z, 0.0f, p.z - max.z});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

void FinishFraming::awake() { rest_ = object().localRotation(); }

bool FinishFraming::framing() const {
    const GAMEMANAGER* gm = GAMEMANAGER::inst.get();
    if (gm == nullptr || gm->GAMERUNNING || camera.get() == nullptr) return false;
    const PLAYER* player = gm->PLAYER.get();
    const engine::Object* machine = gm->weightmachine.get();
    if (player == nullptr || machine == nullptr || player->isragdolled) return false;
    // The runner has reached the finish once it is within the stage's run-up to the scale.
    const engine::Object* runner = player->object().parent();
    return runner != nullptr && runner->position().z >= machine->position().z - 3.0f;
}

std::vector<Vec3> FinishFraming::subjectPoints(Vec3& bodyMin, Vec3& bodyMax) const {
    std::vector<Vec3> points;
    addDrawnPoints(GAMEMANAGER::inst->PLAYER->object(), points);
    bodyMin = {1e9f, 1e9f, 1e9f};
    bodyMax = {-1e9f, -1e9f, -1e9f};
    for (const Vec3& p : points) {
        bodyMin = {std::min(bodyMin.x, p.x), std::min(bodyMin.y, p.y), std::min(bodyMin.z, p.z)};
        bodyMax = {std::max(bodyMax.x, p.x), std::max(bodyMax.y, p.y), std::max(bodyMax.z, p.z)};
    }
    if (const specialfood* display = specialfood::inst.get()) addDrawnPoints(display->object(), points);
    return points;
}

float FinishFraming::centring(const std::vector<Vec3>& points) const {
    const engine::Object& cam = *camera.get();
    const engine::Quat toCamera = cam.rotation().inverse();
    float lo = 180, hi = -180;
    for (const Vec3& p : points) {
        const Vec3 v = toCamera * (p - cam.position());
        const float a = std::atan2(v.x, v.z) / engine::kDegToRad;
        lo = std::min(lo, a);
        hi = std::max(hi, a);
    }
    return (lo + hi) / 2;
}

float FinishFraming::pullBack(const std::vector<Vec3>& points, Vec3 bodyMin, Vec3 bodyMax) const {
    const engine::Object& cam = *camera.get();
    const engine::Camera* lens = cam.getComponent<engine::Camera>();
    if (lens == nullptr) return 0;
    // Where the camera would be with no pull-back, and which way it looks.
    const engine::Object* rig = object().parent();
    const Vec3 origin = rig ? rig->position() : object().position();
    const Vec3 sight = cam.forward();
    const engine::Quat toCamera = cam.rotation().inverse();
    const float ty = std::tan(lens->fieldOfView() * 0.5f * engine::kDegToRad) * (1 - margin);
    const float tx = ty * lens->aspect();
    float d = 0;
    for (const Vec3& p : points) {
        const Vec3 v = toCamera * (p - origin);
        d = std::max({d, std::fabs(v.x) / tx - v.z, std::fabs(v.y) / ty - v.z});
    }
    d = std::min(d, kMaxPullBack);
    // Then further back, a step at a time, until the body is out of the camera's way.
    while (d < kMaxPullBack && boxDistance(origin - sight * d, bodyMin, bodyMax) < clearance) d += 0.05f;
    return d;
}

void FinishFraming::lateUpdate() {
    const engine::Object* cam = camera.get();
    const float dt = world().time().deltaTime;
    const bool on = framing();
    Vec3 bodyMin, bodyMax;
    std::vector<Vec3> points;
    if (on) points = subjectPoints(bodyMin, bodyMax);

    // Turn first, at a steady pace, so the view swings rather than jumps.
    const float wantedTurn = on ? std::clamp(turn_ + centring(points), -kMaxTurn, kMaxTurn) : 0.0f;
    const float step = turnSpeed * dt;
    turn_ += std::clamp(wantedTurn - turn_, -step, step);
    object().setLocalRotation(engine::Quat::euler({0, turn_, 0}) * rest_);

    // Then back: out at once (the camera must never be inside the body or lose the character),
    // in again gently.
    const float target = on ? pullBack(points, bodyMin, bodyMax) : 0.0f;
    distance_ = target >= distance_ ? target : std::max(target, distance_ - returnSpeed * dt);
    if (cam == nullptr) return;
    // The camera's line of sight in the rig's space: the pivot's turn and the camera's own.
    const Vec3 sight = object().localRotation() * (cam->localRotation() * Vec3{0, 0, 1});
    object().setLocalPosition(sight * -distance_);
}
