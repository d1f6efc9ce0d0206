// Picture rules: the folders' uses and sizes, the stored pictures' summaries, and the re-encoded
// store of an upload.
#include "picture_rules.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "operator_access.h"
#include "studio_routes.h"

namespace studio {

namespace {

constexpr std::string_view kImagePath = "/mobilegames/datagames/imgads/";
// High enough that a re-encoded poster shows no new artefacts at the sizes the game draws it.
constexpr int kStoredQuality = 92;

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

FolderUse useOf(std::string_view folder) {
    if (folder == "bigadlandscape") return {"Big picture, landscape", "full screen at start-up on a landscape screen"};
    if (folder == "bigadportrait") return {"Big picture, portrait", "full screen at start-up on a portrait screen"};
    if (folder == "icons") return {"Small icon", "the small promotional icon"};
    return {"More-games icon", "one tile of the more-games list"};
}

const PictureFolder* folderNamed(std::string_view name) {
    for (const PictureFolder& folder : kPictureFolders) {
        if (folder.name == name) return &folder;
    }
    return nullptr;
}

std::optional<std::string> pictureSizeError(const PictureFolder& folder, int width, int height) {
    const std::string shown = std::to_string(folder.width) + "x" + std::to_string(folder.height);
    if (width * 2 < folder.width || height * 2 < folder.height) {
        return "the picture is " + std::to_string(width) + "x" + std::to_string(height) + "; the game shows it at " +
               shown + ", so send at least " + std::to_string(folder.width / 2) + "x" +
               std::to_string(folder.height / 2);
    }
    const double wanted = static_cast<double>(folder.width) / folder.height;
    const double given = static_cast<double>(width) / height;
    if (given > wanted * 1.2 || given < wanted / 1.2) {
        return "the picture is " + std::to_string(width) + "x" + std::to_string(height) +
               "; the game shows it at " + shown + ", so it needs about that shape";
    }
    return std::nullopt;
}

Json pictureInfo(const std::filesystem::path& imageRoot, std::string_view folder, const std::string& package) {
    const auto file = picturePath(imageRoot, folder, package + ".jpg");
    std::error_code error;
    if (!file || !std::filesystem::is_regular_file(*file, error)) return nullptr;
    const std::string bytes = readFile(*file);
    const JpegCheck check =
        checkJpeg({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, kMaxPictureSide);
    struct stat info {};
    ::stat(file->c_str(), &info);
    return Json{{"url", std::string(kImagePath) + std::string(folder) + "/" + package + ".jpg?v=" +
                            std::to_string(info.st_mtim.tv_sec) + std::to_string(info.st_mtim.tv_nsec)},
                {"width", check.width},
                {"height", check.height},
                {"bytes", bytes.size()},
                {"decodes", check.ok}};
}

std::string pictureSummary(const Json& info) {
    if (info.is_null()) return "none";
    return std::to_string(info["width"].get<int>()) + "x" + std::to_string(info["height"].get<int>()) + ", " +
           std::to_string(info["bytes"].get<std::size_t>()) + " bytes";
}

std::optional<std::string> storePicture(const JpegCheck& decoded, const std::filesystem::path& file) {
    const std::string bytes = encodeJpeg(decoded, kStoredQuality);
    if (bytes.empty()) return "the picture could not be encoded";
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    const auto temporary = file.parent_path() / (".upload-" + OperatorAccess::randomHex(8));
    {
        std::ofstream out(temporary, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.good()) {
            std::filesystem::remove(temporary, error);
            return "cannot store the picture";
        }
    }
    std::filesystem::rename(temporary, file, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return "cannot store the picture";
    }
    return std::nullopt;
}

}  // namespace studio
