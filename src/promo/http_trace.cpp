// The fields of the "http" trace lines.
#include "promo/http_trace.h"

#include <nlohmann/json.hpp>

namespace promo {

void traceHttpRequest(engine::Trace& trace, const engine::HttpRequest& request) {
    trace.emit("http", {{"method", request.method()}, {"url", request.url()}, {"outcome", "sent"}});
}

// Outcome, status and size are read at the moment of the call, so the callers wait for isDone()
// before calling this.
void traceHttpOutcome(engine::Trace& trace, const engine::HttpRequest& request) {
    engine::Trace::Fields fields{{"method", request.method()},
                                 {"url", request.url()},
                                 {"outcome", request.succeeded() ? "ok" : "error"},
                                 {"status", request.status()},
                                 {"bytes", request.text().size()}};
    // Only a failed request gets the error key; status and bytes are emitted for both outcomes.
    if (!request.succeeded()) fields["error"] = request.error();
    trace.emit("http", fields);
}

}  // namespace promo
