// The page's share sheet: the browser's own share facility where it has one, otherwise the
// game's sheet with the message copied to the browser's clipboard.
#pragma once

#include <SDL.h>

#include <string>

#include "engine_api/log.h"
#include "platform/native_share.h"

namespace backends::web {

/// Shares through `navigator.share` when the page has it: the browser's sheet counts as leaving
/// the game, so the game loses the focus when it opens and gains it when the browser says the
/// sheet closed (shared, cancelled or failed), as a phone's sheet does. Without it, the message
/// is written to the browser's clipboard and `fallback` (the game's own sheet) is shown, which
/// sends the focus changes itself. One sheet at a time, whichever it is.
class WebShare final : public engine::NativeShare {
public:
    /// Over the window `windowId` (for the focus events); `fallback` and `log` must outlive it.
    /// One at a time: the browser's answers reach the one made last.
    WebShare(engine::NativeShare& fallback, engine::Log& log, Uint32 windowId);
    ~WebShare() override;
    WebShare(const WebShare&) = delete;
    WebShare& operator=(const WebShare&) = delete;

    void share(const std::string& subject, const std::string& text) override;
    bool sheetOpen() const override { return open_ || fallback_.sheetOpen(); }

    /// The browser's answers, called from the page's JavaScript.
    void closed(int outcome, const std::string& why);
    void copyFailed(const std::string& why);

private:
    void pushFocus(bool gained);

    engine::NativeShare& fallback_;
    engine::Log& log_;
    Uint32 windowId_;
    bool open_ = false;
};

}  // namespace backends::web
