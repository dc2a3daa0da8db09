/*
 * Exercises the main menu in a headless engine: first start, language buttons, notices, navigation
 * and keyboard focus. Most tests use the fixture's store and driver; those that need an untouched
 * store, another window shape or extra services build their own. Whatever the menu reads on
 * loading, such as the system language or the match totals, has to be in place before the scene is
 * loaded. Checks through Saved() look at what was saved, not just at what was set.
 */
#include "FrontendSceneFixture.h"
#include "TolvenaVersion.h"
#include "frontend/MainMenuController.h"

#include <string>
#include <vector>

namespace {

class MainMenuTest : public FrontendSceneFixture {};

TEST_F(MainMenuTest, FirstStartTakesTheLanguageFromTheSystem) {
    struct Case {
        const char* system;
        const char* lang;
        const char* play;
    };
    // Each case needs its own store, because the language saved by one case would win over the
    // system's in the next. French has no texts of its own here and gives English.
    for (const Case c :
         {Case{"es", "es", "Jugar"}, Case{"en", "en", "Play"}, Case{"fr", "en", "Play"}}) {
        // Declared before the driver so that it is destroyed after it; the registered scenes are
        // given a pointer to this store.
        MemoryPreferenceStore fresh;
        HeadlessDriver d;
        RegisterFrontendScenes(d.Registry(), {&fresh, nullptr});
        d.Backend().SetSystemLanguage(c.system);
        d.LoadScene("MainScene");
        d.Step();
        // The fallback "?" matches no expected language, so a key that was never saved fails the
        // check.
        EXPECT_EQ(fresh.Saved().GetString(SettingsKeys::Lang, "?"), c.lang) << c.system;
        EXPECT_EQ(d.TextOf("playButton"), c.play) << c.system;
        EXPECT_EQ(d.GetEngine().TargetFrameRate(), 60);
    }
}

TEST_F(MainMenuTest, SaysOnceThatDamagedSettingsWereSetAside) {
    for (const char* lang : {"es", "en"}) {
        MemoryPreferenceStore fresh;
        fresh.SetString(SettingsKeys::Lang, lang);
        // Shared with the menu by pointer: true asks for the notice, and the menu sets it to false
        // once it has shown it.
        bool setAside = true;
        FrontendServices services{&fresh, nullptr};
        services.settingsSetAside = &setAside;
        HeadlessDriver d;
        RegisterFrontendScenes(d.Registry(), services);
        d.LoadScene("MainScene");
        d.Step();
        EXPECT_TRUE(d.IsVisible("settingsNoticeText")) << lang;
        EXPECT_EQ(d.TextOf("settingsNoticeText"),
                  std::string(lang) == "es"
                      ? "Los ajustes dañados se apartaron; el juego empezó de cero."
                      : "Damaged settings were set aside; the game started afresh.");
        // The cleared flag is what keeps the notice away when the scene is loaded a second time
        // with the same services.
        EXPECT_FALSE(setAside);
        // Back at the menu later in the same run: no notice.
        d.LoadScene("MainScene");
        d.Step();
        EXPECT_FALSE(d.IsVisible("settingsNoticeText")) << lang;
    }
    // Settings that opened well: no notice.
    Open("MainScene");
    EXPECT_FALSE(driver.IsVisible("settingsNoticeText"));
}

TEST_F(MainMenuTest, ShowsTheBuildsVersion) {
    Open("MainScene");
    EXPECT_TRUE(driver.IsVisible("versionText"));
    EXPECT_EQ(driver.TextOf("versionText"), std::string("v") + TOLVENA_VERSION);
}

TEST_F(MainMenuTest, StoredLanguageWinsOverTheSystem) {
    store.SetString(SettingsKeys::Lang, "en");
    driver.Backend().SetSystemLanguage("es");
    Open("MainScene");
    EXPECT_EQ(store.GetString(SettingsKeys::Lang, "?"), "en");
    EXPECT_EQ(driver.TextOf("rulesButton"), "Rules");
    // The button of the language in use is disabled and the other stays usable, so the pair also
    // tells which language is active.
    EXPECT_FALSE(ButtonUsable("enButton"));
    EXPECT_TRUE(ButtonUsable("esButton"));
}

TEST_F(MainMenuTest, EnglishButtonStoresEnAndRelabels) {
    store.SetString(SettingsKeys::Lang, "es");
    Open("MainScene");
    EXPECT_FALSE(ButtonUsable("esButton"));
    EXPECT_TRUE(ButtonUsable("enButton"));
    EXPECT_EQ(driver.TextOf("multiplayerButton"), "Multijugador");

    ASSERT_TRUE(driver.Click("enButton"));
    // No frame runs after the click: saving, relabelling and swapping the usable button all happen
    // within it.
    EXPECT_EQ(store.Saved().GetString(SettingsKeys::Lang, "?"), "en");
    EXPECT_FALSE(ButtonUsable("enButton"));
    EXPECT_TRUE(ButtonUsable("esButton"));
    EXPECT_EQ(driver.TextOf("playButton"), "Play");
    EXPECT_EQ(driver.TextOf("multiplayerButton"), "Multiplayer");
    EXPECT_EQ(driver.TextOf("optionsButton"), "Options");
    EXPECT_EQ(driver.TextOf("rulesButton"), "Rules");
    // A disabled language button does nothing.
    EXPECT_FALSE(driver.Click("enButton"));

    ASSERT_TRUE(driver.Click("esButton"));
    EXPECT_EQ(store.Saved().GetString(SettingsKeys::Lang, "?"), "es");
    EXPECT_EQ(driver.TextOf("optionsButton"), "Opciones");
    EXPECT_EQ(driver.TextOf("rulesButton"), "Reglas");
}

TEST_F(MainMenuTest, AnUnfinishedMatchShowsItsTotals) {
    store.SetString(SettingsKeys::Lang, "es");
    Open("MainScene");
    // With neither total stored there is no match to show.
    EXPECT_FALSE(driver.IsVisible("matchInProgressText"));

    store.SetInt(SettingsKeys::TotalPointsPlayer, 35);
    store.SetInt(SettingsKeys::TotalPointsCpu, -10);
    // Opened again so that the menu loads with the totals in the store.
    Open("MainScene");
    EXPECT_TRUE(driver.IsVisible("matchInProgressText"));
    EXPECT_EQ(driver.TextOf("matchInProgressText"), "Partida en curso: Tú 35 · CPU -10");
    ASSERT_TRUE(driver.Click("enButton"));
    EXPECT_EQ(driver.TextOf("matchInProgressText"), "Match in progress: You 35 · CPU -10");
}

TEST_F(MainMenuTest, ButtonsLoadTheirScenes) {
    const std::pair<const char*, const char*> cases[] = {
        {"playButton", "GameScene"},
        {"multiplayerButton", "MultiplayerScene"},
        {"optionsButton", "OptionsScene"},
        {"rulesButton", "RulesScene"},
    };
    for (const auto& [button, scene] : cases) {
        // The click leaves the menu, so each round has to start from it again.
        Open("MainScene");
        ASSERT_TRUE(driver.Click(button)) << button;
        driver.Step();
        EXPECT_EQ(driver.CurrentSceneName(), scene) << button;
    }
}

TEST_F(MainMenuTest, TabWalksForwardsAndShiftTabBackwards) {
    store.SetString(SettingsKeys::Lang, "en");
    Open("MainScene");
    // The disabled English button is passed over.
    const std::vector<std::string> order = {"playButton",  "multiplayerButton", "optionsButton",
                                            "rulesButton", "statisticsButton",  "esButton",
                                            "backButton"};
    for (const std::string& name : order) {
        Press(Key::Tab);
        EXPECT_EQ(Focused(), name);
    }
    // All seven stops have been visited, so the next Tab wraps to the first.
    Press(Key::Tab);
    EXPECT_EQ(Focused(), "playButton");
    // Focus is on playButton, the first stop, so the first Shift+Tab wraps to backButton, the
    // last. That is why the reversed list can be walked from its very start.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Press(Key::Tab, true);
        EXPECT_EQ(Focused(), *it);
    }
    EXPECT_EQ(driver.CurrentSceneName(), "MainScene");
}

