#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "frontend/CloseKind.h"

// Texts of the statistics screen and of the table's score sheet, in both languages.
class StatisticsTexts {
  public:
    static constexpr int kRowCount = 10;

    static std::string_view MenuLabel(bool spanish) {
        return spanish ? "Estadísticas" : "Statistics";
    }
    static std::string_view Title(bool spanish) { return MenuLabel(spanish); }
    // Row captions, in the order of MatchStatistics::Fields().
    static const std::array<std::string_view, kRowCount>& RowCaptions(bool spanish);
    static std::string HintsUsed(int count, bool spanish);
    // With the last online rating the server told, when there is one.
    static std::string OnlineRecord(int won, int lost, bool spanish,
                                    std::optional<int> rating = std::nullopt);
    static std::string_view ResetLabel(bool spanish) { return spanish ? "Borrar" : "Reset"; }
    static std::string_view ResetQuestion(bool spanish) {
        return spanish ? "¿Borrar las estadísticas?" : "Reset the statistics?";
    }
    // A value that has none yet (best round before the first round).
    static constexpr std::string_view kNone = "·";

    // Score sheet.
    static std::string_view SheetTitle(bool spanish) {
        return spanish ? "Hoja de puntos" : "Score sheet";
    }
    static std::string_view SheetButton(bool spanish) { return spanish ? "Puntos" : "Scores"; }
    // Column headings: round, the player's points, the computer's, the close.
    static std::array<std::string_view, 4> SheetColumns(bool spanish) {
        if (spanish) {
            return {"Ronda", "Tú", "CPU", "Cierre"};
        }
        return {"Round", "You", "CPU", "Close"};
    }
    static std::string_view SheetEmpty(bool spanish) {
        return spanish ? "Aún no hay rondas" : "No rounds yet";
    }
    // Who closed and how: "You · knock", "CPU · -10", "Tú · Tolvena".
    static std::string CloseName(bool playerClosed, CloseKind kind, bool spanish);
    static std::string SheetTotals(int player, int cpu, bool spanish);
};
