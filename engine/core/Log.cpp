/*
 * Stores each log entry in memory while capture is on, then hands it to the installed sink, or
 * prints it to stderr when there is none and quiet is off. One mutex guards the sink, both flags
 * and the captured list.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>

namespace eng::log {
namespace {
std::mutex gMutex;
Sink gSink;
bool gCapture = false;
bool gQuiet = false;
std::vector<LogEntry> gCaptured;
}  // namespace

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void write(LogLevel level, std::string_view message) {
    LogEntry entry{level, std::string(message)};
    Sink sink;
    {
        std::lock_guard lock(gMutex);
        if (gCapture) gCaptured.push_back(entry);
        // The sink is copied under the lock and called after its release, so it may itself log or
        // call setSink; gMutex is not recursive.
        sink = gSink;
        if (!sink && !gQuiet) {
            std::fprintf(stderr, "[%s] %s\n", levelName(level), entry.message.c_str());
        }
    }
    if (sink) sink(entry);
}

Sink setSink(Sink sink) {
    std::lock_guard lock(gMutex);
    Sink old = std::move(gSink);
    gSink = std::move(sink);
    return old;
}

void setCapture(bool on) {
    std::lock_guard lock(gMutex);
    gCapture = on;
    // Turning capture off also drops the entries nobody has taken yet.
    if (!on) gCaptured.clear();
}

std::vector<LogEntry> takeCaptured() {
    std::lock_guard lock(gMutex);
    std::vector<LogEntry> out;
    out.swap(gCaptured);
    return out;
}

bool captured(std::string_view needle) {
    std::lock_guard lock(gMutex);
    for (const auto& e : gCaptured)
        if (e.message.find(needle) != std::string::npos) return true;
    return false;
}

void setQuiet(bool quiet) {
    std::lock_guard lock(gMutex);
    gQuiet = quiet;
}

}  // namespace eng::log