TEST_F(MainMenuTest, UpAndDownStayInTheColumnOfButtonsAndEnterPresses) {
    store.SetString(SettingsKeys::Lang, "en");
    Open("MainScene");
    // The first Down has no focus to move from and lands on playButton. The repeated rulesButton
    // is the bottom edge: Down stays there, although Tab would go on to statisticsButton.
    for (const char* expected :
         {"playButton", "multiplayerButton", "optionsButton", "rulesButton", "rulesButton"}) {
        Press(Key::Down);
        EXPECT_EQ(Focused(), expected);
    }
    // Starts from rulesButton, so the first Up already reaches optionsButton; the repeated
    // playButton is the top edge.
    for (const char* expected :
         {"optionsButton", "multiplayerButton", "playButton", "playButton"}) {
        Press(Key::Up);
        EXPECT_EQ(Focused(), expected);
    }
    // Presses playButton, where the last Up left the focus.
    Press(Key::Enter);
    EXPECT_EQ(driver.CurrentSceneName(), "GameScene");
}

TEST_F(MainMenuTest, FirstStartDecidesLetterboxingFromTheWindowShape) {
    struct Case {
        Vec2i screen;
        bool letterbox;
    };
    // Width over height is 2.22 and 1.33 for the letterboxed windows, 1.78 and 2.11 for the
    // others. Both a very wide and a nearly square window are therefore letterboxed, and the upper
    // limit lies between 2.11 and 2.22.
    for (const Case c : {Case{{2400, 1080}, true}, Case{{1600, 1200}, true},
                         Case{{1920, 1080}, false}, Case{{2280, 1080}, false}}) {
        MemoryPreferenceStore fresh;
        HeadlessDriver d(c.screen);
        RegisterFrontendScenes(d.Registry(), {&fresh, nullptr});
        d.LoadScene("MainScene");
        d.Step();
        EXPECT_EQ(fresh.Saved().GetInt(SettingsKeys::InitConf, 0), 1);
        // Where no letterbox is needed the key stays absent; it is not written as 0.
        EXPECT_EQ(fresh.Saved().Has(SettingsKeys::AspectRatio), c.letterbox)
            << c.screen.x << "x" << c.screen.y;
        if (c.letterbox) {
            EXPECT_EQ(fresh.Saved().GetInt(SettingsKeys::AspectRatio, 0), 1);
        }
    }
}

TEST_F(MainMenuTest, FirstConfigurationRunsOnlyOnce) {
    // This shape gets a letterbox on a first start, so the missing AspectRatio key below can only
    // come from InitConf being 1 already.
    HeadlessDriver wide({2400, 1080});
    RegisterFrontendScenes(wide.Registry(), {&store, nullptr});
    // Stored beforehand so that choosing a first language does not add a write to the count.
    store.SetString(SettingsKeys::Lang, "en");
    store.SetInt(SettingsKeys::InitConf, 1);
    store.Save();
    const int writes = store.WriteCount();
    wide.LoadScene("MainScene");
    wide.Step(1.0f / 60.0f, 3);
    EXPECT_FALSE(store.HasKey(SettingsKeys::AspectRatio));
    EXPECT_EQ(store.WriteCount(), writes);
}

}  // namespace
