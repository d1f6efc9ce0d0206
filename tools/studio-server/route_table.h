// The one list of the server's routes: for each, its method, path pattern, who may call it, what
// body it takes and its handler. The server reads the body rule before a byte of the body, the
// access check runs before the handler, and the tests walk the same list.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "http_exchange.h"
#include "operator_access.h"

namespace studio {

/// Who may call a route.
enum class Caller {
    Anyone,    ///< the game's scripts, the pictures, the page and the login
    Operator,  ///< a signed-in operator (the session cookie)
    Change,    ///< a signed-in operator changing something: the session, its CSRF token, our Origin
};

/// What a route accepts as a request body.
struct BodyRule {
    std::size_t maxBytes = 0;               ///< larger bodies are answered 413
    std::vector<std::string> contentTypes;  ///< media types accepted for a non-empty body; empty: any
};

/// The operator behind a request to a route that needs one.
struct SignedIn {
    std::string sessionId;
    OperatorSession session;
};

/// Handles a request that passed the route's access check; `caller` is set unless the route is
/// open to anyone.
using RouteHandler = std::function<void(const HttpRequest& request, HttpReply& reply, const SignedIn* caller)>;

/// One route.
struct Route {
    std::string method;
    std::string pattern;  ///< an ECMAScript regular expression over the whole decoded path
    Caller caller = Caller::Anyone;
    BodyRule body;
    RouteHandler handler;
    std::string example;  ///< a path the pattern matches, for the tests that walk the table
};

/// Decides whether a request may reach a route: fills `reply` (401, 403) and answers none when
/// it may not.
using AccessCheck = std::function<std::optional<SignedIn>(Caller, const HttpRequest&, HttpReply&)>;

/// The routes, in the order they are tried.
class RouteTable {
public:
    /// Adds a route; a pattern that is no regular expression throws std::regex_error.
    void add(Route route);
    /// Sets the check the routes of operators go through.
    void setAccessCheck(AccessCheck check) { accessCheck_ = std::move(check); }

    /// The route for `method` and `path`, with the pattern's groups in `matches`; none when no
    /// route matches both.
    const Route* find(const std::string& method, const std::string& path, std::vector<std::string>* matches = nullptr) const;
    /// The body rule of a request: its route's, or no body at all when it has none.
    BodyRule bodyRuleFor(const std::string& method, const std::string& path) const;
    /// Answers `request`: 404 "Not Found" without a route, the access check's refusal, or the
    /// route's handler.
    void dispatch(HttpRequest& request, HttpReply& reply) const;

    /// Every route, for the tests.
    std::vector<const Route*> routes() const;

private:
    struct Entry {
        Route route;
        std::regex compiled;
    };
    std::vector<Entry> entries_;
    AccessCheck accessCheck_;
};

}  // namespace studio
