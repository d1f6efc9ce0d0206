// Which failed logins become rows of the change log: each one while there are few, and past a
// minute's allowance only a count, written as one row once that minute is over. However many
// wrong tokens a client sends, the log grows by a bounded number of rows a minute, and the
// database keeps only the newest kKeptRows of them.
#pragma once

#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace studio {

/// One change-log row for a login: who (the name given) and the "new" text.
struct LoginLogRow {
    std::string who;
    std::string text;
};

/// Counts failed logins over one-minute windows. Not thread-safe: the caller holds a lock.
class FailedLoginLog {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kRowsPerWindow = 20;          ///< failed logins logged one by one a minute
    static constexpr auto kWindow = std::chrono::minutes(1);
    static constexpr long long kKeptRows = 10'000;     ///< failed-login rows the database keeps
    static constexpr std::size_t kCountedAddresses = 1'000;  ///< distinct addresses told apart in a count

    /// The rows to write for a login at `now` by `who` from `address`: the count of an earlier
    /// window's unlogged failures, when it is over, and this failure's own row while the window
    /// allows it. A right token (`ok`) adds no row of its own here.
    std::vector<LoginLogRow> note(Clock::time_point now, const std::string& who, const std::string& address, bool ok);

private:
    Clock::time_point windowStart_{};
    bool started_ = false;
    int logged_ = 0;      // rows of failures in this window
    long long unlogged_ = 0;  // failures counted but not logged, since the last count was written
    std::set<std::string> unloggedAddresses_;
};

}  // namespace studio
