#pragma once

#include <array>
#include <string>
#include <string_view>

// Player-facing texts of the menus, the options and the quit dialog in both languages.
// Every screen picks Spanish exactly when the stored language is "es".
class FrontendTexts {
  public:
    static constexpr int kCaptionCount = 16;

    static bool IsSpanish(std::string_view lang) { return lang == "es"; }

    // Name of a CPU level, from trunc(difficulty slider value * 10): 5 is Maestro, and any other
    // number above 3 or below 0 is Extreme.
    static std::string_view LevelName(int level, bool spanish);

    // The knock limit as shown next to its slider: the number, then three spaces and a word.
    static std::string CloseValueText(int value, bool spanish);

    static std::string_view PlayLabel(bool spanish) { return spanish ? "Jugar" : "Play"; }
    static std::string_view MultiplayerLabel(bool spanish) {
        return spanish ? "Multijugador" : "Multiplayer";
    }
    static std::string_view OptionsLabel(bool spanish) { return spanish ? "Opciones" : "Options"; }
    static std::string_view RulesLabel(bool spanish) { return spanish ? "Reglas" : "Rules"; }

    // The running totals of an unfinished match against the computer.
    static std::string MatchInProgress(int playerPoints, int cpuPoints, bool spanish);
    // The main menu's line when a damaged settings file was set aside at start.
    static const char* SettingsSetAside(bool spanish);

    // The sixteen captions of the options screen, in the order of `options_text`.
    static const std::array<std::string_view, kCaptionCount>& OptionCaptions(bool spanish);

    static constexpr int kAccessCaptionCount = 4;
    // The accessibility toggles: suit symbols, larger text, reduced motion, confirm discard.
    static const std::array<std::string_view, kAccessCaptionCount>& AccessCaptions(bool spanish);

    static std::string_view PrivacyLabel(bool spanish) {
        return spanish ? "Política de privacidad" : "Privacy policy";
    }

    // The quit dialog's question and its button: leaving a scene for the menu, or (from the
    // main menu) the game.
    static std::string_view QuitQuestion(bool game, bool spanish) {
        if (game) {
            return spanish ? "¿Salir del juego?" : "Quit the game?";
        }
        return spanish ? "¿Salir?" : "Quit?";
    }
    static std::string_view LeaveLabel(bool game, bool spanish) {
        if (game) {
            return spanish ? "Salir" : "Quit";
        }
        return spanish ? "Menú" : "Menu";
    }
    static std::string_view YesLabel(bool spanish) { return spanish ? "Sí" : "Yes"; }
    static std::string_view NoLabel(bool spanish) { return spanish ? "No" : "No"; }
};
