// A store another program holds during play costs a frame a few milliseconds at most: the change
// waits in memory, as a refused one does, and is written once the lock is gone. The waits are
// the ones SQLite asks the file system to sleep, not a clock.
#include <gtest/gtest.h>

#include "fault_vfs.h"
#include "store_fixture.h"

using backends::SqlitePrefs;
using namespace storetest;

namespace {

// More than a frame may wait, far less than the store's time-out at open.
constexpr long long kFrameBudgetMs = 2 * SqlitePrefs::kPlayBusyTimeoutMs;

// Another program's writer in SQLite's default mode, inside a write transaction; null when it
// cannot get that far.
sqlite3* beginWriting(const std::string& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
        sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT OR REPLACE INTO prefs VALUES ('other', 0, 1, NULL)", nullptr,
                     nullptr, nullptr) == SQLITE_OK)
        return db;
    sqlite3_close(db);
    return nullptr;
}

}  // namespace

TEST(StoreBusy, AnotherProgramCannotLockTheStoreUnderTheRunningGame) {
    TempDir dir;
    faultvfs::Installed vfs;
    Lines log;
    auto p = SqlitePrefs::open(dir.file(), log.options(5000));
    p->setInt("LEVEL", 6);
    // Both kinds of other program give up at once (no time-out of their own).
    sqlite3* writer = beginWriting(dir.file());
    sqlite3* locker = lockExclusively(dir.file());
    const long long before = vfs.sleptMs();
    p->setInt("LEVEL", 7);
    p->setInt("SOUND", 1);
    EXPECT_LE(vfs.sleptMs() - before, kFrameBudgetMs) << "the changes waited for the lock";
    EXPECT_EQ(writer, nullptr) << "the game holds its store for the whole run";
    EXPECT_EQ(locker, nullptr) << "the game holds its store for the whole run";
    sqlite3_close(writer);
    sqlite3_close(locker);
    EXPECT_TRUE(log.errors.empty()) << log.all();
    EXPECT_EQ(fileNumber(dir.file(), "LEVEL"), 7.0);
    EXPECT_EQ(fileNumber(dir.file(), "SOUND"), 1.0);
}

TEST(StoreBusy, AStoreLockedWhenItBecomesWritableKeepsTheChangesAndWritesThemAfterTheLock) {
    TempDir dir;
    std::string failures = asOrdinaryUser(dir.path, [&] {
        Checks c;
        faultvfs::Installed vfs;
        SqlitePrefs::open(dir.file(), nullptr)->setInt("LEVEL", 6);
        fs::permissions(dir.file(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        Lines log;
        auto p = SqlitePrefs::open(dir.file(), log.options(5000));  // can only be read: tried again later
        c.expect(p->getInt("LEVEL", 0) == 6 && log.errors.size() == 1, "the saved level is read: " + log.all());

        // Writable again, but another program holds it: each change tries, and waits only briefly.
        fs::permissions(dir.file(), fs::perms::owner_write, fs::perm_options::add);
        sqlite3* holder = lockExclusively(dir.file());
        c.expect(holder != nullptr, "the other program holds the store");
        const long long before = vfs.sleptMs();
        p->setInt("LEVEL", 7);
        p->setInt("SOUND", 1);
        const long long slept = vfs.sleptMs() - before;
        c.expect(slept <= kFrameBudgetMs, "two changes waited " + std::to_string(slept) + " ms for the lock");
        c.expect(p->getInt("LEVEL", 0) == 7 && p->getInt("SOUND", 0) == 1, "the run reads its changes");
        c.expect(p->pendingChanges() == 2, "the changes wait in memory");
        c.expect(log.errors.size() == 2 && log.errors[1].find("locked") != std::string::npos &&
                     log.errors[1].find("kept in memory") != std::string::npos,
                 "one more line says the store is locked: " + log.all());
        c.expect(fileNumber(dir.file(), "LEVEL") == 6.0, "the file is unchanged");

        sqlite3_close(holder);
        p->setInt("IsHaptic", 0);
        c.expect(p->pendingChanges() == 0 && p->storeError().empty(), "the store takes changes again");
        c.expect(fileNumber(dir.file(), "LEVEL") == 7.0 && fileNumber(dir.file(), "SOUND") == 1.0 &&
                     fileNumber(dir.file(), "IsHaptic") == 0.0,
                 "the kept changes are written: " + log.all());
        c.expect(log.infos.size() == 1, "one line says so");
        return c.failures;
    });
    EXPECT_EQ(failures, "");
}
