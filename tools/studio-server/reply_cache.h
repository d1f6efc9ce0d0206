// Each instance's copy of what the game's scripts answered, kept while the
// database's data version stays the same. The version is read again at most once per bound, so a
// change made through any instance is answered by every instance at most one bound (plus one
// query) after it committed, and never a stale reply after that.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace studio {

/// One cached answer.
struct CachedReply {
    int status = 200;
    std::string contentType;
    std::string body;
    std::string etag;  ///< empty when the answer carries none
};

/// The cache of one instance; safe for the server's threads at once.
class ReplyCache {
public:
    /// `dataVersion` reads the database's data version (it throws when the database fails);
    /// `bound` is how long a checked version is trusted.
    ReplyCache(std::function<std::int64_t()> dataVersion, std::chrono::milliseconds bound);

    /// The answer for `key`: the cached one while the data version is unchanged, or `make()`'s,
    /// kept when it is a success (2xx). When the version cannot be read nothing cached is used.
    CachedReply answer(const std::string& key, const std::function<CachedReply()>& make);
    /// Makes the next answer read the version again: this instance has just changed the data.
    void changed();
    /// How long a checked version is trusted.
    std::chrono::milliseconds bound() const { return bound_; }

    /// The cache's limits: requests name any table and package they like, so the answers kept
    /// are capped in number and bytes; past either the cache starts again empty.
    static constexpr std::size_t kMaxEntries = 4096;
    static constexpr std::size_t kMaxBytes = 256u << 20;

private:
    // The version the entries belong to, after reading it again when the bound has passed;
    // none when it cannot be read.
    std::optional<std::int64_t> currentVersion();
    void clearEntries();  // with mutex_ held

    std::function<std::int64_t()> dataVersion_;
    std::chrono::milliseconds bound_;
    std::mutex mutex_;
    std::mutex checking_;  // one thread reads the version at a time; the others wait for its answer
    std::chrono::steady_clock::time_point checkedAt_{};
    bool checked_ = false;
    std::int64_t version_ = 0;
    std::unordered_map<std::string, CachedReply> entries_;
    std::size_t bytes_ = 0;
};

}  // namespace studio
