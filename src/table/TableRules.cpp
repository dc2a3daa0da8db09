/*
 * Decides whether a move is legal from hand sizes, card positions and the close flags already on a
 * hand. The draw, discard and close predicates only read, while Apply writes the limits into a
 * hand and MayLayOff can change the closer's melds. Apply belongs before the evaluation whose
 * flags are read, since nothing here evaluates a hand.
 */
#include "table/TableRules.h"

#include <algorithm>

#include "hand/Player.h"

namespace {

// Matches by pointer, so another object showing the same card does not count, and null is refused
// even if the list held one.
bool Holds(const CardList& list, const Card* card) {
    return card != nullptr && std::find(list.begin(), list.end(), card) != list.end();
}

int Size(const Player& hand) {
    return static_cast<int>(hand.handPlayer.size());
}

}  // namespace

TableRules::TableRules(int closeLimit, int sixCardsLimit)
    : closeLimit_(closeLimit), sixCardsLimit_(sixCardsLimit) {}

void TableRules::Apply(Player& hand) const {
    hand.CloseLimitNumber = closeLimit_;
    hand.SixCardsLimit = sixCardsLimit_;
}

bool TableRules::MayDraw(const Player& hand) {
    return Size(hand) == HANDSIZE;
}

bool TableRules::MayDrawFromStock(const Player& hand, const CardList& stock, const Card* card) {
    return MayDraw(hand) && card != nullptr && !stock.empty() && stock.front() == card;
}

bool TableRules::MayTakePile(const Player& hand, const CardList& pile, const Card* card) {
    return MayDraw(hand) && card != nullptr && !pile.empty() && pile.back() == card;
}

bool TableRules::MayDiscard(const Player& hand, const Card* card) {
    return Size(hand) == HANDSIZE + 1 && Holds(hand.handPlayer, card);
}

bool TableRules::CloseOpen(int throwsOwn, int throwsOther) {
    return throwsOwn >= 1 && throwsOther >= 1;
}

bool TableRules::ClosesWith(const Player& hand, CloseKind kind) {
    switch (kind) {
        case CloseKind::knock:
            return hand.IsKnock;
        case CloseKind::menosdiez:
            return hand.IsMenosDiez;
        case CloseKind::runcolor:
            return hand.IsRunColor;
    }
    return false;
}

std::optional<TableRules::CloseKind> TableRules::AllowedClose(const Player& hand, int throwsOwn,
                                                              int throwsOther) {
    const int size = Size(hand);
    if (!CloseOpen(throwsOwn, throwsOther) || (size != HANDSIZE && size != HANDSIZE + 1)) {
        return std::nullopt;
    }
    for (CloseKind kind : {CloseKind::runcolor, CloseKind::menosdiez, CloseKind::knock}) {
        if (ClosesWith(hand, kind)) {
            return kind;
        }
    }
    return std::nullopt;
}

bool TableRules::MayClose(const Player& hand, CloseKind kind, int throwsOwn, int throwsOther) {
    // An empty optional never equals a kind, so a hand that may not close gets false for each of
    // them.
    return AllowedClose(hand, throwsOwn, throwsOther) == kind;
}

bool TableRules::MayLayOff(const CardList& layable, Player& closer, Card* card) {
    // Holds goes first because the combine call attaches the card: one outside the layable list
    // must be refused before any meld is touched.
    return Holds(layable, card) && closer.CardCanCombineWithClosePlay(card);
}
