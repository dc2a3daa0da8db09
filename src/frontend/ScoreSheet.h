#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frontend/CloseKind.h"

class PreferenceStore;

// The rounds of the current match against the computer: each round's points of both sides and
// who closed how. Kept in the preference store as JSON text under "scoreSheet", so it goes on
// with an unfinished match; cleared when a match is decided.
class ScoreSheet {
  public:
    static constexpr std::string_view kKey = "scoreSheet";
    // Only the latest rounds are kept; a match rarely runs past a few dozen.
    static constexpr std::size_t kMaxRows = 100;

    struct Row {
        int playerPoints = 0;
        int cpuPoints = 0;
        bool playerClosed = false;
        CloseKind kind = CloseKind::knock;
        bool operator==(const Row&) const = default;
    };

    // Rows from their JSON text; text that is not a list of rows gives none, and malformed
    // rows are skipped.
    static std::vector<Row> Parse(std::string_view text);
    static std::string Serialize(const std::vector<Row>& rows);

    static std::vector<Row> Load(const PreferenceStore& store);
    // Appends a row (dropping the oldest beyond kMaxRows) and saves.
    static void Append(PreferenceStore& store, const Row& row);
    static void Clear(PreferenceStore& store);
};
