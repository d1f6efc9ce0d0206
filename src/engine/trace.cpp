// Trace lines: `t`, `f` and `ev` first, then the event's own fields, one JSON object a line.
#include "engine_api/trace.h"

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

namespace engine {

Trace::Trace() = default;

Trace::~Trace() = default;

void Trace::clear() { kept_.clear(); }

void Trace::emit(const std::string& ev) { emit(ev, Fields::object()); }

void Trace::emit(const std::string& ev, std::initializer_list<TraceField> fields) {
    if (!enabled()) return;
    Fields object = Fields::object();
    for (const TraceField& f : fields)
        std::visit([&](const auto& v) { object[f.key] = v; }, f.value);
    emit(ev, object);
}

void Trace::setClock(std::function<double()> time, std::function<std::int64_t()> frame) {
    time_ = std::move(time);
    frame_ = std::move(frame);
}

bool Trace::openFile(const std::string& path, std::string* error) {
    auto f = std::make_unique<std::ofstream>(path, std::ios::out | std::ios::trunc);
    if (!*f) {
        if (error) *error = "cannot open trace file " + path;
        return false;
    }
    file_ = std::move(f);
    return true;
}

void Trace::emit(const std::string& ev, const Fields& fields) {
    if (!enabled()) return;
    nlohmann::ordered_json line;
    double t = time_ ? time_() : 0.0;
    line["t"] = std::round(t * 10000.0) / 10000.0;
    line["f"] = frame_ ? frame_() : 0;
    line["ev"] = ev;
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    // Texts from the network may hold invalid UTF-8; replace rather than throw.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (file_) *file_ << text << std::endl;  // a killed run keeps every line it wrote
    if (memory_) kept_.push_back(nlohmann::json::parse(text));
}

std::vector<nlohmann::json> Trace::linesOf(const std::string& ev) const {
    std::vector<nlohmann::json> out;
    for (const auto& l : kept_)
        if (l.value("ev", "") == ev) out.push_back(l);
    return out;
}

}  // namespace engine
