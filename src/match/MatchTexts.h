#pragma once

#include <string>

#include "cpu/MaestroHint.h"
#include "table/MatchRules.h"

// Player-facing texts of the match against the computer in the current language: Spanish when
// the stored language is exactly "es", English otherwise.
class MatchTexts {
  public:
    explicit MatchTexts(const std::string& lang) : spanish_(lang == "es") {}

    bool Spanish() const { return spanish_; }

    const char* DealAlert(bool playerIsDealer) const;
    const char* ShuffleAlert() const;
    const char* CloseAlert(MatchRules::CloseGameType type) const;
    const char* MatchResult(bool playerWon) const;

    // Button captions and the turn marker; in Spanish the scene's own captions.
    const char* KnockCaption() const { return spanish_ ? "Cierre" : "Knock"; }
    const char* MenosDiezCaption() const { return "-10"; }
    const char* RunColorCaption() const { return spanish_ ? "Tolvená" : "Tolvena"; }
    const char* ContinueCaption() const { return spanish_ ? "Continuar" : "Continue"; }
    const char* ShuffleCaption() const { return spanish_ ? "Barajar" : "Shuffle"; }
    const char* TurnCaption() const { return spanish_ ? "Turno" : "Turn"; }
    const char* HintCaption() const { return spanish_ ? "Pista" : "Hint"; }

    // The advice of a hint in one line: what to do, then why.
    std::string HintLine(const MaestroHint::Advice& advice) const;

  private:
    bool spanish_;
};
