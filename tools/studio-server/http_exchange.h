// One HTTP request as the server's routes see it and the reply they fill in, independent of the
// HTTP library underneath.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace studio {

/// A whole request: its line, headers, body and the client's address.
struct HttpRequest {
    std::string method;
    std::string path;  ///< percent-decoded, without the query
    std::vector<std::pair<std::string, std::string>> headers;  ///< names in lower case, in arrival order
    std::string body;
    std::string remoteAddress;
    std::vector<std::string> matches;  ///< the route pattern's groups; [0] is the whole path
    std::multimap<std::string, std::string> form;  ///< fields of a URL-encoded body, then of the query

    /// The first value of header `name` (any case), or "".
    std::string header(std::string_view name) const;
    /// How often header `name` was sent.
    std::size_t headerCount(std::string_view name) const;
    bool hasHeader(std::string_view name) const { return headerCount(name) > 0; }
    /// The first value of form field `name`, or "".
    std::string formValue(const std::string& name) const;
    bool hasFormValue(const std::string& name) const { return form.contains(name); }
};

/// What the server sends back.
struct HttpReply {
    int status = 200;
    std::string contentType = "text/plain";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  ///< besides Content-Type and Content-Length
    /// The reply is sent no earlier than this (the login brake); the connection waits without
    /// holding a thread.
    std::chrono::steady_clock::time_point notBefore{};

    void set(int status, std::string body, std::string contentType);
    /// Sets header `name`, replacing an earlier value.
    void setHeader(const std::string& name, std::string value);
};

/// The media type of a Content-Type value: lower case, without parameters or spaces.
std::string mediaType(std::string_view contentType);

/// The fields of an application/x-www-form-urlencoded text ("+" is a space, %XX a byte, NUL
/// bytes included), appended to `fields`.
void addFormFields(std::string_view text, std::multimap<std::string, std::string>& fields);

}  // namespace studio
