// The dashboard's picture rules: how the game shows each promotion folder, what an upload must be
// to fit it, what the dashboard reports about a stored picture, and how an upload is stored (its
// decoded pixels written anew, so nothing else from the upload reaches the game).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "demo_games.h"
#include "dashboard_replies.h"
#include "jpeg_check.h"

namespace studio {

/// The largest picture upload, in bytes.
inline constexpr std::size_t kMaxPictureBytes = 2 * 1024 * 1024;
/// The largest side of an uploaded picture, in pixels.
inline constexpr int kMaxPictureSide = 4096;

/// How the game shows the pictures of a folder; the dashboard states it beside the upload.
struct FolderUse {
    std::string_view label;
    std::string_view shownAs;
};
FolderUse useOf(std::string_view folder);

/// The promotion folder of that name, or null.
const PictureFolder* folderNamed(std::string_view name);

/// Why a decoded picture does not fit `folder`, or none: no smaller than half the size the game
/// shows it at, and the same shape within a fifth.
std::optional<std::string> pictureSizeError(const PictureFolder& folder, int width, int height);

/// The stored picture of `package` in `folder` as the dashboard shows it (address, size, bytes,
/// whether it decodes), or null when there is none.
Json pictureInfo(const std::filesystem::path& imageRoot, std::string_view folder, const std::string& package);
/// "WxH, N bytes" or "none", for the change log.
std::string pictureSummary(const Json& info);

/// Writes the decoded picture as a new JPEG beside `file` and renames it over `file`, so the image
/// host never serves half a file; returns an error for the operator, or none.
std::optional<std::string> storePicture(const JpegCheck& decoded, const std::filesystem::path& file);

}  // namespace studio
