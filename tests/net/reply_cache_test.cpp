// The per-instance reply cache: kept while the data version stands, dropped when it moves or
// when this instance changed the data, nothing kept that was made while the version moved,
// nothing used while the version cannot be read, and bounded in size.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "reply_cache.h"

namespace {

using studio::CachedReply;
using studio::ReplyCache;

struct Fixture {
    std::int64_t version = 1;
    bool failing = false;
    int made = 0;
    ReplyCache cache{[this] {
                         if (failing) throw std::runtime_error("down");
                         return version;
                     },
                     std::chrono::milliseconds(0)};  // reads the version on every answer
    CachedReply make(const std::string& body, int status = 200) {
        ++made;
        return {status, "text/plain", body, {}};
    }
};

TEST(ReplyCache, KeepsAnswersUntilTheDataVersionMoves) {
    Fixture f;
    EXPECT_EQ(f.cache.answer("k", [&] { return f.make("one"); }).body, "one");
    EXPECT_EQ(f.cache.answer("k", [&] { return f.make("two"); }).body, "one");
    EXPECT_EQ(f.made, 1);
    f.version = 2;
    EXPECT_EQ(f.cache.answer("k", [&] { return f.make("three"); }).body, "three");
    f.cache.changed();
    EXPECT_EQ(f.cache.answer("k", [&] { return f.make("four"); }).body, "four");
    // Failures are never kept; while the version cannot be read every answer is made anew.
    EXPECT_EQ(f.cache.answer("bad", [&] { return f.make("x", 500); }).status, 500);
    EXPECT_EQ(f.cache.answer("bad", [&] { return f.make("y", 500); }).body, "y");
    f.failing = true;
    EXPECT_EQ(f.cache.answer("k", [&] { return f.make("five"); }).body, "five");
    f.failing = false;
    EXPECT_EQ(f.cache.answer("k", [&] { return f.make("six"); }).body, "six");
}

TEST(ReplyCache, AnAnswerMadeWhileTheVersionMovedIsNotKept) {
    Fixture f;
    // The answer is made from the old data; meanwhile another instance's change moves the
    // version and another thread of this one notices.
    EXPECT_EQ(f.cache.answer("k",
                             [&] {
                                 f.version = 2;
                                 f.cache.answer("other", [&] { return f.make("new"); });
                                 return f.make("old");
                             })
                  .body,
              "old");
    EXPECT_EQ(f.cache.answer("k", [&] { return f.make("new"); }).body, "new");
    // The same with this instance's own change.
    EXPECT_EQ(f.cache.answer("j",
                             [&] {
                                 f.cache.changed();
                                 return f.make("old");
                             })
                  .body,
              "old");
    EXPECT_EQ(f.cache.answer("j", [&] { return f.make("new"); }).body, "new");
}

TEST(ReplyCache, ABoundedNumberOfAnswersIsKept) {
    Fixture f;
    for (std::size_t i = 0; i <= ReplyCache::kMaxEntries; ++i) {
        f.cache.answer(std::to_string(i), [&] { return f.make("x"); });
    }
    const int madeBefore = f.made;
    f.cache.answer("0", [&] { return f.make("x"); });
    EXPECT_EQ(f.made, madeBefore + 1) << "past the limit the cache started again";
    f.cache.answer(std::to_string(ReplyCache::kMaxEntries), [&] { return f.make("x"); });
    EXPECT_EQ(f.made, madeBefore + 1) << "the newest answer is kept";
}

}  // namespace
