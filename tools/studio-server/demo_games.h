// The demo content of the stand-in server: this game's settings row and a few studio games,
// shared by the database seed and the generated pictures.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace studio {

/// The picture drawn in the middle of a game's promotion art.
enum class Motif { Scale, Blocks, Dots, Jelly, Keys };

/// One game of the demo studio, with what its promotion art shows.
struct DemoGame {
    std::string_view packageName;
    std::string_view appStoreId;
    std::string_view title;
    std::string_view tagline;
    std::uint32_t top, bottom, accent;  ///< colours as 0xRRGGBB: background gradient and highlights
    Motif motif;
};

/// The studio's games; the first is this game.
inline constexpr std::array<DemoGame, 5> kDemoGames{{
    {"com.orbel.weighinrun", "1600000001", "Weigh-In Run", "Eat smart, hit the weight!", 0xff7a45, 0xc2185b,
     0xffe14d, Motif::Scale},
    {"com.orbel.stackrush", "1600000002", "Stack Rush", "Stack it to the sky", 0x2a9df4, 0x1a237e, 0xffb300,
     Motif::Blocks},
    {"com.orbel.colorhop", "1600000003", "Color Hop", "Hop on the right colour", 0x8e44ad, 0x2c0f4a, 0x4dd0e1,
     Motif::Dots},
    {"com.orbel.jellyjump", "1600000004", "Jelly Jump", "Bounce higher and higher", 0x43d17a, 0x0b6e4f, 0xff5fa2,
     Motif::Jelly},
    {"com.orbel.pianodash", "1600000005", "Piano Dash", "Tap the tiles to the beat", 0x37474f, 0x0d1117, 0xff4f81,
     Motif::Keys},
}};

/// The folders of the image host, each with the size of its pictures.
struct PictureFolder {
    std::string_view name;
    int width;
    int height;
};

/// The promotion folders the game downloads from, each with the size of its pictures.
inline constexpr std::array<PictureFolder, 4> kPictureFolders{{
    {"bigadlandscape", 960, 540},
    {"bigadportrait", 540, 960},
    {"icons", 192, 192},
    {"moregames", 192, 192},
}};

/// The menu advertisement pictures, one per game, full-screen on a portrait phone.
inline constexpr PictureFolder kMenuAdFolder{"menuads", 720, 1280};

}  // namespace studio
