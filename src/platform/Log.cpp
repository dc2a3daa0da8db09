/*
 * Filters lines by a global threshold and passes the rest to one sink, or to stderr when none is
 * set. The threshold is atomic, so checking a level takes no lock; the mutex guards the sink and
 * lets one writer run it at a time.
 */
#include "platform/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

std::atomic<int> g_level{static_cast<int>(LogLevel::Warning)};
std::mutex g_mutex;
Log::Sink g_sink;

}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
    if (!Enabled(level)) {
        return;
    }
    // The lock is held while the sink runs and is not recursive, so a sink must not write an
    // enabled line or replace the sink.
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_sink) {
        g_sink(level, line);
        return;
    }
    // The precision bounds the print, because a string_view need not end in a zero byte.
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(line.size()),
                 line.data());
}

bool Log::Enabled(LogLevel level) {
    // Off has the highest value and would pass any threshold, so it is excluded explicitly.
    return level != LogLevel::Off && static_cast<int>(level) >= g_level.load();
}

void Log::SetLevel(LogLevel level) {
    g_level.store(static_cast<int>(level));
}

LogLevel Log::Level() {
    return static_cast<LogLevel>(g_level.load());
}

void Log::SetSink(Sink sink) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sink = std::move(sink);
}

bool Log::ParseLevel(std::string_view text, LogLevel& level) {
    static constexpr std::pair<std::string_view, LogLevel> kNames[] = {
        {"debug", LogLevel::Debug}, {"info", LogLevel::Info}, {"warning", LogLevel::Warning},
        {"error", LogLevel::Error}, {"off", LogLevel::Off},
    };
    // The match is exact and case-sensitive; on failure level keeps its old value.
    for (const auto& [name, value] : kNames) {
        if (text == name) {
            level = value;
            return true;
        }
    }
    return false;
}

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
        case LogLevel::Off:
            return "off";
    }
    return "?";
}
