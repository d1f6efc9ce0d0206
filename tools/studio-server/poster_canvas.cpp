// PosterCanvas and PosterFont: shapes by distance functions with one-pixel smoothing, text
// coverage from SDL2_ttf, JPEG output from stb_image_write.
#include "poster_canvas.h"

#include <SDL_ttf.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>

namespace studio {

namespace {

// Paints pictures in memory as floating-point RGB and converts them to 8 bits when saving.
// Ellipses, boxes and lines supply a signed distance, negative inside, which fillShape turns into
// edge coverage; stripes do the same sum themselves. Text arrives from PosterFont as a coverage
// mask. All of these end in blend, which mixes into what is already there, so the order of calls
// decides what lies on top.
struct FontCloser {
    void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
};
using FontHandle = std::unique_ptr<TTF_Font, FontCloser>;

FontHandle openFont(const std::filesystem::path& file, int pixelSize) {
    FontHandle font(TTF_OpenFont(file.c_str(), pixelSize));
    if (!font) throw std::runtime_error("cannot open font " + file.string() + ": " + TTF_GetError());
    return font;
}

// Measures to a box shrunk by the radius, then subtracts the radius to round its corners. For a
// 100x50 box at the origin with radius 10, the point (100, 25) gives qx 10 and qy -15, so the
// distance is 10 - 10 = 0, on the edge; the centre gives -15 - 10 = -25.
float roundedBoxDistance(float x, float y, Box box, float radius) {
    const float cx = box.x + box.w / 2, cy = box.y + box.h / 2;
    const float qx = std::abs(x - cx) - (box.w / 2 - radius);
    const float qy = std::abs(y - cy) - (box.h / 2 - radius);
    return std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - radius;
}

}  // namespace

Colour Colour::hex(std::uint32_t rgb) {
    return {((rgb >> 16) & 0xff) / 255.f, ((rgb >> 8) & 0xff) / 255.f, (rgb & 0xff) / 255.f};
}

Colour Colour::mix(Colour other, float t) const {
    return {r + (other.r - r) * t, g + (other.g - g) * t, b + (other.b - b) * t};
}

PosterFont::PosterFont(std::filesystem::path file) : file_(std::move(file)) {
    if (TTF_Init() != 0) throw std::runtime_error(std::string("cannot start SDL2_ttf: ") + TTF_GetError());
    try {
        // A trial opening, closed at once, so that a bad font file fails here and not at the first
        // text. The destructor does not run when a constructor throws, hence the TTF_Quit in the
        // handler.
        openFont(file_, 12);
    } catch (...) {
        TTF_Quit();
        throw;
    }
}

PosterFont::~PosterFont() { TTF_Quit(); }

int PosterFont::width(std::string_view text, int pixelSize) const {
    const auto font = openFont(file_, pixelSize);
    int w = 0, h = 0;
    // A string_view need not end in a null character, which SDL2_ttf expects, so the text is
    // copied first.
    const std::string owned(text);
    // A failed measurement counts as width 0, which centredText takes as fitting.
    if (TTF_SizeUTF8(font.get(), owned.c_str(), &w, &h) != 0) return 0;
    return w;
}

PosterFont::Mask PosterFont::render(std::string_view text, int pixelSize) const {
    const auto font = openFont(file_, pixelSize);
    const std::string owned(text);
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font.get(), owned.c_str(), SDL_Color{255, 255, 255, 255});
    if (surface == nullptr) throw std::runtime_error(std::string("cannot set text: ") + TTF_GetError());
    Mask mask{surface->w, surface->h, std::vector<std::uint8_t>(static_cast<std::size_t>(surface->w) * surface->h)};
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
        // The pitch is in bytes and may include padding, so rows are stepped by pitch / 4 pixels,
        // not by the width.
        const auto* row = static_cast<const std::uint32_t*>(surface->pixels) + y * (surface->pitch / 4);
        for (int x = 0; x < surface->w; ++x) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(row[x], surface->format, &r, &g, &b, &a);
            mask.coverage[static_cast<std::size_t>(y) * surface->w + x] = a;
        }
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return mask;
}

PosterCanvas::PosterCanvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height) {}

void PosterCanvas::blend(int x, int y, Colour colour, float alpha) {
    // Clipping here lets text and its shadow run over the canvas edge without checks of their own.
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || alpha <= 0) return;
    Colour& pixel = pixels_[static_cast<std::size_t>(y) * width_ + x];
    pixel = pixel.mix(colour, std::min(alpha, 1.f));
}

void PosterCanvas::verticalGradient(Colour top, Colour bottom) {
    for (int y = 0; y < height_; ++y) {
        // The first row gets exactly the top colour and the last exactly the bottom one; the max
        // keeps a canvas one row high from dividing by zero.
        const Colour row = top.mix(bottom, static_cast<float>(y) / std::max(1, height_ - 1));
        std::fill_n(pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_, width_, row);
    }
}

void PosterCanvas::fillShape(Box bounds, Colour colour, float opacity,
                             const std::function<float(float, float)>& distance) {
    // The bounds must enclose the shape, as nothing beyond them is painted. They grow by a pixel
    // for the soft edge and are cut to the canvas; a shape wholly outside leaves an empty range
    // and the loops do not run.
    const int x0 = std::max(0, static_cast<int>(std::floor(bounds.x - 1)));
    const int y0 = std::max(0, static_cast<int>(std::floor(bounds.y - 1)));
    const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(bounds.x + bounds.w + 1)));
    const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(bounds.y + bounds.h + 1)));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const float d = distance(x + 0.5f, y + 0.5f);
            // The distance is taken at the pixel's centre: -0.5 or less is full coverage, 0 is
            // half, 0.5 or more is none. A distance of 0.2 at opacity 0.5 thus blends 0.15.
            blend(x, y, colour, std::clamp(0.5f - d, 0.f, 1.f) * opacity);
        }
    }
}

