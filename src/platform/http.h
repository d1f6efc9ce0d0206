// HTTP client facility: form posts and downloads that the game starts and then polls from the
// frame loop. A backend (libcurl here) owns the transfers; the game holds HttpRequest handles.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

/// One text field of a URL-encoded form; fields are sent in the order given.
struct FormField {
    std::string name;   ///< field name, sent URL-encoded
    std::string value;  ///< field value, sent URL-encoded
};

/// Limits a backend applies to every request.
struct HttpLimits {
    std::chrono::milliseconds connectTimeout{10'000};  ///< time allowed to reach the server
    std::chrono::milliseconds totalTimeout{30'000};    ///< time allowed for the whole transfer
    std::size_t maxReplyBytes = 16 * 1024 * 1024;      ///< a longer reply fails the request
};

/// What one request may receive, within the client's own HttpLimits.
struct HttpRequestLimits {
    /// A longer reply fails the request. 0 leaves the client's HttpLimits::maxReplyBytes; a cap
    /// above that limit is lowered to it.
    std::size_t maxReplyBytes = 0;
    /// When not empty, the entity tag of the copy the caller holds, sent as If-None-Match: a
    /// 304 reply (a success with no body) then says that copy is still the server's.
    std::string ifNoneMatch;
};

/// The error text of a request whose reply grew past `maxReplyBytes`.
inline std::string replyTooLargeError(std::size_t maxReplyBytes) {
    return "reply larger than " + std::to_string(maxReplyBytes) + " bytes";
}

/// The shared state of one request. The backend reports into it; the game reads it through an
/// HttpRequest. Single-threaded: both sides use it on the main thread.
class HttpTransfer {
public:
    /// A pending transfer for `method` (e.g. "POST") and `url`.
    HttpTransfer(std::string method, std::string url) : method_(std::move(method)), url_(std::move(url)) {}

    /// The request's method, e.g. "GET" or "POST".
    const std::string& method() const noexcept { return method_; }
    /// The address requested.
    const std::string& url() const noexcept { return url_; }
    /// True once the transfer has finished, successfully or not.
    bool isDone() const noexcept { return done_; }
    /// True when done without a transport failure or HTTP error status.
    bool succeeded() const noexcept { return done_ && error_.empty(); }
    /// Empty unless the transfer failed: the transport's error text, or the status line (e.g.
    /// "HTTP/1.1 500 Internal Server Error") when the server answered with an error status.
    const std::string& error() const noexcept { return error_; }
    /// The HTTP status code of the reply, 0 while none has arrived or when the transport failed.
    int status() const noexcept { return status_; }
    /// The reply body as text (also kept when the status is an error).
    const std::string& text() const noexcept { return body_; }
    /// The reply body as bytes.
    std::span<const std::uint8_t> bytes() const noexcept {
        return {reinterpret_cast<const std::uint8_t*>(body_.data()), body_.size()};
    }
    /// Download progress from 0 to 1; 1 once done. While the reply's length is unknown it stays 0.
    float progress() const noexcept {
        if (done_) return 1.0f;
        if (bytesExpected_ == 0) return 0.0f;
        const double fraction = static_cast<double>(bytesReceived_) / static_cast<double>(bytesExpected_);
        return static_cast<float>(fraction < 1.0 ? fraction : 1.0);
    }
    /// The reply's entity tag (its ETag header), empty when it had none.
    const std::string& etag() const noexcept { return etag_; }
    /// Reply bytes received so far.
    std::uint64_t bytesReceived() const noexcept { return bytesReceived_; }
    /// The reply's announced length, 0 when unknown.
    std::uint64_t bytesExpected() const noexcept { return bytesExpected_; }

    /// Backend side: the reply bytes received so far and the announced length (0 when unknown).
    void reportProgress(std::uint64_t received, std::uint64_t expected) noexcept {
        bytesReceived_ = received;
        bytesExpected_ = expected;
    }
    /// Backend side: the server answered. `error` is empty for a success status, otherwise the
    /// status line of the error reply.
    void finish(int status, std::string body, std::string error) {
        status_ = status;
        body_ = std::move(body);
        error_ = std::move(error);
        bytesReceived_ = body_.size();
        done_ = true;
    }
    /// Backend side: the reply's entity tag, before finish().
    void setEtag(std::string etag) { etag_ = std::move(etag); }
    /// Backend side: the transfer failed before a complete reply arrived; `error` is not empty.
    void fail(std::string error, int status = 0) {
        status_ = status;
        error_ = error.empty() ? std::string("request failed") : std::move(error);
        body_.clear();
        done_ = true;
    }

private:
    std::string method_;
    std::string url_;
    bool done_ = false;
    int status_ = 0;
    std::string body_;
    std::string error_;
    std::string etag_;
    std::uint64_t bytesReceived_ = 0;
    std::uint64_t bytesExpected_ = 0;
};

/// The game's handle on one request; cheap to copy. A routine waits on it with a condition such
/// as `[request] { return request.isDone(); }`. A default-made handle refers to no request.
class HttpRequest {
public:
    /// A handle that refers to no request.
    HttpRequest() = default;
    /// A handle on the given transfer state.
    explicit HttpRequest(std::shared_ptr<const HttpTransfer> transfer) : transfer_(std::move(transfer)) {}

    /// True when the handle refers to a request.
    bool isValid() const noexcept { return transfer_ != nullptr; }
    /// See HttpTransfer::isDone.
    bool isDone() const noexcept { return transfer_ && transfer_->isDone(); }
    /// See HttpTransfer::succeeded.
    bool succeeded() const noexcept { return transfer_ && transfer_->succeeded(); }
    /// See HttpTransfer::error.
    const std::string& error() const noexcept { return transfer_ ? transfer_->error() : noRequest(); }
    /// See HttpTransfer::status.
    int status() const noexcept { return transfer_ ? transfer_->status() : 0; }
    /// See HttpTransfer::text.
    const std::string& text() const noexcept { return transfer_ ? transfer_->text() : empty(); }
    /// See HttpTransfer::bytes.
    std::span<const std::uint8_t> bytes() const noexcept {
        return transfer_ ? transfer_->bytes() : std::span<const std::uint8_t>{};
    }
    /// See HttpTransfer::etag.
    const std::string& etag() const noexcept { return transfer_ ? transfer_->etag() : empty(); }
    /// See HttpTransfer::progress.
    float progress() const noexcept { return transfer_ ? transfer_->progress() : 0.0f; }
    /// See HttpTransfer::method.
    const std::string& method() const noexcept { return transfer_ ? transfer_->method() : empty(); }
    /// See HttpTransfer::url.
    const std::string& url() const noexcept { return transfer_ ? transfer_->url() : empty(); }

private:
    static const std::string& empty() noexcept {
        static const std::string text;
        return text;
    }
    static const std::string& noRequest() noexcept {
        static const std::string text = "no request";
        return text;
    }
    std::shared_ptr<const HttpTransfer> transfer_;
};

/// An HTTP client polled from the frame loop. Contract for backends:
/// - requests start at once and make progress only inside poll(); poll() never blocks and runs
///   no threads of the game's own; transfers complete on the thread that calls poll();
/// - every request ends exactly once, with a reply (HttpTransfer::finish) or a failure
///   (HttpTransfer::fail), also on time-outs and when the reply grows past its cap (the
///   request's HttpRequestLimits within the client's HttpLimits), with replyTooLargeError();
/// - an HTTP status of 400 or above counts as a failure, with the status line as the error text;
/// - TLS certificates and host names are verified; only http and https addresses are fetched;
/// - requests still running when the client is destroyed are failed with an error text.
class HttpClient {
public:
    virtual ~HttpClient() = default;

    /// Starts a POST of `form` as "application/x-www-form-urlencoded" to `url`.
    virtual HttpRequest postForm(std::string url, std::vector<FormField> form, HttpRequestLimits limits = {}) = 0;
    /// Starts a GET of `url`.
    virtual HttpRequest get(std::string url, HttpRequestLimits limits = {}) = 0;
    /// Moves every running transfer on and completes those that have finished. Called once per frame.
    virtual void poll() = 0;
    /// The number of requests not yet done.
    virtual std::size_t pendingCount() const = 0;
};

}  // namespace engine
