// Reading a trace file a run wrote: one JSON object a line, in the order they were written.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testsupport {

/// Every line of the trace file at `path`, parsed; `Json` may be nlohmann::ordered_json to see
/// each line's fields in the order they were written.
template <class Json = nlohmann::json>
std::vector<Json> traceFileLines(const std::filesystem::path& path) {
    std::vector<Json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    return lines;
}

}  // namespace testsupport
