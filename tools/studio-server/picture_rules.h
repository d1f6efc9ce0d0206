// The dashboard's picture rules: how the game shows each picture folder (the four promotion
// folders and the menu ads), what an upload must be to fit it, what the dashboard reports about a
// stored picture, how an upload is stored (its decoded pixels written anew, so nothing else from
// the upload reaches the game), and the picture store that keeps every replaced picture by hash.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "demo_games.h"
#include "dashboard_replies.h"
#include "jpeg_check.h"
#include "studio_database.h"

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

/// The folders the dashboard manages: the promotion folders, then the menu ads.
const std::vector<PictureFolder>& dashboardFolders();
/// The dashboard folder of that name, or null.
const PictureFolder* folderNamed(std::string_view name);

/// Why a decoded picture does not fit `folder`, or none: no smaller than half the size the game
/// shows it at, and the same shape within a fifth.
std::optional<std::string> pictureSizeError(const PictureFolder& folder, int width, int height);

/// Decodes an upload for `folder`; on refusal `error` holds the one message the operator sees
/// (not a JPEG, CMYK, cut short, too large, too small, wrong shape).
JpegCheck checkUpload(const PictureFolder& folder, std::span<const std::uint8_t> bytes);

/// The SHA-256 of `bytes` in lower-case hex.
std::string sha256Hex(std::string_view bytes);
/// The file of a kept picture in the picture store.
std::filesystem::path storedPicturePath(const std::filesystem::path& store, const std::string& hash);
/// Copies the picture at `file` into the store (once per hash) and describes it; none when there
/// is no such file. Throws std::runtime_error when it cannot be kept.
std::optional<StoredPicture> keepInStore(const std::filesystem::path& store, const std::filesystem::path& file);
/// Puts the kept picture `hash` at `file` (written beside it and renamed over it) and describes
/// it. Throws std::runtime_error when the store lacks it or the file cannot be written.
StoredPicture putFromStore(const std::filesystem::path& store, const std::string& hash, const std::filesystem::path& file);

/// The stored picture of `package` in `folder` as the dashboard shows it (address, size, bytes,
/// whether it decodes), or null when there is none.
Json pictureInfo(const std::filesystem::path& imageRoot, std::string_view folder, const std::string& package);

/// Writes the decoded picture as a new JPEG beside `file` and renames it over `file`, so the image
/// host never serves half a file; returns an error for the operator, or none.
std::optional<std::string> storePicture(const JpegCheck& decoded, const std::filesystem::path& file);
/// Writes `bytes` beside `file` and renames them over it; false when that fails.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);
/// The bytes of a file ("" when it cannot be read).
std::string readWholeFile(const std::filesystem::path& file);

}  // namespace studio
