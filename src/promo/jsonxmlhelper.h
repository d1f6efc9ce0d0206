// JsonXmlHelper: the studio layer's one way of turning records into JSON or XML text and files
// and back. Files live under the application data folder, in "JSON/" and "XML/".
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "promo/record_errors.h"
#include "promo/record_fields.h"
#include "promo/record_json.h"
#include "promo/record_xml.h"

/// Reads and writes records as JSON and XML. Reading always builds a fresh record; a record held
/// in a `std::optional` is replaced only when reading succeeds, and is left holding none when the
/// text holds no record. Parse failures raise promo::RecordParseError, file failures
/// promo::RecordIoError; the caller's record is then unchanged. A file name must be a plain file
/// name (see isPlainFileName); any other raises promo::RecordIoError before a file is touched.
class JsonXmlHelper {
public:
    /// Receives the helper's error-level log lines.
    using ErrorLog = std::function<void(std::string_view)>;

    /// Where the files live and where error lines go.
    struct Settings {
        std::filesystem::path dataFolder;  ///< the application data folder
        ErrorLog logError;                 ///< may be empty: the lines are then dropped
    };

    /// A helper over the given data folder.
    explicit JsonXmlHelper(Settings settings) : settings_(std::move(settings)) {}

    /// Writes the record's JSON text to the JSON file `fileName`, replacing its content. The
    /// "JSON" folder must exist.
    template <promo::SerializableRecord R>
    void SetToJson(const R& record, std::string_view fileName) const {
        writeTextFile(jsonFilePath(fileName), promo::recordJsonText(record));
    }

    /// Replaces the record with the JSON file's content when the file exists (an empty file gives
    /// no record); does nothing and reports nothing when it does not.
    template <promo::SerializableRecord R>
    void LoadFromJson(std::optional<R>& record, std::string_view fileName) const {
        const std::optional<std::string> text = readTextFile(jsonFilePath(fileName));
        if (text) record = promo::parseRecordJson<R>(*text);
    }

    /// Replaces the record with the parsed text unless the text is empty.
    template <promo::SerializableRecord R>
    static void LoadJsonValue(std::optional<R>& record, std::string_view fileText) {
        if (!fileText.empty()) record = promo::parseRecordJson<R>(fileText);
    }

    /// Replaces the record with the parsed text. With `isArray` false every "[" and "]" is removed
    /// from the whole text first (inside texts too), so a one-element array reads as its object. A
    /// text that is or becomes empty gives no record.
    template <promo::SerializableRecord R>
    static void LoadFromString(std::optional<R>& record, std::string_view fileText, bool isArray) {
        if (isArray) {
            record = promo::parseRecordJson<R>(fileText);
        } else {
            record = promo::parseRecordJson<R>(removeArrayBrackets(fileText));
        }
    }

    /// Replaces the record with the XML file's content when the file exists; logs "File Not Exist"
    /// at error level and leaves the record unchanged when it does not.
    template <promo::SerializableRecord R>
    void LoadFromXml(std::optional<R>& record, std::string_view fileName) const {
        const std::optional<std::string> text = readTextFile(xmlFilePath(fileName));
        if (!text) {
            if (settings_.logError) settings_.logError("File Not Exist");
            return;
        }
        record = promo::parseRecordXml<R>(*text);
    }

    /// Writes the record as XML to the XML file `fileName`, replacing its content. The "XML"
    /// folder must exist.
    template <promo::SerializableRecord R>
    void SetToXml(const R& record, std::string_view fileName) const {
        writeTextFile(xmlFilePath(fileName), promo::recordXmlText(record));
    }

    /// The record's compact JSON text.
    template <promo::SerializableRecord R>
    static std::string LoadFromObjToString(const R& record) {
        return promo::recordJsonText(record);
    }

    /// data folder + "/JSON/" + fileName + ".json"; throws RecordIoError for a name that is not
    /// a plain file name.
    std::filesystem::path jsonFilePath(std::string_view fileName) const;
    /// data folder + "/XML/" + fileName + ".xml"; throws like jsonFilePath.
    std::filesystem::path xmlFilePath(std::string_view fileName) const;

    /// True for a name that stays inside its folder: not empty, not "." or "..", and without
    /// "/", "\\" or a NUL character (so neither absolute nor reaching into another folder).
    static bool isPlainFileName(std::string_view fileName);

    /// The text without any "[" or "]" character.
    static std::string removeArrayBrackets(std::string_view text);

private:
    /// The whole file, or none when it does not exist; throws RecordIoError when it cannot be read.
    static std::optional<std::string> readTextFile(const std::filesystem::path& path);
    /// Replaces the whole file; throws RecordIoError on failure.
    static void writeTextFile(const std::filesystem::path& path, std::string_view text);

    Settings settings_;
};
