// The demo content of the stand-in server: this game's settings row and a few studio games,
// shared by the database seed and the generated pictures.
#pragma once

#include <array>
#include <string_view>

namespace studio {

/// One game of the demo studio.
struct DemoGame {
    std::string_view packageName;
    std::string_view appStoreId;
};

/// The studio's games; the first is this game.
inline constexpr std::array<DemoGame, 5> kDemoGames{{
    {"com.orbel.weighinrun", "1600000001"},
    {"com.orbel.stackrush", "1600000002"},
    {"com.orbel.colorhop", "1600000003"},
    {"com.orbel.jellyjump", "1600000004"},
    {"com.orbel.pianodash", "1600000005"},
}};

/// The folders of the image host, each with the size of its pictures.
struct PictureFolder {
    std::string_view name;
    int width;
    int height;
};

/// Every folder the image host serves.
inline constexpr std::array<PictureFolder, 4> kPictureFolders{{
    {"bigadlandscape", 960, 540},
    {"bigadportrait", 540, 960},
    {"icons", 192, 192},
    {"moregames", 192, 192},
}};

}  // namespace studio
