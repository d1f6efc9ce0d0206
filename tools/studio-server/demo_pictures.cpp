// Layout and drawing of the demo promotion art: a gradient in the game's colours, light confetti,
// the game's motif, its title and tagline, and a call to play.
#include "demo_pictures.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

namespace studio {

namespace {

// Draws one JPEG per demo game and folder, with positions and sizes given as fractions of the
// picture so that one set of rules serves several resolutions. The folder's name and shape select
// a layout, which decides where the motif, title, tagline and button go. Drawing runs from back to
// front: gradient, confetti and stripes, then the layout's own parts, and saving comes last. The
// batch function loads the font once and passes it to every picture.
enum class Layout { Landscape, Portrait, Icon, Tile, MenuAd };

// The names are tested before the shape because the shape alone is ambiguous: "moregames" and
// "icons" are both 192 x 192, and "menuads" at 720 x 1280 would otherwise count as Portrait.
Layout layoutOf(const PictureFolder& folder) {
    if (folder.name == kMenuAdFolder.name) return Layout::MenuAd;
    if (folder.name == "moregames") return Layout::Tile;
    if (folder.width == folder.height) return Layout::Icon;
    return folder.width > folder.height ? Layout::Landscape : Layout::Portrait;
}

// FNV-1a, so that each game keeps its confetti from run to run.
std::uint32_t hashOf(std::string_view text) {
    std::uint32_t hash = 2166136261u;
    // Reading through unsigned char keeps bytes above 127 from being sign-extended into the hash;
    // the multiplication wraps modulo 2^32.
    for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
    return hash;
}

const Colour kWhite{1, 1, 1};
const Colour kInk = Colour::hex(0x1b1b2f);

// The pseudo-random sequence starts from the package name alone, so a game has the same relative
// confetti positions in every folder. Adding or reordering a next() call changes all the pieces
// after it.
void confetti(PosterCanvas& canvas, const DemoGame& game, Colour accent) {
    std::uint32_t state = hashOf(game.packageName);
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        // Dropping the low 8 bits, the least random ones of such a generator, leaves 24 bits,
        // which a float holds exactly; the result is at least 0 and below 1.
        return (state >> 8) / static_cast<float>(1u << 24);
    };
    // The shorter side sets the sizes, so a 960 x 540 picture and a 540 x 960 one both get radii
    // from 5.4 to 21.6 pixels.
    const float scale = std::min(canvas.width(), canvas.height());
    for (int i = 0; i < 28; ++i) {
        const float x = next() * canvas.width(), y = next() * canvas.height();
        const float r = scale * (0.01f + 0.03f * next());
        canvas.fillEllipse(x, y, r, r, i % 3 == 0 ? accent : kWhite, 0.14f);
    }
    canvas.diagonalStripes(scale * 0.22f, scale * 0.05f, kWhite, 0.05f);
}

// Every length is a multiple of s, so the drawing scales as a whole around (cx, cy). The disc
// behind it reaches 1.15 s from the centre, and callers have to leave that much room.
void motif(PosterCanvas& canvas, const DemoGame& game, float cx, float cy, float s) {
    const Colour accent = Colour::hex(game.accent);
    const Colour deep = Colour::hex(game.bottom);
    canvas.fillEllipse(cx, cy, s * 1.15f, s * 1.15f, accent, 0.22f);
    switch (game.motif) {
        case Motif::Scale: {
            canvas.fillRoundedBox({cx - s * 0.85f, cy + s * 0.35f, s * 1.7f, s * 0.45f}, s * 0.12f, kWhite);
            canvas.fillEllipse(cx, cy - s * 0.12f, s * 0.62f, s * 0.62f, kWhite);
            canvas.fillEllipse(cx, cy - s * 0.12f, s * 0.5f, s * 0.5f, accent);
            for (int tick = 0; tick < 9; ++tick) {
                // The angles run from 1.1 pi to 1.9 pi, and since y grows downwards this is the
                // upper arc of the dial; tick 4 gives 1.5 pi, straight up.
                const float a = std::numbers::pi_v<float> * (1.1f + 0.8f * tick / 8.f);
                canvas.fillLine(cx + std::cos(a) * s * 0.36f, cy - s * 0.12f + std::sin(a) * s * 0.36f,
                                cx + std::cos(a) * s * 0.46f, cy - s * 0.12f + std::sin(a) * s * 0.46f, s * 0.04f,
                                kInk);
            }
            canvas.fillLine(cx, cy - s * 0.12f, cx + s * 0.28f, cy - s * 0.42f, s * 0.07f, kInk);
            canvas.fillEllipse(cx, cy - s * 0.12f, s * 0.08f, s * 0.08f, kInk);
            break;
        }
        case Motif::Blocks: {
            for (int i = 0; i < 5; ++i) {
                const float w = s * (1.5f - 0.2f * i), h = s * 0.3f;
                const float x = cx - w / 2 + (i % 2 == 0 ? -1.f : 1.f) * s * 0.06f;
                // Blocks stack upwards from cy + 0.7 s in steps of 1.05 h, leaving a gap of 0.015
                // s; their widths shrink from 1.5 s to 0.7 s.
                canvas.fillRoundedBox({x, cy + s * 0.7f - (i + 1) * h * 1.05f, w, h}, s * 0.06f,
                                      i % 2 == 0 ? accent : kWhite);
            }
            break;
        }
        case Motif::Dots: {
            for (int i = 0; i < 5; ++i) {
                // From 0.15 pi to 0.85 pi, with the cosine negated below, the dots run left to
                // right along a sagging arc; dot 2 lies lowest, at cy + 0.55 s.
                const float a = std::numbers::pi_v<float> * (0.15f + 0.175f * i);
                const Colour c = i % 2 == 0 ? accent : kWhite.mix(accent, 0.25f * i);
                canvas.fillEllipse(cx - std::cos(a) * s * 0.8f, cy + s * 0.1f + std::sin(a) * s * 0.45f, s * 0.2f,
                                   s * 0.2f, c);
            }
            canvas.fillEllipse(cx, cy - s * 0.45f, s * 0.24f, s * 0.24f, kWhite);
            canvas.fillEllipse(cx - s * 0.07f, cy - s * 0.52f, s * 0.07f, s * 0.07f, accent);
            break;
        }
        case Motif::Jelly: {
            canvas.fillEllipse(cx, cy + s * 0.1f, s * 0.75f, s * 0.58f, accent);
            canvas.fillEllipse(cx - s * 0.3f, cy - s * 0.15f, s * 0.22f, s * 0.12f, kWhite, 0.45f);
            for (const float side : {-1.f, 1.f}) {
                canvas.fillEllipse(cx + side * s * 0.25f, cy, s * 0.15f, s * 0.17f, kWhite);
                // Each pupil sits 0.03 s nearer the middle than its eye and 0.03 s lower.
                canvas.fillEllipse(cx + side * s * 0.22f, cy + s * 0.03f, s * 0.07f, s * 0.08f, kInk);
            }
            canvas.fillLine(cx - s * 0.18f, cy + s * 0.3f, cx + s * 0.18f, cy + s * 0.3f, s * 0.07f, kInk);
            break;
        }
        case Motif::Keys: {
            const Box board{cx - s * 0.9f, cy - s * 0.35f, s * 1.8f, s * 0.95f};
            canvas.fillRoundedBox(board, s * 0.08f, kWhite);
            // Six dividing lines make seven white keys; the board's own edges close the outer two.
            for (int key = 1; key < 7; ++key) {
                const float x = board.x + board.w * key / 7.f;
                canvas.fillLine(x, board.y + s * 0.04f, x, board.y + board.h - s * 0.04f, s * 0.025f, deep);
            }
            // Leaving out 3 groups the black keys in two and three, as on a piano; each is centred
            // on a dividing line.
            for (const int key : {1, 2, 4, 5, 6}) {
                const float x = board.x + board.w * key / 7.f;
                canvas.fillRoundedBox({x - s * 0.08f, board.y, s * 0.16f, board.h * 0.58f}, s * 0.03f, kInk);
            }
            canvas.fillRoundedBox({cx + s * 0.2f, cy - s * 0.95f, s * 0.26f, s * 0.45f}, s * 0.05f, accent);
            break;
        }
    }
}

void button(PosterCanvas& canvas, const PosterFont& font, std::string_view text, float cx, float cy, float w,
            float h, Colour accent) {
    // The shadow is drawn first, shifted right by 6% and down by 10% of the height, so that the
    // button covers all but its edge.
    canvas.fillRoundedBox({cx - w / 2 + h * 0.06f, cy - h / 2 + h * 0.1f, w, h}, h / 2, Colour{0, 0, 0}, 0.25f);
    canvas.fillRoundedBox({cx - w / 2, cy - h / 2, w, h}, h / 2, accent);
    canvas.centredText(font, text, cx, cy, w * 0.82f, static_cast<int>(h * 0.5f), kInk, false);
}

}  // namespace

