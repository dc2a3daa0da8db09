/*
 * Chooses or builds the texts that depend on a value, in the language fixed by spanish_ at
 * construction. Integer codes are cast to their enums and switched on, and a value without a case
 * gets a general text instead of an error. Methods returning const char* hand out string literals,
 * which stay valid after the object is gone; those that insert names or numbers return a new
 * std::string. Several cases reuse the fixed texts of the header, so changing one there changes it
 * here too.
 */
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
        // Only the dealer's English text differs from ShuffleAlert; the other three are the same.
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
        // Takes 2 and every other value apart from 0 and 1, so a new close type needs a case of
        // its own above.
        default:
            return "Tolvená";
    }
}

const char* OnlineTexts::ServerError(int code) const {
    // The leading :: is needed because inside the class the plain name ServerError means this
    // method, not the enum.
    switch (static_cast<::ServerError>(code)) {
        case ::ServerError::OutOfStep:
            return ErrorMatch();
        // These codes all refuse a single move, and the player reads the same text for each; which
        // rule was broken is not shown.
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
        case ::ServerError::UnsupportedVersion:
            return WrongVersion();
        case ::ServerError::NameTaken:
            return NameTaken();
    }
    // Reached by a code that matches none of the cases above.
    return spanish_ ? "Partida anulada" : "Match abandoned.";
}

const char* OnlineTexts::ConnectionEnded(DisconnectReason reason) const {
    // Reasons the player would act on in the same way share a text. A reason without a case falls
    // back to the general connection failure.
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

// Each reason is told from the player's side, so `playerWon` picks between two texts: a Departure
// that was won says the opponent left, and a lost one says the player did.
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
            // The losing side reads that its table differed from the server's, while the winner
            // only learns that the opponent conceded.
            return spanish_ ? "Partida cedida: la mesa no coincidía con el servidor"
                            : "Match conceded: the table was out of step with the server.";
        case MatchEnd::Time:
        // A reason without a case, MatchEnd::Points included, reads as time running out, so call
        // this only for a match that did not end on points.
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
    // Appending a string_view copies exactly its length, so the name needs no terminating zero and
    // the result keeps no reference to it.
    text += opponentName;
    text += " : ";
    text += std::to_string(opponentPoints);
    return text;
}

std::string OnlineTexts::RematchAsked(std::string_view opponentName) const {
    // The view becomes a std::string first, because + does not join a string_view to a literal.
    return std::string(opponentName) + (spanish_ ? " quiere la revancha" : " wants a rematch");
}

std::string OnlineTexts::OpponentReconnecting(std::string_view opponentName, int seconds) const {
    return std::string(opponentName) +
           (spanish_ ? " se está reconectando… " : " is reconnecting… ") + std::to_string(seconds) +
           " s";
}

std::string OnlineTexts::Rating(int rating, std::optional<int> deviation) const {
    std::string text = std::string(RatingHeading()) + " " + std::to_string(rating);
    // Tests whether a deviation is present, not its value: a deviation of 0 still adds " ± 0".
    if (deviation) {
        text += " ± " + std::to_string(*deviation);
    }
    return text;
}

// Builds one row of the match history. The ending does not say who caused it; the leading word
// does. In English a lost match with ending Departure, 45 to 102 against Ana, gives "Lost · Ana ·
// left · 45 : 102".
std::string OnlineTexts::LastMatch(bool won, std::string_view opponent, int ending, int ownTotal,
                                   int opponentTotal) const {
    const char* how = nullptr;
    switch (static_cast<MatchEnd>(ending)) {
        case MatchEnd::Points:
            how = spanish_ ? "a puntos" : "on points";
            break;
        case MatchEnd::Time:
            how = spanish_ ? "por tiempo" : "on time";
            break;
        case MatchEnd::Violation:
            how = spanish_ ? "jugada ilegal" : "illegal move";
            break;
        case MatchEnd::Departure:
            how = spanish_ ? "abandono" : "left";
            break;
        case MatchEnd::Concession:
            how = spanish_ ? "cedida" : "conceded";
            break;
        default:
            // An unknown ending still gives a whole row, and unlike in MatchDecided it is not
            // taken for time. Every branch must set `how`, since appending a null pointer is
            // undefined.
            how = "?";
            break;
    }
    std::string text = won ? (spanish_ ? "Ganada" : "Won") : (spanish_ ? "Perdida" : "Lost");
    text += " · ";
    text += opponent;
    text += " · ";
    text += how;
    text += " · " + std::to_string(ownTotal) + " : " + std::to_string(opponentTotal);
    return text;
}

std::string OnlineTexts::OwnPlace(int place, int rating) const {
    // Zero or less means no place, and `rating` is then left out of the text.
    if (place <= 0) {
        return spanish_ ? "Aún no estás clasificado" : "You are not ranked yet";
    }
    // The rating goes through Rating without a deviation, so 37 and 1502 end in "Rating 1502" with
    // no "±".
    return std::string(spanish_ ? "Tu puesto: " : "Your place: ") + std::to_string(place) + " · " +
           Rating(rating, std::nullopt);
}

// Each text, the one for an unknown reason included, promises a new search, so the caller has to
// start one for it to be true.
const char* OnlineTexts::TicketRefused(int reason) const {
    switch (static_cast<TicketRefusal>(reason)) {
        case TicketRefusal::Expired:
            return spanish_ ? "La invitación a la partida caducó; buscando otra vez"
                            : "The invitation to the match expired; searching again";
        case TicketRefusal::Used:
            return spanish_ ? "La invitación a la partida ya se usó; buscando otra vez"
                            : "The invitation to the match was already used; searching again";
        case TicketRefusal::OpponentGone:
            return spanish_ ? "El rival ya no espera; buscando otra vez"
                            : "The opponent is no longer waiting; searching again";
        default:
            return spanish_ ? "No se pudo entrar en la partida; buscando otra vez"
                            : "Could not join the match; searching again";
    }
}
