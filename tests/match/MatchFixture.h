#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ads/ScriptedAdService.h"
#include "backends/headless/HeadlessDriver.h"
#include "backends/store/MemoryPreferenceStore.h"
#include "cards/Card.h"
#include "cards/Deck.h"
#include "frontend/SettingsKeys.h"
#include "match/GameScene.h"
#include "match/SceneController.h"
#include "platform/GameObject.h"
#include "platform/RandomSource.h"

// Lays the table out anew: the named cards to the human, to the computer and to the discard
// pile (bottom first); every other card goes to the stock in `stockFirst` order, then deck
// order. Both hands are evaluated and sorted; the cards are started towards their places.
inline void ArrangeTable(SceneController& m, const std::vector<std::string>& human,
                         const std::vector<std::string>& cpu, const std::vector<std::string>& pile,
                         const std::vector<std::string>& stockFirst = {}) {
    auto byId = [&m](const std::string& id) -> Card* {
        for (Card* card : m.deck->_deck) {
            if (card->CardID == id) {
                return card;
            }
        }
        throw std::runtime_error("no card " + id);
    };
    m.player.handPlayer.clear();
    m.cpu.handPlayer.clear();
    m.usedCardsTable.clear();
    m.cardsTable.clear();
    std::vector<Card*> placed;
    auto take = [&](const std::vector<std::string>& ids, CardList& into) {
        for (const std::string& id : ids) {
            Card* card = byId(id);
            into.push_back(card);
            placed.push_back(card);
        }
    };
    take(human, m.player.handPlayer);
    take(cpu, m.cpu.handPlayer);
    take(pile, m.usedCardsTable);
    take(stockFirst, m.cardsTable);
    for (Card* card : m.deck->_deck) {
        if (std::find(placed.begin(), placed.end(), card) == placed.end()) {
            m.cardsTable.push_back(card);
        }
    }
    for (Card* card : m.deck->_deck) {
        card->Reset(Deck::DeckPosition());
    }
    auto faceUp = [](Card* card) {
        card->Object()->sprite = card->frontCard;
        card->IsFromFaceDownToFaceUp = false;
    };
    for (Card* card : m.player.handPlayer) {
        faceUp(card);
    }
    for (Card* card : m.usedCardsTable) {
        faceUp(card);
        card->StartTransition(m.timeTransition, {-3.135f, 0.0f});
    }
    m.player.FindBestPlay();
    m.cpu.FindBestPlay();
    m.AutoSortHandPlayer();
    m.SortHandCpu();
    m.ReorderDrawCards();
}

// A headless "GameScene" with an in-memory store, a scripted ad service and a seeded random
// source. Open() creates the scene (again, for a new scene over the same store).
class MatchFixture {
  public:
    using GameState = SceneController::GameState;
    using TurnGame = SceneController::TurnGame;

    explicit MatchFixture(std::uint64_t seed = 1) : random(seed) {
        driver.Registry().Register("GameScene", [this](Scene& scene) {
            SceneController::Services services;
            services.store = &store;
            services.ads = withAds ? &ads : nullptr;
            services.random = &random;
            match = &BuildGameScene(scene, services);
        });
    }

    void Open() {
        match = nullptr;
        driver.LoadScene("GameScene");
        driver.Step(kDt);
    }

    void Frames(int n) { driver.Step(kDt, n); }

    // Steps until the predicate holds; false after maxFrames.
    template <class Pred>
    bool Until(Pred pred, int maxFrames = 20000) {
        return driver.StepUntil(pred, kDt, maxFrames);
    }

    bool UntilIdle() {
        return Until([this] { return !match->CheckAnimations(); });
    }

    // Steps to the first frame of the round's play with nothing moving.
    bool UntilPlaying() {
        return Until(
            [this] { return match->gameState == GameState::Playing && !match->CheckAnimations(); });
    }

    Card* CardById(const std::string& id) const {
        for (Card* card : match->deck->_deck) {
            if (card->CardID == id) {
                return card;
            }
        }
        return nullptr;
    }

    // Lays the table out anew (see ArrangeTable) and waits until nothing moves.
    void Arrange(const std::vector<std::string>& human, const std::vector<std::string>& cpu,
                 const std::vector<std::string>& pile,
                 const std::vector<std::string>& stockFirst = {}) {
        ArrangeTable(*match, human, cpu, pile, stockFirst);
        UntilIdle();
    }

    // A released tap of the pointer at a world point, as the automatic mode reads it.
    void TapAt(Vec2 world) {
        driver.PointerDown(world);
        driver.PointerUp(world);
        Frames(1);
    }

    static std::vector<std::string> Ids(const CardList& list) {
        std::vector<std::string> ids;
        for (const Card* card : list) {
            ids.push_back(card->CardID);
        }
        return ids;
    }

    static constexpr float kDt = 1.0f / 60.0f;

    bool withAds = true;
    MemoryPreferenceStore store;
    ScriptedAdService ads;
    SeededRandom random;
    HeadlessDriver driver;
    SceneController* match = nullptr;
};
