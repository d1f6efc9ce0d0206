// The headless URL opener: every address the game opens is written to the trace instead of
// going to a browser.
#pragma once

#include "engine_api/trace.h"
#include "platform/url_opener.h"

namespace backends {

/// Records `{"ev":"url","url":...}` for each address and answers that it was opened.
class TraceUrlOpener final : public engine::UrlOpener {
public:
    /// Writes to `trace`, which must outlive the opener.
    explicit TraceUrlOpener(engine::Trace& trace) : trace_(trace) {}
    bool openUrl(const std::string& url) override;

private:
    engine::Trace& trace_;
};

}  // namespace backends
