// The game page's arguments: what the page's script passes is read into the play's options, and a
// malformed argument list is refused with a reason and leaves the options as they were.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/page_arguments.h"

namespace {

// Runs argument lists through readPageArguments and checks the options, or the error text, that
// come out. The helper works on its own copy of the list and puts a program name in front, since
// the reader expects the usual argc and argv layout; the tests therefore list only the real
// arguments. The output and the error are the caller's, so a test can fill them beforehand and see
// what a refusal leaves behind.
bool read(std::vector<const char*> args, app::PageArguments& out, std::string& error) {
    args.insert(args.begin(), "weighin");
    return app::readPageArguments(static_cast<int>(args.size()), args.data(), out, error);
}

}  // namespace

TEST(PageArguments, ReadsWhatThePageGives) {
    app::PageArguments out;
    std::string error;
    ASSERT_TRUE(read({"--studio", "http://127.0.0.1:8123", "--autopilot", "--editor", "--trace", "--seed", "7"}, out,
                     error))
        << error;
    EXPECT_EQ(out.play.studio, "http://127.0.0.1:8123");
    EXPECT_EQ(out.play.seed, std::uint64_t{7});
    EXPECT_TRUE(out.play.autopilot);
    EXPECT_TRUE(out.play.editor);
    EXPECT_TRUE(out.trace);

    app::PageArguments plain;
    // This covers the form with an equals sign, and the seed is the largest value 64 unsigned bits
    // can hold. The first refused case below is that number plus one.
    ASSERT_TRUE(read({"--studio=http://a", "--seed=18446744073709551615"}, plain, error)) << error;
    EXPECT_EQ(plain.play.studio, "http://a");
    EXPECT_EQ(plain.play.seed, std::uint64_t{18446744073709551615u});
    EXPECT_FALSE(plain.play.autopilot);
    EXPECT_FALSE(plain.play.editor);
    EXPECT_FALSE(plain.trace);
    EXPECT_FALSE(plain.play.settings.has_value());
}

TEST(PageArguments, RefusesMalformedListsWithoutTouchingTheOptions) {
    struct Case {
        std::vector<const char*> args;
        std::string error;
    };
    // "--seed=" has a value that is empty and so is not a number, while a bare "--seed" at the end
    // has no value at all; the two get different reasons.
    const std::vector<Case> cases = {
        {{"--seed", "18446744073709551616"}, "--seed: not a whole number"},
        {{"--seed", "-1"}, "--seed: not a whole number"},
        {{"--seed", "7x"}, "--seed: not a whole number"},
        {{"--seed="}, "--seed: not a whole number"},
        {{"--seed"}, "--seed: needs a value"},
        {{"--studio"}, "--studio: needs a value"},
        {{"--trace=1"}, "--trace: takes no value"},
        {{"--settings", "x.json"}, "unknown argument: --settings"},
        {{"7"}, "unknown argument: 7"},
    };
    for (const Case& c : cases) {
        app::PageArguments out;
        // A seed other than the default shows both kinds of damage: a value taken from the bad
        // list and a reset.
        out.play.seed = 3;
        std::string error;
        // The valid arguments before the bad one are not kept either.
        std::vector<const char*> args = {"--autopilot", "--studio", "http://a"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_FALSE(read(args, out, error)) << c.error;
        // rfind from position 0 only matches at the very start, so the message may go on after the
        // expected words.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_EQ(out.play.seed, std::uint64_t{3});
        EXPECT_FALSE(out.play.autopilot);
        EXPECT_FALSE(out.play.studio.has_value());
    }
}
