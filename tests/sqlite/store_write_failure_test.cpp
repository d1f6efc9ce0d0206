// Changes the file refuses during play (a full disk, a write-protected file): logged once per
// cause, read back for the rest of the run, traced as not stored, and written once the file takes
// changes again.
#include <gtest/gtest.h>

#include "engine/traced_prefs.h"
#include "fault_vfs.h"
#include "engine_api/trace.h"
#include "store_fixture.h"

using backends::SqlitePrefs;
using namespace storetest;

// Drives a SQLite-backed preference store through failed writes, using a simulated full disk or
// real file permissions, and compares three views: what the store returns, what the file holds,
// and what is logged or traced. The tests follow one path: changes are accepted while the file
// refuses them, the fault is lifted, and a later change carries the waiting ones into the file.
// Lifting the fault is not itself a call on the store, so that later change, or closing the store,
// has to come before the file is checked.
TEST(StoreWriteFailures, AFullDiskKeepsChangesForTheRunLogsOnceAndStoresThemWhenSpaceReturns) {
    TempDir dir;
    faultvfs::Installed vfs;
    Lines log;
    auto p = SqlitePrefs::open(dir.file(), log.options());
    p->setInt("LEVEL", 6);
    p->setInt("SF", 2);
    p->setString("IsSubscribeChannel", "true");
    ASSERT_TRUE(log.errors.empty()) << log.all();

    vfs.setDiskFull(true);
    p->setInt("LEVEL", 7);
    // The same key is refused twice, so the last value must win: 8 is read back now and written
    // later, and 7 never appears in the file.
    p->setInt("LEVEL", 8);
    p->deleteKey("SF");
    p->setFloat("volume", 0.5f);
    ASSERT_EQ(log.errors.size(), 1u) << log.all();  // one line for the cause, not one per change
    // The single line names the key of the first refused change.
    EXPECT_NE(log.errors[0].find("\"LEVEL\""), std::string::npos) << log.errors[0];
    EXPECT_NE(log.errors[0].find("full"), std::string::npos) << log.errors[0];
    EXPECT_NE(p->storeError().find("full"), std::string::npos);
    // The run goes on with its own changes...
    EXPECT_EQ(p->getInt("LEVEL", 0), 8);
    EXPECT_FALSE(p->hasKey("SF"));
    EXPECT_EQ(p->getInt("SF", -1), -1);
    EXPECT_FLOAT_EQ(p->getFloat("volume", 0), 0.5f);
    EXPECT_EQ(p->getString("IsSubscribeChannel", ""), "true");
    // ...while the file still holds the last values it took.
    EXPECT_EQ(fileNumber(dir.file(), "LEVEL"), 6.0);
    EXPECT_EQ(fileNumber(dir.file(), "SF"), 2.0);

    vfs.setDiskFull(false);
    // An unrelated key triggers the retry: LEVEL, SF and volume were last touched during the
    // outage, yet all three must reach the file with it.
    p->setInt("SOUND", 1);
    EXPECT_TRUE(p->storeError().empty());
    EXPECT_EQ(p->pendingChanges(), 0u);
    EXPECT_EQ(log.infos.size(), 1u);
    EXPECT_EQ(fileNumber(dir.file(), "LEVEL"), 8.0);
    // No value at all, rather than 0, shows that the waiting delete was carried out too.
    EXPECT_EQ(fileNumber(dir.file(), "SF"), std::nullopt);
    EXPECT_EQ(fileNumber(dir.file(), "volume"), 0.5);
    EXPECT_EQ(fileNumber(dir.file(), "SOUND"), 1.0);

    // A new outage is a new line; changes still waiting at the end get a last attempt at close.
    vfs.setDiskFull(true);
    p->setInt("LEVEL", 9);
    EXPECT_EQ(log.errors.size(), 2u) << log.all();
    // Space must return before the store closes, or the last attempt would be refused as well and
    // the file would keep 8.
    vfs.setDiskFull(false);
    p.reset();
    EXPECT_EQ(fileNumber(dir.file(), "LEVEL"), 9.0);
}

