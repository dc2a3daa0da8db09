#pragma once

#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cards/Card.h"
#include "cards/DeckCatalog.h"
#include "hand/Player.h"

// The cards of one deck, found by id, for building hands in tests.
class TestDeck {
  public:
    TestDeck(int deckSize, int typeJoker) : cards_(DeckCatalog::MakeCards(deckSize, typeJoker)) {
        for (auto& card : cards_) {
            byId_[card->CardID] = card.get();
        }
    }

    Card* Get(const std::string& id) const {
        auto it = byId_.find(id);
        if (it == byId_.end()) {
            throw std::invalid_argument("no card " + id);
        }
        return it->second;
    }

    // Cards for ids separated by blanks, e.g. "5O 6O 7O".
    CardList Hand(const std::string& ids) const {
        CardList hand;
        std::istringstream in(ids);
        std::string id;
        while (in >> id) {
            hand.push_back(Get(id));
        }
        return hand;
    }

    const std::vector<std::unique_ptr<Card>>& All() const { return cards_; }

  private:
    std::vector<std::unique_ptr<Card>> cards_;
    std::map<std::string, Card*> byId_;
};

// Ids of a list separated by blanks.
inline std::string Ids(CardView cards) {
    std::string out;
    for (const Card* card : cards) {
        if (!out.empty()) {
            out += ' ';
        }
        out += card->CardID;
    }
    return out;
}

// Groups (of a GroupList or lists of cards) as "[a b] [c d e]".
template <typename GroupsOfCards>
std::string Groups(const GroupsOfCards& groups) {
    std::string out;
    for (const auto& group : groups) {
        if (!out.empty()) {
            out += ' ';
        }
        out += "[" + Ids(group) + "]";
    }
    return out;
}

// The best play's groups as "[a b c] [d e f]".
inline std::string BestMelds(const Player& player) {
    GroupList melds;
    for (int index : player.bestPlayCards.melds) {
        melds.push_back(player.multiList[static_cast<std::size_t>(index)]);
    }
    return Groups(melds);
}

// A player with the knock settings of a default match (limit 5, six-card rule on).
inline Player Evaluated(const TestDeck& deck, const std::string& ids, int closeLimit = 5,
                        int sixCards = 1) {
    Player player;
    player.CloseLimitNumber = closeLimit;
    player.SixCardsLimit = sixCards;
    player.handPlayer = deck.Hand(ids);
    player.FindBestPlay();
    return player;
}
