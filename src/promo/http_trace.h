// Trace lines of kind "http" for the studio layer's requests: one when a request is sent and
// one with its outcome.
#pragma once

#include "platform/http.h"
#include "engine_api/trace.h"

namespace promo {

/// `{"ev":"http","method":..,"url":..,"outcome":"sent"}`.
void traceHttpRequest(engine::Trace& trace, const engine::HttpRequest& request);

/// `{"ev":"http","method":..,"url":..,"outcome":"ok"|"error","status":..,"bytes":..}`, with
/// `"error"` holding the error text of a failed request.
void traceHttpOutcome(engine::Trace& trace, const engine::HttpRequest& request);

}  // namespace promo
