// Opening the preference store and relaying its lines to the world's log.
#include "app/preference_store.h"

#include "engine_api/log.h"

namespace app {

void StoreLog::error(const std::string& line) {
    if (log_)
        log_->error(line);
    else
        waiting_.emplace_back(true, line);
}

void StoreLog::info(const std::string& line) {
    if (log_)
        log_->info(line);
    else
        waiting_.emplace_back(false, line);
}

void StoreLog::attach(engine::Log& log) {
    log_ = &log;
    for (auto& [isError, line] : waiting_) isError ? log.error(line) : log.info(line);
    waiting_.clear();
}

PreferenceStore openPreferenceStore(const std::string& dataDir, const engine::Settings& settings, bool deferCreation) {
    PreferenceStore out;
    out.log = std::make_shared<StoreLog>();
    backends::SqlitePrefs::Options o;
    // The relay lives as long as the store that writes to it.
    o.onError = [log = out.log](const std::string& line) { log->error(line); };
    o.onInfo = [log = out.log](const std::string& line) { log->info(line); };
    o.busyTimeoutMs = settings.getInt("prefs.busyTimeoutMs");
    o.deferCreation = deferCreation;
    out.prefs = backends::SqlitePrefs::open(dataDir + "/prefs.db", std::move(o));
    return out;
}

}  // namespace app
