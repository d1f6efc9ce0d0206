// LazyHttpClient's requests and its end, the same in every build: each request loads the client
// on first need and hands over to it, or answers with the load's error. Only how the client is
// made differs (lazy_http_client.cpp: the libcurl module; web/lazy_http_client_web.cpp: the
// browser's fetch).
#include <memory>
#include <utility>

#include "backends/net/lazy_http_client.h"

namespace backends {

LazyHttpClient::LazyHttpClient(CurlHttpClient::Settings settings, std::string modulePath)
    : settings_(std::move(settings)), path_(std::move(modulePath)) {}

LazyHttpClient::~LazyHttpClient() {
    // A loaded module stays mapped: libcurl's TLS library keeps exit handlers in it until the
    // process ends.
    if (client_) destroy_(client_);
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

}  // namespace backends