TEST(StoreWriteFailures, ARefusedDeleteAllHidesEveryOlderValueUntilItIsStored) {
    TempDir dir;
    faultvfs::Installed vfs;
    Lines log;
    auto p = SqlitePrefs::open(dir.file(), log.options());
    p->setInt("LEVEL", 6);
    p->setInt("SF", 2);
    vfs.setDiskFull(true);
    p->deleteAll();
    // Set after the refused clear, so order matters: clearing later than this write would lose
    // SOUND.
    p->setInt("SOUND", 1);
    EXPECT_FALSE(p->hasKey("LEVEL"));
    EXPECT_EQ(p->getInt("SF", -1), -1);
    EXPECT_EQ(p->getInt("SOUND", 0), 1);
    vfs.setDiskFull(false);
    p->setInt("IsHaptic", 0);
    EXPECT_EQ(fileNumber(dir.file(), "LEVEL"), std::nullopt);
    EXPECT_EQ(fileNumber(dir.file(), "SF"), std::nullopt);
    EXPECT_EQ(fileNumber(dir.file(), "SOUND"), 1.0);
    // A stored 0 counts as a value, distinct from the missing keys above.
    EXPECT_EQ(fileNumber(dir.file(), "IsHaptic"), 0.0);
}

TEST(StoreWriteFailures, AWriteProtectedFileIsReadAndTakesChangesOnceItIsWritableAgain) {
    TempDir dir;
    // Permission bits do not stop root from writing, so the body runs as an ordinary user and
    // hands its failures back as text.
    std::string failures = asOrdinaryUser(dir.path, [&] {
        Checks c;
        // The temporary store is destroyed at the end of this statement, before the file becomes
        // read-only.
        SqlitePrefs::open(dir.file(), nullptr)->setInt("LEVEL", 6);
        fs::permissions(dir.file(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        Lines log;
        auto p = SqlitePrefs::open(dir.file(), log.options());
        c.expect(p->getInt("LEVEL", 0) == 6, "the saved level is read");
        // Opening already logs the line, before any change is tried, so the count must still be 1
        // after two refused changes.
        c.expect(log.errors.size() == 1 && log.errors[0].find("will not be kept") != std::string::npos,
                 "one line says changes will not be kept: " + log.all());
        p->setInt("LEVEL", 7);
        p->setInt("LEVEL", 8);
        c.expect(log.errors.size() == 1, "refused changes are not logged again: " + log.all());
        c.expect(p->getInt("LEVEL", 0) == 8, "the run reads its own change");
        c.expect(!p->storeError().empty(), "the store says changes are not stored");
        c.expect(fileNumber(dir.file(), "LEVEL") == 6.0, "the file is unchanged");
        fs::permissions(dir.file(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
        p->setInt("SOUND", 1);
        c.expect(p->storeError().empty(), "the store works again");
        c.expect(fileNumber(dir.file(), "LEVEL") == 8.0, "the kept level is written: " + log.all());
        c.expect(fileNumber(dir.file(), "SOUND") == 1.0, "the new change is written");
        return c.failures;
    });
    EXPECT_EQ(failures, "");
}

TEST(StoreWriteFailures, TheTraceSaysWhichChangesWereNotStoredAndWhenTheStoreWorksAgain) {
    TempDir dir;
    faultvfs::Installed vfs;
    engine::Trace trace;
    trace.keepInMemory();
    engine::TracedPrefs prefs(SqlitePrefs::open(dir.file(), nullptr), trace);
    prefs.setInt("LEVEL", 1);
    vfs.setDiskFull(true);
    prefs.setInt("LEVEL", 2);
    prefs.setInt("LEVEL", 3);
    vfs.setDiskFull(false);
    prefs.setInt("LEVEL", 4);

    auto changes = trace.linesOf("prefs");
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_FALSE(changes[0].contains("stored"));
    for (int i : {1, 2}) {
        // The default of true makes a missing field fail here, since a stored change carries no
        // such field.
        EXPECT_EQ(changes[i].value("stored", true), false) << changes[i].dump();
        EXPECT_NE(changes[i].value("error", "").find("full"), std::string::npos) << changes[i].dump();
        EXPECT_EQ(changes[i]["key"], "LEVEL");
    }
    EXPECT_FALSE(changes[3].contains("stored"));
    auto states = trace.linesOf("prefsStore");
    // Four changes give two state lines, because only a switch is traced: the change to 2 reports
    // the failure, 3 adds nothing, and 4 reports the recovery.
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0]["ok"], false);
    EXPECT_NE(states[0].value("error", "").find("full"), std::string::npos);
    EXPECT_EQ(states[1]["ok"], true);
}
