// Collider shapes for Bullet: box, sphere and capsule sized by the collider and its object's
// world scale, with the collider's centre as an offset in the object's frame.
#include <algorithm>
#include <cmath>

#include "backends/physics/bullet_entries.h"

namespace backends {

namespace {
constexpr float kMinExtent = 1e-4f;  // thinner shapes make the contact tests unstable
constexpr float kMaxExtent = 1e5f;   // larger ones overflow the broadphase's bounds
constexpr float kBoxMargin = 0.04f;  // Bullet's usual margin, kept inside the box

float extent(float v) {
    if (!std::isfinite(v)) return kMinExtent;
    return std::clamp(std::fabs(v), kMinExtent, kMaxExtent);
}

float finiteOrZero(float v) { return std::isfinite(v) ? v : 0.0f; }
}  // namespace

BuiltShape buildShape(const engine::Collider& c) {
    BuiltShape out;
    const engine::Vec3 s = c.object().lossyScale();
    out.scale = s;
    const float sx = extent(s.x), sy = extent(s.y), sz = extent(s.z);

    switch (c.shape()) {
    case engine::ColliderShape::Box: {
        const engine::Vec3 size = c.size();
        btVector3 half(extent(size.x * sx) * 0.5f, extent(size.y * sy) * 0.5f, extent(size.z * sz) * 0.5f);
        auto box = std::make_unique<btBoxShape>(half);
        const float smallest = static_cast<float>(std::min({half.x(), half.y(), half.z()}));
        box->setMargin(std::min(kBoxMargin, smallest * 0.2f));
        out.shape = std::move(box);
        break;
    }
    case engine::ColliderShape::Sphere:
        out.shape = std::make_unique<btSphereShape>(extent(c.radius() * std::max({sx, sy, sz})));
        break;
    case engine::ColliderShape::Capsule: {
        const float r = extent(c.radius() * std::max(sx, sz));
        const float length = extent(c.height() * sy);
        out.shape = std::make_unique<btCapsuleShape>(r, std::max(length - 2 * r, kMinExtent));
        break;
    }
    }

    const engine::Vec3 centre = c.center();
    const engine::Vec3 scaled{finiteOrZero(centre.x * s.x), finiteOrZero(centre.y * s.y), finiteOrZero(centre.z * s.z)};
    out.offset = btTransform(btQuaternion::getIdentity(), toBt(scaled));
    return out;
}

}  // namespace backends
