// A new store whose file is made later (the window draws its first frame first): until then it
// reads as empty and keeps changes in memory; making the file writes them; a store that exists,
// or a folder that refuses new files, is opened at once as without the option; the close makes a
// file still missing; a folder that refuses the file by then says so with the open's own line.
#include <gtest/gtest.h>

#include "store_fixture.h"

using backends::SqlitePrefs;
using namespace storetest;

namespace {

SqlitePrefs::Options deferred(Lines& log) {
    SqlitePrefs::Options o = log.options();
    o.deferCreation = true;
    return o;
}

}  // namespace

TEST(StoreDeferredCreation, ANewStoreIsMadeWhenAskedWithWhatWasSetMeanwhile) {
    TempDir dir;
    Lines log;
    auto p = SqlitePrefs::open(dir.file(), deferred(log));
    EXPECT_TRUE(listing(dir.path).empty()) << "no file before it is asked for";
    EXPECT_FALSE(p->hasKey("LEVEL"));
    EXPECT_EQ(p->getInt("LEVEL", -1), -1);
    p->setInt("LEVEL", 3);
    p->setString("NAME", "Ada");
    p->deleteKey("NAME");
    EXPECT_EQ(p->getInt("LEVEL", 0), 3) << "a change reads back before the file exists";
    EXPECT_TRUE(p->storeError().empty());

    p->createDeferredFile();
    EXPECT_TRUE(p->durable());
    EXPECT_EQ(p->pendingChanges(), 0u);
    EXPECT_EQ(fileNumber(dir.file(), "LEVEL"), 3.0) << "the held change is in the file";
    EXPECT_FALSE(p->hasKey("NAME"));
    p->setInt("LEVEL", 4);
    EXPECT_EQ(fileNumber(dir.file(), "LEVEL"), 4.0) << "later changes go straight to the file";
    p->createDeferredFile();  // a second time changes nothing
    EXPECT_EQ(p->getInt("LEVEL", 0), 4);
    EXPECT_TRUE(log.errors.empty() && log.infos.empty()) << log.all();
}

TEST(StoreDeferredCreation, AStoreThatExistsIsReadAtOnce) {
    struct Case {
        const char* name;
        bool crashed;  // the last run was killed: only its write-ahead log may hold the level
    };
    for (const Case& k : {Case{"closed cleanly", false}, Case{"killed", true}}) {
        SCOPED_TRACE(k.name);
        TempDir dir;
        if (k.crashed)
            writeAndDie(dir.file(), {{"LEVEL", 7}});
        else
            SqlitePrefs::open(dir.file(), nullptr)->setInt("LEVEL", 7);
        Lines log;
        auto p = SqlitePrefs::open(dir.file(), deferred(log));
        EXPECT_EQ(p->getInt("LEVEL", 0), 7);
        EXPECT_TRUE(p->durable());
        p->setInt("LEVEL", 8);
        EXPECT_EQ(fileNumber(dir.file(), "LEVEL"), 8.0);
        EXPECT_TRUE(log.errors.empty()) << log.all();
    }
}

TEST(StoreDeferredCreation, TheCloseMakesAFileNotYetMade) {
    TempDir dir;
    Lines log;
    SqlitePrefs::open(dir.file(), deferred(log))->setInt("LEVEL", 5);
    EXPECT_EQ(fileNumber(dir.file(), "LEVEL"), 5.0);
    EXPECT_TRUE(log.errors.empty()) << log.all();
    // Nothing set: the file is still made, as an open without the option makes it.
    TempDir other;
    SqlitePrefs::open(other.file(), deferred(log)).reset();
    EXPECT_TRUE(fs::exists(other.file()));
}

TEST(StoreDeferredCreation, AFolderThatRefusesTheFileSaysSoWithTheOpensLine) {
    struct Case {
        const char* name;
        bool refusedAtOpen;  // the folder refuses new files already when the store is opened
    };
    for (const Case& k : {Case{"refused at open", true}, Case{"refused by the time the file is made", false}}) {
        SCOPED_TRACE(k.name);
        TempDir dir;
        std::string failures = asOrdinaryUser(dir.path, [&] {
            Checks c;
            const auto refuse = [&] { fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec); };
            if (k.refusedAtOpen) refuse();
            Lines log;
            auto p = SqlitePrefs::open(dir.file(), deferred(log));
            c.expect(log.errors.size() == (k.refusedAtOpen ? 1u : 0u), "the line comes at open only if refused then: " + log.all());
            p->setInt("LEVEL", 2);
            if (!k.refusedAtOpen) refuse();
            p->createDeferredFile();
            c.expect(log.errors.size() == 1 && log.errors[0].find("cannot be created (") != std::string::npos &&
                         log.errors[0].find("changes in this run will not be kept") != std::string::npos,
                     "one line says the store cannot be created: " + log.all());
            c.expect(p->getInt("LEVEL", 0) == 2 && !p->durable() && !p->storeError().empty(),
                     "the run plays from memory and says so");
            c.expect(listing(dir.path).empty(), "nothing was made");
            return c.failures;
        });
        EXPECT_EQ(failures, "");
    }
}
