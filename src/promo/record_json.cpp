// Leaf readers of the JSON mapping: whole numbers, texts and the parse boundary.
#include "promo/record_json.h"

#include <algorithm>

#include "promo/text_excerpt.h"

namespace promo::detail {

namespace {

// Longest piece of a reply that an error text quotes.
constexpr std::size_t kQuotedBytes = 60;
// Longest explanation of a syntax error that an error text carries.
constexpr std::size_t kReasonBytes = 160;

// The reader's first pass: checks the syntax and counts the nesting without building anything,
// so that building, copying and printing (all recursive) never meet a text nested too deep.
class SyntaxCheck final : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return open(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::json::exception& error) override {
        // The library counts the offending byte from 1, and reports the end as one past the text.
        errorOffset_ = position > 0 ? position - 1 : 0;
        errorText_ = error.what();
        failed_ = true;
        return false;
    }

    bool tooDeep() const { return tooDeep_; }
    bool failed() const { return failed_; }
    std::size_t errorOffset() const { return errorOffset_; }
    // The library's explanation without its own prefix and position.
    std::string reason() const {
        const auto column = errorText_.find("column ");
        const auto colon = column == std::string::npos ? column : errorText_.find(": ", column);
        if (colon == std::string::npos) return excerpt(errorText_, kReasonBytes);
        return excerpt(std::string_view(errorText_).substr(colon + 2), kReasonBytes);
    }

private:
    bool open() {
        if (++depth_ <= kMaxJsonDepth) return true;
        tooDeep_ = true;
        return false;
    }
    bool close() {
        --depth_;
        return true;
    }

    std::size_t depth_ = 0;
    bool tooDeep_ = false;
    bool failed_ = false;
    std::size_t errorOffset_ = 0;
    std::string errorText_;
};

}  // namespace

nlohmann::json parseJsonText(std::string_view text) {
    SyntaxCheck check;
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &check)) {
        if (check.tooDeep()) {
            throw RecordParseError("JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        }
        const std::size_t offset = std::min(check.errorOffset(), text.size());
        const TextPosition at = textPosition(text, offset);
        std::string reason = check.failed() ? check.reason() : std::string("not a JSON text");
        const std::string message = "parse error at line " + std::to_string(at.line) + ", column " +
                                    std::to_string(at.column) + ": " + reason;
        throw RecordParseError(message, offset, std::move(reason));
    }
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        // The first pass accepted the text, so this would be a library fault; still a clean error.
        throw RecordParseError(excerpt(error.what(), kReasonBytes));
    }
}

TextPosition textPosition(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    const std::string_view before = text.substr(0, offset);
    const auto lineStart = before.rfind('\n');
    TextPosition at;
    at.line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    at.column = lineStart == std::string_view::npos ? offset + 1 : offset - lineStart;
    return at;
}

bool isBlankJson(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

std::string describeValue(const nlohmann::json& value) {
    if (value.is_number()) return excerpt(value.dump(), kQuotedBytes);
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        return "the text \"" + excerpt(text, kQuotedBytes) + "\"";
    }
    if (value.is_array()) return "an array of " + std::to_string(value.size());
    if (value.is_object()) return "an object";
    return value.type_name();
}

std::string dumpCompact(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace promo::detail
