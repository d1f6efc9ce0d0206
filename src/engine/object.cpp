// Scene objects: transform math through the parents, hierarchy changes and activation.
#include "engine_api/object.h"

#include <algorithm>

#include "engine_api/world.h"

namespace engine {

// Keeps each object's transform relative to its parent and works out world values by walking the
// parent chain on every call, so moving a parent needs no update of its children. Changes to
// activation or parent first alter the object's own state and then call the world's
// refreshActive(). The links run both ways, parent_ and children_, and setParent() changes them
// together.
Object::Object(World& world, std::string name) : world_(&world), name_(std::move(name)) {}

Object::~Object() = default;

void Object::attach(std::unique_ptr<Component> c) {
    // The owner is set before the world hears of the component. The reference stays valid after
    // the move, since only the pointer changes hands.
    c->object_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    world_->componentAttached(ref);
}

void Object::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    // Scene and template building is configuration, not play: only changes made by code are traced.
    if (!world_->building()) world_->trace().emit("active", {{"obj", name_}, {"on", on}});
    world_->refreshActive(*this);
}

// Only the root's flag counts; one set on a child has no effect while it has a parent.
bool Object::persistent() const {
    const Object* root = this;
    while (root->parent_) root = root->parent_;
    return root->persistent_;
}

// Scale, then rotation, then translation, repeated up to the root. Without rotation, x 1 with
// scale 2 and position 10 gives 12.
Vec3 Object::transformPoint(Vec3 local) const {
    Vec3 inParent = localPosition_ + localRotation_ * Vec3::scale(localScale_, local);
    return parent_ ? parent_->transformPoint(inParent) : inParent;
}

// Undoes the steps in reverse, outermost parent first: (12 - 10) / 2 gives 1 again. An axis scaled
// to 0 cannot be undone and yields 0.
Vec3 Object::inverseTransformPoint(Vec3 world) const {
    Vec3 inParent = parent_ ? parent_->inverseTransformPoint(world) : world;
    Vec3 p = localRotation_.inverse() * (inParent - localPosition_);
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {safeDiv(p.x, localScale_.x), safeDiv(p.y, localScale_.y), safeDiv(p.z, localScale_.z)};
}

Vec3 Object::position() const { return parent_ ? parent_->transformPoint(localPosition_) : localPosition_; }

void Object::setPosition(Vec3 p) { localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p; }

Quat Object::rotation() const { return parent_ ? (parent_->rotation() * localRotation_).normalized() : localRotation_; }

void Object::setRotation(Quat q) {
    localRotation_ = (parent_ ? parent_->rotation().inverse() * q : q).normalized();
}

Vec3 Object::lossyScale() const {
    return parent_ ? Vec3::scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Object::setParent(Object* p, bool worldPositionStays) {
    if (p == parent_) return;
    // isChildOf() also holds for the object itself, so this refuses self-parenting too.
    if (p && p->isChildOf(*this)) return;  // would make a cycle
    // World values must be read before the links change, as they depend on the old parent.
    Vec3 wp = position(), ws = lossyScale();
    Quat wr = rotation();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = p;
    if (p) p->children_.push_back(this);
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        Vec3 ps = p ? p->lossyScale() : Vec3{1, 1, 1};
        auto safeDiv = [](float a, float b) { return b != 0 ? a / b : a; };
        // A world scale of 6 under a parent of 3 becomes a local 2. Where the parent's scale is 0,
        // the world value is kept as the local one.
        localScale_ = {safeDiv(ws.x, ps.x), safeDiv(ws.y, ps.y), safeDiv(ws.z, ps.z)};
    }
    world_->refreshActive(*this);
}

Object* Object::find(std::string_view path) const {
    std::string_view first = path.substr(0, path.find('/'));
    for (Object* c : children_) {
        if (c->name_ != first) continue;
        if (first.size() == path.size()) return c;
        // A failed branch does not end the search: for "arm/hand", a second child named "arm" is
        // tried if the first has no "hand".
        if (Object* deeper = c->find(path.substr(first.size() + 1))) return deeper;
    }
    return nullptr;
}

bool Object::isChildOf(const Object& other) const {
    for (const Object* o = this; o; o = o->parent_)
        if (o == &other) return true;
    return false;
}

}  // namespace engine
