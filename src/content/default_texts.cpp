// The shipped table, parsed once, and the first language's texts of it for the scenes' own texts.
#include <map>
#include <vector>

#include "content/builtin_texts.h"

namespace content {

const BuiltInTextTable& builtInTextTable() {
    static const BuiltInTextTable table = [] {
        BuiltInTextTable t;
        t.table = engine::TextTable::parse(builtInTexts(), "built-in texts", t.problems);
        return t;
    }();
    return table;
}

std::string defaultText(const std::string& key) {
    static const std::map<std::string, std::string> texts = [] {
        try {
            return builtInTextTable().table.texts(0);
        } catch (const std::exception&) {
            return std::map<std::string, std::string>{};
        }
    }();
    auto it = texts.find(key);
    return it == texts.end() ? key : it->second;
}

}  // namespace content
