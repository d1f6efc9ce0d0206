// Turns a line recorded by the simulated network into the body of a trace line, with the name
// of the call or event first so that traces read naturally.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace ads_sim {

/// The fields of a recorded line for the game's trace: the "call", "event", "input" or "error"
/// field first, then "format", "ad" and "unit" where present, then the rest by name.
nlohmann::ordered_json traceFields(const std::string& what, const nlohmann::json& fields);

}  // namespace ads_sim
