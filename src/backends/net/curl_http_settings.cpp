// The HTTP client's settings keys and their reading, apart from the transfers so that a program
// can read and check them without mapping libcurl (which the client module brings).
#include <algorithm>
#include <string>

#include "backends/net/curl_http_client.h"

namespace backends {

namespace {

// Builds the client's Settings from engine settings and publishes the defaults under the same four
// keys. Both directions start from a default-constructed Settings, so a published default and the
// fallback for an absent key cannot drift apart.
constexpr const char* kConnectTimeoutKey = "http.connectTimeoutMs";
constexpr const char* kTotalTimeoutKey = "http.totalTimeoutMs";
constexpr const char* kMaxReplyKey = "http.maxReplyBytes";
constexpr const char* kCaBundleKey = "http.caBundlePath";

}  // namespace

nlohmann::json CurlHttpClient::defaultSettings() {
    const Settings builtIn;
    return {
        {kConnectTimeoutKey, builtIn.limits.connectTimeout.count()},
        {kTotalTimeoutKey, builtIn.limits.totalTimeout.count()},
        {kMaxReplyKey, builtIn.limits.maxReplyBytes},
        {kCaBundleKey, builtIn.caBundlePath},
    };
}

CurlHttpClient::Settings CurlHttpClient::fromSettings(const engine::Settings& settings) {
    Settings result;
    // Only a value that is present is checked: 0 or -5 goes to refuse() with its key, while an
    // absent key returns the fallback unchecked.
    auto positive = [&settings](const char* key, long fallback) -> long {
        if (!settings.has(key)) return fallback;
        const long value = settings.getInt(key);
        if (value <= 0) engine::Settings::refuse(key, "must be above 0");
        return value;
    };
    result.limits.connectTimeout =
        std::chrono::milliseconds(positive(kConnectTimeoutKey, result.limits.connectTimeout.count()));
    result.limits.totalTimeout =
        std::chrono::milliseconds(positive(kTotalTimeoutKey, result.limits.totalTimeout.count()));
    // The sign is checked while the number is still a long; cast to size_t first, -1 would become
    // a huge limit.
    result.limits.maxReplyBytes =
        static_cast<std::size_t>(positive(kMaxReplyKey, static_cast<long>(result.limits.maxReplyBytes)));
    if (settings.has(kCaBundleKey)) result.caBundlePath = settings.getString(kCaBundleKey);
    // Both keys are needed, otherwise the built-in user agent stays whole.
    if (settings.has(engine::kProductNameSetting.key) && settings.has(engine::kVersionSetting.key)) {
        std::string product = settings.getString(engine::kProductNameSetting.key);
        // A space would end the product token in a User-Agent header: "My Game" with version "1.2"
        // gives "MyGame/1.2".
        std::erase(product, ' ');
        result.userAgent = product + "/" + settings.getString(engine::kVersionSetting.key);
    }
    return result;
}

}  // namespace backends
