// libcurl multi-interface transfers: options, body and header collection, progress, and the
// mapping of curl results and HTTP statuses onto the engine's request outcome.
#include "backends/net/curl_http_client.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

namespace backends {

namespace {

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// libcurl's global start-up starts libssh2 where it is built with it, and libssh2 starts its
// crypto library then: every built-in engine and cipher of OpenSSL, some 1.6 MB of memory, for
// protocols (scp, sftp) our transfers refuse. Started first without its crypto, libssh2 only
// counts libcurl's start-up. HTTPS is unaffected: libcurl starts its own TLS library.
void startSshWithoutCrypto() {
    // Several clients may be constructed in one process, and each constructor comes through here,
    // but the library's start-up count must be raised once.
    static std::once_flag started;
    std::call_once(started, [] {
        // Only a libssh2 that libcurl has brought in; a libcurl without it has nothing to start.
        void* ssh = ::dlopen("libssh2.so.1", RTLD_LAZY | RTLD_NOLOAD);
        if (!ssh) return;
        constexpr int kNoCrypto = 0x0001;  // LIBSSH2_INIT_NO_CRYPTO
        if (auto init = reinterpret_cast<int (*)(int)>(::dlsym(ssh, "libssh2_init"))) init(kNoCrypto);
        ::dlclose(ssh);  // drops only the count this lookup added
    });
}

// An entity tag is sent back as it came; one with control bytes could split the header line.
bool sendableTag(std::string_view tag) {
    // An empty tag is refused too, so no conditional header is sent for it. The cast keeps bytes
    // from 0x80 up out of the control range where char is signed: "a\r\nb" fails on 0x0d, while a
    // space (0x20) passes.
    return !tag.empty() && tag.size() <= 256 &&
           std::none_of(tag.begin(), tag.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

std::string trimLineEnd(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.pop_back();
    return line;
}

// Null makes libcurl send no Accept-Encoding header and leave the body as it came.
const char* acceptEncoding() {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return info != nullptr && (info->features & CURL_VERSION_LIBZ) != 0 ? "gzip, deflate" : nullptr;
}

}  // namespace

// All that one request needs until it ends. libcurl keeps raw pointers to this object, its post
// body, header list and error buffer, so it lives on the heap and must neither move nor die while
// its easy handle is in use.
struct CurlHttpClient::Transfer {
    std::shared_ptr<engine::HttpTransfer> state;
    std::unique_ptr<CURL, EasyDeleter> easy;
    std::string postBody;
    std::string body;
    std::string statusLine;
    std::string etag;
    std::unique_ptr<curl_slist, HeaderListDeleter> headers;
    std::size_t maxReplyBytes = 0;
    // Tells a stop at the cap from other write errors, since libcurl reports both with the same
    // result code.
    bool replyTooLarge = false;
    std::array<char, CURL_ERROR_SIZE> errorBuffer{};

    // Gets the body piece by piece, already decompressed, so the cap counts decoded bytes. With a
    // cap of 1000 and 900 held, a piece of 100 is kept; a piece of 200 is dropped whole and ends
    // the transfer.
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self) {
        auto& transfer = *static_cast<Transfer*>(self);
        const std::size_t length = size * count;
        if (transfer.body.size() + length > transfer.maxReplyBytes) {
            transfer.replyTooLarge = true;
            return 0;  // makes libcurl stop the transfer with a write error
        }
        transfer.body.append(data, length);
        return length;
    }

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self) {
        auto& transfer = *static_cast<Transfer*>(self);
        const std::size_t length = size * count;
        // libcurl passes one header line per call without a terminating zero, so its length must
        // go along.
        const std::string_view line(data, length);
        // Every reply after a redirect or an interim 100 brings its own status line; the last wins.
        if (line.starts_with("HTTP/")) {
            transfer.statusLine = trimLineEnd(std::string(line));
            // A tag from an earlier reply must not be reported with the body of the last one.
            transfer.etag.clear();
        }
        // Must stay in lower case, as only the received side is lowered in the comparison. The
        // size check keeps std::equal from reading past a short line.
        constexpr std::string_view etagName = "etag:";
        if (line.size() > etagName.size() &&
            std::equal(etagName.begin(), etagName.end(), line.begin(),
                       [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); })) {
            std::string value = trimLineEnd(std::string(line.substr(etagName.size())));
            // For "ETag: \"abc\"\r\n" the line end is already gone, and this drops the blank after
            // the colon, leaving "abc" with its quotes.
            value.erase(0, value.find_first_not_of(' '));
            transfer.etag = std::move(value);
        }
        // Any count other than the full length would make libcurl abort the transfer.
        return length;
    }

