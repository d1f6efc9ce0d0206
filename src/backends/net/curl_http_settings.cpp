// The HTTP client's settings keys and their reading, apart from the transfers so that a program
// can read and check them without mapping libcurl (which the client module brings).
#include <algorithm>
#include <string>

#include "backends/net/curl_http_client.h"

namespace backends {

// Takes the built-in values from one place, the member initialisers of Settings. defaultSettings()
// publishes a default-made object as JSON, and fromSettings() starts from another and overwrites
// only what the given keys supply, giving the object a client is constructed with.
nlohmann::json CurlHttpClient::defaultSettings() {
    const Settings builtIn;
    return {
        {"http.connectTimeoutMs", builtIn.limits.connectTimeout.count()},
        {"http.totalTimeoutMs", builtIn.limits.totalTimeout.count()},
        {"http.maxReplyBytes", builtIn.limits.maxReplyBytes},
        {"http.caBundlePath", builtIn.caBundlePath},
    };
}

CurlHttpClient::Settings CurlHttpClient::fromSettings(const engine::Settings& settings) {
    Settings result;
    // Rejects 0 as well as negative values, because libcurl reads a zero total timeout as no limit
    // and a zero connect timeout as its own default.
    auto positive = [&settings](const char* key, long fallback) -> long {
        if (!settings.has(key)) return fallback;
        const long value = settings.getInt(key);
        if (value <= 0) throw engine::SettingsError(std::string("setting \"") + key + "\" must be above 0");
        return value;
    };
    result.limits.connectTimeout =
        std::chrono::milliseconds(positive("http.connectTimeoutMs", result.limits.connectTimeout.count()));
    result.limits.totalTimeout =
        std::chrono::milliseconds(positive("http.totalTimeoutMs", result.limits.totalTimeout.count()));
    result.limits.maxReplyBytes =
        static_cast<std::size_t>(positive("http.maxReplyBytes", static_cast<long>(result.limits.maxReplyBytes)));
    if (settings.has("http.caBundlePath")) result.caBundlePath = settings.getString("http.caBundlePath");
    if (settings.has("app.productName") && settings.has("app.version")) {
        std::string product = settings.getString("app.productName");
        // A space would split the product token of the user agent: "My Game" with version "2.1"
        // gives "MyGame/2.1".
        std::erase(product, ' ');
        result.userAgent = product + "/" + settings.getString("app.version");
    }
    return result;
}

}  // namespace backends
