// Picture rules: the folders' uses and sizes, the stored pictures' summaries, the re-encoded
// store of an upload, and the picture store that keeps replaced pictures by hash.
#include "picture_rules.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <fstream>
#include <stdexcept>

#include "file_bytes.h"
#include "operator_access.h"
#include "studio_routes.h"

namespace studio {

namespace {

constexpr std::string_view kImagePath = "/mobilegames/datagames/imgads/";
// High enough that a re-encoded poster shows no new artefacts at the sizes the game draws it.
constexpr int kStoredQuality = 92;

}  // namespace

// An unreadable file and an empty one both give an empty string, so callers that must tell them
// apart need readFileBytes.
std::string readWholeFile(const std::filesystem::path& file) {
    return readFileBytes(file).value_or(std::string());
}

// Any name not listed falls through to the last line, so a new kind of folder needs its own case
// here or is described as a more-games tile.
FolderUse useOf(std::string_view folder) {
    if (folder == "bigadlandscape") return {"Big picture, landscape", "full screen at start-up on a landscape screen"};
    if (folder == "bigadportrait") return {"Big picture, portrait", "full screen at start-up on a portrait screen"};
    if (folder == "icons") return {"Small icon", "the small promotional icon (the game downloads and keeps it)"};
    if (folder == "menuads") return {"Menu ad", "full screen over the menu on a portrait phone, with a close button"};
    return {"More-games icon", "one tile of the more-games list"};
}

// Built once, at the first call, which the language makes thread-safe, and not changed afterwards.
// The pointers folderNamed hands out into it therefore stay valid until the program ends.
const std::vector<PictureFolder>& dashboardFolders() {
    static const std::vector<PictureFolder> folders = [] {
        std::vector<PictureFolder> all(kPictureFolders.begin(), kPictureFolders.end());
        all.push_back(kMenuAdFolder);
        return all;
    }();
    return folders;
}

const PictureFolder* folderNamed(std::string_view name) {
    for (const PictureFolder& folder : dashboardFolders()) {
        if (folder.name == name) return &folder;
    }
    return nullptr;
}

// The size can only be judged after checkJpeg has found it. A picture that fails the size rules is
// turned into a failed check with its pixels dropped, so callers need to look only at `ok` and
// `error`.
JpegCheck checkUpload(const PictureFolder& folder, std::span<const std::uint8_t> bytes) {
    JpegCheck check = checkJpeg(bytes, kMaxPictureSide, true);
    if (!check.ok) return check;
    if (auto error = pictureSizeError(folder, check.width, check.height)) {
        check.ok = false;
        check.error = std::move(*error);
        check.rgb.clear();
    }
    return check;
}

// Gives 64 lowercase characters for the 32 bytes of the digest. The byte 175 becomes "af": 175 >>
// 4 is 10 and 175 & 15 is 15.
std::string sha256Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("cannot hash the picture");
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    return hex;
}

std::filesystem::path storedPicturePath(const std::filesystem::path& store, const std::string& hash) {
    return store / (hash + ".jpg");
}

