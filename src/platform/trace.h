// The trace: what a player would notice, as JSON lines with the game clock and the frame.
// The vocabulary of event kinds is listed in docs/trace.md.
//
// Only the forward declarations of nlohmann/json come with this header, so that every component
// does not compile the whole JSON library: a file that builds fields (`emit("ev", {{"k", v}})`)
// or reads the kept lines includes <nlohmann/json.hpp> itself.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

/// Records trace lines `{"t":..,"f":..,"ev":"kind",...fields}`. Off until a sink is attached.
class Trace {
public:
    using Fields = nlohmann::ordered_json;

    Trace();
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    /// Where t and f come from (the world's clock).
    void setClock(std::function<double()> time, std::function<std::int64_t()> frame);
    /// Writes lines to a file (replacing it). Returns false with a reason when it cannot be opened.
    bool openFile(const std::string& path, std::string* error = nullptr);
    /// Keeps lines in memory (for tests); `lines()` returns them.
    void keepInMemory(bool on = true) { memory_ = on; }
    bool enabled() const { return memory_ || file_ != nullptr; }

    /// Records one event without fields of its own.
    void emit(const std::string& ev);
    /// Records one event. `fields` must be an object (or null for none).
    void emit(const std::string& ev, const Fields& fields);

    /// The lines kept in memory, parsed.
    const std::vector<nlohmann::json>& lines() const { return kept_; }
    /// The kept lines of one kind.
    std::vector<nlohmann::json> linesOf(const std::string& ev) const;
    void clear();

private:
    std::function<double()> time_;
    std::function<std::int64_t()> frame_;
    bool memory_ = false;
    std::unique_ptr<std::ofstream> file_;
    std::vector<nlohmann::json> kept_;
};

}  // namespace engine
