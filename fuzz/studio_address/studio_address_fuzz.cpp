// libFuzzer target: arbitrary bytes as a studio base address and as a JsonXmlHelper file name.
// An accepted address is an http(s) URL with a host and without query, fragment, credentials
// or spaces; an accepted file name always lands directly in the helper's own folders.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "promo/jsonxmlhelper.h"
#include "promo/studio_address.h"

namespace {

bool startsWithHttp(std::string_view address) {
    std::string scheme(address.substr(0, address.find("://")));
    for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return address.find("://") != std::string_view::npos && (scheme == "http" || scheme == "https");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (promo::studioAddressProblem(text).empty()) {
        if (!startsWithHttp(text)) std::abort();
        if (text.find_first_of(std::string_view("?# \t\r\n\0", 8)) != std::string_view::npos) std::abort();
        // The host part ends at the first "/" after the scheme; it carries no user name.
        const std::string_view rest = text.substr(text.find("://") + 3);
        const std::string_view authority = rest.substr(0, rest.find('/'));
        if (authority.empty() || authority.find('@') != std::string_view::npos) std::abort();
    }

    static const JsonXmlHelper helper({.dataFolder = "/data/app"});
    try {
        const std::filesystem::path json = helper.jsonFilePath(text);
        const std::filesystem::path xml = helper.xmlFilePath(text);
        if (json.parent_path() != "/data/app/JSON" || xml.parent_path() != "/data/app/XML") std::abort();
        if (json.lexically_normal().parent_path() != "/data/app/JSON") std::abort();
        if (xml.lexically_normal().parent_path() != "/data/app/XML") std::abort();
    } catch (const promo::RecordIoError&) {
        // Not a plain file name: refused, as it should be for anything that could leave the folder.
    }
    return 0;
}
