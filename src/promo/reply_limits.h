// The bounds of the studio server's replies that the fetching components are configured with,
// apart from the reading of replies so that a component header needs no JSON library.
#pragma once

#include <cstddef>
#include <string_view>

namespace promo {

/// The longest settings or games-list reply that is read, unless a setting says otherwise. A
/// settings row is a few hundred bytes and the games list one short row per game; anything much
/// longer is not a reply of ours, and parsing it would stall a frame.
inline constexpr std::size_t kMaxRecordReplyBytes = 64 * 1024;

/// How much of a reply a log line quotes: a whole settings row of ours, never a runaway reply.
inline constexpr std::size_t kLoggedReplyBytes = 1024;

/// The text by which the server says it has no data for a request.
inline constexpr std::string_view kNotFoundReply = "Not Found";

}  // namespace promo
