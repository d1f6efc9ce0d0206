// A scripted in-memory HTTP client for component tests: records what was sent and completes
// requests when the test says so, or after a scripted number of polls.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/http.h"

namespace testsupport {

/// An engine::HttpClient whose replies the test scripts.
class FakeHttpClient final : public engine::HttpClient {
public:
    /// One request as the component sent it.
    struct Sent {
        std::string method;
        std::string url;
        std::vector<engine::FormField> form;
        std::shared_ptr<engine::HttpTransfer> transfer;
        engine::HttpRequestLimits limits;
    };

    /// A scripted answer for every request whose address ends with `urlSuffix`.
    struct Script {
        std::string urlSuffix;
        int status = 200;  ///< 0 means a transport failure with `error`
        std::string body;
        std::string error;           ///< transport error text, or a status line for an error status
        std::size_t afterPolls = 1;  ///< completes on this many polls after the request was sent
    };

    /// Adds a scripted answer; later scripts are tried first.
    void script(Script answer) { scripts_.insert(scripts_.begin(), std::move(answer)); }

    engine::HttpRequest postForm(std::string url, std::vector<engine::FormField> form,
                                 engine::HttpRequestLimits limits = {}) override {
        return send("POST", std::move(url), std::move(form), limits);
    }
    engine::HttpRequest get(std::string url, engine::HttpRequestLimits limits = {}) override {
        return send("GET", std::move(url), {}, limits);
    }

    void poll() override {
        ++polls_;
        for (auto& pending : scheduled_) {
            if (!pending.due || *pending.due > polls_) continue;
            pending.due.reset();
            complete(pending.index, pending.answer);
        }
    }

    std::size_t pendingCount() const override {
        std::size_t count = 0;
        for (const auto& request : sent_) count += request.transfer->isDone() ? 0 : 1;
        return count;
    }

    /// Completes request `index` (in sending order) with a reply of the given status and body.
    void reply(std::size_t index, int status, std::string body) {
        complete(index, Script{.status = status, .body = std::move(body)});
    }
    /// Fails request `index` in transport with `error`.
    void failTransport(std::size_t index, std::string error) {
        complete(index, Script{.status = 0, .error = std::move(error)});
    }

    /// Every request sent so far, in order.
    const std::vector<Sent>& sent() const { return sent_; }

private:
    struct Scheduled {
        std::size_t index;
        Script answer;
        std::optional<std::size_t> due;
    };

    engine::HttpRequest send(std::string method, std::string url, std::vector<engine::FormField> form,
                             engine::HttpRequestLimits limits) {
        auto transfer = std::make_shared<engine::HttpTransfer>(method, url);
        sent_.push_back({std::move(method), url, std::move(form), transfer, limits});
        for (const auto& answer : scripts_) {
            if (url.ends_with(answer.urlSuffix)) {
                scheduled_.push_back({sent_.size() - 1, answer, polls_ + answer.afterPolls});
                break;
            }
        }
        return engine::HttpRequest(transfer);
    }

    void complete(std::size_t index, const Script& answer) {
        auto& transfer = *sent_.at(index).transfer;
        if (transfer.isDone()) return;
        // Like a real client: a reply past the request's cap (or the default client limit) fails.
        const std::size_t requested = sent_.at(index).limits.maxReplyBytes;
        const std::size_t cap = requested > 0 ? requested : engine::HttpLimits{}.maxReplyBytes;
        if (answer.status != 0 && answer.body.size() > cap) {
            transfer.fail(engine::replyTooLargeError(cap));
        } else if (answer.status == 0) {
            transfer.fail(answer.error);
        } else if (answer.status >= 400) {
            transfer.finish(answer.status, answer.body,
                            answer.error.empty() ? "HTTP/1.1 " + std::to_string(answer.status) : answer.error);
        } else {
            transfer.finish(answer.status, answer.body, {});
        }
    }

    std::vector<Sent> sent_;
    std::vector<Script> scripts_;
    std::vector<Scheduled> scheduled_;
    std::size_t polls_ = 0;
};

}  // namespace testsupport
