// Materials: how a surface looks: a colour, textures by property name ("_MainTex" is the main
// one) with tiling and offset per texture property, named numbers, and how it is drawn (blending,
// which faces, lit or not), stated where the material is made.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine_api/math.h"
#include "engine_api/texture.h"

namespace engine {

/// How a surface combines with what is already drawn behind it.
enum class BlendMode {
    /// Covers what is behind and hides what is farther away; the colour's alpha is not used.
    Opaque,
    /// Mixed with what is behind by the colour's alpha (glass, fading things); drawn after the
    /// opaque surfaces, farthest first, and hides nothing behind it.
    Alpha,
    /// Adds its colour, times its alpha, to what is behind (glows, sparks); drawn like Alpha.
    Additive,
};

/// Which faces of a surface are drawn.
enum class CullMode {
    /// Only the faces turned towards the camera: for closed meshes.
    Back,
    /// Both faces: for flat cards and open shapes seen from either side.
    Off,
};

/// A surface description shared by renderers. Change a shared material and every renderer that
/// uses it changes; `Renderer::material()` gives a renderer a copy of its own.
class Material {
public:
    /// The property name of the main texture.
    static constexpr const char* kMainTex = "_MainTex";
    /// The property name of the main colour.
    static constexpr const char* kColor = "_Color";
    /// The number property for the shine of the key light's highlight, 0 (matte) to 1.
    static constexpr const char* kGlossiness = "_Glossiness";
    /// The shine of a material that never set "_Glossiness".
    static constexpr float kDefaultGlossiness = 0.3f;

    /// A white, opaque, lit material without textures, drawn from the front only, named `name`.
    explicit Material(std::string name = "Material");

    /// A copy with the same drawing flags, colours, textures (shared), tilings and numbers.
    std::shared_ptr<Material> clone() const { return std::make_shared<Material>(*this); }

    /// The material's label.
    const std::string& name() const { return name_; }
    /// Sets the label.
    void setName(std::string n) { name_ = std::move(n); }

    /// How the surface combines with what is behind it. Default Opaque.
    BlendMode blendMode() const { return blend_; }
    /// Sets the blending.
    void setBlendMode(BlendMode b);
    /// Which faces are drawn. Default Back.
    CullMode cullMode() const { return cull_; }
    /// Sets which faces are drawn.
    void setCullMode(CullMode c);
    /// True when lights shade the surface; false draws its colour and texture as they are
    /// (signs, backdrops). Default true. Only opaque, lit surfaces cast shadows.
    bool lit() const { return lit_; }
    /// Sets whether lights shade the surface.
    void setLit(bool on);

    /// The main colour ("_Color"); white by default.
    Color color() const { return getColor(kColor); }
    /// Sets the main colour.
    void setColor(Color c) { setColor(kColor, c); }
    /// A colour property; white when it was never set.
    Color getColor(const std::string& property) const;
    /// Sets a colour property.
    void setColor(const std::string& property, Color c);

    /// The main texture ("_MainTex"); null when none is set.
    std::shared_ptr<Texture> mainTexture() const { return getTexture(kMainTex); }
    /// Sets the main texture (null removes it).
    void setMainTexture(std::shared_ptr<Texture> t) { setTexture(kMainTex, std::move(t)); }
    /// A texture property; null when it is not set.
    std::shared_ptr<Texture> getTexture(const std::string& property) const;
    /// Sets a texture property (null removes the texture but keeps its tiling and offset).
    void setTexture(const std::string& property, std::shared_ptr<Texture> t);
    /// True when the texture property holds a texture.
    bool hasTexture(const std::string& property) const { return getTexture(property) != nullptr; }

    /// Tiling of a texture property: how many times the texture repeats across the surface;
    /// (1, 1) when never set.
    Vec2 getTextureScale(const std::string& property) const;
    /// Sets the tiling of a texture property; non-finite components are ignored.
    void setTextureScale(const std::string& property, Vec2 scale);
    /// Offset of a texture property in texture coordinates; (0, 0) when never set.
    Vec2 getTextureOffset(const std::string& property) const;
    /// Sets the offset of a texture property; non-finite components are ignored.
    void setTextureOffset(const std::string& property, Vec2 offset);
    /// Tiling of the main texture.
    Vec2 mainTextureScale() const { return getTextureScale(kMainTex); }
    /// Sets the tiling of the main texture.
    void setMainTextureScale(Vec2 s) { setTextureScale(kMainTex, s); }
    /// Offset of the main texture.
    Vec2 mainTextureOffset() const { return getTextureOffset(kMainTex); }
    /// Sets the offset of the main texture.
    void setMainTextureOffset(Vec2 o) { setTextureOffset(kMainTex, o); }
    /// Maps a mesh texture coordinate through the tiling and offset of `property`:
    /// uv × scale + offset.
    Vec2 transformUv(const std::string& property, Vec2 uv) const;

    /// A number property ("_Glossiness", ...); `fallback` when it was never set.
    float getFloat(const std::string& property, float fallback = 0) const;
    /// Sets a number property; non-finite values are ignored.
    void setFloat(const std::string& property, float value);

    /// Changes each time any property changes (starts at 1), for renderers that cache.
    std::uint64_t revision() const { return revision_; }

private:
    struct TextureSlot {
        std::shared_ptr<Texture> texture;
        Vec2 scale{1, 1};
        Vec2 offset{0, 0};
    };
    std::string name_;
    BlendMode blend_ = BlendMode::Opaque;
    CullMode cull_ = CullMode::Back;
    bool lit_ = true;
    std::map<std::string, Color> colors_;
    std::map<std::string, TextureSlot> textures_;
    std::map<std::string, float> floats_;
    std::uint64_t revision_ = 1;
};

}  // namespace engine
