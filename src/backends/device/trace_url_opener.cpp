// The trace-only URL opener.
#include "backends/device/trace_url_opener.h"

namespace backends {

bool TraceUrlOpener::openUrl(const std::string& url) {
    trace_.emit("url", {{"url", url}});
    return true;
}

}  // namespace backends
