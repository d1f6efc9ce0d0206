// The HTTP client module: CurlHttpClient behind three C entry points, for a program to load when
// it makes its first request (see lazy_http_client.h).
#include "backends/net/http_client_module.h"

#include <chrono>
#include <new>

extern "C" {

__attribute__((visibility("default"))) engine::HttpClient* weighin_http_client_create(
    const backends::CurlHttpClient::Settings* settings) {
    if (!settings) return nullptr;
    return new (std::nothrow) backends::CurlHttpClient(*settings);
}

__attribute__((visibility("default"))) void weighin_http_client_destroy(engine::HttpClient* client) { delete client; }

__attribute__((visibility("default"))) void weighin_http_client_wait(engine::HttpClient* client, long timeoutMs) {
    // Every client this module hands out is a CurlHttpClient.
    static_cast<backends::CurlHttpClient*>(client)->waitForActivity(std::chrono::milliseconds(timeoutMs));
}

}  // extern "C"
