// HTTP on the web build: the browser's fetch in a page, node's http module (one blocking child
// process per request) in the node build of the headless program, with the native client's limits.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <map>
#include <vector>

#include "backends/net/curl_http_client.h"
#include "platform/http.h"

namespace backends::web {

/// Requests go to the JavaScript side (web_http.js) at once and are collected in poll(). The
/// limits are CurlHttpClient::Settings' own: connect and total time-outs, the reply cap (the
/// request's within the client's), http and https only, redirects followed up to five.
class WebHttpClient final : public engine::HttpClient {
public:
    explicit WebHttpClient(CurlHttpClient::Settings settings);
    /// Fails the requests still running.
    ~WebHttpClient() override;
    WebHttpClient(const WebHttpClient&) = delete;
    WebHttpClient& operator=(const WebHttpClient&) = delete;

    engine::HttpRequest postForm(std::string url, std::vector<engine::FormField> form,
                                 engine::HttpRequestLimits limits = {}) override;
    engine::HttpRequest get(std::string url, engine::HttpRequestLimits limits = {}) override;
    void poll() override;
    std::size_t pendingCount() const override { return transfers_.size(); }

private:
    engine::HttpRequest start(const std::string& method, std::string url, const std::string& body,
                              engine::HttpRequestLimits limits);

    CurlHttpClient::Settings settings_;
    std::map<int, std::shared_ptr<engine::HttpTransfer>> transfers_;  // by id, so in the order started
};

}  // namespace backends::web
