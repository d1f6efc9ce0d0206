// The HTTP client over libcurl's multi interface: every transfer advances inside poll(), on the
// caller's thread, so the frame loop drives the network without threads of the game's own.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/http.h"
#include "engine_api/settings.h"

namespace backends {

/// An engine::HttpClient over libcurl. Certificates are verified against the system's store
/// (or `caBundlePath`), and only http and https addresses, also after redirects, are fetched.
class CurlHttpClient final : public engine::HttpClient {
public:
    /// Limits and identity of every request.
    struct Settings {
        engine::HttpLimits limits;
        std::string caBundlePath;  ///< empty: libcurl's default certificate store
        std::string userAgent = "WeighInRun/1.0.0";
    };

    /// The settings keys the client reads ("http.connectTimeoutMs", "http.totalTimeoutMs",
    /// "http.maxReplyBytes", "http.caBundlePath"), with their defaults.
    static nlohmann::json defaultSettings();
    /// Client settings from those keys (keys that are absent keep the built-in values) and the
    /// application identity ("app.productName", "app.version") as user agent when present.
    static Settings fromSettings(const engine::Settings& settings);

    CurlHttpClient();
    explicit CurlHttpClient(Settings settings);
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    engine::HttpRequest postForm(std::string url, std::vector<engine::FormField> form,
                                 engine::HttpRequestLimits limits = {}) override;
    engine::HttpRequest get(std::string url, engine::HttpRequestLimits limits = {}) override;
    void poll() override;
    std::size_t pendingCount() const override { return transfers_.size(); }

    /// Waits up to `timeout` for network activity on the running transfers, then returns; for
    /// tools and tests without a frame loop. Call poll() afterwards.
    void waitForActivity(std::chrono::milliseconds timeout);

    /// The form as "name=value&name=value", each part percent-encoded.
    static std::string encodeForm(const std::vector<engine::FormField>& form);

private:
    struct Transfer;
    struct MultiDeleter {
        void operator()(void* multi) const;
    };

    engine::HttpRequest start(std::string method, std::string url, std::string postBody, bool isPost,
                              engine::HttpRequestLimits limits);
    void complete(Transfer& transfer, int curlResult);
    void release(void* easy);

    Settings settings_;
    bool globalReady_ = false;
    std::unique_ptr<void, MultiDeleter> multi_;
    std::unordered_map<void*, std::unique_ptr<Transfer>> transfers_;
};

}  // namespace backends
