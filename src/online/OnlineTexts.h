#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/NetworkEndpoint.h"

// Player-facing texts of the online match in the current language: Spanish when the stored
// language is exactly "es", English otherwise.
class OnlineTexts {
  public:
    explicit OnlineTexts(std::string_view lang) : spanish_(lang == "es") {}

    bool Spanish() const { return spanish_; }

    // Status texts.
    const char* Connecting() const { return spanish_ ? "Conectando" : "Connecting"; }
    const char* NetStartFailed() const {
        return spanish_ ? "Error al conectar" : "Could not start net manager!";
    }
    const char* Connected() const { return spanish_ ? "Conectado" : "Connected"; }
    const char* ConnectionFailure() const {
        return spanish_ ? "Error al conectar" : "Connection failure";
    }
    const char* OpponentDisconnected() const {
        return spanish_ ? "Tu rival ha abandonado la partida."
                        : "Your opponent has left the match.";
    }
    const char* FindingMatch() const {
        return spanish_ ? "Buscando un rival" : "Looking for an opponent";
    }
    const char* ConnectCancelled() const {
        return spanish_ ? "Conexión cancelada" : "Connection cancelled.";
    }
    const char* TimeExpired() const { return spanish_ ? "Se agotó el tiempo" : "Time expired."; }
    const char* OpponentTimeExpired() const {
        return spanish_ ? "El rival agotó el tiempo" : "The opponent's time expired.";
    }
    const char* ErrorMatch() const { return spanish_ ? "Error en la partida" : "Error match."; }
    // After the server abandoned the match with `code` (ErrorMatch); code 0 is ErrorMatch().
    const char* ServerError(int code) const;
    // The server and this build speak no common protocol version.
    const char* WrongVersion() const {
        return spanish_ ? "Versión incompatible con el servidor"
                        : "This version does not match the server's.";
    }
    // A match the server decided otherwise than on points (`reason` as in EndMatch).
    const char* MatchDecided(int reason, bool playerWon) const;
    // After the connection ended or was refused.
    const char* ConnectionEnded(DisconnectReason reason) const;

    // Alerts.
    const char* PutAName() const { return spanish_ ? "Pon un nombre" : "Put a name"; }
    const char* InvalidName() const { return spanish_ ? "Nombre inválido" : "Invalid name"; }
    // When the shuffle starts.
    const char* ShuffleAlert(bool playerIsDealer) const;
    // When the deal is over.
    const char* DealAlert(bool playerIsDealer) const;
    // 0 knock, 1 "-10", 2 Tolvena.
    const char* CloseAlert(int closeType) const;
    const char* MatchResult(bool playerWon) const;
    // "Player : 3       Ana : 12"
    std::string RoundPoints(int playerPoints, std::string_view opponentName,
                            int opponentPoints) const;

    // Button captions; in Spanish the scene's own.
    const char* KnockCaption() const { return spanish_ ? "Cierre" : "Knock"; }
    const char* MenosDiezCaption() const { return "-10"; }
    const char* RunColorCaption() const { return spanish_ ? "Tolvená" : "Tolvena"; }
    const char* ContinueCaption() const { return spanish_ ? "Continuar" : "Continue"; }
    const char* ShuffleCaption() const { return spanish_ ? "Barajar" : "Shuffle"; }
    const char* PlayerName() const { return spanish_ ? "Jugador" : "Player"; }
    const char* NameCaption() const { return spanish_ ? "Nombre" : "Name"; }
    const char* FindMatchCaption() const { return spanish_ ? "Buscar partida" : "Find match"; }
    const char* ConnectCaption() const { return spanish_ ? "Conectar" : "Connect"; }
    const char* CancelCaption() const { return spanish_ ? "Cancelar" : "Cancel"; }
    const char* RematchCaption() const { return spanish_ ? "Revancha" : "Rematch"; }
    // "Ana wants a rematch"
    std::string RematchAsked(std::string_view opponentName) const;
    // "Ana is reconnecting… 45 s"
    std::string OpponentReconnecting(std::string_view opponentName, int seconds) const;
    const char* Reconnecting() const { return spanish_ ? "Reconectando…" : "Reconnecting…"; }

    // Lasting players: the rating, the last matches and the leaderboard.
    // "Rating 1523 ± 87"; without a deviation "Rating 1523".
    std::string Rating(int rating, std::optional<int> deviation) const;
    const char* NameTaken() const {
        return spanish_ ? "Ese nombre ya está en uso" : "That name is taken";
    }
    // The server that was to host the match refused its ticket (`reason`: TicketRefusal).
    const char* TicketRefused(int reason) const;
    const char* LastMatchesTitle() const { return spanish_ ? "Últimas partidas" : "Last matches"; }
    const char* NoMatchesYet() const { return spanish_ ? "Aún no hay partidas" : "No matches yet"; }
    // "Won · Ana · on points · 45 : 102" (own total first); `ending` as in EndMatch.
    std::string LastMatch(bool won, std::string_view opponent, int ending, int ownTotal,
                          int opponentTotal) const;
    const char* LeaderboardCaption() const { return spanish_ ? "Clasificación" : "Leaderboard"; }
    const char* CloseCaption() const { return spanish_ ? "Cerrar" : "Close"; }
    const char* Loading() const { return spanish_ ? "Cargando…" : "Loading…"; }
    const char* RatingHeading() const { return spanish_ ? "Puntuación" : "Rating"; }
    const char* MatchesHeading() const { return spanish_ ? "Partidas" : "Matches"; }
    // "Your place: 37 · Rating 1502", or that the player has no place yet (place 0).
    std::string OwnPlace(int place, int rating) const;

  private:
    bool spanish_;
};
