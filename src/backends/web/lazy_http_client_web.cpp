// The game's HTTP client on the web build: the same LazyHttpClient the native programs use, made
// on the first request, but over the browser's (or node's) HTTP instead of the libcurl module.
#include <memory>
#include <utility>

#include "backends/net/lazy_http_client.h"
#include "backends/web/web_http_client.h"

namespace backends {

LazyHttpClient::LazyHttpClient(CurlHttpClient::Settings settings) : LazyHttpClient(std::move(settings), {}) {}

LazyHttpClient::LazyHttpClient(CurlHttpClient::Settings settings, std::string modulePath)
    : settings_(std::move(settings)), path_(std::move(modulePath)) {}

LazyHttpClient::~LazyHttpClient() {
    if (client_) destroy_(client_);
}

bool LazyHttpClient::load() {
    if (tried_) return client_ != nullptr;
    tried_ = true;
    client_ = new web::WebHttpClient(settings_);
    destroy_ = [](engine::HttpClient* client) { delete client; };
    return true;
}

engine::HttpRequest LazyHttpClient::failed(std::string method, std::string url) const {
    auto state = std::make_shared<engine::HttpTransfer>(std::move(method), std::move(url));
    state->fail(loadError_);
    return engine::HttpRequest(std::move(state));
}

engine::HttpRequest LazyHttpClient::postForm(std::string url, std::vector<engine::FormField> form,
                                             engine::HttpRequestLimits limits) {
    if (!load()) return failed("POST", std::move(url));
    return client_->postForm(std::move(url), std::move(form), limits);
}

engine::HttpRequest LazyHttpClient::get(std::string url, engine::HttpRequestLimits limits) {
    if (!load()) return failed("GET", std::move(url));
    return client_->get(std::move(url), limits);
}

void LazyHttpClient::poll() {
    if (client_) client_->poll();
}

std::size_t LazyHttpClient::pendingCount() const { return client_ ? client_->pendingCount() : 0; }

// Nothing to wait on: in node every request has finished when it starts, and a page never blocks.
void LazyHttpClient::waitForActivity(std::chrono::milliseconds) {}

}  // namespace backends
