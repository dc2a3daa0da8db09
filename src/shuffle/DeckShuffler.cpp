/*
 * Builds the online deck's id list once and shuffles copies of it, so the shared list stays in
 * build order and equal random streams give equal orders.
 */
#include "shuffle/DeckShuffler.h"

#include "cards/DeckCatalog.h"

const std::vector<std::string>& DeckShuffler::OnlineDeckIds() {
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> out;
        for (const CardIdentity& card : DeckCatalog::Build(DeckSize, TypeJoker)) {
            out.push_back(card.cardID);
        }
        return out;
    }();
    return ids;
}

std::vector<std::string> DeckShuffler::ShuffledOrder(RandomSource& random) {
    std::vector<std::string> order = OnlineDeckIds();
    Shuffle(order, random);
    return order;
}
