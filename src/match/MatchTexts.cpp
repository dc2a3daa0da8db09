#include "match/MatchTexts.h"

const char* MatchTexts::DealAlert(bool playerIsDealer) const {
    if (playerIsDealer) {
        return spanish_ ? "Repartes" : "You deal cards";
    }
    return spanish_ ? "Recibes" : "You receive";
}

const char* MatchTexts::ShuffleAlert() const {
    return spanish_ ? "Barajando" : "Shuffling ";
}

const char* MatchTexts::CloseAlert(MatchRules::CloseGameType type) const {
    switch (type) {
        case MatchRules::CloseGameType::knock:
            return spanish_ ? "Cierre" : "Knock";
        case MatchRules::CloseGameType::menosdiez:
            return "-10";
        case MatchRules::CloseGameType::runcolor:
            break;
    }
    return spanish_ ? "Tolvená" : "Tolvena";
}

const char* MatchTexts::MatchResult(bool playerWon) const {
    if (playerWon) {
        return spanish_ ? "HAS GANADO" : "YOU WIN";
    }
    return spanish_ ? "HAS PERDIDO" : "YOU LOST";
}

std::string MatchTexts::RoundPoints(int playerPoints, int cpuPoints) const {
    std::string text = spanish_ ? "Jugador : " : "Player : ";
    text += std::to_string(playerPoints);
    text += "       CPU : ";
    text += std::to_string(cpuPoints);
    return text;
}
