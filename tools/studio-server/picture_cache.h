// Each instance's copy of the pictures it served, with their entity tags. A picture is read
// again when its file is not the one read before (another inode, size or change time), so an
// upload through any instance into the shared folder, or a file copied in by hand, is served at
// the next request; one stat per request instead of a read and a digest.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <unordered_map>

#include "reply_cache.h"

namespace studio {

/// The pictures of one instance; safe for the server's threads at once.
class PictureCache {
public:
    /// The picture at `file`: 200 with its bytes and tag, 404 "Not Found" when there is none,
    /// 500 when it cannot be read.
    CachedReply picture(const std::filesystem::path& file);

    /// The cache's limits: past either it starts again empty.
    static constexpr std::size_t kMaxEntries = 1024;
    static constexpr std::size_t kMaxBytes = 256u << 20;

private:
    struct Entry {
        struct Identity {
            unsigned long long inode = 0, size = 0;
            long long changedSeconds = 0, changedNanoseconds = 0;
            bool operator==(const Identity&) const = default;
        } identity;
        CachedReply reply;
    };

    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
    std::size_t bytes_ = 0;
};

/// Reads a picture file with no cache.
CachedReply readPicture(const std::filesystem::path& file);

}  // namespace studio
