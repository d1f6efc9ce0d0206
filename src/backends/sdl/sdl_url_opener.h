// The windowed URL opener: the system's browser through SDL_OpenURL, when the run allows it.
#pragma once

#include "engine_api/log.h"
#include "platform/url_opener.h"

namespace backends::sdl {

/// Opens http and https addresses with SDL_OpenURL while `allowed`; declines otherwise (the
/// game then shows the address). A refusal by the system is logged and declined too.
class SdlUrlOpener final : public engine::UrlOpener {
public:
    /// The setting that allows opening the system's browser; off unless the player's settings
    /// turn it on, so test runs never start a browser.
    static constexpr const char* kAllowSetting = "device.openLinksInBrowser";

    /// `log` must outlive the opener.
    SdlUrlOpener(engine::Log& log, bool allowed) : log_(log), allowed_(allowed) {}
    bool openUrl(const std::string& url) override;

private:
    engine::Log& log_;
    bool allowed_;
};

}  // namespace backends::sdl
