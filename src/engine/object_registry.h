// The world's objects in creation order, and the queries over them (by tag, by name, roots).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine_api/object.h"
#include "engine_api/ref.h"

namespace engine {

/// Owns every object of a world. A removed object leaves a hole, so that positions stay valid while
/// a phase walks the list; `compact()` at the end of a frame closes the holes once they are many.
class ObjectRegistry {
public:
    /// Takes `o` at the end of the list.
    Object& add(std::unique_ptr<Object> o);
    /// Takes `o` out of its slot (the hole stays until compact()); the caller frees it.
    std::unique_ptr<Object> release(Object& o);
    /// Closes the holes left by releases once they are an eighth of the slots or more: each close
    /// moves every later object, so one removal a frame from a long list would cost a pass over
    /// the list every frame. Fewer holes stay until more objects go.
    void compact();

    /// Every slot, in creation order; a released object's slot is null until compact() closes it.
    const std::vector<std::unique_ptr<Object>>& slots() const { return objects_; }
    /// Every live object, in creation order.
    std::vector<Object*> all() const;
    /// The root objects, kept ones (dontDestroyOnLoad) only when `withPersistent`.
    std::vector<Ref<Object>> roots(bool withPersistent) const;

    /// The first active object with the tag, in creation order; null when there is none.
    Object* findWithTag(const std::string& tag) const;
    std::vector<Object*> findAllWithTag(const std::string& tag) const;
    /// The first active object with the name.
    Object* find(const std::string& name) const;

private:
    std::vector<std::unique_ptr<Object>> objects_;
    std::size_t holes_ = 0;
};

}  // namespace engine