Box titleBox(const PictureFolder& folder) {
    const float w = static_cast<float>(folder.width), h = static_cast<float>(folder.height);
    switch (layoutOf(folder)) {
        case Layout::Landscape:
            // At 960 x 540 the box ends at x = 537.6, just left of the motif's disc, which starts
            // near 543; widening either makes them overlap.
            return {w * 0.04f, h * 0.26f, w * 0.52f, h * 0.2f};
        case Layout::Portrait:
        case Layout::MenuAd:
            return {w * 0.07f, h * 0.1f, w * 0.86f, h * 0.11f};
        case Layout::Icon:
        case Layout::Tile:
            break;
    }
    // Shared by both square layouts, which leave the switch by break.
    return {w * 0.06f, h * 0.74f, w * 0.88f, h * 0.18f};
}

void writeDemoPicture(const std::filesystem::path& file, const DemoGame& game, const PictureFolder& folder,
                      const PosterFont& font) {
    const Layout layout = layoutOf(folder);
    const Colour top = Colour::hex(game.top), bottom = Colour::hex(game.bottom), accent = Colour::hex(game.accent);
    PosterCanvas canvas(folder.width, folder.height);
    canvas.verticalGradient(top, bottom);
    confetti(canvas, game, accent);

    const float w = static_cast<float>(folder.width), h = static_cast<float>(folder.height);
    const Box title = titleBox(folder);
    const float titleX = title.x + title.w / 2, titleY = title.y + title.h / 2;
    switch (layout) {
        case Layout::Landscape:
            motif(canvas, game, w * 0.76f, h * 0.5f, h * 0.3f);
            canvas.centredText(font, game.title, titleX, titleY, title.w, static_cast<int>(title.h * 0.8f), kWhite);
            canvas.centredText(font, game.tagline, titleX, h * 0.55f, title.w, static_cast<int>(h * 0.055f),
                               kWhite.mix(accent, 0.3f), false);
            button(canvas, font, "PLAY FREE", titleX, h * 0.74f, w * 0.27f, h * 0.12f, accent);
            break;
        case Layout::Portrait:
        case Layout::MenuAd:
            // The menu advertisement is the portrait poster plus a badge above the title, which
            // starts at 0.1 h; the badge ends at 0.075 h.
            if (layout == Layout::MenuAd) {
                canvas.fillRoundedBox({w * 0.34f, h * 0.035f, w * 0.32f, h * 0.04f}, h * 0.02f, accent);
                canvas.centredText(font, "NEW GAME", w * 0.5f, h * 0.055f, w * 0.28f, static_cast<int>(h * 0.022f),
                                   kInk, false);
            }
            canvas.centredText(font, game.title, titleX, titleY, title.w, static_cast<int>(title.h * 0.75f), kWhite);
            canvas.centredText(font, game.tagline, titleX, h * 0.25f, title.w, static_cast<int>(w * 0.055f),
                               kWhite.mix(accent, 0.3f), false);
            motif(canvas, game, w * 0.5f, h * 0.53f, w * 0.3f);
            // Both button sides derive from the width, so its proportions stay the same whatever
            // the picture's height.
            button(canvas, font, layout == Layout::MenuAd ? "TAP TO PLAY" : "PLAY FREE", w * 0.5f, h * 0.83f,
                   w * 0.5f, w * 0.13f, accent);
            break;
        case Layout::Icon:
            motif(canvas, game, w * 0.5f, h * 0.4f, w * 0.27f);
            canvas.centredText(font, game.title, titleX, titleY, title.w, static_cast<int>(title.h * 0.8f), kWhite);
            // Has to follow the other drawing, or later shapes could paint over the corners again.
            canvas.roundCorners(w * 0.18f, kWhite);
            break;
        case Layout::Tile:
            motif(canvas, game, w * 0.5f, h * 0.37f, w * 0.26f);
            // This band must come before the title, which lies inside it: the band starts at 0.7
            // h, the title box at 0.74 h.
            canvas.fillRoundedBox({0, h * 0.7f, w, h * 0.3f}, 0, Colour{0, 0, 0}, 0.35f);
            canvas.centredText(font, game.title, titleX, titleY, title.w, static_cast<int>(title.h * 0.8f), kWhite);
            break;
    }
    canvas.saveJpeg(file);
}

void writeDemoPictures(const std::filesystem::path& imageRoot, const std::filesystem::path& fontFile) {
    const PosterFont font(fontFile);
    // Copied into a vector because the menu folder is kept apart from the promotion list; five
    // folders times five games give 25 pictures.
    std::vector<PictureFolder> folders(kPictureFolders.begin(), kPictureFolders.end());
    folders.push_back(kMenuAdFolder);
    for (const PictureFolder& folder : folders) {
        const auto directory = imageRoot / folder.name;
        // Creates missing parents too and accepts a directory that already exists, so the pictures
        // can be written again over an earlier set.
        std::filesystem::create_directories(directory);
        for (const DemoGame& game : kDemoGames) {
            writeDemoPicture(directory / (std::string(game.packageName) + ".jpg"), game, folder, font);
        }
    }
}

}  // namespace studio
