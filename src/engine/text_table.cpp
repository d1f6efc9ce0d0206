// The text table: read and checked once; lookups fall back to the first language.
#include "engine_api/localization.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "engine_api/json_fields.h"
#include "engine_api/log.h"

namespace engine {

namespace {

std::string lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes of UTF-8 letters can be.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx). "é" is C3 A9: C3 is counted,
// A9 is not, giving 1 where size() gives 2.
std::size_t codePoints(const std::string& s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

// Faults in one language or text go to `problems` and reading goes on; a table without a usable
// language throws. The first language kept decides which keys exist.
TextTable TextTable::fromJson(const nlohmann::json& j, std::vector<std::string>& problems, const std::string& where) {
    const JsonField file(j, where);
    const JsonField list = file["languages"];
    TextTable t;
    // Needed for correct paths in messages: if item 1 is left out, languages_[1] comes from item 2
    // and listIndex[1] is 2.
    std::vector<std::size_t> listIndex;  // where each kept language stands in the list
    try {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const JsonField l = list.item(i);
            std::string code;
            std::string name;
            // The parts of a language are checked before anything is stored, so a faulty one
            // leaves no trace in the table.
            try {
                l.object();
                code = l["code"].nonEmptyText("a language code");
                name = l["name"].text();
                l["texts"].object();
            } catch (const FieldError& e) {
                problems.push_back(std::string(e.what()) + "; the language is left out");
                continue;
            }
            // indexOf ignores case, so "EN" after "en" counts as a repeat.
            if (t.indexOf(code) >= 0) {
                problems.push_back(FieldError::compose(where, l["code"].path(),
                                                       "\"" + code + "\" is there twice; the second is left out"));
                continue;
            }
            const JsonField texts = l["texts"];
            std::map<std::string, std::string> own;
            for (auto it = texts.object().begin(); it != texts.object().end(); ++it) {
                const JsonField text = texts[it.key()];
                if (!it.value().is_string()) {
                    problems.push_back(FieldError::compose(where, text.path(), "must be a text; it is not used"));
                    continue;
                }
                // While texts_ is empty this is the first language, whose keys are all accepted.
                // Later ones may only translate those keys, which has and keys rely on.
                if (!t.texts_.empty() && !t.texts_.front().contains(it.key())) {
                    problems.push_back(FieldError::compose(where, text.path(),
                                                           "the first language lacks it; it is not used"));
                    continue;
                }
                own[it.key()] = it.value().get<std::string>();
            }
            listIndex.push_back(i);
            // languages_ and texts_ grow together, so one index serves both.
            t.languages_.push_back({code, name});
            t.texts_.push_back(std::move(own));
        }
        // Throws a FieldError on purpose inside the try, so it leaves as the same exception type
        // as other faults of the list.
        if (t.languages_.empty()) list.fail("no usable language");
    } catch (const FieldError& e) {
        throw std::invalid_argument(e.what());  // what the table's callers catch
    }
    const std::string& first = t.languages_.front().code;
    // Only reports the gaps. Nothing is copied into the later languages; find falls back to the
    // first one at each lookup.
    for (std::size_t i = 1; i < t.languages_.size(); ++i)
        for (const auto& [key, text] : t.texts_.front())
            if (!t.texts_[i].contains(key))
                problems.push_back(FieldError::compose(where, list.item(listIndex[i])["texts"][key].path(),
                                                       "missing in \"" + t.languages_[i].code + "\"; the \"" +
                                                           first + "\" text is used"));
    return t;
}

TextTable TextTable::parse(const std::string& jsonText, const std::string& source, std::vector<std::string>& problems) {
    const nlohmann::json j = rethrowAs<std::invalid_argument>([&] { return parseJson(jsonText, source); });
    return fromJson(j, problems, source);
}

// Problems are logged only once the table has been built; if parse throws, the exception is the
// only report.
TextTable TextTable::load(const std::string& jsonText, const std::string& source, Log& log) {
    std::vector<std::string> problems;
    TextTable t = parse(jsonText, source, problems);
    for (const std::string& p : problems) log.error(p);
    return t;
}

// Returns -1 for an unknown code, which find accepts and answers with null.
int TextTable::indexOf(const std::string& code) const {
    const std::string wanted = lower(code);
    for (std::size_t i = 0; i < languages_.size(); ++i)
        if (lower(languages_[i].code) == wanted) return static_cast<int>(i);
    return -1;
}

// Asking the first language is enough, since no other can hold a key it lacks.
bool TextTable::has(const std::string& key) const { return !texts_.empty() && texts_.front().contains(key); }

// Null means a bad index or a key the first language lacks too. The pointer refers to the table's
// own string, so it must not outlive the table.
const std::string* TextTable::find(const std::string& key, int index) const {
    // Also covers an empty table, where no index is valid, so front() below has an element.
    if (index < 0 || static_cast<std::size_t>(index) >= texts_.size()) return nullptr;
    const auto& own = texts_[static_cast<std::size_t>(index)];
    if (auto it = own.find(key); it != own.end()) return &it->second;
    const auto& first = texts_.front();
    if (auto it = first.find(key); it != first.end()) return &it->second;
    return nullptr;
}

std::vector<std::string> TextTable::keys() const {
    std::vector<std::string> out;
    if (!texts_.empty())
        for (const auto& [key, text] : texts_.front()) out.push_back(key);
    return out;
}

// With a valid index each key gets a text, its own or the first language's; with a bad index the
// map is empty.
std::map<std::string, std::string> TextTable::texts(int index) const {
    std::map<std::string, std::string> out;
    for (const std::string& key : keys())
        if (const std::string* s = find(key, index)) out[key] = *s;
    return out;
}

std::string TextTable::longestText(int index) const {
    std::string longest;
    // Compares characters, not bytes, so accented text is not overrated. On a tie the first in key
    // order stays; a bad index gives an empty string.
    for (const auto& [key, text] : texts(index))
        if (codePoints(text) > codePoints(longest)) longest = text;
    return longest;
}

}  // namespace engine
