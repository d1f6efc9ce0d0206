// Reads the simulated network's behaviour from a scenario's JSON object, field by field, with the
// shared reader's refusal naming the field for anything it cannot use.
#include "backends/ads_sim/sim_config.h"

#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine_api/json_fields.h"

namespace ads_sim {
namespace {

using nlohmann::json;

// read() walks this table to fill in every format, so a new format must be added here as well as
// to kFormatCount. A slot left without an initialiser would still compile and hold value 0, which
// is Banner, and the forgotten format would keep its built-in behaviour whatever the scenario
// says.
constexpr std::array<Format, kFormatCount> kAllFormats{Format::Banner, Format::Interstitial, Format::Rewarded,
                                                       Format::RewardedInterstitial, Format::AppOpen};

using engine::JsonField;

// The value a refusal quotes, cut short.
std::string shown(const json& value) {
    std::string text = value.dump();
    constexpr std::size_t kLimit = 40;
    // The limit applies to the dumped JSON, quotes included: a 50-byte value is quoted as its
    // first 40 bytes and three dots.
    if (text.size() > kLimit) text = text.substr(0, kLimit) + "...";
    return text;
}

// A number within a range (above `lowest` when `lowestOpen`), the range said in a refusal.
double readNumber(const JsonField& field, double lowest, double highest, bool lowestOpen = false) {
    const double number = field.number();
    // An open lower end refuses the bound itself: 0 is refused for adSeconds, which passes
    // lowestOpen, but accepted for latency, which does not.
    const bool tooLow = lowestOpen ? number <= lowest : number < lowest;
    if (tooLow || number > highest) {
        std::string range = lowestOpen ? "greater than " : "from ";
        range += std::to_string(lowest);
        // The upper end is named only when it is a real limit, so kUnbounded never appears in a
        // message. std::to_string prints six decimals: a fill of 1.5 gives "must be a number from
        // 0.000000 up to 1.000000 (got 1.5)".
        if (highest < std::numeric_limits<double>::max()) range += " up to " + std::to_string(highest);
        field.fail("must be a number " + range + " (got " + shown(*field.value()) + ")");
    }
    return number;
}

// A whole number within a range.
int readInt(const JsonField& field, int lowest, int highest) {
    const int number = field.integer();
    // Both ends are allowed, so a screen width of 1 or 100000 passes.
    if (number < lowest || number > highest) {
        field.fail("must be from " + std::to_string(lowest) + " to " + std::to_string(highest) + " (got " +
                   shown(*field.value()) + ")");
    }
    return number;
}

// Load and show errors have separate code sets, so the same number can need a different text;
// forShow picks the set. Codes outside the set still get a text, "Error N.", and are not refused.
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

adsdk::AdError readError(const JsonField& value, bool forShow) {
    value.onlyMembers({"code", "message"});
    adsdk::AdError error;
    error.code = readInt(value["code"], 0, std::numeric_limits<int>::max());
    // Only the message has a default, and it depends on the code, so the code has to be read
    // first.
    error.message = value["message"].present() ? value["message"].text() : defaultMessage(error.code, forShow);
    return error;
}

// List order is the order in which the outcomes are used. For loads, ["ok", {"code": 3}] becomes
// an empty outcome followed by an error with code 3 and the message "No fill.".
std::vector<ScriptedOutcome> readScript(const JsonField& value, bool forShow) {
    if (!value.value()->is_array()) value.fail("must be a list of \"ok\" or {\"code\", \"message\"}");
    std::vector<ScriptedOutcome> script;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const JsonField item = value.item(i);
        if (item.value()->is_string()) {
            if (item.text() != "ok") item.fail("must be \"ok\" or an error object (got " + shown(*item.value()) + ")");
            // An empty optional stands for success; it takes up a place in the script like any
            // error does.
            script.emplace_back(std::nullopt);
        } else {
            script.emplace_back(readError(item, forShow));
        }
    }
    return script;
}

PlayerAction readPlayer(const JsonField& value) {
    const std::string text = value.text();
    if (text == "watchToEnd") return PlayerAction::WatchToEnd;
    if (text == "closeEarly") return PlayerAction::CloseEarly;
    if (text == "manual") return PlayerAction::Manual;
    // This relies on fail never returning, as there is no action to give back for an unknown word.
    value.fail("must be \"watchToEnd\", \"closeEarly\" or \"manual\" (got " + shown(*value.value()) + ")");
}

// readNumber compares against this same value to decide whether to mention an upper end, so the
// two must stay equal.
constexpr double kUnbounded = std::numeric_limits<double>::max();

// The fields shared by the top level (defaults for every format) and a format's own object.
void readCommonFields(const JsonField& object, FormatBehaviour& behaviour) {
    // Members that are absent leave the behaviour as it was, which is what lets read() apply this
    // twice: first over the built-in values, then over a copy of the top-level ones.
    if (object["fill"].present()) behaviour.fill = readNumber(object["fill"], 0.0, 1.0);
    if (object["latency"].present()) behaviour.latency = readNumber(object["latency"], 0.0, kUnbounded);
    if (object["adSeconds"].present()) behaviour.adSeconds = readNumber(object["adSeconds"], 0.0, kUnbounded, true);
    if (object["player"].present()) behaviour.player = readPlayer(object["player"]);
    // Only the lower end is checked here. The comparison with adSeconds has to wait until both
    // levels are merged, because the two values may come from different objects.
    if (object["closeEarlyAfter"].present())
        behaviour.closeEarlyAfter = readNumber(object["closeEarlyAfter"], 0.0, kUnbounded);
    if (object["closeAfterEnd"].present())
        behaviour.closeAfterEnd = readNumber(object["closeAfterEnd"], 0.0, kUnbounded);
}

// An ad shown for its whole length cannot be closed early after it ended.
void requireEarlyCloseInside(const JsonField& object, const FormatBehaviour& behaviour) {
    // Equal values are refused too, and the check runs whichever player is chosen. As
    // closeEarlyAfter starts at 1.0, setting adSeconds to 1 on its own is refused until
    // closeEarlyAfter is lowered as well.
    if (behaviour.closeEarlyAfter >= behaviour.adSeconds)
        object["closeEarlyAfter"].fail("must be less than adSeconds (" + std::to_string(behaviour.adSeconds) + ")");
}

// Expects behaviour to hold the top-level defaults already and overwrites only what the format's
// own object names.
void readFormat(const JsonField& object, FormatBehaviour& behaviour) {
    object.onlyMembers({"fill", "latency", "adSeconds", "player", "closeEarlyAfter", "closeAfterEnd", "loads", "shows"});
    readCommonFields(object, behaviour);
    // Scripts are accepted only inside a format's object. The flag selects which default error
    // messages apply, load or show.
    if (object["loads"].present()) behaviour.loads = readScript(object["loads"], false);
    if (object["shows"].present()) behaviour.shows = readScript(object["shows"], true);
    requireEarlyCloseInside(object, behaviour);
}

// The result replaces the built-in adapter list instead of adding to it, so an empty object leaves
// no adapters. An entry is either a plain boolean or an object: "a": true is the short form of
// "a": {"ready": true}.
adsdk::AdapterStatusMap readAdapters(const JsonField& value) {
    adsdk::AdapterStatusMap adapters;
    for (const auto& [name, _] : value.object().items()) {
        const JsonField entry = value[name];
        adsdk::AdapterStatus status;
        if (entry.value()->is_boolean()) {
            status.state = entry.flag() ? adsdk::AdapterState::Ready : adsdk::AdapterState::NotReady;
        } else {
            entry.onlyMembers({"ready", "description", "latencyMillis"});
            status.state = entry["ready"].flag() ? adsdk::AdapterState::Ready : adsdk::AdapterState::NotReady;
            if (entry["description"].present()) status.description = entry["description"].text();
            if (entry["latencyMillis"].present())
                status.latencyMillis = readInt(entry["latencyMillis"], 0, std::numeric_limits<int>::max());
        }
        adapters[name] = status;
    }
    return adapters;
}

SimConfig read(const JsonField& object) {
    // Unknown names are refused before anything is read. The list must contain each name that
    // formatName returns, or that format's object could never be given.
    object.onlyMembers({"seed", "initLatency", "adapters", "reward", "inspector", "screen", "fill", "latency",
                        "adSeconds", "player", "closeEarlyAfter", "closeAfterEnd", "banner", "interstitial",
                        "rewarded", "rewardedInterstitial", "appOpen"});
    SimConfig config;
    if (object["seed"].present()) config.seed = object["seed"].count();
    if (object["initLatency"].present()) config.initLatency = readNumber(object["initLatency"], 0.0, kUnbounded);
    if (object["adapters"].present()) config.adapters = readAdapters(object["adapters"]);
    // Each part is optional on its own: {"amount": 5} keeps the built-in type "Reward".
    if (const JsonField reward = object["reward"]; reward.present()) {
        reward.onlyMembers({"type", "amount"});
        if (reward["type"].present()) config.reward.type = reward["type"].text();
        if (reward["amount"].present()) config.reward.amount = readNumber(reward["amount"], 0.0, kUnbounded);
    }
    if (const JsonField inspector = object["inspector"]; inspector.present()) {
        inspector.onlyMembers({"manual", "closeAfter", "error"});
        if (inspector["manual"].present()) config.inspector.manual = inspector["manual"].flag();
        if (inspector["closeAfter"].present())
            config.inspector.closeAfter = readNumber(inspector["closeAfter"], 0.0, kUnbounded);
        // An inspector error without a message takes its text from the load codes.
        if (inspector["error"].present()) config.inspector.closeError = readError(inspector["error"], false);
    }
    if (const JsonField screen = object["screen"]; screen.present()) {
        screen.onlyMembers({"width", "height"});
        if (screen["width"].present()) config.screenWidth = readInt(screen["width"], 1, 100000);
        if (screen["height"].present()) config.screenHeight = readInt(screen["height"], 1, 100000);
    }

    // Top-level values are gathered once and copied to each format before its own object is
    // applied. With a top-level latency of 1 and {"fill": 0.2} under "interstitial", interstitials
    // get latency 1 and fill 0.2, while the others keep fill 1.
    FormatBehaviour defaults;
    readCommonFields(object, defaults);
    for (Format format : kAllFormats) {
        FormatBehaviour& behaviour = config.format(format);
        behaviour = defaults;
        // The early-close check runs once per format on the merged values, so a top-level
        // adSeconds of 0.5 is accepted for a format that sets its own closeEarlyAfter to 0.2. A
        // format without its own object is checked against the top level, and the refusal names
        // the field there.
        if (const JsonField own = object[formatName(format)]; own.present())
            readFormat(own, behaviour);
        else
            requireEarlyCloseInside(object, behaviour);
    }
    return config;
}

}  // namespace

// These strings are also the keys read() looks up, so changing one changes the scenario format.
const char* formatName(Format format) {
    switch (format) {
        case Format::Banner: return "banner";
        case Format::Interstitial: return "interstitial";
        case Format::Rewarded: return "rewarded";
        case Format::RewardedInterstitial: return "rewardedInterstitial";
        case Format::AppOpen: return "appOpen";
    }
    // Reached only by a value outside the enumeration. The switch has no default, which lets
    // compilers warn when a new format is not handled.
    return "unknown";
}

// The configuration is built inside read() and returned whole, so a refusal never leaves the
// caller with a half-read one.
SimConfig SimConfig::fromJson(const json& object) {
    // The behaviour is a scenario's "ads" member, and is named so in refusals.
    return engine::rethrowAs<std::invalid_argument>([&] { return read(JsonField(object, "scenario", "ads")); });
}

}  // namespace ads_sim
