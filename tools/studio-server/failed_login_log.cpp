// FailedLoginLog: a window opens at the first failure after the previous one closed; the count
// of what it did not log is written at the first login after it closed.
#include "failed_login_log.h"

namespace studio {

std::vector<LoginLogRow> FailedLoginLog::note(Clock::time_point now, const std::string& who, const std::string& address,
                                              bool ok) {
    std::vector<LoginLogRow> rows;
    const bool windowOver = started_ && now - windowStart_ >= kWindow;
    if (windowOver && unlogged_ > 0) {
        const std::size_t addresses = unloggedAddresses_.size();
        rows.push_back({"", std::to_string(unlogged_) + " more failed logins from " +
                                (addresses >= kCountedAddresses ? "at least " : "") + std::to_string(addresses) +
                                (addresses == 1 ? " address" : " addresses") + ", past " +
                                std::to_string(kRowsPerWindow) + " in a minute, not logged one by one"});
        unlogged_ = 0;
        unloggedAddresses_.clear();
    }
    if (ok) return rows;
    if (!started_ || windowOver) {
        started_ = true;
        windowStart_ = now;
        logged_ = 0;
    }
    if (logged_ < kRowsPerWindow) {
        ++logged_;
        rows.push_back({who, address});
    } else {
        ++unlogged_;
        if (unloggedAddresses_.size() < kCountedAddresses) unloggedAddresses_.insert(address);
    }
    return rows;
}

}  // namespace studio
