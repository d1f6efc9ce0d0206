// The SQLite preference store: values survive a reopen, types are kept apart, hostile keys are
// plain data, and a damaged file is moved aside for a fresh store.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include "backends/sqlite/sqlite_prefs.h"
#include "store_fixture.h"

namespace fs = std::filesystem;
using backends::SqlitePrefs;

using storetest::TempDir;

// Exercises the store through real files in a temporary folder: a normal reopen, two kinds of
// damaged file and a folder that cannot exist. The tests share one pattern, which is to prepare
// the path, open the store with a callback that collects error lines, and then check that values
// can still be set and read. Whether the values reach the disk is told by durable(), not by a
// failed open.
TEST(SqlitePrefs, ValuesSurviveReopeningAndKeepTheirTypes) {
    TempDir dir;
    std::string file = (dir.path / "prefs.db").string();
    {
        // The inner scope destroys this store before the file is opened again, so the reads below
        // come from a new instance.
        auto p = SqlitePrefs::open(file, nullptr);
        ASSERT_TRUE(p->durable());
        p->setInt("LEVEL", 41);
        p->setFloat("volume", 0.25f);
        p->setString("IsSubscribeChannel", "true");
        p->setInt("LEVEL", 42);  // replaces
        // Pasted into an SQL statement, this key would end the string and drop the table, losing
        // the other values too.
        p->setString("x'); DROP TABLE prefs; --", "still data");
    }
    auto p = SqlitePrefs::open(file, nullptr);
    engine::Prefs& prefs = *p;
    EXPECT_EQ(prefs.getInt("LEVEL"), 42);
    EXPECT_FLOAT_EQ(prefs.getFloat("volume"), 0.25f);
    EXPECT_EQ(prefs.getString("IsSubscribeChannel"), "true");
    EXPECT_EQ(prefs.getString("x'); DROP TABLE prefs; --"), "still data");
    EXPECT_EQ(prefs.getInt("IsSubscribeChannel", -1), -1);  // another type reads as the default
    EXPECT_EQ(prefs.getInt("missing", 1), 1);
    prefs.deleteKey("LEVEL");
    EXPECT_FALSE(prefs.hasKey("LEVEL"));
    prefs.deleteAll();
    EXPECT_FALSE(prefs.hasKey("volume"));
}

TEST(SqlitePrefs, AFileThatIsNotAStoreIsMovedAsideWithAnError) {
    TempDir dir;
    std::string file = (dir.path / "prefs.db").string();
    {
        std::ofstream junk(file, std::ios::binary);
        // The first byte is 0, whereas an SQLite file starts with the letter S, so the header
        // cannot be taken for a database.
        for (int i = 0; i < 4096; ++i) junk.put(static_cast<char>(i * 37));
    }
    std::vector<std::string> errors;
    auto p = SqlitePrefs::open(file, [&](const std::string& e) { errors.push_back(e); });
    ASSERT_TRUE(p->durable());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("moved to"), std::string::npos);
    p->setInt("LEVEL", 3);
    EXPECT_EQ(p->getInt("LEVEL", 0), 3);
    int asides = 0;
    // Each comparison adds 1 or 0, so the sum counts the file names that contain the marker.
    for (auto& e : fs::directory_iterator(dir.path)) asides += e.path().filename().string().find(".corrupt-") != std::string::npos;
    EXPECT_EQ(asides, 1);
}

TEST(SqlitePrefs, AForeignDatabaseIsNotReadAsAStore) {
    TempDir dir;
    std::string file = (dir.path / "prefs.db").string();
    {
        auto p = SqlitePrefs::open(file, nullptr);  // make a valid db, then give it a foreign prefs table
    }
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        // The file remains a valid SQLite database; only the columns of its prefs table show that
        // it is not a store.
        sqlite3_exec(db, "DROP TABLE prefs; CREATE TABLE prefs (a INTEGER)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    std::vector<std::string> errors;
    auto p = SqlitePrefs::open(file, [&](const std::string& e) { errors.push_back(e); });
    EXPECT_EQ(errors.size(), 1u);
    p->setString("k", "v");
    EXPECT_EQ(p->getString("k", ""), "v");
}

TEST(SqlitePrefs, AnUnwritableFolderKeepsValuesForThisRunAndSaysSo) {
    std::vector<std::string> errors;
    // On Linux even root cannot create folders under /proc, so the open fails whichever user runs
    // the tests.
    auto p = SqlitePrefs::open("/proc/weighin-no-such-dir/prefs.db", [&](const std::string& e) { errors.push_back(e); });
    EXPECT_FALSE(p->durable());
    EXPECT_FALSE(errors.empty());
    p->setInt("LEVEL", 1);
    // The value is readable although nothing durable backs it, so play can go on without a usable
    // folder.
    EXPECT_EQ(p->getInt("LEVEL", 0), 1);
}
