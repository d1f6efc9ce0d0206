// A store that turns read-only under the running game (its folder and files made immutable, as
// `chattr +i` does): the game lives on with its changes in memory, the committed values survive,
// and nothing crashes, mid-run or at close. Also: the store maps no shared memory at all, and
// files left in the log's shared mode by older builds open with their values.
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <linux/fs.h>
#include <sys/ioctl.h>

#include <gtest/gtest.h>

#include "fault_vfs.h"
#include "store_fixture.h"

using backends::SqlitePrefs;
using namespace storetest;

namespace {

// Sets or clears the immutable flag of one file or folder; false when the file system or the
// user cannot.
bool setImmutable(const fs::path& path, bool on) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// Makes the data folder and every file in it immutable, and lifts that again. Where `chattr +i`
// cannot be done (not root, or a file system without the flag), the fault file system plays the
// immutable storage: writes refused, and the shared memory already mapped turned read-only, so a
// write into it kills the process as the kernel's SIGBUS does.
class Storage {
public:
    explicit Storage(fs::path dir) : dir_(std::move(dir)) {
        const fs::path probe = dir_ / "probe";
        { std::ofstream(probe) << "x"; }
        real_ = setImmutable(probe, true) && setImmutable(probe, false);
        fs::remove(probe);
        if (!real_) vfs_.emplace();
    }
    ~Storage() { makeWritable(); }
    bool realFlag() const { return real_; }
    void makeImmutable() {
        if (!real_) return vfs_->setImmutable(true);
        for (auto& e : fs::directory_iterator(dir_)) setImmutable(e.path(), true);
        setImmutable(dir_, true);
    }
    void makeWritable() {
        if (!real_) return vfs_->setImmutable(false);
        setImmutable(dir_, false);
        for (auto& e : fs::directory_iterator(dir_)) setImmutable(e.path(), false);
    }

private:
    fs::path dir_;
    bool real_ = false;
    std::optional<faultvfs::Installed> vfs_;
};

}  // namespace

TEST(StoreReadOnlyDuringPlay, CommittedValuesSurviveRefusedChangesAreKeptAndNothingCrashes) {
    TempDir dir;
    Storage storage(dir.path);
    RecordProperty("immutable", storage.realFlag() ? "chattr +i" : "the fault file system");
    // The run, in a child process: a crash there is a failure here, not the end of the tests.
    const std::string failures = inChildProcess([&] {
        Checks c;
        Lines log;
        auto p = SqlitePrefs::open(dir.file(), log.options());
        p->setInt("LEVEL", 6);
        p->setInt("SF", 2);
        p->setString("IsSubscribeChannel", "true");
        c.expect(log.errors.empty(), "a working store: " + log.all());

        storage.makeImmutable();
        p->setInt("LEVEL", 7);
        p->deleteKey("SF");
        p->setInt("SOUND", 1);
        c.expect(log.errors.size() == 1 && log.errors[0].find("cannot write \"LEVEL\"") != std::string::npos &&
                     log.errors[0].find("kept in memory") != std::string::npos,
                 "one line says the changes are kept in memory: " + log.all());
        c.expect(p->getInt("LEVEL", 0) == 7 && !p->hasKey("SF") && p->getInt("SOUND", 0) == 1,
                 "the run reads its own changes");
        c.expect(p->getString("IsSubscribeChannel", "") == "true", "the saved values are still read");
        c.expect(p->pendingChanges() == 3 && !p->storeError().empty(), "the changes wait");

        // Writable again: the kept changes go with the next one.
        storage.makeWritable();
        p->setInt("IsHaptic", 0);
        c.expect(p->pendingChanges() == 0 && p->storeError().empty(), "the store works again: " + p->storeError());
        c.expect(fileNumber(dir.file(), "LEVEL") == 7.0 && !fileNumber(dir.file(), "SF"), "the kept changes are stored");

        // Immutable again until the game closes: the last change cannot be kept, and closing is safe.
        storage.makeImmutable();
        p->setInt("LEVEL", 8);
        c.expect(p->getInt("LEVEL", 0) == 8, "the run reads its last change");
        p.reset();
        return c.failures;
    });
    EXPECT_EQ(failures, "");
    storage.makeWritable();
    EXPECT_EQ(fileNumber(dir.file(), "LEVEL"), 7.0);
    EXPECT_EQ(fileNumber(dir.file(), "SOUND"), 1.0);
    EXPECT_EQ(fileNumber(dir.file(), "IsHaptic"), 0.0);
    EXPECT_EQ(fileNumber(dir.file(), "SF"), std::nullopt);
    Lines log;
    auto again = SqlitePrefs::open(dir.file(), log.options());
    EXPECT_TRUE(log.errors.empty()) << log.all();
    EXPECT_EQ(again->getInt("LEVEL", 0), 7);
    EXPECT_EQ(again->getString("IsSubscribeChannel", ""), "true");
}

TEST(StoreReadOnlyDuringPlay, TheStoreMapsNoSharedMemoryAndOpensFilesLeftInTheSharedModeByOlderBuilds) {
    struct Case {
        const char* name;
        bool killed;  // the older build was killed: its log and its mapped index are still there
    };
    for (const Case& k : {Case{"closed cleanly", false}, Case{"killed", true}}) {
        SCOPED_TRACE(k.name);
        TempDir dir;
        // A store as older builds wrote it: the log in SQLite's default, shared locking mode.
        inChildProcess([&] {
            sqlite3* db = nullptr;
            sqlite3_open(dir.file().c_str(), &db);
            sqlite3_exec(db,
                         "PRAGMA journal_mode=WAL; CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER "
                         "NOT NULL, num REAL, txt TEXT) WITHOUT ROWID; INSERT INTO prefs VALUES ('LEVEL', 0, 12, NULL);"
                         "INSERT INTO prefs VALUES ('IsWhatAppShare0', 2, NULL, 'true');",
                         nullptr, nullptr, nullptr);
            if (k.killed) ::_exit(0);  // no close: the log and its index stay
            sqlite3_close(db);
            return std::string();
        });
        ASSERT_EQ(fs::exists(dir.file("prefs.db-shm")), k.killed);

        faultvfs::Installed vfs;
        Lines log;
        {
            auto p = SqlitePrefs::open(dir.file(), log.options());
            EXPECT_TRUE(p->durable());
            EXPECT_EQ(p->getInt("LEVEL", 0), 12);
            EXPECT_EQ(p->getString("IsWhatAppShare0", ""), "true");
            p->setInt("LEVEL", 13);
            EXPECT_EQ(fileNumber(dir.file(), "LEVEL"), 13.0);
        }
        EXPECT_TRUE(log.errors.empty()) << log.all();
        EXPECT_EQ(vfs.shmMaps(), 0) << "the log's index lives in the game's own memory";
        EXPECT_FALSE(fs::exists(dir.file("prefs.db-wal"))) << "closing folds the log into the file";

        // A program in the default mode still reads what the game stored.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dir.file().c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT num FROM prefs WHERE key = 'LEVEL'", -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(st, 0), 13);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
}
