// RouteTable: first match wins; an operator route without an access check refuses everyone.
#include "route_table.h"

namespace studio {

// Keeps the routes in the order they were added, each with its pattern compiled once. dispatch
// looks up the route through find, passes routes that need an operator through the access check,
// and calls their handler only when the check returned a caller.
void RouteTable::add(Route route) {
    // Compiled before the route is moved from; a bad pattern throws here and leaves the table
    // unchanged.
    std::regex compiled(route.pattern, std::regex::ECMAScript);
    entries_.push_back({std::move(route), std::move(compiled)});
}

const Route* RouteTable::find(const std::string& method, const std::string& path,
                              std::vector<std::string>* matches) const {
    for (const Entry& entry : entries_) {
        if (entry.route.method != method) continue;
        std::smatch found;
        if (!std::regex_match(path, found, entry.compiled)) continue;
        if (matches) {
            matches->clear();
            // Entry 0 is the whole path and the groups start at 1; an optional group that took no
            // part becomes an empty string.
            for (const auto& group : found) matches->push_back(group.str());
        }
        // Points into entries_, so a later add may invalidate it.
        return &entry.route;
    }
    return nullptr;
}

BodyRule RouteTable::bodyRuleFor(const std::string& method, const std::string& path) const {
    const Route* route = find(method, path);
    return route ? route->body : BodyRule{};
}

void RouteTable::dispatch(HttpRequest& request, HttpReply& reply) const {
    const Route* route = find(request.method, request.path, &request.matches);
    if (!route) {
        reply.set(404, "Not Found", "text/plain");
        return;
    }
    if (route->caller == Caller::Anyone) {
        route->handler(request, reply, nullptr);
        return;
    }
    std::optional<SignedIn> caller;
    if (accessCheck_) {
        caller = accessCheck_(route->caller, request, reply);
    } else {
        reply.set(401, "no operator may sign in", "text/plain");
    }
    if (caller) route->handler(request, reply, &*caller);
}

std::vector<const Route*> RouteTable::routes() const {
    std::vector<const Route*> all;
    for (const Entry& entry : entries_) all.push_back(&entry.route);
    return all;
}

}  // namespace studio