namespace {

// Does not look at the check's `ok`: the hash and byte count hold for any bytes, the sides are
// whatever checkJpeg reported.
StoredPicture describe(const std::string& bytes) {
    const JpegCheck check =
        checkJpeg({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, kMaxPictureSide);
    return {sha256Hex(bytes), bytes.size(), check.width, check.height};
}

}  // namespace

// Must run before `file` is overwritten, since it copies what is there now. Returns nothing when
// there is no picture to keep, and throws when the copy fails, so a caller can stop before the old
// picture is lost.
std::optional<StoredPicture> keepInStore(const std::filesystem::path& store, const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    const std::string bytes = readWholeFile(file);
    const StoredPicture picture = describe(bytes);
    const auto kept = storedPicturePath(store, picture.hash);
    // The name is the hash of the contents, so a file already there holds the same picture and is
    // not written again.
    if (!std::filesystem::is_regular_file(kept, error)) {
        // Its error is not looked at, because a folder that could not be made shows up as a failed
        // write on the next line.
        std::filesystem::create_directories(store, error);
        if (!writeFileAtomically(kept, bytes)) throw std::runtime_error("cannot keep the replaced picture");
    }
    return picture;
}

StoredPicture putFromStore(const std::filesystem::path& store, const std::string& hash,
                           const std::filesystem::path& file) {
    const std::string bytes = readWholeFile(storedPicturePath(store, hash));
    // Hashing again catches a kept file that was damaged or changed, before it replaces the
    // picture in use. The empty check covers a missing file.
    if (bytes.empty() || sha256Hex(bytes) != hash) throw std::runtime_error("the kept picture " + hash + " is missing");
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (!writeFileAtomically(file, bytes)) throw std::runtime_error("cannot write the picture");
    return describe(bytes);
}

// The folder must already exist. The temporary file lies beside its target because a rename
// replaces a file in one step only within one file system; readers see the old picture or the new
// one. The random name keeps simultaneous writers apart.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
    std::error_code error;
    const auto temporary = file.parent_path() / (".upload-" + OperatorAccess::randomHex(8));
    {
        std::ofstream out(temporary, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.good()) {
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::filesystem::rename(temporary, file, error);
    if (error) {
        // Reuses `error`, which is harmless as the failure has already been decided.
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

std::optional<std::string> pictureSizeError(const PictureFolder& folder, int width, int height) {
    const std::string shown = std::to_string(folder.width) + "x" + std::to_string(folder.height);
    // Each side needs at least half the shown size: for a folder of 800x600, a width of 400 passes
    // and 399 (798 < 800) is refused.
    if (width * 2 < folder.width || height * 2 < folder.height) {
        return "the picture is " + std::to_string(width) + "x" + std::to_string(height) + "; the game shows it at " +
               shown + ", so send at least " + std::to_string(folder.width / 2) + "x" +
               std::to_string(folder.height / 2);
    }
    const double wanted = static_cast<double>(folder.width) / folder.height;
    const double given = static_cast<double>(width) / height;
    // The shape may differ by a factor of 1.2 either way. For 800x600 (1.33) the bounds are about
    // 1.11 and 1.6, so 900x600 (1.5) passes and 1000x600 (1.67) is refused.
    if (given > wanted * 1.2 || given < wanted / 1.2) {
        return "the picture is " + std::to_string(width) + "x" + std::to_string(height) +
               "; the game shows it at " + shown + ", so it needs about that shape";
    }
    return std::nullopt;
}

// Gives a JSON null when picturePath yields no path or no regular file is there. A picture that
// fails to decode is still listed, with "decodes" false.
Json pictureInfo(const std::filesystem::path& imageRoot, std::string_view folder, const std::string& package) {
    const auto file = picturePath(imageRoot, folder, package + ".jpg");
    std::error_code error;
    if (!file || !std::filesystem::is_regular_file(*file, error)) return nullptr;
    const std::string bytes = readWholeFile(*file);
    const JpegCheck check =
        checkJpeg({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, kMaxPictureSide);
    struct stat info {};
    ::stat(file->c_str(), &info);
    // The modification time makes the address change when the picture is replaced, so a browser
    // fetches it anew instead of showing its cached copy.
    return Json{{"url", std::string(kImagePath) + std::string(folder) + "/" + package + ".jpg?v=" +
                            std::to_string(info.st_mtim.tv_sec) + std::to_string(info.st_mtim.tv_nsec)},
                {"width", check.width},
                {"height", check.height},
                {"bytes", bytes.size()},
                {"decodes", check.ok}};
}

// Writes a fresh encoding of the decoded pixels, not the bytes that were sent, so `decoded` must
// come from a check that succeeded and kept its pixels. An empty result means success; otherwise
// it is the error text.
std::optional<std::string> storePicture(const JpegCheck& decoded, const std::filesystem::path& file) {
    const std::string bytes = encodeJpeg(decoded, kStoredQuality);
    if (bytes.empty()) return "the picture could not be encoded";
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (!writeFileAtomically(file, bytes)) return "cannot store the picture";
    return std::nullopt;
}

}  // namespace studio
