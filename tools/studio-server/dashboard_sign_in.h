// The dashboard's sign-in: the login, session and logout routes, the session cookie, and the
// access check every operator route of the route table goes through.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "client_address.h"
#include "operator_access.h"
#include "route_table.h"

namespace studio {

/// Signs operators in and out over OperatorAccess.
class DashboardSignIn {
public:
    /// Behind `proxies`, the brake and the change log count each client by the address the
    /// proxies forward; everyone else by the connection's own.
    explicit DashboardSignIn(OperatorAccess& access, TrustedProxies proxies = {})
        : access_(access), proxies_(std::move(proxies)) {}

    /// Adds POST login, GET session and POST logout under /studio/api/.
    void addRoutes(RouteTable& routes);
    /// Who may call what: Operator needs the session cookie; Change also the session's CSRF token
    /// in X-CSRF-Token and, when the browser names one, an Origin of this very server.
    std::optional<SignedIn> admit(Caller caller, const HttpRequest& request, HttpReply& reply);

    /// Receives every login attempt with a valid form: the name given, the client's address and
    /// whether the token was right (for the change log).
    void onLogin(std::function<void(const std::string& who, const std::string& address, bool ok)> record) {
        onLogin_ = std::move(record);
    }

    /// The session cookie's name.
    static constexpr const char* kCookie = "studio_session";

private:
    void login(const HttpRequest& request, HttpReply& reply);

    OperatorAccess& access_;
    TrustedProxies proxies_;
    std::function<void(const std::string&, const std::string&, bool)> onLogin_;
};

/// The value of cookie `name` in the request's Cookie headers, or "".
std::string cookieValue(const HttpRequest& request, std::string_view name);

}  // namespace studio
