// The game's HTTP client on the web build: the same LazyHttpClient the native programs use, made
// on the first request, but over the browser's (or node's) HTTP instead of the libcurl module.
#include <memory>
#include <utility>

#include "backends/net/lazy_http_client.h"
#include "backends/web/web_http_client.h"

namespace backends {

LazyHttpClient::LazyHttpClient(CurlHttpClient::Settings settings) : LazyHttpClient(std::move(settings), {}) {}

bool LazyHttpClient::load() {
    if (tried_) return client_ != nullptr;
    tried_ = true;
    client_ = new web::WebHttpClient(settings_);
    destroy_ = [](engine::HttpClient* client) { delete client; };
    return true;
}

// Nothing to wait on: in node every request has finished when it starts, and a page never blocks.
void LazyHttpClient::waitForActivity(std::chrono::milliseconds) {}

}  // namespace backends
