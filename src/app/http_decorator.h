// The hook by which a program puts a client of its own in front of the studio's real HTTP client.
#pragma once

#include <functional>
#include <memory>

#include "platform/http.h"

namespace backends {
class LazyHttpClient;
}

namespace app {

/// Puts a client of its own in front of the real one (which it may keep using; the real one lives
/// longer), e.g. to hand replies to the game on the game clock.
using HttpDecorator = std::function<std::unique_ptr<engine::HttpClient>(backends::LazyHttpClient& real)>;

}  // namespace app
