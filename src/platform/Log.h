#pragma once

#include <functional>
#include <string>
#include <string_view>

// One logger for the whole program. Lines go to a sink (stderr by default) when their level
// is at or above the threshold. The game's Spanish diagnostic lines are Debug.
enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

class Log {
  public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Debug(std::string_view line) { Write(LogLevel::Debug, line); }
    static void Info(std::string_view line) { Write(LogLevel::Info, line); }
    static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
    static void Error(std::string_view line) { Write(LogLevel::Error, line); }

    static void Write(LogLevel level, std::string_view line);
    static bool Enabled(LogLevel level);

    static void SetLevel(LogLevel level);
    static LogLevel Level();
    // Replaces the sink; an empty function restores the stderr sink.
    static void SetSink(Sink sink);

    // Parses "debug", "info", "warning", "error" or "off"; false when the text is none of them.
    static bool ParseLevel(std::string_view text, LogLevel& level);
    static const char* LevelName(LogLevel level);
};
