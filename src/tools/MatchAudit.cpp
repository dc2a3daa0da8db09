#include "tools/MatchAudit.h"

#include <unordered_map>

#include "cards/Card.h"
#include "cards/Constants.h"
#include "cards/Deck.h"
#include "match/SceneController.h"

MatchAudit::MatchAudit(const SceneController& match)
    : match_(match), basePlayer_(match.player.totalPoints), baseCpu_(match.cpu.totalPoints) {}

void MatchAudit::RoundScored() {
    sumPlayer_ += match_.player.roundPoints;
    sumCpu_ += match_.cpu.roundPoints;
    ++rounds_;
}

std::string MatchAudit::Check() {
    using GameState = SceneController::GameState;
    const GameState state = match_.gameState;
    if (state == GameState::TotalMatches) {
        // A new match starts at 0 : 0.
        basePlayer_ = match_.player.totalPoints;
        baseCpu_ = match_.cpu.totalPoints;
        sumPlayer_ = sumCpu_ = 0;
    }
    if (match_.player.totalPoints != basePlayer_ + sumPlayer_ ||
        match_.cpu.totalPoints != baseCpu_ + sumCpu_) {
        return "totals " + std::to_string(match_.player.totalPoints) + " : " +
               std::to_string(match_.cpu.totalPoints) + " differ from the round points";
    }
    const bool dealt = state == GameState::Playing || state == GameState::DiscardCard ||
                       state == GameState::LayOff || state == GameState::RoundEnd;
    if (!dealt) {
        return {};
    }
    std::unordered_map<const Card*, int> seen;
    std::unordered_map<std::string, int> ids;
    for (const CardList* list : {&match_.cardsTable, &match_.usedCardsTable,
                                 &match_.player.handPlayer, &match_.cpu.handPlayer}) {
        for (const Card* card : *list) {
            ++seen[card];
            ++ids[card->CardID];
        }
    }
    for (const Card* card : match_.deck->_deck) {
        auto it = seen.find(card);
        const int count = it == seen.end() ? 0 : it->second;
        if (count != 1) {
            return "card " + card->CardID + " lies in " + std::to_string(count) + " lists";
        }
        if (ids[card->CardID] != 1) {
            return "card id " + card->CardID + " appears twice";
        }
    }
    if (seen.size() != match_.deck->_deck.size()) {
        return "a list holds a card that is not the deck's";
    }
    if (state == GameState::Playing || state == GameState::DiscardCard) {
        const std::size_t h = Constants::HANDSIZE;
        for (const Player* hand : {static_cast<const Player*>(&match_.player),
                                   static_cast<const Player*>(&match_.cpu)}) {
            const std::size_t n = hand->handPlayer.size();
            if (n != h && n != h + 1) {
                return "a hand holds " + std::to_string(n) + " cards";
            }
        }
    }
    return {};
}
