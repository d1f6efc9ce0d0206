// ReplyCache: the entries are dropped whole when the data version moves; an answer made while
// the version moved is not kept, so an old answer can never be filed under the new version.
#include "reply_cache.h"

#include <optional>

namespace studio {

ReplyCache::ReplyCache(std::function<std::int64_t()> dataVersion, std::chrono::milliseconds bound)
    : dataVersion_(std::move(dataVersion)), bound_(bound) {}

void ReplyCache::clearEntries() {
    entries_.clear();
    bytes_ = 0;
}

std::optional<std::int64_t> ReplyCache::currentVersion() {
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(mutex_);
        if (checked_ && now - checkedAt_ < bound_) return version_;
    }
    std::lock_guard checking(checking_);
    {
        // Another thread may have read it while this one waited.
        std::lock_guard lock(mutex_);
        if (checked_ && std::chrono::steady_clock::now() - checkedAt_ < bound_) return version_;
    }
    // The time is taken before the read: the version read is at least as new as that moment.
    const auto readAt = std::chrono::steady_clock::now();
    std::int64_t version = 0;
    try {
        version = dataVersion_();
    } catch (const std::exception&) {
        std::lock_guard lock(mutex_);
        checked_ = false;
        clearEntries();
        return std::nullopt;
    }
    std::lock_guard lock(mutex_);
    if (!checked_ || version != version_) clearEntries();
    version_ = version;
    checked_ = true;
    checkedAt_ = readAt;
    return version;
}

CachedReply ReplyCache::answer(const std::string& key, const std::function<CachedReply()>& make) {
    const std::optional<std::int64_t> version = currentVersion();
    if (!version) return make();
    {
        std::lock_guard lock(mutex_);
        if (const auto found = entries_.find(key); found != entries_.end()) return found->second;
    }
    CachedReply made = make();
    if (made.status >= 200 && made.status < 300) {
        std::lock_guard lock(mutex_);
        if (checked_ && version_ == *version && !entries_.contains(key)) {
            const std::size_t size = key.size() + made.body.size() + made.etag.size() + made.contentType.size();
            if (entries_.size() >= kMaxEntries || bytes_ + size > kMaxBytes) clearEntries();
            entries_.emplace(key, made);
            bytes_ += size;
        }
    }
    return made;
}

void ReplyCache::changed() {
    std::lock_guard lock(mutex_);
    checked_ = false;
    clearEntries();
}

}  // namespace studio
