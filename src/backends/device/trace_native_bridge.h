// The desktop stand-in for the application's native side: every static message is written to the
// trace and the log instead of reaching an Android activity.
#pragma once

#include "engine_api/log.h"
#include "platform/native_bridge.h"
#include "engine_api/trace.h"

namespace backends {

/// Records `{"ev":"native","class":..,"method":..,"text":..}` and logs the call for each message.
class TraceNativeBridge final : public engine::NativeBridge {
public:
    /// Writes to `trace` and `log`, which must outlive the stand-in.
    TraceNativeBridge(engine::Trace& trace, engine::Log& log) : trace_(trace), log_(log) {}

    void callStatic(const std::string& className, const std::string& method, const std::string& text) override;

private:
    engine::Trace& trace_;
    engine::Log& log_;
};

}  // namespace backends
