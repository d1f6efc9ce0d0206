// Field order of the ads lines in the game's trace.
#include "backends/ads_sim/trace_fields.h"

#include <array>

namespace ads_sim {

nlohmann::ordered_json traceFields(const std::string& what, const nlohmann::json& fields) {
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    if (!fields.is_object()) return line;
    const std::array<std::string, 4> leading{what, "format", "ad", "unit"};
    for (const std::string& key : leading) {
        if (fields.contains(key)) line[key] = fields[key];
    }
    for (const auto& [key, value] : fields.items()) {
        if (!line.contains(key)) line[key] = value;
    }
    return line;
}

}  // namespace ads_sim
