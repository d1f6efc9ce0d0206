// PictureCache: stat, compare, and read with a digest only when the file is another one.
#include "picture_cache.h"

#include <sys/stat.h>

#include "file_bytes.h"
#include "studio_routes.h"

namespace studio {

// A missing file, a folder or another special file gives 404. A file that passes this check but
// cannot be read, for instance because it vanished in between, gives 500.
CachedReply readPicture(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return {404, "text/plain", "Not Found", {}};
    std::optional<std::string> bytes = readFileBytes(file);
    if (!bytes) return {500, "text/plain", "cannot read picture", {}};
    std::string etag = pictureEtag(*bytes);
    return {200, "image/jpeg", std::move(*bytes), std::move(etag)};
}

// Looks up under the lock but reads the file outside it, so a slow read does not hold up requests
// for other pictures. Two threads may therefore read the same new picture at once.
CachedReply PictureCache::picture(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return readPicture(file);
    // The change time moves even when a copy keeps the old modification time, so such a
    // replacement is noticed as well.
    const Entry::Identity identity{static_cast<unsigned long long>(info.st_ino),
                                   static_cast<unsigned long long>(info.st_size),
                                   static_cast<long long>(info.st_ctim.tv_sec),
                                   static_cast<long long>(info.st_ctim.tv_nsec)};
    const std::string key = file.string();
    {
        std::lock_guard lock(mutex_);
        if (const auto found = entries_.find(key); found != entries_.end() && found->second.identity == identity) {
            return found->second.reply;
        }
    }
    CachedReply read = readPicture(file);
    // Kept only when the file is still the one stat saw: one replaced during the read is read
    // again next time.
    struct stat after {};
    if (read.status != 200 || ::stat(file.c_str(), &after) != 0 || after.st_ino != info.st_ino ||
        after.st_size != info.st_size || after.st_ctim.tv_sec != info.st_ctim.tv_sec ||
        after.st_ctim.tv_nsec != info.st_ctim.tv_nsec) {
        return read;
    }
    std::lock_guard lock(mutex_);
    // An outdated entry, or one another thread stored meanwhile, goes first; otherwise emplace
    // would keep it and bytes_ would count both bodies.
    if (auto found = entries_.find(key); found != entries_.end()) {
        bytes_ -= found->second.reply.body.size();
        entries_.erase(found);
    }
    // With 1024 entries held, the next picture empties the cache and becomes its only entry.
    if (entries_.size() >= kMaxEntries || bytes_ + read.body.size() > kMaxBytes) {
        entries_.clear();
        bytes_ = 0;
    }
    entries_.emplace(key, Entry{identity, read});
    bytes_ += read.body.size();
    return read;
}

}  // namespace studio
