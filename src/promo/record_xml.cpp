// Leaf readers of the XML mapping: whole numbers and the parse and print boundary.
#include "promo/record_xml.h"

#include <charconv>
#include <sstream>

#include "promo/text_excerpt.h"

namespace promo::detail {

int readXmlInt(const pugi::xml_node& element, const std::string& path) {
    std::string_view text = element.text().get();
    const auto first = text.find_first_not_of(" \t\r\n");
    const auto last = text.find_last_not_of(" \t\r\n");
    text = first == std::string_view::npos ? std::string_view{} : text.substr(first, last - first + 1);
    int value = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || status != std::errc{} || end != text.data() + text.size()) {
        throw RecordParseError("element <" + path + "> must hold a whole number, got \"" + excerpt(text, 60) + "\"");
    }
    return value;
}

void parseXmlDocument(pugi::xml_document& document, std::string_view text) {
    // A text element that holds only spaces keeps them; indentation between elements is dropped.
    // Line ends are kept as written, since the writer leaves a carriage return in a text unescaped.
    const auto options = (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_ws_pcdata_single;
    const pugi::xml_parse_result result = document.load_buffer(text.data(), text.size(), options);
    if (!result) {
        throw RecordParseError(std::string("XML parse error at offset ") + std::to_string(result.offset) + ": " +
                               result.description());
    }
    if (!document.document_element()) throw RecordParseError("XML document has no root element");
}

std::string xmlDocumentText(const pugi::xml_document& document) {
    std::ostringstream out;
    document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

}  // namespace promo::detail
