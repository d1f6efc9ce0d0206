// The reference for the settings-fetch benchmark: one libcurl easy handle, kept between requests
// so that its connection is reused, doing the same form POST with curl_easy_perform. In its own
// source file, apart from the benchmark.
#pragma once

#include <memory>
#include <string>

namespace bench {

class EasyPost {
public:
    EasyPost();
    ~EasyPost();
    EasyPost(const EasyPost&) = delete;
    EasyPost& operator=(const EasyPost&) = delete;

    /// POSTs the encoded form `body` to `url` and keeps the reply; false when it failed.
    bool post(const std::string& url, const std::string& body);
    const std::string& reply() const { return reply_; }
    /// The Accept-Encoding header sent, or empty for none.
    const std::string& acceptEncoding() const { return acceptEncoding_; }

private:
    void* easy_ = nullptr;
    std::string reply_;
    std::string acceptEncoding_;
};

}  // namespace bench
