/*
 * Opens the options screen in a headless engine and checks both directions between its controls
 * and the settings store. Sliders save as soon as they are moved, while toggles change on screen
 * first and are saved by the next frame, so toggle tests step the driver before they read the
 * store. Many tests compare the store's write count before and after, to prove that looking at the
 * screen or moving the focus changes no setting. A missing key stands for a default and is left
 * missing until its control changes.
 */
#include <cmath>
#include <string>
#include <vector>

#include "FrontendSceneFixture.h"
#include "frontend/FrontendTexts.h"
#include "frontend/OptionsController.h"

namespace {

class OptionsTest : public FrontendSceneFixture {
  protected:
    // A store whose every setting the controls can show as it is.
    void StoreShowable() {
        // Flags are 0 or 1, exactly one of rank, suit and free is 1, and the deck size and joker
        // scheme have toggles of their own. Any other mix would be replaced on the first frame and
        // count as a write.
        store.SetString(SettingsKeys::Lang, "es");
        store.SetFloat(SettingsKeys::Velocity, 0.7f);
        store.SetFloat(SettingsKeys::Difficulty, 0.3f);
        store.SetFloat(SettingsKeys::CloseValue, 4.0f);
        store.SetInt(SettingsKeys::Sound, 1);
        store.SetInt(SettingsKeys::RankValue, 0);
        store.SetInt(SettingsKeys::SuitValue, 1);
        store.SetInt(SettingsKeys::FreeValue, 0);
        store.SetInt(SettingsKeys::MeldsValue, 0);
        store.SetInt(SettingsKeys::ColorValue, 1);
        store.SetInt(SettingsKeys::SixCardsValue, 0);
        store.SetInt(SettingsKeys::DeckSize, 40);
        store.SetInt(SettingsKeys::TypeJoker, 1);
        // Saved here so that callers can take the write count afterwards and see only what the
        // screen adds.
        store.Save();
    }
    // Needs an open scene with a slider of this name, as the result of Find is used directly.
    float SliderValue(std::string_view name) { return driver.Find(name)->GetSlider().Value(); }

