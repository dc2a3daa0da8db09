/*
 * Walks from the main menu through the options and the quit dialog into a match, by clicks and
 * keys alone. The options reach the match through the shared preference store, so the checks at
 * the end cover the whole path from widget to match setting.
 */
#include "FrontendSceneFixture.h"
#include "match/GameScene.h"
#include "platform/RandomSource.h"

namespace {

// A player's way through the menus, ending in a match that plays with what was chosen.
class SceneWalkTest : public FrontendSceneFixture {
  protected:
    // The game scene gets the same store as the menus; with another one it would not see the
    // choices made there.
    SceneWalkTest() {
        SceneController::Services services;
        services.store = &store;
        services.random = &random;
        RegisterGameScene(driver.Registry(), services);
    }

    // Gives a click or key one frame to act and a second for the scene or dialog it asks for.
    void Next() {
        driver.Step();
        driver.Step();
    }

    SeededRandom random{7};
};

TEST_F(SceneWalkTest, MenuOptionsQuitDialogMenuPlay) {
    driver.Backend().SetSystemLanguage("en");
    Open("MainScene");
    ASSERT_TRUE(driver.Click("optionsButton"));
    Next();
    ASSERT_EQ(driver.CurrentSceneName(), "OptionsScene");

    ASSERT_TRUE(driver.SetToggle("toggle40", true));
    ASSERT_TRUE(driver.SetToggle("nojokersToggle", true));
    // The match below reads these two back as SelectedAI::VeryHard and a close limit of 3.
    ASSERT_TRUE(driver.SetSlider("difficultySlider", 0.3f));
    ASSERT_TRUE(driver.SetSlider("closeSlider", 3.0f));
    ASSERT_TRUE(driver.SetToggle("sixCardsToggle", false));
    driver.Step();

    driver.PressKey(Key::Escape);
    Next();
    ASSERT_TRUE(driver.IsVisible("panelImage"));
    ASSERT_TRUE(driver.Click("yesButton"));
    Next();
    ASSERT_EQ(driver.CurrentSceneName(), "MainScene");

    ASSERT_TRUE(driver.Click("playButton"));
    Next();
    ASSERT_EQ(driver.CurrentSceneName(), "GameScene");
    auto& match = Controller<SceneController>("SceneController");
    EXPECT_EQ(match.DeckSize(), 40);
    EXPECT_EQ(match.JokerScheme(), 0);
    EXPECT_EQ(match.CloseLimit(), 3);
    EXPECT_EQ(match.SixCardsRule(), 0);
    EXPECT_EQ(match.RivalHand().selectedAI, SelectedAI::VeryHard);
    // The test stores no language itself; "en" comes from the system language set at the start.
    EXPECT_EQ(match.Lang(), "en");
    // What a restart would read is what the match read.
    EXPECT_EQ(store.Saved().GetInt(SettingsKeys::DeckSize, 0), 40);
}

}  // namespace
