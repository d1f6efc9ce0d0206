// The headless share sheet: every message the game shares is written to the trace instead of
// reaching a share sheet. No sheet is shown, so the game keeps the focus.
#pragma once

#include "engine_api/log.h"
#include "platform/native_share.h"
#include "engine_api/trace.h"

namespace backends {

/// Records `{"ev":"share","subject":..,"text":..}` and logs the subject for each message.
class TraceNativeShare final : public engine::NativeShare {
public:
    /// Writes to `trace` and `log`, which must outlive the stand-in.
    TraceNativeShare(engine::Trace& trace, engine::Log& log) : trace_(trace), log_(log) {}

    void share(const std::string& subject, const std::string& text) override;
    bool sheetOpen() const override { return false; }

private:
    engine::Trace& trace_;
    engine::Log& log_;
};

}  // namespace backends