    // One key press and the control it should lead to; the same name in from and to marks an edge
    // where the focus stays.
    struct FocusMove {
        const char* from;
        Key key;
        const char* to;
    };
    // Each move from a fresh screen: the focus lands where expected and no setting changes.
    void ExpectFocusMoves(const std::vector<FocusMove>& moves) {
        store.SetString(SettingsKeys::Lang, "en");
        for (const FocusMove& m : moves) {
            SCOPED_TRACE(std::string(m.from) + " -> " + m.to);
            // A new screen for each move keeps the focus left by one move from deciding the next.
            Open("OptionsScene");
            ASSERT_TRUE(TabTo(m.from));
            // Counted after TabTo, so only the tested key can add a write.
            const int writes = store.WriteCount();
            Press(m.key);
            EXPECT_EQ(Focused(), m.to);
            // A toggle changed by mistake is stored only on the next frame, so the count is read
            // after one.
            driver.Step();
            EXPECT_EQ(store.WriteCount(), writes);
        }
    }
};

TEST_F(OptionsTest, OpeningWritesNothingAndShowsTheStoredValues) {
    StoreShowable();
    const int writes = store.WriteCount();
    Open("OptionsScene");
    // Several frames run, because the toggles are compared with the store in each and a needless
    // write could come after the first.
    driver.Step(1.0f / 60.0f, 5);
    EXPECT_EQ(store.WriteCount(), writes);

    EXPECT_FLOAT_EQ(SliderValue("velocitySlider"), 0.7f);
    EXPECT_FLOAT_EQ(SliderValue("difficultySlider"), 0.3f);
    EXPECT_FLOAT_EQ(SliderValue("closeSlider"), 4.0f);
    EXPECT_EQ(driver.TextOf("textDifficulty"), "Muy difícil");
    // The closing limit is shown with its word for a limit below 5; at 5 the word differs, as the
    // default screen shows.
    EXPECT_EQ(driver.TextOf("closeValueText"), "4   inclusive");
    EXPECT_TRUE(ToggleOn("suitToggle"));
    EXPECT_FALSE(ToggleOn("rankToggle"));
    EXPECT_TRUE(ToggleOn("toggle40"));
    EXPECT_FALSE(ToggleOn("toggle48"));
    EXPECT_TRUE(ToggleOn("asJokerToggle"));
    EXPECT_FALSE(ToggleOn("nojokersToggle"));
    EXPECT_FALSE(ToggleOn("jokersToggle"));
    EXPECT_FALSE(ToggleOn("meldsToggle"));
    EXPECT_FALSE(ToggleOn("sixCardsToggle"));
}

TEST_F(OptionsTest, EmptyStoreShowsTheDefaultsWithoutWriting) {
    store.SetString(SettingsKeys::Lang, "en");
    // Counted after the language is set, so that this write is left out.
    const int writes = store.WriteCount();
    Open("OptionsScene");
    driver.Step();
    EXPECT_EQ(store.WriteCount(), writes);
    EXPECT_FLOAT_EQ(SliderValue("velocitySlider"), 0.5f);
    EXPECT_EQ(driver.TextOf("textDifficulty"), "Normal");
    EXPECT_EQ(driver.TextOf("closeValueText"), "5   included");
    // One toggle from each group of choices, plus the single flags that are on when nothing is
    // stored.
    for (const char* on : {"soundToggle", "rankToggle", "meldsToggle", "colorToggle",
                           "sixCardsToggle", "toggle48", "jokersToggle"}) {
        EXPECT_TRUE(ToggleOn(on)) << on;
    }
}

TEST_F(OptionsTest, SlidersWriteThroughAndRelabel) {
    store.SetString(SettingsKeys::Lang, "es");
    Open("OptionsScene");
    // The checked names fit the value times ten cut to a whole number: 0.25 gives 2, Difícil; 0.1
    // gives 1, Normal; 0.45 gives 4, Extrema; 0.55 gives 5, Maestro; and 0 is Básica.
    ASSERT_TRUE(driver.SetSlider("difficultySlider", 0.25f));
    EXPECT_EQ(driver.TextOf("textDifficulty"), "Difícil");
    ASSERT_TRUE(driver.SetSlider("difficultySlider", 0.1f));
    // Read without a step in between: a slider saves within the change itself, unlike a toggle.
    EXPECT_FLOAT_EQ(store.Saved().GetFloat(SettingsKeys::Difficulty, -1.0f), 0.1f);
    EXPECT_EQ(driver.TextOf("textDifficulty"), "Normal");
    ASSERT_TRUE(driver.SetSlider("difficultySlider", 0.45f));
    EXPECT_EQ(driver.TextOf("textDifficulty"), "Extrema");
    ASSERT_TRUE(driver.SetSlider("difficultySlider", 0.55f));
    EXPECT_EQ(driver.TextOf("textDifficulty"), "Maestro");
    ASSERT_TRUE(driver.SetSlider("difficultySlider", 1.0f));  // the end of the range
    EXPECT_EQ(driver.TextOf("textDifficulty"), "Maestro");
    ASSERT_TRUE(driver.SetSlider("difficultySlider", 0.0f));
    EXPECT_EQ(driver.TextOf("textDifficulty"), "Básica");

    ASSERT_TRUE(driver.SetSlider("closeSlider", 3.0f));
    EXPECT_FLOAT_EQ(store.Saved().GetFloat(SettingsKeys::CloseValue, -1.0f), 3.0f);
    EXPECT_EQ(driver.TextOf("closeValueText"), "3   inclusive");

    ASSERT_TRUE(driver.SetSlider("velocitySlider", 0.9f));
    EXPECT_FLOAT_EQ(store.Saved().GetFloat(SettingsKeys::Velocity, -1.0f), 0.9f);
    ExpectSaved();
}

TEST_F(OptionsTest, SliderRangesGiveWhatTheMatchExpects) {
    store.SetString(SettingsKeys::Lang, "en");
    Open("OptionsScene");
    const auto& c = Controller<OptionsController>("OptionsController");
    const Slider& difficulty = c.difficultySlider->GetSlider();
    EXPECT_EQ(static_cast<int>(std::trunc(difficulty.minValue * 10.0f)), 0);
    // The top of the range must lie from 0.5 up to but not including 0.6, so that the highest step
    // can be reached and none beyond it.
    EXPECT_EQ(static_cast<int>(std::trunc(difficulty.maxValue * 10.0f)), 5);  // Maestro
    EXPECT_LT(c.velocitySlider->GetSlider().maxValue, 1.15f);
    EXPECT_GT(c.velocitySlider->GetSlider().minValue, 0.0f);
    // Whole numbers from 3 to 5 leave just three positions: 3, 4 and 5.
    EXPECT_TRUE(c.closeSlider->GetSlider().wholeNumbers);
    EXPECT_FLOAT_EQ(c.closeSlider->GetSlider().minValue, 3.0f);
    EXPECT_FLOAT_EQ(c.closeSlider->GetSlider().maxValue, 5.0f);
}

TEST_F(OptionsTest, EachFlagToggleIsWrittenOnTheNextFrame) {
    const std::pair<const char*, std::string_view> flags[] = {
        {"soundToggle", SettingsKeys::Sound},
        {"meldsToggle", SettingsKeys::MeldsValue},
        {"colorToggle", SettingsKeys::ColorValue},
        {"sixCardsToggle", SettingsKeys::SixCardsValue},
    };
    store.SetString(SettingsKeys::Lang, "en");
    Open("OptionsScene");
    for (const auto& [toggle, key] : flags) {
        // These flags show on while their keys are missing, so turning them off is the first real
        // change; turning them on first would alter nothing.
        ASSERT_TRUE(driver.SetToggle(toggle, false)) << toggle;
        // The fallback -1 tells a missing key from a stored 0, which shows that the write waits
        // for the frame.
        EXPECT_EQ(store.GetInt(key, -1), -1) << "written before the frame: " << toggle;
        driver.Step();
        EXPECT_EQ(store.Saved().GetInt(key, -1), 0) << toggle;
        ASSERT_TRUE(driver.SetToggle(toggle, true)) << toggle;
        driver.Step();
        EXPECT_EQ(store.Saved().GetInt(key, -1), 1) << toggle;
    }
    ExpectSaved();
}

TEST_F(OptionsTest, AccessibilityTogglesStartOffAndWriteTheirOwnKeys) {
    const std::pair<const char*, std::string_view> flags[] = {
        {"suitMarksToggle", SettingsKeys::SuitMarksValue},
        {"largeTextToggle", SettingsKeys::LargeTextValue},
        {"reducedMotionToggle", SettingsKeys::ReducedMotionValue},
        {"confirmDiscardToggle", SettingsKeys::ConfirmDiscardValue},
    };
    store.SetString(SettingsKeys::Lang, "en");
    const int writes = store.WriteCount();
    Open("OptionsScene");
    driver.Step();
    // Off is how a missing key shows for these four, so opening the screen has nothing to write.
    EXPECT_EQ(store.WriteCount(), writes);
    for (const auto& [toggle, key] : flags) {
        EXPECT_FALSE(ToggleOn(toggle)) << toggle;
    }
    for (const auto& [toggle, key] : flags) {
        ASSERT_TRUE(driver.SetToggle(toggle, true)) << toggle;
        driver.Step();
        // Stored under its own key; a mix-up between keys would leave this one at -1.
        EXPECT_EQ(store.Saved().GetInt(key, -1), 1) << toggle;
        // The other settings are left as they were.
        EXPECT_EQ(store.Saved().GetInt(SettingsKeys::Sound, -1), -1) << toggle;
    }
    // Shown on when the screen opens again; one turned off writes 0.
    Open("OptionsScene");
    // The new screen has only the store to read from, so this proves the values survive closing
    // it.
    for (const auto& [toggle, key] : flags) {
        EXPECT_TRUE(ToggleOn(toggle)) << toggle;
    }
    ASSERT_TRUE(driver.SetToggle("reducedMotionToggle", false));
    driver.Step();
    EXPECT_EQ(store.Saved().GetInt(SettingsKeys::ReducedMotionValue, -1), 0);
    EXPECT_EQ(store.Saved().GetInt(SettingsKeys::SuitMarksValue, -1), 1);
}

TEST_F(OptionsTest, KeyboardReachesAndChangesTheControls) {
    store.SetString(SettingsKeys::Lang, "en");
    Open("OptionsScene");
    // The first control is the velocity slider; Right moves it one step.
    driver.PressKey(Key::Tab);
    driver.Step(1.0f / 60.0f, 2);
    ASSERT_TRUE(driver.Find("velocitySlider")->slider->focused);
    driver.PressKey(Key::Right);
    driver.Step(1.0f / 60.0f, 2);
    EXPECT_GT(store.Saved().GetFloat(SettingsKeys::Velocity, 0.0f), 0.5f);
    // Down walks on to the sound toggle; Space turns it off and the next frame stores it.
    for (int i = 0; i < 3 && !driver.Find("soundToggle")->toggle->focused; ++i) {
        driver.PressKey(Key::Down);
        driver.Step(1.0f / 60.0f, 2);
    }
    ASSERT_TRUE(driver.Find("soundToggle")->toggle->focused);
    driver.PressKey(Key::Space);
    driver.Step(1.0f / 60.0f, 2);
    EXPECT_EQ(store.Saved().GetInt(SettingsKeys::Sound, -1), 0);
}

TEST_F(OptionsTest, LeftAndRightMoveWithinAGroupOfToggles) {
    // A row does not wrap: Right on toggle48 and Left on toggle40 stay put. soundToggle is alone
    // in its row, so Right has nowhere to go.
    ExpectFocusMoves({
        {"toggle40", Key::Right, "toggle48"},
        {"toggle48", Key::Right, "toggle48"},
        {"toggle48", Key::Left, "toggle40"},
        {"toggle40", Key::Left, "toggle40"},
        {"nojokersToggle", Key::Right, "asJokerToggle"},
        {"asJokerToggle", Key::Right, "jokersToggle"},
        {"jokersToggle", Key::Left, "asJokerToggle"},
        {"rankToggle", Key::Right, "suitToggle"},
        {"freeToggle", Key::Left, "suitToggle"},
        {"soundToggle", Key::Right, "soundToggle"},
    });
}

TEST_F(OptionsTest, UpAndDownMoveWithinAColumn) {
    // Rows of different length meet here: from the two deck toggles Down leads into the three
    // joker toggles, and jokersToggle goes up to toggle48. Moves that would leave the screen, such
    // as Down from privacyButton, keep the focus. Sliders are tried with Up and Down only, because
    // Right changes a slider's value.
    ExpectFocusMoves({
        {"velocitySlider", Key::Down, "difficultySlider"},
        {"closeSlider", Key::Down, "soundToggle"},
        {"soundToggle", Key::Up, "closeSlider"},
        {"sixCardsToggle", Key::Down, "suitMarksToggle"},
        {"largeTextToggle", Key::Down, "privacyButton"},
        {"largeTextToggle", Key::Up, "sixCardsToggle"},
        {"toggle48", Key::Down, "asJokerToggle"},
        {"asJokerToggle", Key::Down, "suitToggle"},
        {"jokersToggle", Key::Up, "toggle48"},
        {"freeToggle", Key::Down, "meldsToggle"},
        {"meldsToggle", Key::Up, "rankToggle"},
        {"colorToggle", Key::Down, "reducedMotionToggle"},
        {"confirmDiscardToggle", Key::Up, "colorToggle"},
        {"velocitySlider", Key::Up, "backButton"},
        {"toggle40", Key::Up, "toggle40"},
        {"privacyButton", Key::Down, "privacyButton"},
    });
}

TEST_F(OptionsTest, OrderingIsOneChoiceOfThree) {
    store.SetString(SettingsKeys::Lang, "en");
    Open("OptionsScene");
    ASSERT_TRUE(driver.SetToggle("freeToggle", true));
    // The group turns the other toggle off at once; the store learns of both changes in the step
    // that follows.
    EXPECT_FALSE(ToggleOn("rankToggle"));
    driver.Step();
    EXPECT_EQ(store.Saved().GetInt(SettingsKeys::FreeValue, -1), 1);
    // Written although its key was missing, because rank shows on by default and so going off is a
    // change.
    EXPECT_EQ(store.Saved().GetInt(SettingsKeys::RankValue, -1), 0);
    EXPECT_FALSE(store.HasKey(SettingsKeys::SuitValue));  // it was 0 and stays 0

    ASSERT_TRUE(driver.SetToggle("suitToggle", true));
    driver.Step();
    // Moving on from free writes suit as 1 and free as 0, so exactly one of the three stays at 1.
    EXPECT_EQ(store.GetInt(SettingsKeys::SuitValue, -1), 1);
    EXPECT_EQ(store.GetInt(SettingsKeys::FreeValue, -1), 0);
    EXPECT_EQ(store.GetInt(SettingsKeys::RankValue, -1), 0);
}

TEST_F(OptionsTest, DeckAndJokerGroupsWriteTheirValue) {
    store.SetString(SettingsKeys::Lang, "en");
    Open("OptionsScene");
    ASSERT_TRUE(driver.SetToggle("toggle40", true));
    EXPECT_FALSE(ToggleOn("toggle48"));
    driver.Step();
    EXPECT_EQ(store.Saved().GetInt(SettingsKeys::DeckSize, -1), 40);

    // jokersToggle comes last because it is already on by default; by then another scheme is
    // chosen and turning it on is a real change.
    const std::pair<const char*, int> schemes[] = {
        {"nojokersToggle", 0}, {"asJokerToggle", 1}, {"jokersToggle", 2}};
    for (const auto& [toggle, scheme] : schemes) {
        ASSERT_TRUE(driver.SetToggle(toggle, true)) << toggle;
        driver.Step();
        EXPECT_EQ(store.Saved().GetInt(SettingsKeys::TypeJoker, -1), scheme) << toggle;
    }
    // The player cannot switch the chosen toggle of a group off.
    driver.Click("jokersToggle");
    EXPECT_TRUE(ToggleOn("jokersToggle"));
}

TEST_F(OptionsTest, ValuesNoControlShowsAreReplacedOnTheFirstFrame) {
    store.SetString(SettingsKeys::Lang, "en");
    // None of these can be shown as stored: 44 becomes 48, joker scheme -1 becomes 2, and sound 2
    // is not 1, so it shows off and becomes 0. With rank and suit both 1, rank wins and suit
    // becomes 0.
    store.SetInt(SettingsKeys::DeckSize, 44);
    store.SetInt(SettingsKeys::TypeJoker, -1);
    store.SetInt(SettingsKeys::Sound, 2);
    store.SetInt(SettingsKeys::RankValue, 1);
    store.SetInt(SettingsKeys::SuitValue, 1);
    store.Save();
    Open("OptionsScene");
    EXPECT_TRUE(ToggleOn("toggle48"));
    EXPECT_TRUE(ToggleOn("jokersToggle"));
    EXPECT_FALSE(ToggleOn("soundToggle"));
    EXPECT_TRUE(ToggleOn("rankToggle"));
    EXPECT_FALSE(ToggleOn("suitToggle"));
    // Checked straight after Open, which must therefore have run the first frame already.
    const auto& saved = store.Saved();
    EXPECT_EQ(saved.GetInt(SettingsKeys::DeckSize, -1), 48);
    // The fallback is -9 because -1 is the value stored before; a missing key and an unreplaced
    // one would otherwise look alike.
    EXPECT_EQ(saved.GetInt(SettingsKeys::TypeJoker, -9), 2);
    EXPECT_EQ(saved.GetInt(SettingsKeys::Sound, -1), 0);
    EXPECT_EQ(saved.GetInt(SettingsKeys::SuitValue, -1), 0);
    EXPECT_EQ(saved.GetInt(SettingsKeys::RankValue, -1), 1);
    // Once replaced, later frames write nothing more.
    const int writes = store.WriteCount();
    driver.Step(1.0f / 60.0f, 3);
    EXPECT_EQ(store.WriteCount(), writes);
}

TEST_F(OptionsTest, AllJokerTogglesOffLeavesTheSchemeAlone) {
    store.SetString(SettingsKeys::Lang, "en");
    store.SetInt(SettingsKeys::TypeJoker, 1);
    store.Save();
    Open("OptionsScene");
    // Set on the toggle itself, because a player's click cannot turn off the chosen toggle of a
    // group.
    driver.Find("asJokerToggle")->GetToggle().SetIsOn(false);
    ASSERT_FALSE(ToggleOn("nojokersToggle") || ToggleOn("asJokerToggle") ||
                 ToggleOn("jokersToggle"));
    const int writes = store.WriteCount();
    // With no toggle on there is no scheme to store, so several frames must pass without a write
    // and the 1 must remain.
    driver.Step(1.0f / 60.0f, 3);
    EXPECT_EQ(store.WriteCount(), writes);
    EXPECT_EQ(store.GetInt(SettingsKeys::TypeJoker, -1), 1);
}

TEST_F(OptionsTest, CaptionsFollowTheLanguage) {
    for (bool spanish : {false, true}) {
        store.SetString(SettingsKeys::Lang, spanish ? "es" : "en");
        Open("OptionsScene");
        // Fetched again after each Open, since the controller belongs to the scene just loaded.
        const auto& c = Controller<OptionsController>("OptionsController");
        const auto& expected = FrontendTexts::OptionCaptions(spanish);
        for (int i = 0; i < FrontendTexts::kCaptionCount; ++i) {
            // Stops the test before the next line would use a missing caption object.
            ASSERT_NE(c.options_text[i], nullptr) << i;
            EXPECT_EQ(c.options_text[i]->Label().text, expected[i]) << i;
        }
        const auto& access = FrontendTexts::AccessCaptions(spanish);
        // The order has to match that of AccessCaptions, because caption and toggle are paired by
        // index.
        GameObject* toggles[] = {c.suitMarksToggle, c.largeTextToggle, c.reducedMotionToggle,
                                 c.confirmDiscardToggle};
        for (int i = 0; i < FrontendTexts::kAccessCaptionCount; ++i) {
            EXPECT_EQ(toggles[i]->label->text, access[static_cast<std::size_t>(i)]) << i;
        }
    }
}

TEST_F(OptionsTest, PrivacyButtonOpensTheConfiguredAddress) {
    store.SetString(SettingsKeys::Lang, "en");
    Open("OptionsScene");
    EXPECT_EQ(driver.TextOf("privacyButton"), "Privacy policy");
    ASSERT_TRUE(driver.Click("privacyButton"));
    // A fatal check, so that the first entry is never read from an empty list.
    ASSERT_EQ(driver.Backend().OpenedUrls().size(), 1u);
    EXPECT_EQ(driver.Backend().OpenedUrls()[0], "https://privacy.test/tolvena");
}

TEST_F(OptionsTest, StoredSliderValuesOutsideTheRangeAreNotRewritten) {
    store.SetString(SettingsKeys::Lang, "en");
    // Just under the slider's lowest value of 3, while 7 for the velocity is far above its range.
    store.SetFloat(SettingsKeys::CloseValue, 2.9f);
    store.SetFloat(SettingsKeys::Velocity, 7.0f);
    store.Save();
    const int writes = store.WriteCount();
    Open("OptionsScene");
    // Unlike toggles, sliders are not compared with the store on each frame, so a value out of
    // range stays until the player moves the slider.
    EXPECT_EQ(store.WriteCount(), writes);
    EXPECT_FLOAT_EQ(store.GetFloat(SettingsKeys::CloseValue, 0.0f), 2.9f);
    // The label follows the slider, which stops at 3, and not the stored 2.9.
    EXPECT_EQ(driver.TextOf("closeValueText"), "3   included");
}

}  // namespace
