// Sprite: a rectangle of a texture with a pivot, checked to lie inside its texture.
#include "engine_api/texture.h"

#include <cmath>

namespace engine {

// Builds sprites from a rectangle of a texture and turns that rectangle into texture coordinates.
// create() does the checking and whole() goes through it, so a sprite made by either has a texture
// and a rectangle inside it. uvMin() and uvMax() rely on this and divide by the texture's size
// with no checks of their own.
Sprite::Sprite(std::shared_ptr<Texture> texture, PixelRect rect, Vec2 pivot, float pixelsPerUnit)
    : texture_(std::move(texture)), rect_(rect), pivot_(pivot), pixelsPerUnit_(pixelsPerUnit) {}

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture> texture, PixelRect rect, Vec2 pivot,
                                       float pixelsPerUnit, std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return std::shared_ptr<Sprite>();
    };
    if (!texture) return fail("sprite without a texture");
    // NaN compares false with every number, so it would slip through the size and bounds tests
    // below; it has to be caught first.
    const bool finite = std::isfinite(rect.x) && std::isfinite(rect.y) && std::isfinite(rect.width) &&
                        std::isfinite(rect.height);
    if (!finite || rect.width < 1 || rect.height < 1) return fail("sprite rectangle must be at least 1x1 pixel");
    if (rect.x < 0 || rect.y < 0 || rect.x + rect.width > static_cast<float>(texture->width()) ||
        rect.y + rect.height > static_cast<float>(texture->height()))
        return fail("sprite rectangle reaches outside its " + std::to_string(texture->width()) + "x" +
                    std::to_string(texture->height()) + " texture");
    if (!std::isfinite(pivot.x) || !std::isfinite(pivot.y)) return fail("sprite pivot is not a number");
    if (!std::isfinite(pixelsPerUnit) || pixelsPerUnit <= 0) return fail("sprite pixels per unit must be positive");
    return std::shared_ptr<Sprite>(new Sprite(std::move(texture), rect, pivot, pixelsPerUnit));
}

std::shared_ptr<Sprite> Sprite::whole(std::shared_ptr<Texture> texture) {
    // create() refuses a null texture too, but the size is read before that call.
    if (!texture) return nullptr;
    const PixelRect rect{0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    return create(std::move(texture), rect);
}

// Pixels become fractions of the texture: x 64 in a texture 256 wide gives u 0.25, and with a
// width of 32 uvMax() gives 0.375.
Vec2 Sprite::uvMin() const {
    return {rect_.x / static_cast<float>(texture_->width()), rect_.y / static_cast<float>(texture_->height())};
}

Vec2 Sprite::uvMax() const {
    return {(rect_.x + rect_.width) / static_cast<float>(texture_->width()),
            (rect_.y + rect_.height) / static_cast<float>(texture_->height())};
}

}  // namespace engine
