// The trace-only share sheet.
#include "backends/device/trace_native_share.h"

namespace backends {

void TraceNativeShare::share(const std::string& subject, const std::string& text) {
    trace_.emit("share", {{"subject", subject}, {"text", text}});
    log_.info("share: \"" + subject + "\" shared");
}

}  // namespace backends
