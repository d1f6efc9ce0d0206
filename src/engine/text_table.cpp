// The text table: read and checked once; lookups fall back to the first language.
#include "engine_api/localization.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "engine_api/log.h"

namespace engine {

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::size_t codePoints(const std::string& s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

TextTable TextTable::fromJson(const nlohmann::json& j, std::vector<std::string>& problems) {
    if (!j.is_object() || !j.contains("languages") || !j["languages"].is_array())
        throw std::invalid_argument("texts: needs an object with a \"languages\" list");
    TextTable t;
    for (std::size_t i = 0; i < j["languages"].size(); ++i) {
        const nlohmann::json& l = j["languages"][i];
        const std::string where = "languages[" + std::to_string(i) + "]";
        if (!l.is_object() || !l.contains("code") || !l["code"].is_string() || l["code"].get<std::string>().empty() ||
            !l.contains("name") || !l["name"].is_string() || !l.contains("texts") || !l["texts"].is_object()) {
            problems.push_back(where + " needs a \"code\", a \"name\" and a \"texts\" object; left out");
            continue;
        }
        const std::string code = l["code"].get<std::string>();
        if (t.indexOf(code) >= 0) {
            problems.push_back(where + ": the code \"" + code + "\" is there twice; the second is left out");
            continue;
        }
        std::map<std::string, std::string> texts;
        for (auto it = l["texts"].begin(); it != l["texts"].end(); ++it) {
            if (!it.value().is_string()) {
                problems.push_back("\"" + code + "\" has a text for \"" + it.key() + "\" that is not a string");
                continue;
            }
            if (!t.texts_.empty() && !t.texts_.front().contains(it.key())) {
                problems.push_back("\"" + code + "\" has \"" + it.key() +
                                   "\", which the first language lacks; it is not used");
                continue;
            }
            texts[it.key()] = it.value().get<std::string>();
        }
        t.languages_.push_back({code, l["name"].get<std::string>()});
        t.texts_.push_back(std::move(texts));
    }
    if (t.languages_.empty()) throw std::invalid_argument("texts: no usable language");
    const std::string& first = t.languages_.front().code;
    for (std::size_t i = 1; i < t.languages_.size(); ++i)
        for (const auto& [key, text] : t.texts_.front())
            if (!t.texts_[i].contains(key))
                problems.push_back("\"" + t.languages_[i].code + "\" lacks \"" + key + "\"; the \"" + first +
                                   "\" text is used");
    return t;
}

TextTable TextTable::parse(const std::string& jsonText, const std::string& source, std::vector<std::string>& problems) {
    const nlohmann::json j = nlohmann::json::parse(jsonText, nullptr, false);
    if (j.is_discarded()) throw std::invalid_argument(source + ": not valid JSON");
    std::vector<std::string> found;
    TextTable t = fromJson(j, found);
    for (const std::string& p : found) problems.push_back(source + ": " + p);
    return t;
}

TextTable TextTable::load(const std::string& jsonText, const std::string& source, Log& log) {
    std::vector<std::string> problems;
    TextTable t = parse(jsonText, source, problems);
    for (const std::string& p : problems) log.error(p);
    return t;
}

int TextTable::indexOf(const std::string& code) const {
    const std::string wanted = lower(code);
    for (std::size_t i = 0; i < languages_.size(); ++i)
        if (lower(languages_[i].code) == wanted) return static_cast<int>(i);
    return -1;
}

bool TextTable::has(const std::string& key) const { return !texts_.empty() && texts_.front().contains(key); }

const std::string* TextTable::find(const std::string& key, int index) const {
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

std::map<std::string, std::string> TextTable::texts(int index) const {
    std::map<std::string, std::string> out;
    for (const std::string& key : keys())
        if (const std::string* s = find(key, index)) out[key] = *s;
    return out;
}

std::string TextTable::longestText(int index) const {
    std::string longest;
    for (const auto& [key, text] : texts(index))
        if (codePoints(text) > codePoints(longest)) longest = text;
    return longest;
}

}  // namespace engine
