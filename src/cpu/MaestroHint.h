#pragma once

#include "cards/Card.h"
#include "hand/Player.h"

// What Maestro would do in the human's place, from what the human may know: his own hand, the
// discard pile, the cards the computer took from it and the match totals. Each call asks a
// Maestro of its own, so asking changes nothing of the round or of the computer's memory.
class MaestroHint {
  public:
    enum class Kind { None, TakePile, Draw, Throw, Knock, MenosDiez, RunColor, Wait };
    // The one-line reason shown with the advice.
    enum class Reason {
        None,
        TopMelds,          // the top card melds more cards or closes
        StockBetter,       // a card from the stock is worth more
        LeastFuture,       // the thrown card has the least chance to meld
        KnockNow,          // waiting gains too little
        AllMeld,           // every card melds: "-10"
        SevenRun,          // a run of seven: Tolvena
        CloseToMenosDiez,  // a better close is near
        KnockLoses         // a knock would end the match against the human
    };

    struct Advice {
        Kind kind = Kind::None;
        const Card* card = nullptr;  // the card to throw (Throw, Wait), or none
        Reason reason = Reason::None;
    };

    struct Table {
        const CardList& pile;          // the discard pile, top last
        const CardList& takenByRival;  // cards the computer took from the pile
        int rivalTotal = 0;            // the computer's match total
        int deckSize = 48;
        int typeJoker = 2;
        // The close the human's buttons allow now.
        bool mayKnock = false;
        bool mayMenosDiez = false;
        bool mayRunColor = false;
    };

    // `hand` is the human's hand, just evaluated, with HANDSIZE or HANDSIZE + 1 cards.
    static Advice Advise(const Player& hand, const Table& table);
};
