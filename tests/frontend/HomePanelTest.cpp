/*
 * Runs the dialog that asks before leaving a scene through a headless engine, with no real window
 * or input. A test stores the language, opens a scene, then clicks, taps or presses keys and reads
 * back visibility, focus, scene name and store writes. After a click on Yes the driver is stepped
 * before the scene name is read, because the change of scene takes effect in a frame. The first
 * fixture covers going back to the main menu, the second the same dialog asking on the main menu
 * before the game ends.
 */
#include "FrontendSceneFixture.h"
#include "frontend/HomePanel.h"

#include <string>
#include <utility>
#include <vector>

namespace {

class HomePanelTest : public FrontendSceneFixture {
  protected:
    // Compares each part with panelImage, so a dialog shown only in part is reported even where
    // the caller's own check passes. ADD_FAILURE does not stop the test: with the panel hidden and
    // noButton visible, one failure is recorded and false is still returned.
    bool DialogShown() {
        for (const char* part : {"panelImage", "yesButton", "noButton", "textPanel"}) {
            if (driver.IsVisible(part) != driver.IsVisible("panelImage")) {
                ADD_FAILURE() << part << " differs from the panel";
            }
        }
        return driver.IsVisible("panelImage");
    }
};

TEST_F(HomePanelTest, MenuButtonAsksAndNoCloses) {
    store.SetString(SettingsKeys::Lang, "es");
    Open("OptionsScene");
    EXPECT_FALSE(DialogShown());
    // Read while the dialog is hidden, so its texts must be set when the scene opens and not when
    // the dialog appears.
    EXPECT_EQ(driver.TextOf("textPanel"), "¿Salir?");
    ASSERT_TRUE(driver.Click("backButton"));
    EXPECT_TRUE(DialogShown());
    ASSERT_TRUE(driver.Click("noButton"));
    EXPECT_FALSE(DialogShown());
    // Gives a change of scene one frame to happen; without it the name check would pass even if No
    // had asked for one.
    driver.Step();
    EXPECT_EQ(driver.CurrentSceneName(), "OptionsScene");
}

TEST_F(HomePanelTest, YesGoesBackToTheMainMenu) {
    store.SetString(SettingsKeys::Lang, "en");
    Open("RulesScene");
    EXPECT_EQ(driver.TextOf("yesButton"), "Yes");
    EXPECT_EQ(driver.TextOf("noButton"), "No");
    EXPECT_EQ(driver.TextOf("textPanel"), "Quit?");
    ASSERT_TRUE(driver.Click("backButton"));
    ASSERT_TRUE(driver.Click("yesButton"));
    driver.Step();
    EXPECT_EQ(driver.CurrentSceneName(), "MainScene");
}

TEST_F(HomePanelTest, EscapeOpensAndEscapeAgainCloses) {
    store.SetString(SettingsKeys::Lang, "en");
    Open("OptionsScene");
    driver.PressKey(Key::Escape);
    // The key press is handled in a frame, so two frames run before the dialog is looked at.
    driver.Step(1.0f / 60.0f, 2);
    EXPECT_TRUE(DialogShown());
    driver.PressKey(Key::Escape);
    driver.Step(1.0f / 60.0f, 2);
    EXPECT_FALSE(DialogShown());
}

TEST_F(HomePanelTest, ClicksBesideTheDialogReachNothingUnderIt) {
    store.SetString(SettingsKeys::Lang, "en");
    Open("OptionsScene");
    // Taken before the dialog opens, so that the same point can be tapped once with the dialog
    // over it and once without.
    const Vec2 sound = driver.Find("soundToggle")->position.xy();
    ASSERT_TRUE(driver.Click("backButton"));
    driver.Tap(sound);
    driver.Step();
    EXPECT_TRUE(ToggleOn("soundToggle"));
    // No key at all proves that nothing was written; the toggle shows on merely by default.
    EXPECT_FALSE(store.HasKey(SettingsKeys::Sound));
    EXPECT_TRUE(DialogShown());

    ASSERT_TRUE(driver.Click("noButton"));
    driver.Tap(sound);
    driver.Step();
    // The same tap now works, which proves that the point does lie on the toggle and that the
    // dialog stopped the first tap.
    EXPECT_FALSE(ToggleOn("soundToggle"));
    EXPECT_EQ(store.GetInt(SettingsKeys::Sound, -1), 0);
}

// Every control of the options screen as it shows.
std::string OptionControls(HeadlessDriver& driver) {
    // Gives text such as "soundToggle=on velocitySlider=0.500000 " in the scene's object order, so
    // comparing two strings finds a change in any toggle or slider. std::to_string keeps six
    // decimals, so a smaller difference would go unseen.
    std::string out;
    for (const auto& o : driver.GetEngine().CurrentScene()->Objects()) {
        if (o->toggle) {
            out += o->name + (o->toggle->IsOn() ? "=on " : "=off ");
        } else if (o->slider) {
            out += o->name + "=" + std::to_string(o->slider->Value()) + " ";
        }
    }
    return out;
}

TEST_F(HomePanelTest, KeysWithTheDialogOpenReachNothingBehindIt) {
    struct Case {
        const char* what;
        std::vector<std::pair<Key, bool>> keys;  // key, with Shift
        // Whether the keys are expected to dismiss the dialog; cases that leave it out expect it
        // to stay open.
        bool closes = false;
    };
    const Case cases[] = {
        {"Tab", {{Key::Tab, false}, {Key::Tab, false}, {Key::Tab, false}}},
        {"Shift+Tab", {{Key::Tab, true}, {Key::Tab, true}, {Key::Tab, true}}},
        {"Space", {{Key::Space, false}}},
        {"Enter", {{Key::Enter, false}}},
        {"arrows", {{Key::Left, false}, {Key::Right, false}, {Key::Up, false}, {Key::Down, false}}},
        {"Tab, then Space presses No", {{Key::Tab, false}, {Key::Space, false}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.SetString(SettingsKeys::Lang, "en");
        Open("OptionsScene");
        // Focus starts on a toggle behind the dialog, so a Space or Enter that got through would
        // have something to change.
        ASSERT_TRUE(TabTo("sixCardsToggle"));
        Press(Key::Escape);
        ASSERT_TRUE(DialogShown());
        EXPECT_EQ(Focused(), "");  // the control behind lost the focus
        const std::string controls = OptionControls(driver);
        // Both snapshots are taken with the dialog already open, so only the keys of the case can
        // make a difference.
        const int writes = store.WriteCount();

        for (const auto& [key, shift] : c.keys) {
            Press(key, shift);
            const std::string focused = Focused();
            EXPECT_TRUE(focused.empty() || focused == "yesButton" || focused == "noButton")
                << focused;
        }
        // Toggles are stored on the frame after they change, so a leaked key would show in the
        // write count only after this step.
        driver.Step();
        EXPECT_EQ(DialogShown(), !c.closes);
        EXPECT_EQ(OptionControls(driver), controls);
        EXPECT_EQ(store.WriteCount(), writes);
        EXPECT_EQ(driver.CurrentSceneName(), "OptionsScene");
    }
}

TEST_F(HomePanelTest, EscapeClosesTheDialogAndGivesTheFocusBack) {
    store.SetString(SettingsKeys::Lang, "en");
    Open("OptionsScene");
    ASSERT_TRUE(TabTo("sixCardsToggle"));
    const int writes = store.WriteCount();
    Press(Key::Escape);
    ASSERT_TRUE(DialogShown());
    Press(Key::Escape);
    EXPECT_FALSE(DialogShown());
    EXPECT_EQ(Focused(), "sixCardsToggle");
    EXPECT_EQ(store.WriteCount(), writes);
}

TEST_F(HomePanelTest, TabInTheDialogStartsOnNoAndStaysInIt) {
    store.SetString(SettingsKeys::Lang, "en");
    Open("OptionsScene");
    ASSERT_TRUE(driver.Click("backButton"));
    // The dialog holds two stops, so the third Tab wraps from Yes back to No.
    for (const char* expected : {"noButton", "yesButton", "noButton"}) {
        Press(Key::Tab);
        EXPECT_EQ(Focused(), expected);
    }
    // Going backwards from No wraps to Yes, which Enter then presses.
    Press(Key::Tab, true);
    EXPECT_EQ(Focused(), "yesButton");
    Press(Key::Enter);
    driver.Step();
    EXPECT_EQ(driver.CurrentSceneName(), "MainScene");
}

TEST_F(HomePanelTest, TheVeilCoversWhatTheCameraSeesAndNoMore) {
    store.SetString(SettingsKeys::Lang, "en");
    Open("OptionsScene");
    ASSERT_TRUE(driver.Click("backButton"));
    driver.Step();
    const GameObject* veil = driver.Find("homeVeil");
    ASSERT_NE(veil, nullptr);
    // 6.4 is twice the half height of 3.2 used further down.
    EXPECT_GE(veil->size.x, 11.36f);
    EXPECT_GE(veil->size.y, 6.4f);
    EXPECT_LT(veil->size.x, 12.0f);  // a texture for the screen, not for a far larger area
    EXPECT_LT(veil->size.y, 7.0f);
    // A wider window while it shows: the veil follows.
    driver.Resize({2400, 1080});
    driver.Step(1.0f / 60.0f, 2);
    // 2 x 3.2 x 2400 / 1080 is about 14.22, a half width of 7.11. The point at x = 6.9 lies within
    // that, but beyond the 6.0 that a centred veil under 12 wide could reach before the resize.
    EXPECT_GE(veil->size.x, 2.0f * 3.2f * 2400.0f / 1080.0f);
    EXPECT_TRUE(veil->HitTest({6.9f, 3.0f}));
}

TEST_F(HomePanelTest, OneCallAddsTheDialogToAnyScene) {
    // Must be registered before Open asks for the scene by this name.
    driver.Registry().Register("GameScene", [this](Scene& s) {
        s.CreateObject("table");
        HomePanel::AddTo(s, store);
    });
    store.SetString(SettingsKeys::Lang, "en");
    Open("GameScene");
    auto& panel = Controller<HomePanel>("HomePanel");
    EXPECT_FALSE(panel.IsShown());
    ASSERT_TRUE(driver.Click("backButton"));
    EXPECT_TRUE(panel.IsShown());
    ASSERT_TRUE(driver.Click("yesButton"));
    driver.Step();
    EXPECT_EQ(driver.CurrentSceneName(), "MainScene");
}

}  // namespace

namespace {

class QuitGameTest : public FrontendSceneFixture {};

TEST_F(QuitGameTest, TheMainMenuAsksBeforeEndingTheGame) {
    store.SetString(SettingsKeys::Lang, "es");
    Open("MainScene");
    EXPECT_EQ(driver.TextOf("backButton"), "Salir");
    driver.PressKey(Key::Escape);
    driver.Step(1.0f / 60.0f, 2);
    ASSERT_TRUE(driver.IsVisible("panelImage"));
    EXPECT_EQ(driver.TextOf("textPanel"), "¿Salir del juego?");
    ASSERT_TRUE(driver.Click("noButton"));
    // No must leave the request unset, or the later check after Yes would prove nothing.
    EXPECT_FALSE(driver.GetEngine().QuitRequested());

    // The dialog follows the menu's language buttons.
    ASSERT_TRUE(driver.Click("enButton"));
    EXPECT_EQ(driver.TextOf("backButton"), "Quit");
    // Checked right after the click with no frame between, so the hidden dialog is relabelled as
    // part of the click.
    EXPECT_EQ(driver.TextOf("textPanel"), "Quit the game?");
    EXPECT_EQ(driver.TextOf("yesButton"), "Yes");
    ASSERT_TRUE(driver.Click("backButton"));
    ASSERT_TRUE(driver.Click("yesButton"));
    // The request to quit is visible at once, without the step that a change of scene needs.
    EXPECT_TRUE(driver.GetEngine().QuitRequested());
}

}  // namespace
