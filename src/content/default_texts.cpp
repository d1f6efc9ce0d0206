// The first language's texts of the shipped table, read once, for the scenes' own texts.
#include <map>
#include <vector>

#include <nlohmann/json.hpp>

#include "content/builtin_texts.h"
#include "engine_api/localization.h"

namespace content {

std::string defaultText(const std::string& key) {
    static const std::map<std::string, std::string> texts = [] {
        std::vector<std::string> problems;  // the package reports them when it loads the table
        try {
            return engine::TextTable::fromJson(nlohmann::json::parse(builtInTexts(), nullptr, false), problems)
                .texts(0);
        } catch (const std::exception&) {
            return std::map<std::string, std::string>{};
        }
    }();
    auto it = texts.find(key);
    return it == texts.end() ? key : it->second;
}

}  // namespace content
