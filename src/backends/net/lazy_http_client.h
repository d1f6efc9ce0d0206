// An HttpClient that loads the libcurl client as a module with the first request, so that a
// program run that fetches nothing never maps libcurl, its TLS libraries or their dependencies.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "backends/net/curl_http_client.h"
#include "platform/http.h"

namespace backends {

/// Sends every request through the CurlHttpClient of the module at `modulePath`
/// (http_client_module.cpp), loading the module on the first request. A module that cannot be
/// loaded is tried only once; every request then fails at once with the reason.
class LazyHttpClient final : public engine::HttpClient {
public:
    /// The module built with the program (its path is fixed when the program is built).
    explicit LazyHttpClient(CurlHttpClient::Settings settings);
    LazyHttpClient(CurlHttpClient::Settings settings, std::string modulePath);
    /// Destroys the module's client, which fails the requests still running.
    ~LazyHttpClient() override;
    LazyHttpClient(const LazyHttpClient&) = delete;
    LazyHttpClient& operator=(const LazyHttpClient&) = delete;

    engine::HttpRequest postForm(std::string url, std::vector<engine::FormField> form,
                                 engine::HttpRequestLimits limits = {}) override;
    engine::HttpRequest get(std::string url, engine::HttpRequestLimits limits = {}) override;
    void poll() override;
    std::size_t pendingCount() const override;

    /// See CurlHttpClient::waitForActivity; returns at once while nothing has been requested.
    void waitForActivity(std::chrono::milliseconds timeout);
    /// Whether the module has been loaded and its client made (for tests).
    bool loaded() const { return client_ != nullptr; }

private:
    bool load();
    engine::HttpRequest failed(std::string method, std::string url) const;

    CurlHttpClient::Settings settings_;
    std::string path_;
    bool tried_ = false;
    std::string loadError_;
    engine::HttpClient* client_ = nullptr;
    void (*destroy_)(engine::HttpClient*) = nullptr;
    void (*wait_)(engine::HttpClient*, long) = nullptr;
};

}  // namespace backends
