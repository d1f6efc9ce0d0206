// The object registry: slots in creation order, holes closed at the end of a frame once they are
// many, linear queries (the game asks for a handful of objects at scene start, never per frame).
#include "engine/object_registry.h"

namespace engine {

Object& ObjectRegistry::add(std::unique_ptr<Object> o) {
    Object& ref = *o;
    ref.slotIndex_ = objects_.size();
    objects_.push_back(std::move(o));
    return ref;
}

std::unique_ptr<Object> ObjectRegistry::release(Object& o) {
    ++holes_;
    return std::move(objects_[o.slotIndex_]);
}

void ObjectRegistry::compact() {
    constexpr std::size_t kShare = 8;  // holes are closed once they are 1/kShare of the slots
    if (holes_ == 0 || holes_ * kShare < objects_.size()) return;
    std::size_t w = 0;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        if (!objects_[i]) continue;
        objects_[w] = std::move(objects_[i]);
        objects_[w]->slotIndex_ = w;
        ++w;
    }
    objects_.resize(w);
    holes_ = 0;
}

std::vector<Object*> ObjectRegistry::all() const {
    std::vector<Object*> out;
    for (auto& o : objects_)
        if (o) out.push_back(o.get());
    return out;
}

std::vector<Ref<Object>> ObjectRegistry::roots(bool withPersistent) const {
    std::vector<Ref<Object>> out;
    for (auto& o : objects_)
        if (o && !o->parent() && (withPersistent || !o->persistent())) out.emplace_back(o.get());
    return out;
}

Object* ObjectRegistry::findWithTag(const std::string& tag) const {
    for (auto& o : objects_)
        if (o && o->activeInHierarchy() && o->tag() == tag) return o.get();
    return nullptr;
}

std::vector<Object*> ObjectRegistry::findAllWithTag(const std::string& tag) const {
    std::vector<Object*> out;
    for (auto& o : objects_)
        if (o && o->activeInHierarchy() && o->tag() == tag) out.push_back(o.get());
    return out;
}

Object* ObjectRegistry::find(const std::string& name) const {
    for (auto& o : objects_)
        if (o && o->activeInHierarchy() && o->name() == name) return o.get();
    return nullptr;
}

}  // namespace engine
