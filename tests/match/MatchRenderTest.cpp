// The match against the computer drawn by the real SDL backend off-screen, in both languages and
// on several window shapes: the table with a close button, the lay-off after each side's knock,
// the round's points, the match-over and the matches-won panels. The pictures go to the build
// folder (match-shots/) to be checked by eye; the test checks that each state was reached and
// drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "../sdl/SdlTestSupport.h"
#include "engine/Engine.h"
#include "match/MatchFixture.h"

namespace fs = std::filesystem;

namespace {

using GameState = SceneController::GameState;
using TurnGame = SceneController::TurnGame;

constexpr float kDt = 1.0f / 60.0f;
// Waits step in long frames: every frame is drawn in full by the software renderer.
constexpr float kWaitDt = 0.1f;

struct Shape {
    int width;
    int height;
};

class MatchRenderTest : public ::testing::TestWithParam<Shape> {
  protected:
    void Open(const std::string& lang, int letterbox) {
        const Shape s = GetParam();
        if (!backend) {
            backend = MakeOffscreenBackend(s.width, s.height);  // one per shape: its pictures stay
        }
        ASSERT_TRUE(backend);
        store.SetString(SettingsKeys::Lang, lang);
        store.SetInt(SettingsKeys::AspectRatio, letterbox);
        store.SetFloat(SettingsKeys::Velocity, 1.0f);
        store.SetString(RoundSnapshot::kKey, "");  // a new round each time, not the one left
        engine = std::make_unique<Engine>(*backend);
        engine->Registry().Register("GameScene", [this](Scene& scene) {
            SceneController::Services services;
            services.store = &store;
            services.random = &random;
            match = &BuildGameScene(scene, services);
        });
        engine->LoadScene("GameScene");
        engine->Frame(kDt);
        prefix = lang + "-" + std::to_string(s.width) + "x" + std::to_string(s.height) +
                 (letterbox != 0 ? "-box" : "") + "-";
        dir = fs::path(TOLVENA_BINARY_DIR) / "match-shots";
        fs::create_directories(dir);
    }

    template <class Pred>
    bool Until(Pred pred, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) {
                return true;
            }
            engine->Frame(kWaitDt);
        }
        return pred();
    }

    bool Idle() { return !match->CheckAnimations(); }

    void Shoot(const std::string& name) {
        const fs::path file = dir / (prefix + name + ".png");
        backend->CaptureNextFrame(file);
        engine->Frame(kDt);
        ASSERT_TRUE(backend->CaptureDone()) << backend->CaptureError();
        EXPECT_GT(fs::file_size(file), 10000u) << file;
    }

    // Each line of the round summary, measured with the game's font, stays inside the panel's
    // inner frame.
    void ExpectSummaryFits() {
        const GameObject* panel = match->ObjectOf(CardTable::TableObject::ScorePanel);
        ASSERT_TRUE(panel->visible);
        const float inner = panel->size.x * 100.0f * RoundSummary::kInnerShare;
        for (int i = 0; i < RoundSummary::kLineCount; ++i) {
            const GameObject* line = match->Summary().LabelOf(static_cast<RoundSummary::Line>(i));
            if (!line->visible) {
                continue;
            }
            const float width = backend->MeasureText(line->label->text, line->label->size).x;
            EXPECT_LE(width, RoundSummary::kMaxLineWidth) << line->label->text;
            EXPECT_LT(width, inner) << line->label->text;
            EXPECT_LT(std::abs(line->position.x - panel->position.x) + width / 200.0f,
                      panel->size.x / 2.0f)
                << line->label->text;
        }
    }

    void Click(CardTable::TableButton which) {
        ASSERT_TRUE(match->Shows(which)) << match->ButtonOf(which)->name;
        match->Press(which);
        engine->Frame(kDt);
    }

    MemoryPreferenceStore store;
    SeededRandom random{5};
    std::unique_ptr<SdlBackend> backend;
    std::unique_ptr<Engine> engine;
    SceneController* match = nullptr;
    std::string prefix;
    fs::path dir;
};

TEST_P(MatchRenderTest, EveryStageOfARoundAndAMatch) {
    for (const char* lang : {"es", "en"}) {
        // The human knocks and wins the match on the computer's points.
        store.SetInt(SettingsKeys::TotalPointsPlayer, 40);
        store.SetInt(SettingsKeys::TotalPointsCpu, 95);
        Open(lang, 1);
        ASSERT_TRUE(Until([&] { return match->State() == GameState::Playing && Idle(); }));
        TableScript::Arrange(*match, {"1O", "2O", "3O", "5C", "5E", "5B", "2C", "9B"},
                             {"7C", "8C", "9C", "2E", "5O", "3C", "2B"}, {"10E"});
        TableScript::SetDiscards(*match, 1, 1);
        TableScript::SetTurn(*match, TurnGame::SinglePlayer);
        ASSERT_TRUE(Until([&] { return Idle(); }));
        engine->Frame(kDt);
        Shoot("1-knock-button");
        Click(CardTable::TableButton::Knock);
        ASSERT_TRUE(
            Until([&] { return match->Shows(CardTable::TableButton::Continue) && Idle(); }));
        ASSERT_EQ(match->State(), GameState::LayOff);
        Shoot("2-layoff-after-human-knock");
        Click(CardTable::TableButton::Continue);
        ASSERT_TRUE(
            Until([&] { return match->Shows(CardTable::TableButton::Continue) && Idle(); }));
        ASSERT_EQ(match->State(), GameState::RoundEnd);
        Shoot("3-round-end");
        ExpectSummaryFits();
        Click(CardTable::TableButton::Continue);
        ASSERT_EQ(match->State(), GameState::GameOver);
        ASSERT_TRUE(
            Until([&] { return match->Shows(CardTable::TableButton::Continue) && Idle(); }));
        Shoot("4-match-over");
        Click(CardTable::TableButton::Continue);
        ASSERT_TRUE(
            Until([&] { return match->Shows(CardTable::TableButton::Continue) && Idle(); }));
        ASSERT_EQ(match->State(), GameState::TotalMatches);
        Shoot("5-matches-won");
        engine.reset();

        // The computer knocks; the human may lay off onto its melds.
        Open(lang, 0);
        ASSERT_TRUE(Until([&] { return match->State() == GameState::Playing && Idle(); }));
        TableScript::Arrange(*match, {"8B", "1C", "4E", "6O", "9C", "11E", "12C"},
                             {"5B", "6B", "7B", "7E", "7C", "7O", "1E"}, {"12O"});
        TableScript::SetDiscards(*match, 1, 1);
        TableScript::SetTurn(*match, TurnGame::MachinePlayer);
        ASSERT_TRUE(Until([&] { return match->State() == GameState::LayOff; }));
        ASSERT_TRUE(
            Until([&] { return match->Shows(CardTable::TableButton::Continue) && Idle(); }));
        Shoot("6-layoff-after-computer-knock");
        engine.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, MatchRenderTest,
                         ::testing::Values(Shape{1136, 640}, Shape{2400, 1080}, Shape{600, 900}),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
