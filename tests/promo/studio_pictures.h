// A stand-in studio for the promotion tests: a real studio-server on a loopback port over a
// database of the test's rows and an image folder of the test's own JPEG pictures.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "studio_server_process.h"

namespace promotest {

/// An 8-bit colour of a test picture.
struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

/// Writes a JPEG of `width` × `height` whose left half is `left` and right half `right`.
void writeJpeg(const std::filesystem::path& file, int width, int height, Rgb left, Rgb right);

/// The settings row of this game, with the given promotion fields.
inline std::string settingsRow(int adsVisibility, const std::string& bigAd, const std::string& smallAd,
                               const std::string& moregamesAd, const std::string& disableAdsVersions = "") {
    return "INSERT INTO basicsettings VALUES (1, " + std::to_string(adsVisibility) + ", 'com.orbel.weighinrun', '" +
           bigAd + "', '" + smallAd + "', '', '', '" + moregamesAd + "', '" + disableAdsVersions + "', 0, 0);";
}

/// A studio-server over a fresh folder, its database holding `rows` (SQL inserts).
class Studio {
public:
    Studio(const std::filesystem::path& folder, const std::string& rows, std::vector<std::string> arguments = {})
        : folder_(folder) {
        std::filesystem::create_directories(folder);
        sqlite3* db = nullptr;
        if (sqlite3_open((folder / "studio.db").c_str(), &db) != SQLITE_OK) throw std::runtime_error("no database");
        const std::string sql =
            "CREATE TABLE basicsettings (sno INTEGER PRIMARY KEY, adsVisibility INTEGER, packageName TEXT, "
            "bigAd TEXT, smallAd TEXT, featureAd TEXT, exitAd TEXT, moregamesAd TEXT, disableAdsVersions TEXT, "
            "delayInAds INTEGER, adsNetworkPriority INTEGER);"
            "CREATE TABLE gamesdata (sno INTEGER PRIMARY KEY, packageName TEXT, appStoreId TEXT);" +
            rows;
        char* error = nullptr;
        const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        if (result != SQLITE_OK) throw std::runtime_error(message);
        server_ = std::make_unique<studio::StudioServerProcess>(studio::StudioServerProcess::Options{
            .dataFolder = folder, .seedDemo = false, .extraArguments = std::move(arguments)});
    }

    /// Puts a picture at `folder`/`id`.jpg of the image host.
    void picture(const std::string& folder, const std::string& id, int width, int height, Rgb left, Rgb right) const {
        std::filesystem::create_directories(folder_ / "imgads" / folder);
        writeJpeg(folder_ / "imgads" / folder / (id + ".jpg"), width, height, left, right);
    }
    /// Puts arbitrary bytes at `folder`/`id`.jpg.
    void file(const std::string& folder, const std::string& id, const std::string& bytes) const {
        std::filesystem::create_directories(folder_ / "imgads" / folder);
        std::ofstream(folder_ / "imgads" / folder / (id + ".jpg"), std::ios::binary) << bytes;
    }

    std::string baseUrl() const { return server_->baseUrl(); }
    /// Waits (bounded) until the server's log holds `text`.
    bool waitForLog(std::string_view text) const { return server_->waitForLog(text); }
    std::string imageBaseUrl() const { return baseUrl() + "/mobilegames/datagames/imgads/"; }

private:
    std::filesystem::path folder_;
    std::unique_ptr<studio::StudioServerProcess> server_;
};

}  // namespace promotest
