// Log lines through spdlog, each also recorded in the trace.
#include "engine_api/log.h"

#include <spdlog/spdlog.h>

#include "engine_api/trace.h"

namespace engine {

void Log::write(const char* level, const std::string& msg) {
    trace_.emit("log", {{"level", level}, {"msg", msg}});
    if (!console_) return;
    if (level[0] == 'e')
        spdlog::error("{}", msg);
    else
        spdlog::info("{}", msg);
}

void Log::info(const std::string& msg) { write("info", msg); }

void Log::error(const std::string& msg) { write("error", msg); }

void Log::dev(const std::string& msg) {
    if (development_) write("info", msg);
}

}  // namespace engine
