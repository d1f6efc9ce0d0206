// Opening the store after bad luck: a lock held by another program is waited for and never taken
// for damage, a disk error leaves the file alone, only a really damaged file is moved aside (with
// its log), and a read-only folder is read with a truthful line that changes are not kept.
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "fault_vfs.h"
#include "store_fixture.h"

using backends::SqlitePrefs;
using namespace storetest;

namespace {

// Keeps only the names from `listing` and drops sizes and times, for checks where it matters which
// files exist but not whether their contents moved on.
std::set<std::string> names(const fs::path& dir) {
    std::set<std::string> out;
    for (auto& [name, info] : listing(dir)) out.insert(name);
    return out;
}

}  // namespace

// The lock goes away after about 300 ms, well inside the 5000 ms the open is given, so the open
// has to wait and then succeed without an error line.
TEST(StoreOpen, ALockHeldBrieflyIsWaitedFor) {
    TempDir dir;
    writeAndDie(dir.file(), {{"LEVEL", 7}});
    sqlite3* holder = lockExclusively(dir.file());
    ASSERT_NE(holder, nullptr);
    // The holder is checked before this thread starts: a fatal assertion returns from the test,
    // and destroying a thread that was not joined would end the whole process.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_close(holder);
    });
    Lines log;
    auto p = SqlitePrefs::open(dir.file(), log.options(5000));
    release.join();
    EXPECT_TRUE(log.errors.empty()) << log.all();
    EXPECT_TRUE(p->durable());
    EXPECT_EQ(p->getInt("LEVEL", 0), 7);
}

// Here the lock outlasts the 200 ms time-out, so the store falls back to memory: level 0 is read
// instead of 7, and the 1 set during the run is gone at the next open.
TEST(StoreOpen, ALockHeldPastTheTimeOutLeavesTheFileAndItsLogAlone) {
    TempDir dir;
    writeAndDie(dir.file(), {{"LEVEL", 7}});
    sqlite3* holder = lockExclusively(dir.file());
    ASSERT_NE(holder, nullptr);
    // Taken once the holder has the file open, so whatever its connection added to the folder is
    // already in the set.
    const auto before = names(dir.path);
    Lines log;
    auto p = SqlitePrefs::open(dir.file(), log.options(200));
    ASSERT_EQ(log.errors.size(), 1u) << log.all();
    EXPECT_NE(log.errors[0].find("locked"), std::string::npos) << log.errors[0];
    EXPECT_EQ(log.errors[0].find("moved"), std::string::npos) << log.errors[0];
    EXPECT_FALSE(p->durable());
    EXPECT_EQ(p->getInt("LEVEL", 0), 0);  // nothing could be read
    p->setInt("LEVEL", 1);
    EXPECT_EQ(p->getInt("LEVEL", 0), 1);  // the run goes on from memory
    // The store is closed before the names are compared, so the check covers the close as well as
    // the open.
    p.reset();
    EXPECT_EQ(names(dir.path), before);
    // Shows that the log was in the compared set, without which the equality above would say
    // nothing about it.
    EXPECT_TRUE(before.count("prefs.db-wal"));
    sqlite3_close(holder);
    auto again = SqlitePrefs::open(dir.file(), nullptr);
    EXPECT_EQ(again->getInt("LEVEL", 0), 7);  // this run's changes did not replace the saved ones
}

// The whole listing is compared, sizes and times included, so even a rewrite with the same content
// would show. The folder is listed before the faults start and again after the store is closed.
TEST(StoreOpen, ADiskErrorAtStartLeavesTheFileAlone) {
    TempDir dir;
    writeAndDie(dir.file(), {{"LEVEL", 7}});
    const auto before = listing(dir.path);
    faultvfs::Installed vfs;
    vfs.setReadError(true);
    Lines log;
    auto p = SqlitePrefs::open(dir.file(), log.options());
    ASSERT_EQ(log.errors.size(), 1u) << log.all();
    EXPECT_NE(log.errors[0].find("left as it is"), std::string::npos) << log.errors[0];
    EXPECT_FALSE(p->durable());
    p->setInt("LEVEL", 1);
    EXPECT_EQ(p->getInt("LEVEL", 0), 1);
    // Still the one line from the open: a change made while the store runs from memory adds no
    // second one.
    EXPECT_EQ(log.errors.size(), 1u) << log.all();
    p.reset();
    EXPECT_EQ(listing(dir.path), before);
    vfs.setReadError(false);
    EXPECT_EQ(SqlitePrefs::open(dir.file(), nullptr)->getInt("LEVEL", 0), 7);
}

TEST(StoreOpen, AFullDiskAtStartIsReadAndWrittenOnceThereIsRoom) {
    TempDir dir;
    SqlitePrefs::open(dir.file(), nullptr)->setInt("LEVEL", 7);
    faultvfs::Installed vfs;
    vfs.setDiskFull(true);
    Lines log;
    auto p = SqlitePrefs::open(dir.file(), log.options());
    EXPECT_EQ(p->getInt("LEVEL", 0), 7);  // the saved progress, not level 0
    // Opening writes nothing, so the full disk shows with the first change, which is kept.
    p->setInt("LEVEL", 8);
    p->setInt("LEVEL", 9);
    EXPECT_EQ(p->getInt("LEVEL", 0), 9);
    ASSERT_EQ(log.errors.size(), 1u) << log.all();
    EXPECT_NE(log.errors[0].find("full"), std::string::npos) << log.errors[0];
    EXPECT_NE(log.errors[0].find("kept in memory"), std::string::npos) << log.errors[0];
    // `fileNumber` copies the file and opens the copy through the real file system, so the
    // disk-full fault does not affect this check.
    EXPECT_EQ(fileNumber(dir.file(), "LEVEL"), 7.0);
    vfs.setDiskFull(false);
    // Setting another key also writes the change that was waiting: the file goes from 7 straight
    // to 9, as 8 was replaced in memory, and one info line reports the recovery.
    p->setInt("SOUND", 1);
    EXPECT_TRUE(p->durable());
    EXPECT_TRUE(p->storeError().empty());
    EXPECT_EQ(fileNumber(dir.file(), "LEVEL"), 9.0);
    EXPECT_EQ(log.infos.size(), 1u);
}

