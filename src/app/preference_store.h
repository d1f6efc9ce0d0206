// The game's preference store in its data folder, and the relay that takes the store's log lines
// to the world's log once the world exists (the store is opened before it).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backends/sqlite/sqlite_prefs.h"
#include "engine_api/settings.h"

namespace engine {
class Log;
}

namespace app {

/// Keeps the store's lines until `attach`, then writes them, and every later one, to the log.
class StoreLog {
public:
    void error(const std::string& line);
    void info(const std::string& line);
    /// From now on lines go to `log`, which must outlive the store (the world owns both).
    void attach(engine::Log& log);

private:
    engine::Log* log_ = nullptr;
    std::vector<std::pair<bool, std::string>> waiting_;  // (is an error, line)
};

struct PreferenceStore {
    std::unique_ptr<backends::SqlitePrefs> prefs;
    std::shared_ptr<StoreLog> log;
};

/// Opens `<dataDir>/prefs.db` with the setting "prefs.busyTimeoutMs". With `deferCreation`, a
/// store that does not exist yet is made when the caller says (SqlitePrefs::createDeferredFile).
PreferenceStore openPreferenceStore(const std::string& dataDir, const engine::Settings& settings,
                                    bool deferCreation = false);

}  // namespace app
