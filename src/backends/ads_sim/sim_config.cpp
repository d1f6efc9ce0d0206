// Reads the simulated network's behaviour from a scenario's JSON object, field by field, with an
// error that names the field for anything it cannot use.
#include "backends/ads_sim/sim_config.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace ads_sim {
namespace {

using nlohmann::json;

// Builds a SimConfig from parsed JSON, starting from the built-in defaults and overwriting only
// the fields that are present. Each object is checked for its type and for unknown keys before its
// fields are read, and the small readers check type and range, so a bad value ends the read with
// an exception carrying its dotted path. Shared top-level fields are gathered first, copied into
// each format, and then overridden by that format's own object. The rule that an early close comes
// before the ad's end is tested only after this merge.
constexpr std::array<Format, kFormatCount> kAllFormats{Format::Banner, Format::Interstitial, Format::Rewarded,
                                                       Format::RewardedInterstitial, Format::AppOpen};

// Being noreturn, it lets the readers use a value straight after their check and lets readPlayer
// end without a return.
[[noreturn]] void fail(const std::string& path, const std::string& what) {
    throw std::invalid_argument("ads: \"" + path + "\" " + what);
}

// An empty path stands for the top level, so "fill" stays "fill", while "banner" and "fill" give
// "banner.fill".
std::string join(const std::string& path, const std::string& key) { return path.empty() ? key : path + "." + key; }

// Keeps error messages short: a value whose JSON text is longer than 40 characters is cut there
// and gets three dots, so a large object does not flood the message.
std::string shown(const json& value) {
    std::string text = value.dump();
    constexpr std::size_t kLimit = 40;
    if (text.size() > kLimit) text = text.substr(0, kLimit) + "...";
    return text;
}

void requireObject(const json& value, const std::string& path) {
    if (!value.is_object()) fail(path, "must be an object (got " + shown(value) + ")");
}

// Turns a misspelt field into an error instead of a silently kept default. A field added to a
// reader must also be added to the list passed here, or scenarios using it are refused.
void rejectUnknown(const json& object, const std::string& path, std::initializer_list<const char*> known) {
    for (const auto& [key, value] : object.items()) {
        bool found = false;
        for (const char* name : known) found = found || key == name;
        if (!found) fail(join(path, key), "is not a known field");
    }
}

// Accepts integers as well as fractions. Both limits are inclusive unless lowestOpen is set, which
// excludes the lower one: with a lowest of 0, the value 0 then fails.
double readNumber(const json& value, const std::string& path, double lowest, double highest, bool lowestOpen = false) {
    if (!value.is_number()) fail(path, "must be a number (got " + shown(value) + ")");
    const double number = value.get<double>();
    const bool tooLow = lowestOpen ? number <= lowest : number < lowest;
    // The finite test is needed for NaN, which compares false against both limits and would
    // otherwise pass.
    if (!std::isfinite(number) || tooLow || number > highest) {
        std::string range = lowestOpen ? "greater than " : "from ";
        range += std::to_string(lowest);
        // An upper limit equal to the largest double means there is none, so it is left out of the
        // message instead of being printed with hundreds of digits.
        if (highest < std::numeric_limits<double>::max()) range += " up to " + std::to_string(highest);
        fail(path, "must be a number " + range + " (got " + shown(value) + ")");
    }
    return number;
}

bool readBool(const json& value, const std::string& path) {
    if (!value.is_boolean()) fail(path, "must be true or false (got " + shown(value) + ")");
    return value.get<bool>();
}

std::string readString(const json& value, const std::string& path) {
    if (!value.is_string()) fail(path, "must be a string (got " + shown(value) + ")");
    return value.get<std::string>();
}

int readInt(const json& value, const std::string& path, int lowest, int highest) {
    // The test is on the stored JSON type, not the value: 3 passes, but 3.0 is held as a
    // floating-point number and is refused.
    if (!value.is_number_integer()) fail(path, "must be a whole number (got " + shown(value) + ")");
    // Read in a wider type so the range test comes before narrowing: 3000000000 is reported as out
    // of range instead of wrapping in a 32-bit int.
    const auto number = value.get<long long>();
    if (number < lowest || number > highest) {
        fail(path, "must be from " + std::to_string(lowest) + " to " + std::to_string(highest) + " (got " +
                       shown(value) + ")");
    }
    return static_cast<int>(number);
}

// Load and show errors have separate code lists, so forShow decides which one a number is looked
// up in. A code in neither case list still gets a text, made from its number.
std::string defaultMessage(int code, bool forShow) {
    if (forShow) {
        switch (code) {
            case adsdk::kShowErrorInternal: return "Internal error.";
            case adsdk::kShowErrorAdReused: return "The ad has already been shown.";
            case adsdk::kShowErrorNotReady: return "The ad is not ready.";
            case adsdk::kShowErrorAppNotForeground: return "The app is not in the foreground.";
            default: return "Error " + std::to_string(code) + ".";
        }
    }
    switch (code) {
        case adsdk::kLoadErrorInternal: return "Internal error.";
        case adsdk::kLoadErrorInvalidRequest: return "Invalid request.";
        case adsdk::kLoadErrorNetwork: return "Network error.";
        case adsdk::kLoadErrorNoFill: return "No fill.";
        default: return "Error " + std::to_string(code) + ".";
    }
}

// The code is required and cannot be negative; the message is optional. The code is stored first
// because the default message is derived from it.
adsdk::AdError readError(const json& value, const std::string& path, bool forShow) {
    requireObject(value, path);
    rejectUnknown(value, path, {"code", "message"});
    if (!value.contains("code")) fail(join(path, "code"), "is missing");
    adsdk::AdError error;
    error.code = readInt(value["code"], join(path, "code"), 0, std::numeric_limits<int>::max());
    error.message = value.contains("message") ? readString(value["message"], join(path, "message"))
                                              : defaultMessage(error.code, forShow);
    return error;
}

// Keeps the array's order, one entry per item: ["ok", {"code": 3}] becomes an empty optional
// followed by an error with code 3. An empty array gives an empty script. Items are named by
// index, as in "banner.loads[1].code".
std::vector<ScriptedOutcome> readScript(const json& value, const std::string& path, bool forShow) {
    if (!value.is_array())
        fail(path, "must be an array of \"ok\" or {\"code\", \"message\"} (got " + shown(value) + ")");
    std::vector<ScriptedOutcome> script;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const std::string itemPath = path + "[" + std::to_string(i) + "]";
        const json& item = value[i];
        if (item.is_string()) {
            if (item.get<std::string>() != "ok")
                fail(itemPath, "must be \"ok\" or an error object (got " + shown(item) + ")");
            script.emplace_back(std::nullopt);
        } else {
            // Anything that is not a string lands here, so a number, null or nested array is
            // refused by readError's object check.
            script.emplace_back(readError(item, itemPath, forShow));
        }
    }
    return script;
}

