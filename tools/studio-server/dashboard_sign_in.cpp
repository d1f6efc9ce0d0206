// DashboardSignIn: the session cookie (HttpOnly, SameSite=Strict, Path=/studio/), the login with
// its name for the change log, and the checks in front of every operator route.
#include "dashboard_sign_in.h"

#include <algorithm>

#include "dashboard_replies.h"

namespace studio {

namespace {

// JSON of at most this size for the sign-in's requests.
const BodyRule kJsonBody{.maxBytes = 64 * 1024, .contentTypes = {"application/json"}};

// Login and logout both build the cookie here, so name and Path agree and the second replaces the
// first. An empty value with Max-Age 0 makes the browser drop it.
std::string sessionCookie(const std::string& value, long maxAgeSeconds) {
    return std::string(DashboardSignIn::kCookie) + "=" + value +
           "; Path=/studio/; HttpOnly; SameSite=Strict; Max-Age=" + std::to_string(maxAgeSeconds);
}

}  // namespace

// The first match wins, over every Cookie header in order. From "a=1; studio_session=x" the second
// pair loses its leading space and yields "x". A missing cookie and an empty one both give "".
std::string cookieValue(const HttpRequest& request, std::string_view name) {
    for (const auto& [key, header] : request.headers) {
        if (key != "cookie") continue;
        std::size_t at = 0;
        while (at < header.size()) {
            std::size_t end = header.find(';', at);
            if (end == std::string::npos) end = header.size();
            std::string_view pair(header.data() + at, end - at);
            while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
            // Requiring '=' right after the name keeps a longer name such as "studio_session2"
            // from matching; the size test must come before the index.
            if (pair.starts_with(name) && pair.size() > name.size() && pair[name.size()] == '=') {
                return std::string(pair.substr(name.size() + 1));
            }
            // After the last pair `end` is the header's size, so this steps past it and ends the
            // loop.
            at = end + 1;
        }
    }
    return {};
}

// On none, the reply already holds the refusal: 401 without a live session, 403 when a Change
// fails its further checks.
std::optional<SignedIn> DashboardSignIn::admit(Caller caller, const HttpRequest& request, HttpReply& reply) {
    reply.setHeader("Cache-Control", "no-store");
    const std::string id = cookieValue(request, kCookie);
    auto session = id.empty() ? std::nullopt : access_.session(id);
    if (!session) {
        replyError(reply, 401, "log in first");
        return std::nullopt;
    }
    if (caller == Caller::Change) {
        if (request.hasHeader("Origin") && request.header("Origin") != "http://" + request.header("Host")) {
            replyError(reply, 403, "this change comes from another site");
            return std::nullopt;
        }
        // The browser attaches the cookie by itself, but this token has to be put in the header by
        // a page that could read it from the login or session reply.
        if (!OperatorAccess::sameSecret(request.header("X-CSRF-Token"), session->csrfToken)) {
            replyError(reply, 403, "the request lacks this session's CSRF token; reload the page");
            return std::nullopt;
        }
    }
    return SignedIn{id, *session};
}

// The login and logout handlers capture `this`, so this object must outlive the routes.
void DashboardSignIn::addRoutes(RouteTable& routes) {
    routes.add({.method = "POST",
                .pattern = "/studio/api/login",
                .caller = Caller::Anyone,
                .body = kJsonBody,
                .handler = [this](const HttpRequest& request, HttpReply& reply, const SignedIn*) { login(request, reply); },
                .example = "/studio/api/login"});
    routes.add({.method = "GET",
                .pattern = "/studio/api/session",
                .caller = Caller::Operator,
                .body = {},
                .handler =
                    [](const HttpRequest&, HttpReply& reply, const SignedIn* caller) {
                        // Gives a reloaded page its CSRF token again, as script cannot read the
                        // HttpOnly cookie. `caller` is used unchecked, which relies on signed-in
                        // routes receiving one.
                        replyJson(reply, 200, Json{{"who", caller->session.who}, {"csrf", caller->session.csrfToken}});
                    },
                .example = "/studio/api/session"});
    routes.add({.method = "POST",
                .pattern = "/studio/api/logout",
                .caller = Caller::Change,
                .body = kJsonBody,
                .handler =
                    [this](const HttpRequest&, HttpReply& reply, const SignedIn* caller) {
                        access_.logout(caller->sessionId);
                        reply.setHeader("Set-Cookie", sessionCookie("", 0));
                        replyJson(reply, 200, Json{{"ok", true}});
                    },
                .example = "/studio/api/logout"});
}

// The form is checked first, so a malformed one returns before the token is tried or the attempt
// is recorded.
void DashboardSignIn::login(const HttpRequest& request, HttpReply& reply) {
    reply.setHeader("Cache-Control", "no-store");
    const auto body = jsonBody(request, reply);
    if (!body) return;
    if (!body->is_object() || !body->contains("token") || !(*body)["token"].is_string()) {
        refuseFields(reply, {{"token", "enter the operator token"}});
        return;
    }
    std::string who = body->contains("name") && (*body)["name"].is_string() ? (*body)["name"].get<std::string>() : "";
    while (!who.empty() && who.back() == ' ') who.pop_back();
    while (!who.empty() && who.front() == ' ') who.erase(who.begin());
    // Without the cast, bytes of UTF-8 letters could be negative where char is signed and be
    // refused as control characters.
    const bool printableName = std::all_of(who.begin(), who.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 && c != 0x7f;
    });
    if (who.empty() || who.size() > 40 || !printableName) {
        refuseFields(reply, {{"name", "your name for the change log, 1 to 40 characters"}});
        return;
    }
    std::string sessionId;
    const std::string client = proxies_.clientOf(request);
    const OperatorAccess::LoginResult result = access_.login((*body)["token"].get<std::string>(), who, client, sessionId);
    if (onLogin_) onLogin_(who, client, result.ok);
    if (!result.ok) {
        refuseFields(reply, {{"token", "this is not the operator token"}});
        // Must follow refuseFields, which sets 400.
        reply.status = 401;
        reply.notBefore = result.answerAt;
        return;
    }
    // The login hands back only the id, so the CSRF token is fetched through it.
    const auto session = access_.session(sessionId);
    reply.setHeader("Set-Cookie",
                    sessionCookie(sessionId,
                                  std::chrono::duration_cast<std::chrono::seconds>(OperatorAccess::kSessionLifetime).count()));
    replyJson(reply, 200, Json{{"who", who}, {"csrf", session ? session->csrfToken : ""}});
}

}  // namespace studio
