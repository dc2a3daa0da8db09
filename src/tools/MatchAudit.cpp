/*
 * Audits a match by keeping its own books beside it. RoundScored adds the points of a scored round
 * to running sums, and Check sets those sums against the match totals, then looks through the card
 * lists and hand sizes, stopping at the first disagreement. The bases hold the totals found at
 * construction, so an audit may begin in the middle of a match.
 */
#include "tools/MatchAudit.h"

#include <unordered_map>

#include "cards/Card.h"
#include "cards/Constants.h"
#include "cards/Deck.h"
#include "match/SceneController.h"

MatchAudit::MatchAudit(const SceneController& match)
    : match_(match),
      basePlayer_(match.AuditView().player.totalPoints),
      baseCpu_(match.AuditView().cpu.totalPoints) {}

void MatchAudit::RoundScored() {
    const SceneController::Audit table = match_.AuditView();
    sumPlayer_ += table.player.roundPoints;
    sumCpu_ += table.cpu.roundPoints;
    ++rounds_;
}

std::string MatchAudit::Check() {
    using GameState = SceneController::GameState;
    const GameState state = match_.State();
    const SceneController::Audit table = match_.AuditView();
    if (state == GameState::TotalMatches) {
        // A new match starts at 0 : 0.
        basePlayer_ = table.player.totalPoints;
        baseCpu_ = table.cpu.totalPoints;
        // rounds_ is not reset, so it counts rounds across matches.
        sumPlayer_ = sumCpu_ = 0;
    }
    // With a base of 20 and rounds of 5 and 12 the total must be 37. RoundScored therefore has to
    // run for a round before the next Check sees its points.
    if (table.player.totalPoints != basePlayer_ + sumPlayer_ ||
        table.cpu.totalPoints != baseCpu_ + sumCpu_) {
        return "totals " + std::to_string(table.player.totalPoints) + " : " +
               std::to_string(table.cpu.totalPoints) + " differ from the round points";
    }
    const bool dealt = state == GameState::Playing || state == GameState::DiscardCard ||
                       state == GameState::LayOff || state == GameState::RoundEnd;
    if (!dealt) {
        return {};
    }
    // Counting by pointer finds one card object in two lists; counting by id finds two objects
    // that claim to be the same card.
    std::unordered_map<const Card*, int> seen;
    std::unordered_map<std::string, int> ids;
    for (const CardList* list :
         {&table.stock, &table.pile, &table.player.handPlayer, &table.cpu.handPlayer}) {
        for (const Card* card : *list) {
            ++seen[card];
            ++ids[card->CardID];
        }
    }
    for (const Card* card : table.deck._deck) {
        auto it = seen.find(card);
        const int count = it == seen.end() ? 0 : it->second;
        if (count != 1) {
            return "card " + card->CardID + " lies in " + std::to_string(count) + " lists";
        }
        if (ids[card->CardID] != 1) {
            return "card id " + card->CardID + " appears twice";
        }
    }
    // Each deck card has been found by now, so a different size means a list holds some other
    // card.
    if (seen.size() != table.deck._deck.size()) {
        return "a list holds a card that is not the deck's";
    }
    if (state == GameState::Playing || state == GameState::DiscardCard) {
        const std::size_t h = Constants::HANDSIZE;
        for (const Player* hand :
             {static_cast<const Player*>(&table.player), static_cast<const Player*>(&table.cpu)}) {
            const std::size_t n = hand->handPlayer.size();
            // The extra card is the one held between drawing and discarding.
            if (n != h && n != h + 1) {
                return "a hand holds " + std::to_string(n) + " cards";
            }
        }
    }
    return {};
}