void PosterCanvas::fillEllipse(float cx, float cy, float rx, float ry, Colour colour, float opacity) {
    fillShape({cx - rx, cy - ry, 2 * rx, 2 * ry}, colour, opacity, [=](float x, float y) {
        // Scaled circle distance: exact enough for the smoothing of an edge.
        const float k = std::hypot((x - cx) / rx, (y - cy) / ry);
        return (k - 1) * std::min(rx, ry);
    });
}

void PosterCanvas::fillRoundedBox(Box box, float radius, Colour colour, float opacity) {
    // A radius over half the shorter side would make the inner box negative; a 100x30 box with
    // radius 20 gets 15, giving semicircular ends.
    radius = std::min({radius, box.w / 2, box.h / 2});
    fillShape(box, colour, opacity, [=](float x, float y) { return roundedBoxDistance(x, y, box, radius); });
}

void PosterCanvas::fillLine(float x0, float y0, float x1, float y1, float thickness, Colour colour, float opacity) {
    const float r = thickness / 2;
    const Box bounds{std::min(x0, x1) - r, std::min(y0, y1) - r, std::abs(x1 - x0) + thickness,
                     std::abs(y1 - y0) + thickness};
    fillShape(bounds, colour, opacity, [=](float x, float y) {
        const float dx = x1 - x0, dy = y1 - y0;
        // Finds the nearest point of the segment; clamping t gives round ends. From (0, 0) to (10,
        // 0), the point (13, 4) has t 1.3, cut to 1, and lies 5 from the end. The small floor
        // turns a zero-length line into a dot.
        const float t = std::clamp(((x - x0) * dx + (y - y0) * dy) / std::max(dx * dx + dy * dy, 1e-6f), 0.f, 1.f);
        return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) - r;
    });
}

void PosterCanvas::diagonalStripes(float period, float thickness, Colour colour, float opacity) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            // Distance across the stripe, measured along the diagonal x + y.
            const float along = std::fmod(static_cast<float>(x + y), period) / std::numbers::sqrt2_v<float>;
            // Stripes are centred where x + y is a multiple of the period, and the minimum picks
            // the nearer centre. With period 20 they lie about 14.1 pixels apart, measured across.
            const float d = std::min(along, period / std::numbers::sqrt2_v<float> - along) - thickness / 2;
            blend(x, y, colour, std::clamp(0.5f - d, 0.f, 1.f) * opacity);
        }
    }
}

void PosterCanvas::roundCorners(float radius, Colour outside) {
    const Box whole{0, 0, static_cast<float>(width_), static_cast<float>(height_)};
    // The negated distance paints what lies outside the rounded box. Pixels along the straight
    // sides have distance -0.5, so they get no coverage. Call this after other drawing, which
    // would otherwise cover the corners again.
    fillShape(whole, outside, 1, [=](float x, float y) { return -roundedBoxDistance(x, y, whole, radius); });
}

int PosterCanvas::centredText(const PosterFont& font, std::string_view text, float cx, float cy, float maxWidth,
                              int maxSize, Colour colour, bool shadow) {
    // Text width grows about linearly with the size: guess from the widest, then step down.
    int size = maxSize;
    if (const int widest = font.width(text, maxSize); widest > maxWidth) {
        // With maxSize 60, a width of 400 and room for 300, the guess is 45, lowered further if
        // still too wide. At size 8 the search stops, so very long text can exceed maxWidth.
        size = std::max(8, static_cast<int>(maxSize * maxWidth / widest));
        while (size > 8 && font.width(text, size) > maxWidth) --size;
    }
    const PosterFont::Mask mask = font.render(text, size);
    const int left = static_cast<int>(std::lround(cx - mask.width / 2.0));
    const int top = static_cast<int>(std::lround(cy - mask.height / 2.0));
    const auto stamp = [&](int dx, int dy, Colour c, float opacity) {
        for (int y = 0; y < mask.height; ++y) {
            for (int x = 0; x < mask.width; ++x) {
                const float a = mask.coverage[static_cast<std::size_t>(y) * mask.width + x] / 255.f;
                blend(left + x + dx, top + y + dy, c, a * opacity);
            }
        }
    };
    if (shadow) {
        // The shadow grows with the text, 2 pixels at size 45 and at least 1, and is stamped first
        // so that the text covers it.
        const int offset = std::max(1, size / 18);
        stamp(offset, offset, Colour{0, 0, 0}, 0.35f);
    }
    stamp(0, 0, colour, 1);
    return size;
}

void PosterCanvas::saveJpeg(const std::filesystem::path& file, int quality) const {
    std::vector<std::uint8_t> bytes(pixels_.size() * 3);
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
        // Clamping comes before scaling so no channel wraps around in 8 bits; 0.5 becomes 127.5
        // and rounds to 128.
        bytes[i * 3 + 0] = static_cast<std::uint8_t>(std::lround(std::clamp(pixels_[i].r, 0.f, 1.f) * 255));
        bytes[i * 3 + 1] = static_cast<std::uint8_t>(std::lround(std::clamp(pixels_[i].g, 0.f, 1.f) * 255));
        bytes[i * 3 + 2] = static_cast<std::uint8_t>(std::lround(std::clamp(pixels_[i].b, 0.f, 1.f) * 255));
    }
    if (stbi_write_jpg(file.c_str(), width_, height_, 3, bytes.data(), quality) == 0) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

}  // namespace studio
