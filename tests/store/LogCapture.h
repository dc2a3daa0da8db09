/*
 * Installs itself as the log's sink with the level lowered to Debug, and keeps each line it
 * receives as one string with its level name in front. The queries search that list, and the
 * destructor detaches the sink and restores the saved level.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Log.h"

// Collects every log line (all levels) while it lives.
class LogCapture {
  public:
    LogCapture() : savedLevel_(Log::Level()) {
        Log::SetLevel(LogLevel::Debug);
        Log::SetSink([this](LogLevel level, std::string_view line) {
            lines_.push_back(std::string(Log::LevelName(level)) + ": " + std::string(line));
        });
    }
    ~LogCapture() {
        // The sink's lambda holds a raw pointer to this object, so it must be detached before the
        // object goes.
        Log::SetSink({});
        Log::SetLevel(savedLevel_);
    }
    // A copy's destructor would detach the sink the first object still uses.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return lines_; }
    // Lines at the level that contain the text.
    int Count(LogLevel level, std::string_view text = {}) const {
        // An empty text is found in every line, so Count(level) counts the whole level.
        const std::string prefix = std::string(Log::LevelName(level)) + ": ";
        int count = 0;
        for (const auto& line : lines_) {
            if (line.rfind(prefix, 0) == 0 && line.find(text) != std::string::npos) {
                ++count;
            }
        }
        return count;
    }
    bool Contains(std::string_view text) const {
        for (const auto& line : lines_) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    void Clear() { lines_.clear(); }

  private:
    LogLevel savedLevel_;
    std::vector<std::string> lines_;
};
