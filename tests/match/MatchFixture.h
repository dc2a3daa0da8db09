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
#include "table/TableScript.h"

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
            [this] { return match->State() == GameState::Playing && !match->CheckAnimations(); });
    }

    Card* CardById(const std::string& id) const {
        for (Card* card : match->AuditView().deck._deck) {
            if (card->CardID == id) {
                return card;
            }
        }
        return nullptr;
    }

    // Lays the table out anew (see TableScript::Arrange) and waits until nothing moves.
    void Arrange(const std::vector<std::string>& human, const std::vector<std::string>& cpu,
                 const std::vector<std::string>& pile,
                 const std::vector<std::string>& stockFirst = {}) {
        TableScript::Arrange(*match, human, cpu, pile, stockFirst);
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
