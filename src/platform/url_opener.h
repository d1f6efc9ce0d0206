// The system's URL opener: store pages, the studio's developer page and channel. A backend opens
// the address in the system's browser, or records it where there is none.
#pragma once

#include <string>

namespace engine {

/// Opens web addresses outside the game.
///
/// Backend contract: `openUrl` returns at once (it never waits for the browser) and answers
/// whether the address went to the system; false means the backend declined (opening is not
/// allowed in this run, or the system refused), and the game then tells the player the address
/// itself. Only http and https addresses are opened. Main thread only.
class UrlOpener {
public:
    /// Releases the opener.
    virtual ~UrlOpener() = default;
    /// Hands `url` to the system; true when it went there.
    virtual bool openUrl(const std::string& url) = 0;
};

}  // namespace engine
