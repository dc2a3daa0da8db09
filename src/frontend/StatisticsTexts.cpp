/*
 * Picks the Spanish or English wording by a flag passed to each function and joins in the numbers
 * with std::to_string. No state is kept between calls: the row captions come back as a reference
 * to fixed tables, the other texts as new strings that the caller owns.
 */
#include "frontend/StatisticsTexts.h"

const std::array<std::string_view, StatisticsTexts::kRowCount>& StatisticsTexts::RowCaptions(
    bool spanish) {
    // Static storage keeps the returned reference valid after the call. Both tables must hold the
    // same row order; a table with too few captions still compiles and ends in empty views.
    static constexpr std::array<std::string_view, kRowCount> kEnglish = {
        "Matches played", "Matches won", "Rounds",      "Knocks",         "\"-10\" closes",
        "Tolvena closes", "Best round",  "Worst round", "Current streak", "Best winning streak",
    };
    static constexpr std::array<std::string_view, kRowCount> kSpanish = {
        "Partidas jugadas", "Partidas ganadas", "Rondas",     "Cierres",      "Cierres \"-10\"",
        "Cierres Tolvena",  "Mejor ronda",      "Peor ronda", "Racha actual", "Mejor racha",
    };
    return spanish ? kSpanish : kEnglish;
}

std::string StatisticsTexts::HintsUsed(int count, bool spanish) {
    return std::string(spanish ? "Pistas usadas: " : "Hints used: ") + std::to_string(count);
}

std::string StatisticsTexts::OnlineRecord(int won, int lost, bool spanish,
                                          std::optional<int> rating) {
    std::string text = std::string(spanish ? "En línea: ganadas " : "Online: won ") +
                       std::to_string(won) + (spanish ? " · perdidas " : " · lost ") +
                       std::to_string(lost);
    // Tests presence, not value, so a rating of 0 is still shown. 3 won, 2 lost and 1500 give
    // "Online: won 3 · lost 2 · rating 1500".
    if (rating) {
        text += (spanish ? " · puntuación " : " · rating ") + std::to_string(*rating);
    }
    return text;
}

std::string StatisticsTexts::CloseName(bool playerClosed, CloseKind kind, bool spanish) {
    std::string who = playerClosed ? (spanish ? "Tú" : "You") : "CPU";
    std::string_view how;
    // Only the knock is translated; the other two names read the same in both languages.
    switch (kind) {
        case CloseKind::menosdiez:
            how = "-10";
            break;
        case CloseKind::runcolor:
            how = "Tolvena";
            break;
        case CloseKind::knock:
            how = spanish ? "cierre" : "knock";
            break;
    }
    return who + " · " + std::string(how);
}

std::string StatisticsTexts::SheetTotals(int player, int cpu, bool spanish) {
    return std::string(spanish ? "Total   Tú " : "Total   You ") + std::to_string(player) +
           "   CPU " + std::to_string(cpu);
}
