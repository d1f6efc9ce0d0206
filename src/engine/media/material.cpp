// Material: named colours, textures with tiling and offset, numbers, and the drawing flags.
#include "engine_api/material.h"

#include <cmath>

namespace engine {

namespace {
// Stores named colours, texture slots and numbers beside the drawing flags, and raises revision_
// with each accepted change, so a different revision tells that a setter ran. Lookups use find and
// return a default for a missing name, so reading adds no entry. Non-finite scales, offsets and
// numbers are ignored and leave the revision as it was.
bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}  // namespace

Material::Material(std::string name) : name_(std::move(name)) {}

void Material::setBlendMode(BlendMode b) {
    blend_ = b;
    // Counts even when the mode is the same as before; the setters do not compare values.
    ++revision_;
}

void Material::setCullMode(CullMode c) {
    cull_ = c;
    ++revision_;
}

void Material::setLit(bool on) {
    lit_ = on;
    ++revision_;
}

Color Material::getColor(const std::string& property) const {
    auto it = colors_.find(property);
    return it == colors_.end() ? Color{} : it->second;
}

void Material::setColor(const std::string& property, Color c) {
    colors_[property] = c;
    ++revision_;
}

std::shared_ptr<Texture> Material::getTexture(const std::string& property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : it->second.texture;
}

void Material::setTexture(const std::string& property, std::shared_ptr<Texture> t) {
    // Creates the slot if needed and leaves its scale and offset alone, so texture, scale and
    // offset can be set in any order.
    textures_[property].texture = std::move(t);
    ++revision_;
}

Vec2 Material::getTextureScale(const std::string& property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? Vec2{1, 1} : it->second.scale;
}

void Material::setTextureScale(const std::string& property, Vec2 scale) {
    if (!finite(scale)) return;
    textures_[property].scale = scale;
    ++revision_;
}

Vec2 Material::getTextureOffset(const std::string& property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? Vec2{0, 0} : it->second.offset;
}

void Material::setTextureOffset(const std::string& property, Vec2 offset) {
    if (!finite(offset)) return;
    textures_[property].offset = offset;
    ++revision_;
}

Vec2 Material::transformUv(const std::string& property, Vec2 uv) const {
    const Vec2 s = getTextureScale(property), o = getTextureOffset(property);
    // Scale comes before offset: uv.x 0.5 with scale 2 and offset 0.25 gives 1.25. An unknown
    // property has scale 1 and offset 0, so uv passes through unchanged.
    return {uv.x * s.x + o.x, uv.y * s.y + o.y};
}

float Material::getFloat(const std::string& property, float fallback) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? fallback : it->second;
}

void Material::setFloat(const std::string& property, float value) {
    if (!std::isfinite(value)) return;
    floats_[property] = value;
    ++revision_;
}

}  // namespace engine
