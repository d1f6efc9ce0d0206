// A small RGB drawing surface for the demo promotion pictures: gradients and anti-aliased shapes
// drawn by their distance functions, and text set with SDL2_ttf; saved as JPEG.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace studio {

/// A colour with components from 0 to 1.
struct Colour {
    float r = 0, g = 0, b = 0;
    /// From 0xRRGGBB.
    static Colour hex(std::uint32_t rgb);
    /// This colour moved towards `other` by `t` (0: this, 1: other).
    Colour mix(Colour other, float t) const;
};

/// An axis-aligned rectangle in pixels.
struct Box {
    float x = 0, y = 0, w = 0, h = 0;
};

/// Text set in one font file; throws std::runtime_error when the font cannot be opened.
class PosterFont {
public:
    explicit PosterFont(std::filesystem::path file);
    ~PosterFont();
    PosterFont(const PosterFont&) = delete;
    PosterFont& operator=(const PosterFont&) = delete;

    /// Coverage (0 to 255) of `text` at `pixelSize`, row by row, with its width and height.
    struct Mask {
        int width = 0, height = 0;
        std::vector<std::uint8_t> coverage;
    };
    Mask render(std::string_view text, int pixelSize) const;
    /// The width of `text` at `pixelSize`.
    int width(std::string_view text, int pixelSize) const;

private:
    std::filesystem::path file_;
};

/// The picture being drawn.
class PosterCanvas {
public:
    PosterCanvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

    /// Top-to-bottom gradient over the whole picture.
    void verticalGradient(Colour top, Colour bottom);
    /// Fills where `distance(x, y)` (negative inside) is below 0, edges smoothed over a pixel,
    /// within `bounds`, blended with `opacity`.
    void fillShape(Box bounds, Colour colour, float opacity, const std::function<float(float, float)>& distance);
    void fillEllipse(float cx, float cy, float rx, float ry, Colour colour, float opacity = 1);
    void fillRoundedBox(Box box, float radius, Colour colour, float opacity = 1);
    /// A line from (x0, y0) to (x1, y1) with round ends.
    void fillLine(float x0, float y0, float x1, float y1, float thickness, Colour colour, float opacity = 1);
    /// Thin rising diagonal stripes over the whole picture, `period` pixels apart.
    void diagonalStripes(float period, float thickness, Colour colour, float opacity);
    /// Everything outside a rounded box of the whole picture becomes `outside`.
    void roundCorners(float radius, Colour outside);

    /// `text` centred on (cx, cy) at the largest size up to `maxSize` whose width fits `maxWidth`,
    /// with a soft shadow; returns the size used.
    int centredText(const PosterFont& font, std::string_view text, float cx, float cy, float maxWidth, int maxSize,
                    Colour colour, bool shadow = true);

    /// Writes the picture as a JPEG; throws std::runtime_error on failure.
    void saveJpeg(const std::filesystem::path& file, int quality = 88) const;

private:
    void blend(int x, int y, Colour colour, float alpha);

    int width_, height_;
    std::vector<Colour> pixels_;
};

}  // namespace studio
