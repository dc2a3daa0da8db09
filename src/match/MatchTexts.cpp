/*
 * Picks the Spanish or English wording for the banners, the match result and the hint line. Each
 * choice follows the one flag set at construction, so another language needs a new MatchTexts. The
 * const char* results are string literals and stay valid for the whole run, so a caller may keep
 * the pointer. HintLine joins the texts of two helpers, one for the move and one for its reason.
 */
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
        // This case leaves the switch for the return below, so a value outside the enumeration
        // also gets a text.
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

namespace {

// None and any value without a case end in an empty string, so the result is never null and can go
// straight into a std::string.
const char* HintAction(MaestroHint::Kind kind, bool es) {
    using Kind = MaestroHint::Kind;
    switch (kind) {
        case Kind::TakePile:
            return es ? "Coge la carta del montón" : "Take the pile";
        case Kind::Draw:
            return es ? "Roba del mazo" : "Draw from the stock";
        case Kind::Throw:
            return es ? "Tira la carta marcada" : "Throw the marked card";
        case Kind::Knock:
            return es ? "Puedes cerrar" : "You can knock";
        case Kind::MenosDiez:
            return es ? "Cierra con -10" : "Close with -10";
        case Kind::RunColor:
            return es ? "Cierra con Tolvená" : "Close with Tolvena";
        case Kind::Wait:
            return es ? "Espera y tira la carta marcada" : "Wait and throw the marked card";
        case Kind::None:
            break;
    }
    return "";
}

// Ends in an empty string for the same reason as HintAction: HintLine appends the result without a
// null test.
const char* HintReason(MaestroHint::Reason reason, bool es) {
    using Reason = MaestroHint::Reason;
    switch (reason) {
        case Reason::TopMelds:
            return es ? "la carta de arriba combina" : "the top card melds";
        case Reason::StockBetter:
            return es ? "el mazo vale más que la carta de arriba"
                      : "the stock is worth more than the top card";
        case Reason::LeastFuture:
            return es ? "es la que menos puede combinar" : "it has the least chance to meld";
        case Reason::KnockNow:
            return es ? "esperar gana poco" : "waiting gains little";
        case Reason::AllMeld:
            return es ? "todas tus cartas combinan" : "all your cards meld";
        case Reason::SevenRun:
            return es ? "tienes una escalera de siete" : "you hold a run of seven";
        case Reason::CloseToMenosDiez:
            return es ? "estás cerca de -10" : "you are close to -10";
        case Reason::KnockLoses:
            return es ? "cerrar ahora te haría perder la partida"
                      : "a knock now would lose you the match";
        case Reason::None:
            break;
    }
    return "";
}

}  // namespace

// Kind Draw with reason StockBetter reads "Draw from the stock: the stock is worth more than the
// top card" in English.
std::string MatchTexts::HintLine(const MaestroHint::Advice& advice) const {
    if (advice.kind == MaestroHint::Kind::None) {
        return "";
    }
    return std::string(HintAction(advice.kind, spanish_)) + ": " +
           HintReason(advice.reason, spanish_);
}
