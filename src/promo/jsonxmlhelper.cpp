// File locations, whole-file reads and writes and the bracket rule of JsonXmlHelper.
#include "promo/jsonxmlhelper.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "promo/text_excerpt.h"

namespace {

std::string describeIoFailure(std::string_view action, const std::filesystem::path& path) {
    // errno is copied before anything else because building the strings below could overwrite it.
    // Callers set it to 0 before their stream work, so a 0 here means no reason is known and none
    // is added.
    const int code = errno;
    std::string text = std::string(action) + " " + path.string();
    if (code != 0) text += ": " + std::string(std::strerror(code));
    return text;
}

// Names reach the file system only when they cannot lead out of the helper's folders.
void requirePlainFileName(std::string_view fileName) {
    if (!JsonXmlHelper::isPlainFileName(fileName)) {
        throw promo::RecordIoError("not a plain file name: \"" + promo::excerpt(fileName, 80) + "\"");
    }
}

}  // namespace

bool JsonXmlHelper::isPlainFileName(std::string_view fileName) {
    // The explicit length of 3 brings the NUL into the searched set; a plain literal would end
    // before it.
    return !fileName.empty() && fileName != "." && fileName != ".." &&
           fileName.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::filesystem::path JsonXmlHelper::jsonFilePath(std::string_view fileName) const {
    // The check comes before the path is built, so a refused name never reaches the file system.
    // "save" gives JSON/save.json under the data folder.
    requirePlainFileName(fileName);
    return settings_.dataFolder / "JSON" / (std::string(fileName) + ".json");
}

std::filesystem::path JsonXmlHelper::xmlFilePath(std::string_view fileName) const {
    requirePlainFileName(fileName);
    return settings_.dataFolder / "XML" / (std::string(fileName) + ".xml");
}

std::string JsonXmlHelper::removeArrayBrackets(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    // Brackets go at any depth and inside strings: [{"a":"x[1]"}] becomes {"a":"x1"}.
    std::copy_if(text.begin(), text.end(), std::back_inserter(result), [](char c) { return c != '[' && c != ']'; });
    return result;
}

std::optional<std::string> JsonXmlHelper::readTextFile(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // Tested before the error code, which may also be set for a missing file. Absence is a normal
    // result here, not a failure.
    if (status.type() == std::filesystem::file_type::not_found) return std::nullopt;
    if (error) throw promo::RecordIoError("cannot read " + path.string() + ": " + error.message());
    // A directory can open as a stream on some platforms, so it is refused before the open.
    if (!std::filesystem::is_regular_file(status)) {
        throw promo::RecordIoError("cannot read " + path.string() + ": not a regular file");
    }
    errno = 0;
    // Binary mode hands over the bytes as stored, without line-end translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw promo::RecordIoError(describeIoFailure("cannot open", path));
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw promo::RecordIoError(describeIoFailure("cannot read", path));
    return text;
}

void JsonXmlHelper::writeTextFile(const std::filesystem::path& path, std::string_view text) {
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw promo::RecordIoError(describeIoFailure("cannot write", path));
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffered bytes, so a full disk may only show now. The check after it
    // reports that; the destructor would drop the error silently.
    out.close();
    if (!out) throw promo::RecordIoError(describeIoFailure("cannot write", path));
}
