// The trace-only native bridge.
#include "backends/device/trace_native_bridge.h"

namespace backends {

// Sends each call to two places: as separate fields to the trace, then as one readable line to the
// log.
void TraceNativeBridge::callStatic(const std::string& className, const std::string& method, const std::string& text) {
    trace_.emit("native", {{"class", className}, {"method", method}, {"text", text}});
    log_.info("native: " + className + "." + method + "(\"" + text + "\")");
}

}  // namespace backends
