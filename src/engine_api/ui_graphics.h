// UI graphics: images (colour, sprite, fill amount, opacity), texts on a canvas, and texts
// shown in the 3D scene on an object. Setting a text to a new value is traced.
#pragma once

#include <memory>
#include <string>

#include "engine_api/component.h"
#include "engine_api/math.h"
#include "engine_api/texture.h"
#include "engine_api/ui_canvas.h"

namespace engine::ui {

/// A sprite as the UI holds it: shared with whoever made it; null shows a plain colour.
using SpriteHandle = std::shared_ptr<const Sprite>;

/// Where a text sits in its rectangle (or, for 3D text, around its object's position).
enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

/// Something drawn on a canvas over its object's rectangle.
class Graphic : public Component {
public:
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }
    /// The colour's alpha, 0 (invisible) to 1 (opaque).
    float opacity() const { return color_.a; }
    /// Sets the alpha, clamped to 0..1 (NaN reads as 0).
    void setOpacity(float a);
    /// Whether taps that land on it stop here (and go to a button on it or its parents).
    /// An invisible graphic still blocks while this is on.
    bool raycastTarget = true;

private:
    Color color_{1, 1, 1, 1};
};

/// How an image is drawn.
enum class ImageType {
    Simple,  ///< the whole sprite over the whole rectangle
    Filled,  ///< only the part given by `fillAmount`, cut along `fillMethod`
};

/// The direction a filled image fills in.
enum class FillMethod { Horizontal, Vertical };

/// Which edge a filled image grows from.
enum class FillOrigin {
    LeftOrTop,      ///< left for horizontal fills, top for vertical ones
    RightOrBottom,  ///< right for horizontal fills, bottom for vertical ones
};

/// An image: a coloured rectangle, with a sprite when one is set. A panel is an object with
/// a rectangle and an image.
class Image : public Graphic {
public:
    /// The picture; null draws the colour alone.
    SpriteHandle sprite;
    /// Radius of rounded corners in canvas units (0: square); for a plain colour, not filled.
    float cornerRadius = 0;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = FillOrigin::LeftOrTop;

    /// The shown fraction of a filled image, 0..1 (1 when made).
    float fillAmount() const { return fillAmount_; }
    /// Sets the fraction, clamped to 0..1; NaN counts as 0.
    void setFillAmount(float amount);

    /// The part of `full` (this image's screen rectangle) that is drawn: all of it for a
    /// simple image, the filled part for a filled one.
    Rect visibleRect(const Rect& full) const;
    /// The matching part of the sprite, as fractions of it ((0, 0) top-left, (1, 1) bottom-right).
    Rect visibleUv() const;

private:
    float fillAmount_ = 1;
};

/// A text on a canvas, laid out in its object's rectangle.
class Text : public Graphic {
public:
    const std::string& text() const { return text_; }
    /// Sets the text; traced as {"ev":"text","obj":name,"text":...} when it differs (not
    /// while a scene or template copy is being built).
    void setText(std::string value);
    /// The font size in canvas units (scaled with the canvas); at least 1.
    int fontSize() const { return fontSize_; }
    void setFontSize(int size);
    TextAnchor alignment = TextAnchor::UpperLeft;

private:
    std::string text_;
    int fontSize_ = 14;
};

/// A text shown in the 3D scene at its object's position, facing along the object's forward
/// axis, drawn by the scene renderer (not on a canvas; it blocks no tap).
class Text3D : public Component {
public:
    const std::string& text() const { return text_; }
    /// Sets the text; traced as {"ev":"text","obj":name,"text":...} when it differs (not
    /// while a scene or template copy is being built).
    void setText(std::string value);
    /// Font size in font units; at least 1.
    int fontSize() const { return fontSize_; }
    void setFontSize(int size);
    /// World units per font unit, before the object's scale.
    float characterSize = 0.1f;
    Color color{1, 1, 1, 1};
    /// Which point of the text block sits at the object's position.
    TextAnchor anchor = TextAnchor::MiddleCenter;
    /// The widest the line may be, in the units of `characterSize` times the font size (before
    /// the object's scale): a longer text is drawn smaller until it fits. 0 sets no limit.
    float maxWidth = 0;

private:
    std::string text_;
    int fontSize_ = 32;
};

}  // namespace engine::ui
