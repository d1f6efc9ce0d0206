// The demo promotion art of the stand-in image host: for every demo game a landscape and a
// portrait poster, an icon, a more-games tile and a menu advertisement, each with the game's
// title, tagline, colours and motif, written as JPEG.
#pragma once

#include <filesystem>
#include <string_view>

#include "demo_games.h"
#include "poster_canvas.h"

namespace studio {

/// The bold DejaVu face of Debian's fonts-dejavu-core.
inline constexpr std::string_view kDefaultPosterFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

/// Where the title of a picture of `folder` is centred, and the room it may take.
Box titleBox(const PictureFolder& folder);

/// Draws the picture of `game` for `folder` and writes it as a JPEG; throws std::runtime_error.
void writeDemoPicture(const std::filesystem::path& file, const DemoGame& game, const PictureFolder& folder,
                      const PosterFont& font);

/// Writes `<imageRoot>/<folder>/<packageName>.jpg` for every demo game, in every promotion
/// folder and the menu advertisement folder.
void writeDemoPictures(const std::filesystem::path& imageRoot, const std::filesystem::path& fontFile);

}  // namespace studio
