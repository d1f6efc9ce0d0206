// Generated JPEG pictures for the stand-in image host: one per studio game in every folder.
#pragma once

#include <filesystem>
#include <string_view>

namespace studio {

/// Writes a recognisable picture for `gameId` of the given size as a JPEG file; throws
/// std::runtime_error when the file cannot be written.
void writeDemoPicture(const std::filesystem::path& file, std::string_view gameId, int width, int height);

/// Writes `<imageRoot>/<folder>/<packageName>.jpg` for every demo game and folder.
void writeDemoPictures(const std::filesystem::path& imageRoot);

}  // namespace studio