// The match is exact and case-sensitive.
PlayerAction readPlayer(const json& value, const std::string& path) {
    const std::string text = readString(value, path);
    if (text == "watchToEnd") return PlayerAction::WatchToEnd;
    if (text == "closeEarly") return PlayerAction::CloseEarly;
    if (text == "manual") return PlayerAction::Manual;
    fail(path, "must be \"watchToEnd\", \"closeEarly\" or \"manual\" (got " + shown(value) + ")");
}

// Passed as the upper limit for durations and amounts; readNumber recognises this value when
// wording its range.
constexpr double kUnbounded = std::numeric_limits<double>::max();

// The fields shared by the top level (defaults for every format) and a format's own object.
void readCommonFields(const json& object, const std::string& path, FormatBehaviour& behaviour) {
    // Absent fields leave behaviour as the caller filled it, which is what makes the two-level
    // override work.
    if (object.contains("fill")) behaviour.fill = readNumber(object["fill"], join(path, "fill"), 0.0, 1.0);
    if (object.contains("latency"))
        behaviour.latency = readNumber(object["latency"], join(path, "latency"), 0.0, kUnbounded);
    if (object.contains("adSeconds")) {
        // Zero is excluded because closeEarlyAfter may be 0 and must still be strictly below this
        // value.
        behaviour.adSeconds = readNumber(object["adSeconds"], join(path, "adSeconds"), 0.0, kUnbounded, true);
    }
    if (object.contains("player")) behaviour.player = readPlayer(object["player"], join(path, "player"));
    if (object.contains("closeEarlyAfter")) {
        behaviour.closeEarlyAfter =
            readNumber(object["closeEarlyAfter"], join(path, "closeEarlyAfter"), 0.0, kUnbounded);
    }
    if (object.contains("closeAfterEnd")) {
        behaviour.closeAfterEnd = readNumber(object["closeAfterEnd"], join(path, "closeAfterEnd"), 0.0, kUnbounded);
    }
}

