// Header and form lookups of HttpRequest, and the form decoder.
#include "http_exchange.h"

#include <algorithm>
#include <cctype>

namespace studio {

namespace {

// Lengths are compared first, so std::equal cannot run past the end of b. The casts keep
// std::tolower defined for bytes above 127, which may be negative as plain char.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A percent sign without two hex digits after it is kept as it stands: "%4" and "%zz" pass
// through, while "%41" becomes 4 * 16 + 1 = 65, the letter A.
std::string formDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            decoded += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            decoded += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            // Skips the two digits; the loop's own increment passes the percent sign.
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

}  // namespace

std::string HttpRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (sameName(key, name)) return value;
    }
    return {};
}

std::size_t HttpRequest::headerCount(std::string_view name) const {
    return static_cast<std::size_t>(
        std::count_if(headers.begin(), headers.end(), [&](const auto& entry) { return sameName(entry.first, name); }));
}

std::string HttpRequest::formValue(const std::string& name) const {
    const auto found = form.find(name);
    return found == form.end() ? std::string() : found->second;
}

void HttpReply::set(int newStatus, std::string newBody, std::string newContentType) {
    status = newStatus;
    body = std::move(newBody);
    contentType = std::move(newContentType);
}

void HttpReply::setHeader(const std::string& name, std::string value) {
    // Names match in any case, so setting "connection" overwrites the value of "Connection" in
    // place and keeps the earlier spelling.
    for (auto& [key, existing] : headers) {
        if (sameName(key, name)) {
            existing = std::move(value);
            return;
        }
    }
    headers.emplace_back(name, std::move(value));
}

std::string mediaType(std::string_view contentType) {
    std::string type;
    // Without a semicolon find gives npos and substr takes the whole value. "Text/HTML;
    // charset=utf-8" yields "text/html".
    for (char c : contentType.substr(0, contentType.find(';'))) {
        if (c != ' ' && c != '\t') type += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return type;
}

void addFormFields(std::string_view text, std::multimap<std::string, std::string>& fields) {
    std::size_t at = 0;
    // For "a=1&&b" the pairs are "a=1", an empty one that is dropped, and "b"; then at is 7, past
    // the size of 6, and the loop ends.
    while (at <= text.size()) {
        std::size_t end = text.find('&', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view pair = text.substr(at, end - at);
        if (!pair.empty()) {
            const std::size_t equals = pair.find('=');
            // The pair is split before it is decoded, so an encoded %26 or %3D stays part of its
            // name or value.
            fields.emplace(formDecoded(pair.substr(0, equals)),
                           equals == std::string_view::npos ? std::string() : formDecoded(pair.substr(equals + 1)));
        }
        at = end + 1;
    }
}

}  // namespace studio
