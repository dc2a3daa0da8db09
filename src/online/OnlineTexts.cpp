#include "online/OnlineTexts.h"

#include "protocol/NetworkTags.h"
#include "protocol/ServerError.h"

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
            return spanish_ ? "Cierre" : "Knock";
        case 1:
            return "-10";
        default:
            return "Tolvená";
    }
}

const char* OnlineTexts::ServerError(int code) const {
    switch (static_cast<::ServerError>(code)) {
        case ::ServerError::OutOfStep:
            return ErrorMatch();
        case ::ServerError::NotYourTurn:
        case ::ServerError::WrongHandSize:
        case ::ServerError::CardNotThere:
        case ::ServerError::CloseNotAllowed:
        case ::ServerError::LayoffNotAllowed:
        case ::ServerError::ReshuffleNotAllowed:
        case ::ServerError::WrongPhase:
            return spanish_ ? "El servidor rechazó la jugada" : "The server refused the move.";
        case ::ServerError::InvalidName:
            return InvalidName();
        case ::ServerError::NameTaken:
            return spanish_ ? "Ese nombre ya está en uso" : "That name is taken";
        case ::ServerError::UnsupportedVersion:
            return WrongVersion();
    }
    return spanish_ ? "Partida anulada" : "Match abandoned.";
}

const char* OnlineTexts::ConnectionEnded(DisconnectReason reason) const {
    switch (reason) {
        case DisconnectReason::TimedOut:
        case DisconnectReason::HandshakeTimeout:
            return spanish_ ? "Tiempo de conexión agotado" : "Connection timed out.";
        case DisconnectReason::ConnectFailed:
            return spanish_ ? "No hay servidor" : "No server answered.";
        case DisconnectReason::ServerFull:
        case DisconnectReason::TooManyFromAddress:
            return spanish_ ? "Servidor lleno" : "Server full.";
        case DisconnectReason::WrongKey:
        case DisconnectReason::ProtocolViolation:
            return spanish_ ? "Versión o clave incorrecta" : "Wrong version or key.";
        case DisconnectReason::UnsupportedVersion:
            return WrongVersion();
        default:
            return ConnectionFailure();
    }
}

const char* OnlineTexts::MatchDecided(int reason, bool playerWon) const {
    switch (static_cast<MatchEnd>(reason)) {
        case MatchEnd::Violation:
            if (playerWon) {
                return spanish_ ? "El rival hizo una jugada ilegal"
                                : "The opponent made an illegal move.";
            }
            return spanish_ ? "Jugada ilegal: pierdes la partida"
                            : "Illegal move: you lose the match.";
        case MatchEnd::Departure:
            return playerWon ? OpponentDisconnected()
                             : (spanish_ ? "Abandonaste la partida" : "You left the match.");
        case MatchEnd::Concession:
            if (playerWon) {
                return spanish_ ? "El rival se rindió" : "The opponent conceded.";
            }
            return spanish_ ? "Partida cedida: la mesa no coincidía con el servidor"
                            : "Match conceded: the table was out of step with the server.";
        case MatchEnd::Time:
        default:
            return playerWon ? OpponentTimeExpired() : TimeExpired();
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

std::string OnlineTexts::RematchAsked(std::string_view opponentName) const {
    return std::string(opponentName) + (spanish_ ? " quiere la revancha" : " wants a rematch");
}

std::string OnlineTexts::OpponentReconnecting(std::string_view opponentName, int seconds) const {
    return std::string(opponentName) +
           (spanish_ ? " se está reconectando… " : " is reconnecting… ") + std::to_string(seconds) +
           " s";
}
