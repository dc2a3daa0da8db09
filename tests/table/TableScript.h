#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "cards/Card.h"
#include "cards/Deck.h"
#include "match/SceneController.h"
#include "online/GameClient.h"
#include "platform/GameObject.h"

// The one way tests script a table position the game itself would take many moves to reach:
// named steps that set what a player cannot set by playing. Everything else a test reads goes
// through the controllers' own view.
struct TableScript {
    // Lays the table out anew: the named cards to the human, to the other hand and to the
    // discard pile (bottom first); every other card goes to the stock in `stockFirst` order,
    // then deck order. Both hands are evaluated and sorted; the cards start towards their places.
    static void Arrange(SceneController& m, const std::vector<std::string>& human,
                        const std::vector<std::string>& cpu, const std::vector<std::string>& pile,
                        const std::vector<std::string>& stockFirst = {}) {
        CardTable& t = m;
        auto byId = [&t](const std::string& id) -> Card* {
            for (Card* card : t.deck->_deck) {
                if (card->CardID == id) {
                    return card;
                }
            }
            throw std::runtime_error("no card " + id);
        };
        t.player.handPlayer.clear();
        t.cpu.handPlayer.clear();
        t.usedCardsTable.clear();
        t.cardsTable.clear();
        std::vector<Card*> placed;
        auto take = [&](const std::vector<std::string>& ids, CardList& into) {
            for (const std::string& id : ids) {
                Card* card = byId(id);
                into.push_back(card);
                placed.push_back(card);
            }
        };
        take(human, t.player.handPlayer);
        take(cpu, t.cpu.handPlayer);
        take(pile, t.usedCardsTable);
        take(stockFirst, t.cardsTable);
        for (Card* card : t.deck->_deck) {
            if (std::find(placed.begin(), placed.end(), card) == placed.end()) {
                t.cardsTable.push_back(card);
            }
        }
        for (Card* card : t.deck->_deck) {
            card->Reset(Deck::DeckPosition());
        }
        auto faceUp = [](Card* card) {
            card->Object()->sprite = card->frontCard;
            card->IsFromFaceDownToFaceUp = false;
        };
        for (Card* card : t.player.handPlayer) {
            faceUp(card);
        }
        for (Card* card : t.usedCardsTable) {
            faceUp(card);
            card->StartTransition(t.timeTransition, {-3.135f, 0.0f});
        }
        t.player.FindBestPlay();
        t.cpu.FindBestPlay();
        t.AutoSortHandPlayer();
        t.SortHandCpu();
        m.ReorderDrawCards();
    }

    // The discards made so far this round by each side (both at least 1: either may close).
    static void SetDiscards(CardTable& t, int player, int rival) {
        t.cardsThrowPlayer = player;
        t.cardsThrowCpu = rival;
    }
    static void SetTurn(SceneController& m, SceneController::TurnGame turn) { m.turnGame = turn; }
    static void SetTurn(GameClient& c, GameClient::TurnGame turn) { c.turnGame = turn; }
    // A discard has just been made: the turn passes at the next frame step.
    static void SetDiscardPending(SceneController& m) { m.playerThrowcard = true; }
    static void SetState(SceneController& m, SceneController::GameState state) {
        m.gameState = state;
    }
    static void SetShuffleSeconds(SceneController& m, float seconds) { m.elapsedTime = seconds; }
    static void SetRivalLevel(CardTable& t, int level) { t.cpu.SetAIDifficulty(level); }
    static void SetPlayerTotal(CardTable& t, int points) { t.player.totalPoints = points; }
    static void SetTurnSecondsLeft(GameClient& c, float seconds) { c.elapsedPlayerTime = seconds; }
    static void SetTouchCard(CardTable& t, Card* card) { t.touchCard = card; }
    // The stock is used up: its cards go under the discard pile.
    static void EmptyStockUnderPile(CardTable& t) {
        t.usedCardsTable.insert(t.usedCardsTable.begin(), t.cardsTable.begin(), t.cardsTable.end());
        t.cardsTable.clear();
    }
    // The stock's cards vanish (a table out of step).
    static void ClearStock(CardTable& t) { t.cardsTable.clear(); }
    // The other hand, to put a card where the rules never would (the audit must see it).
    static CardList& RivalRow(CardTable& t) { return t.cpu.handPlayer; }
    // The cards the computer cannot see, to rearrange them (its decisions must not change).
    static CardList& StockRow(CardTable& t) { return t.cardsTable; }
    static Player& PlayerSeat(CardTable& t) { return t.player; }
};
