// Reads the game page's arguments (see page_arguments.h).
#include "app/page_arguments.h"

#include <charconv>
#include <cstdint>
#include <string_view>

namespace app {

namespace {

// Succeeds only when the digits fill the whole text: "12x" stops at the x, a sign or leading space
// is refused, and a number beyond 64 bits reports out of range.
bool readSeed(std::string_view text, std::uint64_t& seed) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [next, problem] = std::from_chars(text.data(), end, seed);
    return problem == std::errc{} && next == end;
}

}  // namespace

bool readPageArguments(int argc, const char* const* argv, PageArguments& out, std::string& error) {
    // Work goes into a copy, so an error halfway leaves the caller's values alone and options not
    // given keep what they had.
    PageArguments read = out;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i] ? argv[i] : "";
        std::string_view name = arg;
        std::string_view value;
        bool inlineValue = false;
        // Splits at the first equals sign only, so "--studio=a=b" yields the value "a=b".
        if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        bool* flag = name == "--editor" ? &read.play.editor
                     : name == "--autopilot" ? &read.play.autopilot
                     : name == "--trace" ? &read.trace
                                         : nullptr;
        if (flag) {
            // Even "--trace=" with nothing after the sign is refused.
            if (inlineValue) {
                error = std::string(name) + ": takes no value";
                return false;
            }
            *flag = true;
            continue;
        }
        // Checked before a value is fetched, so an unknown name is reported as such and not as
        // lacking a value.
        if (name != "--studio" && name != "--seed") {
            error = "unknown argument: " + std::string(arg);
            return false;
        }
        // "--seed=" counts as having a value, an empty one, which readSeed then refuses.
        if (!inlineValue) {
            if (i + 1 >= argc || !argv[i + 1]) {
                error = std::string(name) + ": needs a value";
                return false;
            }
            // Advancing the index here keeps the loop from reading the value as an argument of its
            // own.
            value = argv[++i];
        }
        if (name == "--studio") {
            read.play.studio = std::string(value);
        } else {
            std::uint64_t seed = 0;
            if (!readSeed(value, seed)) {
                error = "--seed: not a whole number from 0 to 18446744073709551615: " + std::string(value);
                return false;
            }
            read.play.seed = seed;
        }
    }
    out = std::move(read);
    return true;
}

}  // namespace app