    static int onProgress(void* self, curl_off_t downloadTotal, curl_off_t downloadNow, curl_off_t, curl_off_t) {
        auto& transfer = *static_cast<Transfer*>(self);
        // The counts are signed; a negative one cast directly would turn into a huge number. The
        // total is 0 while the length is unknown.
        transfer.state->reportProgress(static_cast<std::uint64_t>(std::max<curl_off_t>(downloadNow, 0)),
                                       static_cast<std::uint64_t>(std::max<curl_off_t>(downloadTotal, 0)));
        return 0;
    }
};

void CurlHttpClient::MultiDeleter::operator()(void* multi) const { curl_multi_cleanup(static_cast<CURLM*>(multi)); }

CurlHttpClient::CurlHttpClient() : CurlHttpClient(Settings{}) {}

// A failed start-up does not throw: multi_ stays null, and start() then answers each request with
// a failed handle.
CurlHttpClient::CurlHttpClient(Settings settings) : settings_(std::move(settings)) {
    // libcurl counts its initialisations, so every client may pair its own init and cleanup.
    // (The game makes its client only at the first request: see LazyHttpClient.)
    startSshWithoutCrypto();
    globalReady_ = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (globalReady_) multi_.reset(curl_multi_init());
    if (multi_) {
        // Like a browser: a few connections per server, reused, with further requests queued.
        curl_multi_setopt(static_cast<CURLM*>(multi_.get()), CURLMOPT_MAX_HOST_CONNECTIONS, 6L);
    }
}

// The order matters: easy handles leave the multi handle before they are destroyed, the multi
// handle goes next, and libcurl's global state is released last, and only if this client's own
// init succeeded.
CurlHttpClient::~CurlHttpClient() {
    for (auto& [easy, transfer] : transfers_) {
        // Callers may still hold handles sharing this state; without an outcome they would stay
        // pending for good.
        transfer->state->fail("the HTTP client was shut down");
        curl_multi_remove_handle(static_cast<CURLM*>(multi_.get()), transfer->easy.get());
    }
    transfers_.clear();
    multi_.reset();
    if (globalReady_) curl_global_cleanup();
}

// Percent-encodes names and values, so separators inside them cannot split a field: name "a b"
// with value "1&2" becomes "a%20b=1%262".
std::string CurlHttpClient::encodeForm(const std::vector<engine::FormField>& form) {
    std::string encoded;
    auto append = [&encoded](const std::string& text) {
        char* escaped = curl_easy_escape(nullptr, text.c_str(), static_cast<int>(text.size()));
        if (escaped != nullptr) {
            encoded += escaped;
            curl_free(escaped);
        }
    };
    for (const auto& field : form) {
        // The '=' is written even for an empty name and value, so the text is empty only before
        // the first field.
        if (!encoded.empty()) encoded += '&';
        append(field.name);
        encoded += '=';
        append(field.value);
    }
    return encoded;
}

engine::HttpRequest CurlHttpClient::postForm(std::string url, std::vector<engine::FormField> form,
                                             engine::HttpRequestLimits limits) {
    return start("POST", std::move(url), encodeForm(form), true, limits);
}

engine::HttpRequest CurlHttpClient::get(std::string url, engine::HttpRequestLimits limits) {
    return start("GET", std::move(url), {}, false, limits);
}

