#include "online/OnlineTexts.h"

const char* OnlineTexts::ShuffleAlert(bool playerIsDealer) const {
    if (playerIsDealer) {
        return spanish_ ? "Repartes" : "You deal";
    }
    return spanish_ ? "Recibes" : "You receive";
}

const char* OnlineTexts::DealAlert(bool playerIsDealer) const {
    if (playerIsDealer) {
        return spanish_ ? "Repartes" : "You deal cards";
    }
    return spanish_ ? "Recibes" : "You receive";
}

const char* OnlineTexts::CloseAlert(int closeType) const {
    switch (closeType) {
        case 0:
            return spanish_ ? "Cierre" : "Close";
        case 1:
            return "-10";
        default:
            return "Tolvená";
    }
}

const char* OnlineTexts::MatchResult(bool playerWon) const {
    if (playerWon) {
        return spanish_ ? "HAS GANADO" : "YOU WIN";
    }
    return spanish_ ? "HAS PERDIDO" : "YOU LOST";
}

std::string OnlineTexts::RoundPoints(int playerPoints, std::string_view opponentName,
                                     int opponentPoints) const {
    std::string text = spanish_ ? "Jugador : " : "Player : ";
    text += std::to_string(playerPoints);
    text += "       ";
    text += opponentName;
    text += " : ";
    text += std::to_string(opponentPoints);
    return text;
}
