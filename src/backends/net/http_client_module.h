// The entry points of the HTTP client module: a C factory for a CurlHttpClient, its matching
// release and the client's wait, looked up by name after dlopen.
#pragma once

#include "backends/net/curl_http_client.h"
#include "platform/http.h"

namespace backends {

/// Makes the module's client (a CurlHttpClient with `settings`); null when it cannot be made.
using HttpClientCreate = engine::HttpClient* (*)(const CurlHttpClient::Settings* settings);
/// Releases a client the module made.
using HttpClientDestroy = void (*)(engine::HttpClient* client);
/// CurlHttpClient::waitForActivity on a client the module made.
using HttpClientWait = void (*)(engine::HttpClient* client, long timeoutMs);

inline constexpr const char* kHttpClientCreate = "weighin_http_client_create";
inline constexpr const char* kHttpClientDestroy = "weighin_http_client_destroy";
inline constexpr const char* kHttpClientWait = "weighin_http_client_wait";

}  // namespace backends
