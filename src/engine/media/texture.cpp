// Texture: RGBA pixels in memory, bottom row first, made from pixels or a decoded picture.
#include "engine_api/texture.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Makes textures from checked pixel data and manages how long that data stays in memory. Pixels
// live either in pixels_ or, for pictures decoded without alpha, packed in rgb_ at three bytes
// each; expandRgb() turns the second form into the first when a caller needs Rgba8 values. Const
// methods may convert or give away this storage, and released_ records that it is gone. Edits
// through setPixel() and setPixels() raise revision_, while conversion and release leave it alone.
bool sizeIsValid(int width, int height, std::string* error) {
    if (width < 1 || height < 1 || width > Texture::kMaxSize || height > Texture::kMaxSize) {
        if (error)
            *error = "texture size " + std::to_string(width) + "x" + std::to_string(height) + " is outside 1.." +
                     std::to_string(Texture::kMaxSize);
        return false;
    }
    return true;
}

// Maps 0..1 to 0..255, rounding to nearest: 0.5 gives 127.5, which becomes 128. Infinities and NaN
// give 0, so positive infinity does not end up as 255.
std::uint8_t toByte(float v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

Rgba8 Rgba8::fromColor(Color c) { return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)}; }

Texture::Texture(int width, int height, std::vector<Rgba8> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {}

std::shared_ptr<Texture> Texture::create(int width, int height, std::vector<Rgba8> pixels, std::string* error) {
    if (!sizeIsValid(width, height, error)) return nullptr;
    const std::size_t expected = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // getPixel() and setPixel() index by width and height alone, so the vector must hold exactly
    // that many entries.
    if (pixels.size() != expected) {
        if (error)
            *error = "texture of " + std::to_string(width) + "x" + std::to_string(height) + " needs " +
                     std::to_string(expected) + " pixels, got " + std::to_string(pixels.size());
        return nullptr;
    }
    return std::shared_ptr<Texture>(new Texture(width, height, std::move(pixels)));
}

std::shared_ptr<Texture> Texture::filled(int width, int height, Rgba8 colour, std::string* error) {
    // Checked before the vector is built, because a negative size cast to size_t would ask for an
    // enormous allocation.
    if (!sizeIsValid(width, height, error)) return nullptr;
    return create(width, height,
                  std::vector<Rgba8>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), colour), error);
}

std::shared_ptr<Texture> Texture::decode(ImageDecoder& decoder, std::span<const std::uint8_t> bytes,
                                         std::string* error) {
    return decode(decoder, bytes, PictureFit{}, error);
}

