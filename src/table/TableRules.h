#pragma once

#include <optional>

#include "cards/Constants.h"
#include "hand/PlayCards.h"

class Player;

// The rules of a legal move on the table, shared by the match against the computer, the online
// client and the server's table. A hand holds HANDSIZE cards between turns and HANDSIZE + 1
// while its owner must discard. The knock limit and the six-card rule reach every hand through
// Apply, and the close predicates read the hand's last evaluation (FindBestPlay).
class TableRules {
  public:
    enum class CloseKind { knock, menosdiez, runcolor };

    static constexpr int HANDSIZE = Constants::HANDSIZE;
    // Online both devices and the server play with these.
    static constexpr int kOnlineCloseLimit = 5;
    static constexpr int kOnlineSixCardsLimit = 1;

    TableRules(int closeLimit, int sixCardsLimit);
    static TableRules Online() { return {kOnlineCloseLimit, kOnlineSixCardsLimit}; }

    int CloseLimit() const { return closeLimit_; }
    int SixCardsLimit() const { return sixCardsLimit_; }
    // Gives the hand the knock limit and the six-card rule its evaluation closes by.
    void Apply(Player& hand) const;

    // The hand may draw: it holds HANDSIZE cards.
    static bool MayDraw(const Player& hand);
    // `card` is the stock's first card and the hand may draw.
    static bool MayDrawFromStock(const Player& hand, const CardList& stock, const Card* card);
    // `card` is the discard pile's top card and the hand may draw.
    static bool MayTakePile(const Player& hand, const CardList& pile, const Card* card);
    // The hand holds HANDSIZE + 1 cards, `card` among them.
    static bool MayDiscard(const Player& hand, const Card* card);

    // Both sides have discarded in this round, so a close is possible at all.
    static bool CloseOpen(int throwsOwn, int throwsOther);
    // Whether the hand's last evaluation closes with `kind`, whatever the throws.
    static bool ClosesWith(const Player& hand, CloseKind kind);
    // The one close the hand may make now (at most one flag of an evaluation is set), if any.
    static std::optional<CloseKind> AllowedClose(const Player& hand, int throwsOwn,
                                                 int throwsOther);
    static bool MayClose(const Player& hand, CloseKind kind, int throwsOwn, int throwsOther);

    // `card` is among the cards the layer may lay off (`layable`) and fits one of the closer's
    // best melds. On true the card has been attached to that meld (CardCanCombineWithClosePlay);
    // the caller moves it from the layer's hand to the closer's.
    static bool MayLayOff(const CardList& layable, Player& closer, Card* card);

  private:
    int closeLimit_;
    int sixCardsLimit_;
};