// Expects behaviour to hold the shared defaults already. The two scripts are accepted only here,
// not at the top level.
void readFormat(const json& object, const std::string& path, FormatBehaviour& behaviour) {
    requireObject(object, path);
    rejectUnknown(object, path,
                  {"fill", "latency", "adSeconds", "player", "closeEarlyAfter", "closeAfterEnd", "loads", "shows"});
    readCommonFields(object, path, behaviour);
    if (object.contains("loads")) behaviour.loads = readScript(object["loads"], join(path, "loads"), false);
    if (object.contains("shows")) behaviour.shows = readScript(object["shows"], join(path, "shows"), true);
    // Compares the merged values, whichever level they came from and whatever the player does.
    // With the built-in closeEarlyAfter of 1, a format that sets only adSeconds to 0.5 fails here.
    if (behaviour.closeEarlyAfter >= behaviour.adSeconds) {
        fail(join(path, "closeEarlyAfter"),
             "must be less than adSeconds (" + std::to_string(behaviour.adSeconds) + ")");
    }
}

// The result replaces the default map entirely, so an empty object means no adapters are reported.
// Adapter names are free text and are not checked. An entry is either a bare boolean or an object
// in which "ready" is required.
adsdk::AdapterStatusMap readAdapters(const json& value, const std::string& path) {
    requireObject(value, path);
    adsdk::AdapterStatusMap adapters;
    for (const auto& [name, entry] : value.items()) {
        const std::string entryPath = join(path, name);
        adsdk::AdapterStatus status;
        if (entry.is_boolean()) {
            status.state = entry.get<bool>() ? adsdk::AdapterState::Ready : adsdk::AdapterState::NotReady;
        } else {
            requireObject(entry, entryPath);
            rejectUnknown(entry, entryPath, {"ready", "description", "latencyMillis"});
            if (!entry.contains("ready")) fail(join(entryPath, "ready"), "is missing");
            status.state = readBool(entry["ready"], join(entryPath, "ready")) ? adsdk::AdapterState::Ready
                                                                              : adsdk::AdapterState::NotReady;
            if (entry.contains("description"))
                status.description = readString(entry["description"], join(entryPath, "description"));
            if (entry.contains("latencyMillis")) {
                status.latencyMillis = readInt(entry["latencyMillis"], join(entryPath, "latencyMillis"), 0,
                                               std::numeric_limits<int>::max());
            }
        }
        adapters[name] = status;
    }
    return adapters;
}

}  // namespace

// These strings are also the keys under which fromJson looks for each format's object, so changing
// one changes the scenario format.
const char* formatName(Format format) {
    switch (format) {
        case Format::Banner: return "banner";
        case Format::Interstitial: return "interstitial";
        case Format::Rewarded: return "rewarded";
        case Format::RewardedInterstitial: return "rewardedInterstitial";
        case Format::AppOpen: return "appOpen";
    }
    // Reached only by a value outside the enumeration.
    return "unknown";
}

