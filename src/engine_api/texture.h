// Pictures: textures made from RGBA pixels or decoded from image files, and 2D sprites over a
// rectangle of a texture. Decoding is a backend's job, behind ImageDecoder (platform/image_decoder.h).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine_api/math.h"
#include "platform/image_decoder.h"

namespace engine {

inline Color Rgba8::toColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

/// How texture coordinates outside 0..1 are read.
enum class TextureWrap {
    /// The picture repeats (tiled track surfaces).
    Repeat,
    /// The edge pixels extend outwards.
    Clamp,
};

/// How a texture is sampled between pixels.
enum class TextureFilter {
    /// Nearest pixel.
    Point,
    /// Linear blend of the four nearest pixels.
    Bilinear,
};

/// A picture in memory: width × height RGBA pixels. Pixel (0, 0) is the bottom-left corner,
/// matching texture coordinate (0, 0); rows are stored bottom row first.
///
/// An opaque picture decoded from a file is held as three bytes a pixel (`holdsRgb`) until its
/// pixels are read whole or changed; from then on it holds them as RGBA. Every pixel reads the
/// same either way.
///
/// A renderer uploads a texture when it first draws it and again whenever `revision()` has
/// changed since. Once uploaded, the GPU's copy is the one drawn, so the renderer lets go of the
/// pixels in memory (`releasePixels`) unless the texture keeps them (`setKeepsPixels`): code that
/// reads or changes a texture's pixels after it is first drawn marks it so.
class Texture {
public:
    /// The largest width or height a texture may have.
    static constexpr int kMaxSize = 8192;

    /// A texture of `width` × `height` pixels (bottom row first). Returns null, with a reason in
    /// `error` when given, when a side is below 1 or above `kMaxSize` or the pixel count does not
    /// match.
    static std::shared_ptr<Texture> create(int width, int height, std::vector<Rgba8> pixels,
                                           std::string* error = nullptr);
    /// A texture of one colour; null (with a reason) for a size `create` would refuse.
    static std::shared_ptr<Texture> filled(int width, int height, Rgba8 colour, std::string* error = nullptr);
    /// Decodes a picture file with `decoder` and flips it into a texture. Returns null, with a
    /// reason in `error`, when decoding fails or the decoder's result is inconsistent.
    static std::shared_ptr<Texture> decode(ImageDecoder& decoder, std::span<const std::uint8_t> bytes,
                                           std::string* error = nullptr);
    /// The same, with the picture shrunk to `fit` as it is decoded.
    static std::shared_ptr<Texture> decode(ImageDecoder& decoder, std::span<const std::uint8_t> bytes, PictureFit fit,
                                           std::string* error = nullptr);

    /// A new texture with the same size and pixels (and name, wrap and filter).
    std::shared_ptr<Texture> clone() const;

    /// Width in pixels.
    int width() const { return width_; }
    /// Height in pixels.
    int height() const { return height_; }
    /// All pixels, bottom row first, left to right; empty once released. A texture held as RGB
    /// is turned into RGBA by this call.
    const std::vector<Rgba8>& pixels() const;
    /// The pixel at (x, y) from the bottom-left; coordinates outside the picture are clamped to
    /// its edge. Transparent black once the pixels are released.
    Rgba8 getPixel(int x, int y) const;
    /// Sets the pixel at (x, y); coordinates outside the picture, or any once the pixels are
    /// released, are ignored.
    void setPixel(int x, int y, Rgba8 colour);
    /// Replaces every pixel (holding them again after a release); returns false and changes
    /// nothing when the count is not width × height.
    bool setPixels(std::vector<Rgba8> pixels);

    /// True while the pixels are in memory (from creation until `releasePixels`).
    bool holdsPixels() const { return !released_; }
    /// Whether the pixels stay in memory after the renderer has uploaded them. Default false.
    bool keepsPixels() const { return keepsPixels_; }
    /// Marks a texture whose pixels are read or changed after it is first drawn.
    void setKeepsPixels(bool keep) { keepsPixels_ = keep; }
    /// Frees the pixels in memory, for a renderer that holds its own copy; does nothing for a
    /// texture that keeps them. Size, name, wrap, filter and revision stay.
    void releasePixels() const;
    /// The pixels, for a new texture made from this one: moved out (and this texture released)
    /// unless it keeps them, copied when it does; empty once released.
    std::vector<Rgba8> takePixels() const;
    /// A new texture (default name, wrap and filter) with this one's size and pixels, taken
    /// over as `takePixels` takes them but in the form they are held in (RGB stays RGB).
    std::shared_ptr<Texture> takeOver() const;

