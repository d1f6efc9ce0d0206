// The SDL2_ttf font, resized per text, text rendered blended (anti-aliased) into RGBA rows.
#include "backends/sdl/text_rasterizer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <SDL.h>
#include <SDL_ttf.h>

namespace backends::sdl {

// Only SDL_ttf is started here; the font file is opened by the first call that reaches font(). If
// the start fails, failed_ makes font() answer null from then on.
TextRasterizer::TextRasterizer(std::string fontPath, engine::Log& log) : path_(std::move(fontPath)), log_(log) {
    if (TTF_Init() != 0) {
        log_.error(std::string("text: SDL_ttf did not start: ") + TTF_GetError());
        failed_ = true;
        return;
    }
    started_ = true;
}

// The font is closed before TTF_Quit, which shuts down the library it belongs to. TTF_Quit runs
// only to match a TTF_Init that succeeded.
TextRasterizer::~TextRasterizer() {
    if (font_) TTF_CloseFont(font_);
    if (started_) TTF_Quit();
}

// Opens the font if need be; one already open at another size is set to 32 pixels, which empties
// its glyph cache.
bool TextRasterizer::usable() { return font(32) != nullptr; }

bool TextRasterizer::provides(char32_t codePoint) {
    // Any size answers; the one in use is kept so the glyph cache stays.
    TTF_Font* f = font_ ? font_ : font(32);
    return f != nullptr && TTF_GlyphIsProvided32(f, static_cast<Uint32>(codePoint)) != 0;
}

TTF_Font* TextRasterizer::font(int pixelSize) {
    if (failed_) return nullptr;
    // Clamped before the comparison with size_, so 400 and then 500 both mean 320 and the second
    // call changes nothing.
    pixelSize = std::clamp(pixelSize, kMinPixels, kMaxPixels);
    if (!font_) {
        font_ = TTF_OpenFont(path_.c_str(), pixelSize);
        if (!font_) {
            log_.error("text: cannot open the font \"" + path_ + "\": " + TTF_GetError() + "; texts are not drawn");
            failed_ = true;
            return nullptr;
        }
        TTF_SetFontHinting(font_, TTF_HINTING_LIGHT);
        size_ = pixelSize;
    }
    if (size_ != pixelSize) {
        if (TTF_SetFontSize(font_, pixelSize) != 0) {
            log_.error("text: cannot set the font to " + std::to_string(pixelSize) + " pixels: " + TTF_GetError() +
                       "; that text is not drawn");
            // Zero lies below kMinPixels, so no clamped size can match it.
            size_ = 0;  // set it again next time, whatever state the failure left
            return nullptr;
        }
        size_ = pixelSize;
    }
    return font_;
}

// Leaves the shared font at this size. Without a font the answer is pixelSize as passed, not
// clamped.
int TextRasterizer::lineSkip(int pixelSize) {
    TTF_Font* f = font(pixelSize);
    return f ? TTF_FontLineSkip(f) : pixelSize;
}

std::optional<TextImage> TextRasterizer::render(const std::string& text, int pixelSize, int wrapWidth,
                                                LineAlign align) {
    // Tested before font(), so an empty text neither opens nor resizes the font.
    if (text.empty()) return std::nullopt;
    TTF_Font* f = font(pixelSize);
    if (!f) return std::nullopt;
    // The alignment is kept in the shared font, so it is set again for each text.
    TTF_SetFontWrappedAlign(f, align == LineAlign::Left     ? TTF_WRAPPED_ALIGN_LEFT
                               : align == LineAlign::Center ? TTF_WRAPPED_ALIGN_CENTER
                                                            : TTF_WRAPPED_ALIGN_RIGHT);
    const SDL_Color white{255, 255, 255, 255};
    // A negative width becomes 0, breaking only at line breaks; cast unclamped to Uint32 it would
    // become a huge width.
    SDL_Surface* drawn = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white,
                                                        static_cast<Uint32>(std::clamp(wrapWidth, 0, 16384)));
    if (!drawn) {
        // Text without a single drawable glyph (only spaces) is not an error worth a line.
        return std::nullopt;
    }
    // RGBA32 means the bytes R, G, B, A in memory order on either endianness.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(drawn);
    if (!rgba) {
        log_.error(std::string("text: cannot convert a text picture: ") + SDL_GetError());
        return std::nullopt;
    }
    TextImage image;
    image.width = rgba->w;
    image.height = rgba->h;
    image.rgba.resize(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h) * 4);
    SDL_LockSurface(rgba);
    const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
    const std::size_t row = static_cast<std::size_t>(rgba->w) * 4;
    // Rows are copied singly because a surface's pitch may include padding: at 10 pixels wide and
    // a pitch of 64, row 2 is read from byte 128 and written at byte 80.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(image.rgba.data() + static_cast<std::size_t>(y) * row,
                    src + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->pitch), row);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

}  // namespace backends::sdl
