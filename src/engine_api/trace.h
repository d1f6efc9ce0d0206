// The trace: what a player would notice, as JSON lines with the game clock and the frame.
// The vocabulary of event kinds is listed in docs/trace.md.
//
// The JSON library stays behind the trace's implementation: plain fields (`emit("ev", {{"k", v}})`
// with texts, numbers, true/false or null) need only this header. A file that passes JSON values
// of its own or reads the kept lines includes <nlohmann/json.hpp> itself.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

/// One field of a trace line: a name and a plain value (a text, a number, true/false or null).
/// Anything else (a JSON value of the caller's) takes the JSON overload of Trace::emit.
struct TraceField {
    using Value = std::variant<std::nullptr_t, bool, std::int64_t, double, std::string>;
    template <class V>
    static constexpr bool isPlain = std::is_same_v<V, std::nullptr_t> || std::is_arithmetic_v<V> ||
                                    std::is_same_v<V, std::string> || std::is_same_v<V, std::string_view> ||
                                    std::is_same_v<V, const char*> || std::is_same_v<V, char*>;

    template <class V, std::enable_if_t<isPlain<std::decay_t<V>>, int> = 0>
    TraceField(std::string k, V&& v) : key(std::move(k)), value(plain(std::forward<V>(v))) {}

    std::string key;
    Value value;

private:
    template <class V>
    static Value plain(V&& v) {
        using D = std::decay_t<V>;
        if constexpr (std::is_same_v<D, std::nullptr_t> || std::is_same_v<D, bool>)
            return v;
        else if constexpr (std::is_integral_v<D>)
            return static_cast<std::int64_t>(v);
        else if constexpr (std::is_floating_point_v<D>)
            return static_cast<double>(v);
        else if constexpr (std::is_array_v<std::remove_reference_t<V>>)
            return std::string(v);
        else if constexpr (std::is_pointer_v<D>)
            return std::string(v ? v : "");
        else
            return std::string(std::forward<V>(v));
    }
};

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
    /// Records one event with plain fields, in the order given.
    void emit(const std::string& ev, std::initializer_list<TraceField> fields);
    /// Records one event with fields built as JSON. `fields` must be an object (or null for none).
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
