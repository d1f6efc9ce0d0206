// The game's log: information and error lines, and lines written only in development runs.
#pragma once

#include <string>

namespace engine {

class Trace;

/// Writes to the platform log (standard error here) and records each line in the trace.
class Log {
public:
    explicit Log(Trace& trace) : trace_(trace) {}
    /// An information line.
    void info(const std::string& msg);
    /// An error line.
    void error(const std::string& msg);
    /// An information line written only in development runs (`--editor`, debug builds).
    void dev(const std::string& msg);
    /// Turns development lines on or off.
    void setDevelopment(bool on) { development_ = on; }
    bool development() const { return development_; }
    /// Silences the console (the trace still records); for tests and quiet runs.
    void setConsole(bool on) { console_ = on; }

private:
    void write(const char* level, const std::string& msg);
    Trace& trace_;
    bool development_ = false;
    bool console_ = true;
};

}  // namespace engine