TEST(StoreOpen, OnlyADamagedFileIsMovedAsideAndItsLogGoesWithIt) {
    struct Damage {
        const char* name;
        std::function<void(const std::string&)> apply;
    };
    const Damage damages[] = {
        {"not a database",
         [](const std::string& file) {
             // Opening for both reading and writing keeps the existing content, so only the bytes
             // written below change and the file keeps its size.
             std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
             f.write("this is no SQLite header", 24);
         }},
        {"a damaged page inside",
         [](const std::string& file) {
             std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
             // The 2000 bytes cover offsets 4104 to 6103; the header at the start of the file
             // stays intact, so the file still looks like a database.
             f.seekp(4096 + 8);  // into the second page, past its header
             for (int i = 0; i < 2000; ++i) f.put(static_cast<char>(i * 131 + 7));
         }},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.name);
        TempDir dir;
        {
            auto p = SqlitePrefs::open(dir.file(), nullptr);
            // 300 values of 40 characters are at least 12000 bytes, more than two pages of 4096,
            // so the second page exists to be damaged.
            for (int i = 0; i < 300; ++i) p->setString("key" + std::to_string(i), std::string(40, 'x'));
        }
        writeAndDie(dir.file(), {{"LEVEL", 7}});  // leaves a log next to the file
        // Measured before the store is opened again, to show at the end that the log moved aside
        // is still the same size.
        const auto walSize = fs::file_size(dir.file("prefs.db-wal"));
        d.apply(dir.file());
        Lines log;
        auto p = SqlitePrefs::open(dir.file(), log.options());
        ASSERT_EQ(log.errors.size(), 1u) << log.all();
        EXPECT_NE(log.errors[0].find("moved to"), std::string::npos) << log.errors[0];
        EXPECT_TRUE(p->durable());
        EXPECT_FALSE(p->hasKey("LEVEL"));
        p->setInt("LEVEL", 1);
        EXPECT_EQ(p->getInt("LEVEL", 0), 1);
        std::string aside;
        // The log and index moved aside carry the same marker in their names, so they are skipped
        // to find the database file itself.
        for (auto& name : names(dir.path))
            if (name.find(".corrupt-") != std::string::npos && name.find("-wal") == std::string::npos &&
                name.find("-shm") == std::string::npos)
                aside = name;
        ASSERT_FALSE(aside.empty());
        ASSERT_TRUE(fs::exists(dir.path / (aside + "-wal")));  // kept, never deleted
        EXPECT_EQ(fs::file_size(dir.path / (aside + "-wal")), walSize);
    }
}

TEST(StoreOpen, AReadOnlyFolderIsReadAndSaysTruthfullyWhetherChangesAreKept) {
    struct Case {
        const char* name;
        bool crashed;  // the last run was killed: its log files are still there
    };
    for (const Case& k : {Case{"closed cleanly", false}, Case{"killed", true}}) {
        SCOPED_TRACE(k.name);
        TempDir dir;
        std::string failures = asOrdinaryUser(dir.path, [&] {
            Checks c;
            if (k.crashed)
                writeAndDie(dir.file(), {{"LEVEL", 7}});
            else
                SqlitePrefs::open(dir.file(), nullptr)->setInt("LEVEL", 7);
            // Replaces the folder's permissions, so no file can be created or removed in it, while
            // the files already there keep their own permissions.
            fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
            const auto before = listing(dir.path);
            Lines log;
            auto p = SqlitePrefs::open(dir.file(), log.options());
            c.expect(p->getInt("LEVEL", 0) == 7, "the saved level is read: " + log.all());
            c.expect(log.all().find("moved") == std::string::npos, "no move is claimed: " + log.all());
            p->setInt("LEVEL", 8);
            c.expect(p->getInt("LEVEL", 0) == 8, "the run reads its own change");
            if (k.crashed) {
                // The log files exist and are writable, so changes do reach the store.
                c.expect(log.errors.empty(), "no failure is claimed: " + log.all());
                c.expect(p->durable() && p->storeError().empty(), "changes are kept");
            } else {
                c.expect(log.errors.size() == 1 && log.errors[0].find("will not be kept") != std::string::npos,
                         "one line says changes will not be kept: " + log.all());
                c.expect(!p->durable() && !p->storeError().empty(), "the store says changes are not kept");
                p.reset();
                // Compared only in the clean case: after a kill the changes do go into the
                // existing log, so its size or time may differ.
                c.expect(listing(dir.path) == before, "the folder is untouched");
                c.expect(SqlitePrefs::open(dir.file(), nullptr)->getInt("LEVEL", 0) == 7, "the file still has 7");
            }
            // The checks run in a child process, so their failures travel back as text; a failed
            // gtest expectation there would not count in the parent.
            return c.failures;
        });
        EXPECT_EQ(failures, "");
    }
}
