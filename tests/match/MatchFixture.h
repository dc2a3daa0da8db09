#pragma once

#include <cstdint>
#include <memory>

#include "ads/ScriptedAdService.h"
#include "backends/headless/HeadlessDriver.h"
#include "backends/store/MemoryPreferenceStore.h"
#include "frontend/SettingsKeys.h"
#include "match/GameScene.h"
#include "match/SceneController.h"
#include "platform/RandomSource.h"

// A headless "GameScene" with an in-memory store, a scripted ad service and a seeded random
// source. Open() creates the scene (again, for a new scene over the same store).
class MatchFixture {
  public:
    explicit MatchFixture(std::uint64_t seed = 1) : random(seed) {
        driver.Registry().Register("GameScene", [this](Scene& scene) {
            SceneController::Services services;
            services.store = &store;
            services.ads = &ads;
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

    static constexpr float kDt = 1.0f / 60.0f;

    MemoryPreferenceStore store;
    ScriptedAdService ads;
    SeededRandom random;
    HeadlessDriver driver;
    SceneController* match = nullptr;
};