SimConfig SimConfig::fromJson(const json& object) {
    requireObject(object, "ads");
    // The empty path makes an unknown top-level key appear in the error under its bare name.
    rejectUnknown(
        object, "",
        {"seed", "initLatency", "adapters", "reward", "inspector", "screen", "fill", "latency", "adSeconds", "player",
         "closeEarlyAfter", "closeAfterEnd", "banner", "interstitial", "rewarded", "rewardedInterstitial", "appOpen"});
    SimConfig config;
    if (object.contains("seed")) {
        const json& seed = object["seed"];
        // The parser stores non-negative integers as unsigned, but JSON built in code may hold
        // them as signed; the second test admits those while refusing negatives.
        if (!seed.is_number_unsigned() && !(seed.is_number_integer() && seed.get<long long>() >= 0)) {
            fail("seed", "must be a whole number of at least 0 (got " + shown(seed) + ")");
        }
        config.seed = seed.get<std::uint64_t>();
    }
    if (object.contains("initLatency"))
        config.initLatency = readNumber(object["initLatency"], "initLatency", 0.0, kUnbounded);
    if (object.contains("adapters")) config.adapters = readAdapters(object["adapters"], "adapters");
    if (object.contains("reward")) {
        const json& reward = object["reward"];
        requireObject(reward, "reward");
        rejectUnknown(reward, "reward", {"type", "amount"});
        if (reward.contains("type")) config.reward.type = readString(reward["type"], "reward.type");
        if (reward.contains("amount"))
            config.reward.amount = readNumber(reward["amount"], "reward.amount", 0.0, kUnbounded);
    }
    if (object.contains("inspector")) {
        const json& inspector = object["inspector"];
        requireObject(inspector, "inspector");
        rejectUnknown(inspector, "inspector", {"manual", "closeAfter", "error"});
        if (inspector.contains("manual")) config.inspector.manual = readBool(inspector["manual"], "inspector.manual");
        if (inspector.contains("closeAfter")) {
            config.inspector.closeAfter = readNumber(inspector["closeAfter"], "inspector.closeAfter", 0.0, kUnbounded);
        }
        // Passing false gives an inspector error without a message the wording of the load codes.
        if (inspector.contains("error"))
            config.inspector.closeError = readError(inspector["error"], "inspector.error", false);
    }
    if (object.contains("screen")) {
        const json& screen = object["screen"];
        requireObject(screen, "screen");
        rejectUnknown(screen, "screen", {"width", "height"});
        if (screen.contains("width")) config.screenWidth = readInt(screen["width"], "screen.width", 1, 100000);
        if (screen.contains("height")) config.screenHeight = readInt(screen["height"], "screen.height", 1, 100000);
    }

    // Starts from the built-in values, so a format ends up with its own field, else the top-level
    // one, else the built-in one.
    FormatBehaviour defaults;
    readCommonFields(object, "", defaults);
    for (Format format : kAllFormats) {
        FormatBehaviour& behaviour = config.format(format);
        // Must come before readFormat, which would otherwise have its overrides wiped out. The
        // copied scripts are empty, since the shared fields do not include them.
        behaviour = defaults;
        const std::string name = formatName(format);
        if (object.contains(name)) {
            readFormat(object[name], name, behaviour);
        } else if (behaviour.closeEarlyAfter >= behaviour.adSeconds) {
            // A format without its own object is checked here and the error names the top-level
            // field. Testing per format lets a format's object repair a shared pair that does not
            // fit together.
            fail("closeEarlyAfter", "must be less than adSeconds (" + std::to_string(behaviour.adSeconds) + ")");
        }
    }
    return config;
}

}  // namespace ads_sim
