// Loading the HTTP client module on the first request, with dlopen.
#include "backends/net/lazy_http_client.h"

#include <memory>
#include <utility>

#include "backends/loadable_module.h"
#include "backends/net/http_client_module.h"

namespace backends {

// Resolves the module's entry points and makes the client through them; load() leaves either
// client_ or loadError_ set, and later calls just repeat that outcome.
LazyHttpClient::LazyHttpClient(CurlHttpClient::Settings settings)
    : LazyHttpClient(std::move(settings), WEIGHIN_HTTP_CLIENT_MODULE) {}

bool LazyHttpClient::load() {
    if (tried_) return client_ != nullptr;
    // Set before the attempt, so every failing return below counts as the one try.
    tried_ = true;
    void* module = openModule(path_, "HTTP client", loadError_);
    if (!module) return false;
    auto create = moduleEntry<HttpClientCreate>(module, kHttpClientCreate);
    destroy_ = moduleEntry<HttpClientDestroy>(module, kHttpClientDestroy);
    wait_ = moduleEntry<HttpClientWait>(module, kHttpClientWait);
    // Checked before create() runs, so a client never exists without the destroy_ that the
    // destructor calls.
    if (!create || !destroy_ || !wait_) {
        loadError_ = "the HTTP client " + path_ + " lacks its entry points";
        return false;
    }
    client_ = create(&settings_);
    if (!client_) loadError_ = "the HTTP client " + path_ + " could not start";
    return client_ != nullptr;
}

void LazyHttpClient::waitForActivity(std::chrono::milliseconds timeout) {
    // A non-null client_ implies a non-null wait_, because load() checks the entry points first.
    if (client_) wait_(client_, static_cast<long>(timeout.count()));
}

}  // namespace backends
