// Helpers for the preference store tests: a temporary folder, a run in a child process (a crash
// there fails the test instead of ending it) or as an ordinary user (root ignores file
// permissions, so read-only cases run in a child process without root), another program's lock,
// and the state a killed game leaves behind.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <cstring>
#include <unistd.h>

#include "backends/sqlite/sqlite_prefs.h"

namespace storetest {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("weighin-prefs-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
    std::string file(const std::string& name = "prefs.db") const { return (path / name).string(); }
};

/// The files of a folder with their sizes and modification times: equal listings mean untouched.
inline std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> listing(const fs::path& dir) {
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> out;
    for (auto& e : fs::directory_iterator(dir))
        out[e.path().filename().string()] = {fs::file_size(e.path()), fs::last_write_time(e.path())};
    return out;
}

/// Runs `body` in a child process, so that a crash ends only the child. `body` answers its
/// failures as text, empty when all held; a child that dies says of what.
inline std::string inChildProcess(const std::function<std::string()>& body) {
    int pipefd[2];
    if (::pipe(pipefd) != 0) return "no pipe";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipefd[0]);
        std::string failures = body();
        (void)!::write(pipefd[1], failures.data(), failures.size());
        ::_exit(0);
    }
    ::close(pipefd[1]);
    std::string out;
    char buf[512];
    for (ssize_t n; (n = ::read(pipefd[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    ::close(pipefd[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        out += std::string(" (the child process died of ") + ::strsignal(WTERMSIG(status)) + ")";
    else if (!WIFEXITED(status))
        out += " (the child process died)";
    return out;
}

/// Runs `body` in a child process as an ordinary user (uid 65534 when the tests run as root; the
/// folder is handed to that user first).
inline std::string asOrdinaryUser(const fs::path& dir, const std::function<std::string()>& body) {
    if (::geteuid() == 0) {
        for (auto& e : fs::recursive_directory_iterator(dir)) (void)::chown(e.path().c_str(), 65534, 65534);
        (void)::chown(dir.c_str(), 65534, 65534);
    }
    return inChildProcess([&]() -> std::string {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return "cannot leave root";
        return body();
    });
}

/// Collects failed checks inside a child process.
struct Checks {
    std::string failures;
    void expect(bool ok, const std::string& what) {
        if (!ok) failures += what + "\n";
    }
};

/// Writes `values` through a process that is then killed before it closes the store, leaving its
/// write-ahead log and index behind as a crash would.
inline void writeAndDie(const std::string& file, const std::map<std::string, int>& values) {
    pid_t pid = ::fork();
    if (pid == 0) {
        auto p = backends::SqlitePrefs::open(file, nullptr);
        for (auto& [k, v] : values) p->setInt(k, v);
        ::_exit(0);  // no close: the log stays
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
}

}  // namespace storetest

namespace storetest {

/// The number stored under `key` in the file: what a crash now would leave, read from a copy of
/// the file and its log (the game holds the file itself locked while it runs, and the copy creates
/// nothing next to it); empty when the key is missing or the file cannot be read.
inline std::optional<double> fileNumber(const std::string& file, const std::string& key) {
    static int copies = 0;
    const fs::path scratch = fs::temp_directory_path() /
                             ("weighin-prefs-copy-" + std::to_string(::getpid()) + "-" + std::to_string(++copies));
    std::error_code ec;
    fs::create_directories(scratch, ec);
    const std::string copy = (scratch / "prefs.db").string();
    fs::copy_file(file, copy, ec);
    if (fs::exists(file + "-wal", ec)) fs::copy_file(file + "-wal", copy + "-wal", ec);
    sqlite3* db = nullptr;
    std::optional<double> out;
    // The real file system: the copy is not the store under test, whatever faults are on.
    if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, "unix") == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT num FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) out = sqlite3_column_double(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    fs::remove_all(scratch, ec);
    return out;
}

/// A second connection that locks the whole file, as another program can; null when it cannot.
inline sqlite3* lockExclusively(const std::string& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
        sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM prefs;", nullptr,
                     nullptr, nullptr) == SQLITE_OK)
        return db;
    sqlite3_close(db);
    return nullptr;
}

/// Collects log lines.
struct Lines {
    std::vector<std::string> errors, infos;
    backends::SqlitePrefs::Options options(int busyMs = backends::SqlitePrefs::kDefaultBusyTimeoutMs) {
        backends::SqlitePrefs::Options o;
        o.onError = [this](const std::string& l) { errors.push_back(l); };
        o.onInfo = [this](const std::string& l) { infos.push_back(l); };
        o.busyTimeoutMs = busyMs;
        return o;
    }
    std::string all() const {
        std::string s;
        for (auto& e : errors) s += e + "\n";
        return s;
    }
};

}  // namespace storetest