// Always returns a handle; every failure is reported through its state, which outlives the
// Transfer dropped by an early return. The transfer only advances in later poll() calls.
engine::HttpRequest CurlHttpClient::start(std::string method, std::string url, std::string postBody, bool isPost,
                                          engine::HttpRequestLimits requestLimits) {
    auto transfer = std::make_unique<Transfer>();
    // The URL is copied here, not moved, because the option below still needs it.
    transfer->state = std::make_shared<engine::HttpTransfer>(std::move(method), url);
    engine::HttpRequest handle(transfer->state);
    if (!multi_) {
        transfer->state->fail("the HTTP client could not start libcurl");
        return handle;
    }
    transfer->easy.reset(curl_easy_init());
    if (!transfer->easy) {
        transfer->state->fail("libcurl could not create a transfer");
        return handle;
    }
    transfer->postBody = std::move(postBody);
    transfer->maxReplyBytes = settings_.limits.maxReplyBytes;
    // A request can only tighten the client's cap, and 0 means it has none of its own: with a
    // client cap of 1000, 200 gives 200 and 5000 stays 1000.
    if (requestLimits.maxReplyBytes > 0 && requestLimits.maxReplyBytes < transfer->maxReplyBytes) {
        transfer->maxReplyBytes = requestLimits.maxReplyBytes;
    }
    CURL* easy = transfer->easy.get();
    const auto& limits = settings_.limits;

    CURLcode result = CURLE_OK;
    // The first refusal sticks and skips the remaining options. curl_easy_setopt is variadic and
    // converts nothing, so values must have the exact type it expects, hence 1L and the casts.
    auto set = [&](CURLoption option, auto value) {
        if (result == CURLE_OK) result = curl_easy_setopt(easy, option, value);
    };
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, 5L);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeout.count()));
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(limits.totalTimeout.count()));
    // Refuses an announced length over the cap at once; onBody catches replies without one.
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer->maxReplyBytes));
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings_.caBundlePath.empty()) set(CURLOPT_CAINFO, settings_.caBundlePath.c_str());
    // Only what this libcurl decodes for certain: gzip and deflate with zlib, else nothing.
    set(CURLOPT_ACCEPT_ENCODING, acceptEncoding());
    set(CURLOPT_USERAGENT, settings_.userAgent.c_str());
    set(CURLOPT_ERRORBUFFER, transfer->errorBuffer.data());
    // An unsendable tag is left out silently, and the request then goes out unconditionally.
    if (sendableTag(requestLimits.ifNoneMatch)) {
        transfer->headers.reset(curl_slist_append(nullptr, ("If-None-Match: " + requestLimits.ifNoneMatch).c_str()));
        set(CURLOPT_HTTPHEADER, transfer->headers.get());
    }
    set(CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(transfer.get()));
    set(CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(transfer.get()));
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    set(CURLOPT_XFERINFODATA, static_cast<void*>(transfer.get()));
    // libcurl does not copy the post body, so it points into the Transfer. The explicit size
    // spares it from looking for a terminating zero.
    if (isPost) {
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->postBody.size()));
        set(CURLOPT_POSTFIELDS, transfer->postBody.c_str());
    } else {
        set(CURLOPT_HTTPGET, 1L);
    }
    if (result != CURLE_OK) {
        transfer->state->fail(std::string("libcurl refused an option: ") + curl_easy_strerror(result));
        return handle;
    }
    if (curl_multi_add_handle(static_cast<CURLM*>(multi_.get()), easy) != CURLM_OK) {
        transfer->state->fail("libcurl could not start the transfer");
        return handle;
    }
    // Only the owning pointer moves into the map; the Transfer keeps its address, so the pointers
    // set above stay valid.
    transfers_.emplace(easy, std::move(transfer));
    return handle;
}

// Moves all transfers on without blocking, then settles those that ended. Requests make no
// progress unless this is called repeatedly.
void CurlHttpClient::poll() {
    if (!multi_ || transfers_.empty()) return;
    auto* multi = static_cast<CURLM*>(multi_.get());
    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        const auto found = transfers_.find(message->easy_handle);
        if (found == transfers_.end()) continue;
        // The result is read before release(), since removing the handle invalidates the message.
        complete(*found->second, message->data.result);
        release(message->easy_handle);
    }
}

// Only waits, for network activity or the timeout; poll() must follow to move data. With no
// transfers it returns at once.
void CurlHttpClient::waitForActivity(std::chrono::milliseconds timeout) {
    if (!multi_ || transfers_.empty()) return;
    curl_multi_poll(static_cast<CURLM*>(multi_.get()), nullptr, 0, static_cast<int>(timeout.count()), nullptr);
}

void CurlHttpClient::complete(Transfer& transfer, int curlResult) {
    long status = 0;
    curl_easy_getinfo(transfer.easy.get(), CURLINFO_RESPONSE_CODE, &status);
    const auto result = static_cast<CURLcode>(curlResult);
    if (result == CURLE_OK) {
        std::string error;
        // To libcurl an error status is still a successful transfer, so the body is delivered
        // along with the error text, such as "HTTP/1.1 404 Not Found". A 304 counts as no error.
        if (status >= 400) {
            error = transfer.statusLine.empty() ? "HTTP error " + std::to_string(status) : transfer.statusLine;
        }
        transfer.state->setEtag(std::move(transfer.etag));
        transfer.state->finish(static_cast<int>(status), std::move(transfer.body), std::move(error));
        return;
    }
    std::string error;
    // The cap shows up in two ways: onBody stopped the transfer, or libcurl refused the announced
    // length.
    if (transfer.replyTooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        error = engine::replyTooLargeError(transfer.maxReplyBytes);
    } else {
        error = curl_easy_strerror(result);
        // The buffer starts zeroed, so it reads as empty if libcurl wrote no detail; a detail
        // equal to the general text is not repeated.
        const std::string detail = transfer.errorBuffer.data();
        if (!detail.empty() && detail != error) error += ": " + trimLineEnd(detail);
    }
    // The status is 0 if no reply arrived, but can be set when the transfer broke off after the
    // status line.
    transfer.state->fail(std::move(error), static_cast<int>(status));
}

void CurlHttpClient::release(void* easy) {
    const auto found = transfers_.find(easy);
    if (found == transfers_.end()) return;
    // Must come before the erase, which destroys the easy handle.
    curl_multi_remove_handle(static_cast<CURLM*>(multi_.get()), found->second->easy.get());
    transfers_.erase(found);
}

}  // namespace backends