    /// True while the pixels are held as three bytes each (an opaque decoded picture).
    bool holdsRgb() const { return !rgb_.empty(); }
    /// The bytes the pixels take in memory now.
    std::size_t pixelBytes() const { return rgb_.size() + pixels_.size() * sizeof(Rgba8); }

    /// Changes each time the pixels change (starts at 1).
    std::uint64_t revision() const { return revision_; }

    /// A label for logs and the renderer's caches.
    const std::string& name() const { return name_; }
    /// Sets the label.
    void setName(std::string n) { name_ = std::move(n); }
    /// How coordinates outside 0..1 are read. Default Repeat.
    TextureWrap wrap() const { return wrap_; }
    /// Sets the wrap mode.
    void setWrap(TextureWrap w) { wrap_ = w; }
    /// How the texture is sampled. Default Bilinear.
    TextureFilter filter() const { return filter_; }
    /// Sets the filter.
    void setFilter(TextureFilter f) { filter_ = f; }

private:
    Texture(int width, int height, std::vector<Rgba8> pixels);
    // Turns RGB pixels into RGBA ones (for a reader or writer of the whole picture).
    void expandRgb() const;
    int width_;
    int height_;
    // Mutable: letting go of the pixels is the renderer's business, done through the const
    // textures it draws, and so is widening RGB to RGBA for the first reader of all of them;
    // no pixel's value changes.
    mutable std::vector<Rgba8> pixels_;
    mutable std::vector<std::uint8_t> rgb_;  // width × height × 3 while held so; pixels_ empty then
    mutable bool released_ = false;
    bool keepsPixels_ = false;
    std::uint64_t revision_ = 1;
    std::string name_ = "Texture";
    TextureWrap wrap_ = TextureWrap::Repeat;
    TextureFilter filter_ = TextureFilter::Bilinear;
};

/// A rectangle in pixels of a texture, measured from its bottom-left corner.
struct PixelRect {
    /// Left edge in pixels.
    float x = 0;
    /// Bottom edge in pixels.
    float y = 0;
    /// Width in pixels.
    float width = 0;
    /// Height in pixels.
    float height = 0;
    /// Field-by-field equality.
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

/// A 2D picture for the user interface: a rectangle of a texture with a pivot.
class Sprite {
public:
    /// A sprite over `rect` of `texture` with `pivot` given as a fraction of the rectangle
    /// ((0.5, 0.5) is its centre). Returns null, with a reason in `error`, for a null texture, a
    /// rectangle with a size below 1 pixel or reaching outside the texture, a non-finite pivot or
    /// `pixelsPerUnit` that is not positive.
    static std::shared_ptr<Sprite> create(std::shared_ptr<Texture> texture, PixelRect rect, Vec2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100, std::string* error = nullptr);
    /// A sprite over the whole texture with its pivot at the centre; null for a null texture.
    static std::shared_ptr<Sprite> whole(std::shared_ptr<Texture> texture);

    /// The texture the sprite reads from.
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    /// The rectangle in pixels of the texture.
    PixelRect rect() const { return rect_; }
    /// The pivot as a fraction of the rectangle, from its bottom-left.
    Vec2 pivot() const { return pivot_; }
    /// The pivot in pixels from the rectangle's bottom-left.
    Vec2 pivotPixels() const { return {pivot_.x * rect_.width, pivot_.y * rect_.height}; }
    /// Pixels of the texture per world unit, when the sprite is shown in the scene.
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    /// Texture coordinates of the rectangle's bottom-left corner.
    Vec2 uvMin() const;
    /// Texture coordinates of the rectangle's top-right corner.
    Vec2 uvMax() const;

    /// A label for logs.
    const std::string& name() const { return name_; }
    /// Sets the label.
    void setName(std::string n) { name_ = std::move(n); }

private:
    Sprite(std::shared_ptr<Texture> texture, PixelRect rect, Vec2 pivot, float pixelsPerUnit);
    std::shared_ptr<Texture> texture_;
    PixelRect rect_;
    Vec2 pivot_;
    float pixelsPerUnit_;
    std::string name_ = "Sprite";
};

}  // namespace engine