std::shared_ptr<Texture> Texture::decode(ImageDecoder& decoder, std::span<const std::uint8_t> bytes, PictureFit fit,
                                         std::string* error) {
    DecodedImage image;
    std::string reason;
    // Stays false when the decoder throws, so an exception and a plain refusal leave through the
    // same error path.
    bool ok = false;
    try {
        ok = decoder.decodeToFit(bytes, fit, image, &reason);
    } catch (const std::exception& e) {
        reason = e.what();
    } catch (...) {
        reason = "decoder failed";
    }
    if (!ok) {
        if (error) *error = reason.empty() ? "picture could not be decoded" : reason;
        return nullptr;
    }
    if (!sizeIsValid(image.width, image.height, error)) return nullptr;
    // A fit below 1 counts as 1 here, since no picture can be smaller than one pixel.
    if (image.width > std::max(fit.maxWidth, 1) || image.height > std::max(fit.maxHeight, 1)) {
        if (error)
            *error = "decoder returned " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                     " for a fit of " + std::to_string(fit.maxWidth) + "x" + std::to_string(fit.maxHeight);
        return nullptr;
    }
    const std::size_t w = static_cast<std::size_t>(image.width), h = static_cast<std::size_t>(image.height);
    // The packed form is used only when the decoder filled rgb alone; if both are filled, pixels
    // wins and rgb is dropped.
    if (!image.rgb.empty() && image.pixels.empty()) {
        if (image.rgb.size() != w * h * 3) {
            if (error) *error = "decoder returned " + std::to_string(image.rgb.size()) + " RGB bytes for " +
                                std::to_string(w) + "x" + std::to_string(h);
            return nullptr;
        }
        const std::size_t row = w * 3;
        // Flips the picture vertically by swapping whole rows from the outside in. With 5 rows, 0
        // swaps with 4 and 1 with 3, and row 2 stays. The height is at least 1 by now, so h - 1
        // cannot wrap around.
        for (std::size_t top = 0, bottom = h - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(image.rgb.begin() + static_cast<std::ptrdiff_t>(top * row),
                             image.rgb.begin() + static_cast<std::ptrdiff_t>((top + 1) * row),
                             image.rgb.begin() + static_cast<std::ptrdiff_t>(bottom * row));
        // Goes straight to the constructor, as create() would refuse the empty pixel vector; the
        // sizes were checked above.
        auto texture = std::shared_ptr<Texture>(new Texture(image.width, image.height, {}));
        texture->rgb_ = std::move(image.rgb);
        return texture;
    }
    if (image.pixels.size() != w * h) {
        if (error) *error = "decoder returned " + std::to_string(image.pixels.size()) + " pixels for " +
                            std::to_string(w) + "x" + std::to_string(h);
        return nullptr;
    }
    // Files store the top row first; textures keep the bottom row first, like texture coordinates.
    // The rows are swapped in place, so the decoded pixels are held once.
    for (std::size_t top = 0, bottom = h - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(image.pixels.begin() + static_cast<std::ptrdiff_t>(top * w),
                         image.pixels.begin() + static_cast<std::ptrdiff_t>((top + 1) * w),
                         image.pixels.begin() + static_cast<std::ptrdiff_t>(bottom * w));
    return create(image.width, image.height, std::move(image.pixels), error);
}

// Copies the storage in its present form, so a packed texture stays packed and a released one
// gives a released clone.
std::shared_ptr<Texture> Texture::clone() const {
    auto copy = std::shared_ptr<Texture>(new Texture(width_, height_, pixels_));
    copy->rgb_ = rgb_;
    copy->released_ = released_;
    copy->keepsPixels_ = keepsPixels_;
    copy->name_ = name_;
    copy->wrap_ = wrap_;
    copy->filter_ = filter_;
    return copy;
}

const std::vector<Rgba8>& Texture::pixels() const {
    expandRgb();
    return pixels_;
}

// Does nothing once the texture is in the wide form. Afterwards rgb_ is empty, which is how the
// other methods tell which form is in use.
void Texture::expandRgb() const {
    if (rgb_.empty()) return;
    std::vector<Rgba8> wide(rgb_.size() / 3);
    for (std::size_t i = 0; i < wide.size(); ++i) wide[i] = {rgb_[i * 3], rgb_[i * 3 + 1], rgb_[i * 3 + 2], 255};
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<std::uint8_t>().swap(rgb_);
    pixels_ = std::move(wide);
}

Rgba8 Texture::getPixel(int x, int y) const {
    if (released_) return {0, 0, 0, 0};
    // Coordinates outside the texture read the nearest edge pixel, whereas setPixel() ignores
    // them. In a texture 4 wide, (1, 2) is entry 2 * 4 + 1 = 9.
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    if (!rgb_.empty()) return {rgb_[at * 3], rgb_[at * 3 + 1], rgb_[at * 3 + 2], 255};
    return pixels_[at];
}

void Texture::setPixel(int x, int y, Rgba8 colour) {
    if (released_ || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // A packed texture has no alpha to write to, so the first edit widens it for good.
    expandRgb();
    pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] = colour;
    ++revision_;
}

bool Texture::setPixels(std::vector<Rgba8> pixels) {
    // A wrong count changes nothing. A right one replaces either form and also brings a released
    // texture back to life.
    if (pixels.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) return false;
    pixels_ = std::move(pixels);
    std::vector<std::uint8_t>().swap(rgb_);
    released_ = false;
    ++revision_;
    return true;
}

std::vector<Rgba8> Texture::takePixels() const {
    expandRgb();
    // A texture that keeps its pixels hands out a copy. A released one returns its empty vector.
    if (keepsPixels_ || released_) return pixels_;
    std::vector<Rgba8> taken = std::move(pixels_);
    std::vector<Rgba8>().swap(pixels_);
    // Set together with the move, so that getPixel() answers transparent black instead of indexing
    // an empty vector.
    released_ = true;
    return taken;
}

std::shared_ptr<Texture> Texture::takeOver() const {
    // The wide form goes through takePixels(), which copies or moves by the same keepsPixels_ rule
    // as the packed branch below. For a released texture the empty vector fails the size check and
    // the result is null.
    if (rgb_.empty()) return create(width_, height_, takePixels());
    auto copy = std::shared_ptr<Texture>(new Texture(width_, height_, {}));
    if (keepsPixels_) {
        copy->rgb_ = rgb_;
    } else {
        copy->rgb_ = std::move(rgb_);
        std::vector<std::uint8_t>().swap(rgb_);
        released_ = true;
    }
    return copy;
}

void Texture::releasePixels() const {
    // keepsPixels_ overrides the request: such a texture holds on to its data.
    if (keepsPixels_ || released_) return;
    std::vector<Rgba8>().swap(pixels_);
    std::vector<std::uint8_t>().swap(rgb_);
    released_ = true;
}

}  // namespace engine
