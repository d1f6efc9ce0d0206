// The C++ half of the web HTTP client: starts requests on the JavaScript side and copies their
// outcome into the engine's transfer state.
#include "backends/web/web_http_client.h"

#include <algorithm>
#include <cctype>
#include <utility>

extern "C" {
// web_http.js
int weighin_http_start(const char* method, const char* url, const char* body, int bodyLength,
                       int connectTimeoutMs, int totalTimeoutMs, double maxReplyBytes, const char* userAgent);
// Returns zero while the request still runs, and only then does poll() below read the two progress
// figures.
int weighin_http_poll(int id, double* received, double* expected);
int weighin_http_status(int id);
// Negative when there was no reply at all; zero is a reply with an empty body.
int weighin_http_body_length(int id);
void weighin_http_body_copy(int id, char* out);
int weighin_http_error_length(int id);
void weighin_http_error_copy(int id, char* out, int capacity);
void weighin_http_release(int id);
}

namespace backends::web {

namespace {

// Keeps letters, digits and "-._~", and writes every other byte as % and two hex digits: a space
// (0x20) gives kHex[2] and kHex[0], so "%20" and not "+". The loop variable is unsigned because a
// negative char would index outside kHex.
std::string urlEncoded(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool isWebAddress(const std::string& url) {
    std::string scheme = url.substr(0, url.find(':'));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return url.find("://") != std::string::npos && (scheme == "http" || scheme == "https");
}

}  // namespace

WebHttpClient::WebHttpClient(CurlHttpClient::Settings settings) : settings_(std::move(settings)) {}

WebHttpClient::~WebHttpClient() {
    // Callers may still hold handles to these transfers, so each one is failed rather than left
    // pending for good.
    for (auto& [id, state] : transfers_) {
        weighin_http_release(id);
        state->fail("the HTTP client was shut down");
    }
}

engine::HttpRequest WebHttpClient::postForm(std::string url, std::vector<engine::FormField> form,
                                            engine::HttpRequestLimits limits) {
    std::string body;
    for (const auto& field : form) {
        // Every pair adds at least its "=", so the body is empty only before the first: a="b c"
        // and d="" give "a=b%20c&d=".
        if (!body.empty()) body += '&';
        body += urlEncoded(field.name) + "=" + urlEncoded(field.value);
    }
    return start("POST", std::move(url), body, limits);
}

engine::HttpRequest WebHttpClient::get(std::string url, engine::HttpRequestLimits limits) {
    return start("GET", std::move(url), {}, limits);
}

engine::HttpRequest WebHttpClient::start(const std::string& method, std::string url, const std::string& body,
                                         engine::HttpRequestLimits limits) {
    auto state = std::make_shared<engine::HttpTransfer>(method, url);
    engine::HttpRequest handle(state);
    // A refused address never enters transfers_, so the caller gets a handle that has already
    // failed and pendingCount() does not change.
    if (!isWebAddress(url)) {
        state->fail("Unsupported protocol: only http and https addresses are fetched");
        return handle;
    }
    // A request can only lower the client's cap, and 0 means it sets none: with a cap of 1000, 0
    // gives 1000, 400 gives 400 and 5000 gives 1000.
    std::size_t cap = settings_.limits.maxReplyBytes;
    if (limits.maxReplyBytes > 0 && limits.maxReplyBytes < cap) cap = limits.maxReplyBytes;
    // The url and body buffers may be gone once this function returns, so the JavaScript side must
    // not keep these pointers.
    const int id = weighin_http_start(method.c_str(), url.c_str(), body.data(), static_cast<int>(body.size()),
                                      static_cast<int>(settings_.limits.connectTimeout.count()),
                                      static_cast<int>(settings_.limits.totalTimeout.count()),
                                      static_cast<double>(cap), settings_.userAgent.c_str());
    if (id <= 0) {
        state->fail("the browser could not start the request");
        return handle;
    }
    transfers_.emplace(id, std::move(state));
    return handle;
}

void WebHttpClient::poll() {
    // Erasing inside the loop would invalidate its iterator, so ended ids wait here.
    std::vector<int> finished;
    for (auto& [id, state] : transfers_) {
        double received = 0, expected = 0;
        if (!weighin_http_poll(id, &received, &expected)) {
            state->reportProgress(static_cast<std::uint64_t>(received), static_cast<std::uint64_t>(expected));
            continue;
        }
        const int status = weighin_http_status(id);
        std::string error(static_cast<std::size_t>(weighin_http_error_length(id)), '\0');
        // The extra byte is the string's own terminator, where the copied one lands.
        if (!error.empty()) weighin_http_error_copy(id, error.data(), static_cast<int>(error.size()) + 1);
        // The body length decides, not the status or the error text: a 404 with a body still
        // finishes.
        const bool replied = weighin_http_body_length(id) >= 0;
        if (replied) {
            std::string body(static_cast<std::size_t>(weighin_http_body_length(id)), '\0');
            if (!body.empty()) weighin_http_body_copy(id, body.data());
            state->finish(status, std::move(body), std::move(error));
        } else {
            state->fail(std::move(error), status);
        }
        finished.push_back(id);
    }
    for (int id : finished) {
        // Released only now, after the status, error and body have been copied out.
        weighin_http_release(id);
        transfers_.erase(id);
    }
}

}  // namespace backends::web
