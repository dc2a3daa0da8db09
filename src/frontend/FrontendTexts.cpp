/*
 * Picks English or Spanish wording by the caller's flag and composes the few lines that contain
 * numbers. Fixed texts are returned as views, pointers or references to static data, valid for the
 * whole run, while composed lines are new strings owned by the caller. The caption tables are read
 * by position, so both languages must keep the same order.
 */
#include "frontend/FrontendTexts.h"

std::string_view FrontendTexts::LevelName(int level, bool spanish) {
    switch (level) {
        case 0:
            return spanish ? "Básica" : "Basic";
        case 1:
            return "Normal";
        case 2:
            return spanish ? "Difícil" : "Hard";
        case 3:
            return spanish ? "Muy difícil" : "Very hard";
        // Needs its own case: a slider at 0.5 would otherwise share the default name with one at
        // 0.4.
        case 5:
            return "Maestro";
        default:
            return spanish ? "Extrema" : "Extreme";
    }
}

std::string FrontendTexts::CloseValueText(int value, bool spanish) {
    return std::to_string(value) + (spanish ? "   inclusive" : "   included");
}

std::string FrontendTexts::MatchInProgress(int playerPoints, int cpuPoints, bool spanish) {
    // Totals of 40 and 25 give "Match in progress: You 40 · CPU 25".
    return std::string(spanish ? "Partida en curso: Tú " : "Match in progress: You ") +
           std::to_string(playerPoints) + " · CPU " + std::to_string(cpuPoints);
}

const std::array<std::string_view, FrontendTexts::kCaptionCount>& FrontendTexts::OptionCaptions(
    bool spanish) {
    // The position tells equal words apart: "Jokers" is a heading at index 2 and a choice at index
    // 12. Leaving an entry out still compiles, but shifts the later captions and ends the table
    // with an empty one.
    static constexpr std::array<std::string_view, kCaptionCount> kEnglish = {
        "Knock",    "Deck",        "Jokers",     "Velocity",     "Sound",
        "Order by", "Group melds", "Difficulty", "Colour melds", "Combine six cards limit",
        "None",     "Golden as",   "Jokers",     "Rank",         "Suit",
        "Free",
    };
    static constexpr std::array<std::string_view, kCaptionCount> kSpanish = {
        "Cierre",      "Baraja",          "Comodines",  "Velocidad",        "Sonido",
        "Ordenar por", "Agrupar jugadas", "Dificultad", "Colorear jugadas", "Límite de seis cartas",
        "Ninguno",     "As de oros",      "Comodines",  "Número",           "Palo",
        "Libre",
    };
    return spanish ? kSpanish : kEnglish;
}

const std::array<std::string_view, FrontendTexts::kAccessCaptionCount>&
FrontendTexts::AccessCaptions(bool spanish) {
    static constexpr std::array<std::string_view, kAccessCaptionCount> kEnglish = {
        "Suit symbols", "Larger text", "Reduced motion", "Confirm discard"};
    static constexpr std::array<std::string_view, kAccessCaptionCount> kSpanish = {
        "Símbolo del palo", "Texto grande", "Menos movimiento", "Confirmar descarte"};
    return spanish ? kSpanish : kEnglish;
}

const char* FrontendTexts::SettingsSetAside(bool spanish) {
    return spanish ? "Los ajustes dañados se apartaron; el juego empezó de cero."
                   : "Damaged settings were set aside; the game started afresh.";
}
