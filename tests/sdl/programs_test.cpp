// The two programs: `weighin` runs headless without mapping any window library (nor libcurl, until
// its first request) and hands play and shot to `weighin-window`; both find the per-user data
// folder where SDL would. play can be left to the autopilot for a set time (what the memory
// benchmark measures).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/data_folder.h"
#include "temp_folder.h"

namespace {

/// What a shell command prints, and its exit status.
std::pair<std::string, int> run(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return {"", -1};
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    const int status = ::pclose(pipe);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(Programs, HeadlessProgramMapsNoWindowLibraries) {
    const auto [libraries, status] = run(std::string("ldd ") + WEIGHIN_PROGRAM);
    ASSERT_EQ(status, 0) << libraries;
    for (const char* window : {"libSDL2", "libGL", "libEGL", "libepoxy", "libX11", "libwayland"})
        EXPECT_EQ(libraries.find(window), std::string::npos) << window << " in\n" << libraries;
    // libcurl and its TLS libraries come with the HTTP client module, at the first request.
    for (const char* network : {"libcurl", "libssl", "libcrypto", "libgnutls"})
        EXPECT_EQ(libraries.find(network), std::string::npos) << network << " in\n" << libraries;
    const auto [module, moduleStatus] = run(std::string("ldd ") + WEIGHIN_HTTP_CLIENT_MODULE);
    ASSERT_EQ(moduleStatus, 0) << module;
    EXPECT_NE(module.find("libcurl"), std::string::npos) << module;
}

TEST(Programs, HeadlessProgramHandsShotToTheWindowProgram) {
    testsupport::TempFolder dir;
    const auto picture = dir.path() / "shot.png";
    // The window program unloads Mesa when it ends, and a sanitizer build would report what Mesa
    // kept as leaked from unnamed code. Our drawing code is leak-checked in this binary's other
    // tests, which keep the GL library loaded; the child still runs under the address checks.
    const std::string quietDriver = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" ";
    const auto [out, status] = run(quietDriver + WEIGHIN_PROGRAM + " shot --out " + picture.string() +
                                   " --size 90x160 --at 0.5");
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("shot: " + picture.string() + ", 90x160"), std::string::npos) << out;
    ASSERT_TRUE(std::filesystem::exists(picture));
    EXPECT_GT(std::filesystem::file_size(picture), 100u);
}

TEST(Programs, PlayUnderTheAutopilotEndsAfterItsSeconds) {
    testsupport::TempFolder dir;
    const std::string quietDriver = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" ";
    const auto [out, status] = run(quietDriver + WEIGHIN_PROGRAM + " play --autopilot --seconds 3 --data " + dir.path().string());
    ASSERT_EQ(status, 0) << out;
    // It drew frames in the window and ended as a closed window does, with the closing line.
    EXPECT_NE(out.find("play: first frame drawn"), std::string::npos) << out;
    EXPECT_NE(out.find(" frames, median frame time "), std::string::npos) << out;
    // A play time that is not a positive number is refused before a window opens.
    for (const char* bad : {"0", "-1", "soon"}) {
        const auto [refused, code] = run(std::string(WEIGHIN_PROGRAM) + " play --seconds " + bad);
        EXPECT_NE(code, 0) << bad;
        EXPECT_EQ(refused.find("first frame drawn"), std::string::npos) << bad << "\n" << refused;
    }
}

/// Sets an environment variable for one scope, restoring what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

std::string sdlPrefPath() {
    char* pref = SDL_GetPrefPath("orbel", "weighinrun");
    if (!pref) return std::string("error: ") + SDL_GetError();
    std::string path = pref;
    SDL_free(pref);
    return path;
}

TEST(Programs, UserDataFolderIsWhereSdlKeepsIt) {
    testsupport::TempFolder dir;
    const std::string xdg = (dir.path() / "xdg").string(), home = (dir.path() / "home").string();
    {
        ScopedEnv x("XDG_DATA_HOME", xdg.c_str());
        EXPECT_EQ(app::userDataFolder(), xdg + "/orbel/weighinrun/");
        EXPECT_EQ(app::userDataFolder(), sdlPrefPath());
    }
    {
        ScopedEnv x("XDG_DATA_HOME", nullptr);
        ScopedEnv h("HOME", home.c_str());
        EXPECT_EQ(app::userDataFolder(), home + "/.local/share/orbel/weighinrun/");
        EXPECT_EQ(app::userDataFolder(), sdlPrefPath());
    }
    {
        ScopedEnv x("XDG_DATA_HOME", nullptr);
        ScopedEnv h("HOME", nullptr);
        EXPECT_THROW(app::userDataFolder(), std::runtime_error);
    }
}

}  // namespace
