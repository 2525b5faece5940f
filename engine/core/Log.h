// Leveled logging through one sink. Tests and the automation driver capture it.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

struct LogEntry {
    LogLevel level;
    std::string message;
};

namespace log {
// Writes one line to the current sink (stderr by default: "[info] message").
void write(LogLevel level, std::string_view message);
inline void info(std::string_view m) { write(LogLevel::Info, m); }
inline void warning(std::string_view m) { write(LogLevel::Warning, m); }
inline void error(std::string_view m) { write(LogLevel::Error, m); }

// Replaces the sink; pass nullptr to restore stderr. Returns the previous sink.
using Sink = std::function<void(const LogEntry&)>;
Sink setSink(Sink sink);

// Keeps every entry in memory as well as forwarding it (used by tests and the driver).
// `takeCaptured` returns what arrived since the previous call.
void setCapture(bool on);
std::vector<LogEntry> takeCaptured();
// True when some captured entry (not yet taken) contains `needle`.
bool captured(std::string_view needle);
// Silences stderr output (the sink still receives everything).
void setQuiet(bool quiet);

const char* levelName(LogLevel level);
}  // namespace log

}  // namespace eng
