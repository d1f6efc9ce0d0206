// The dashboard API's JSON replies: a body, an error, refused fields, and the request's JSON body.
#pragma once

#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "http_exchange.h"

namespace studio {

using Json = nlohmann::ordered_json;

inline void replyJson(HttpReply& reply, int status, const Json& body) {
    reply.set(status, body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

inline void replyError(HttpReply& reply, int status, const std::string& message) {
    replyJson(reply, status, Json{{"error", message}});
}

/// 400 with one message per refused field; nothing was changed.
inline void refuseFields(HttpReply& reply, const std::map<std::string, std::string>& errors) {
    Json fields = Json::object();
    for (const auto& [field, message] : errors) fields[field] = message;
    replyJson(reply, 400, Json{{"error", "nothing was changed"}, {"errors", fields}});
}

/// The request's body as JSON, or none after refusing it as "not JSON".
inline std::optional<Json> jsonBody(const HttpRequest& request, HttpReply& reply) {
    try {
        return Json::parse(request.body);
    } catch (const nlohmann::json::exception&) {
        refuseFields(reply, {{"(body)", "not JSON"}});
        return std::nullopt;
    }
}

}  // namespace studio
