/*
 * Drives widgets with simulated mouse, touch and key input on a headless engine. Each fixture
 * registers a scene builder, loads the scene and steps one frame, so the widgets exist before a
 * test sends input. Presses, moves and keys are followed by a step, and the results are then read
 * from fixture members that the widget handlers write, or from widget state looked up by object
 * name. The first fixture covers hits, drags and a keyboard click, the second the focus order and
 * a covering widget that takes the focus away.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "backends/headless/HeadlessDriver.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace {

// A scene with one button at world (1, 1), 2 x 1 units, and a slider below it.
class WidgetInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Registering only stores the builder under its name; LoadScene below needs that name, and
        // the frame stepped after it comes before any test input.
        d.Registry().Register("Menu", [this](Scene& s) {
            ObjectTemplate tpl;
            tpl.name = "play";
            tpl.position = {1.0f, 1.0f, 0.0f};
            // The rectangle is relative to the position: x from 1 - 1 = 0 to 2 and y from 1 - 0.5
            // = 0.5 to 1.5 in world units.
            tpl.hitRect = Rect{-1.0f, -0.5f, 2.0f, 1.0f};
            tpl.widget = WidgetKind::Button;
            tpl.label = TextLabel{"Jugar"};
            GameObject& b = s.Instantiate(tpl);
            b.button->onClick = [this] { ++clicks; };

            GameObject& sl = s.CreateObject("speed");
            sl.position = {0.0f, -2.0f, 0.0f};
            // The track is 4 wide and centred on x = 0, so it runs from -2 to 2; the drag test
            // relies on this for its fractions.
            sl.SetHitSize(4.0f, 0.4f);
            Slider& slider = sl.GetSlider();
            slider.minValue = 0.0f;
            slider.maxValue = 1.0f;
            slider.onValueChanged = [this](float v) { lastSlider = v; };
        });
        d.LoadScene("Menu");
        d.Step();
    }
    HeadlessDriver d;
    int clicks = 0;
    // Starts outside the slider's 0 to 1 range, so a missing report cannot pass for a real value.
    float lastSlider = -1.0f;
};

TEST_F(WidgetInputTest, TapOnTheButtonClicksItOnce) {
    d.Tap({1.5f, 1.2f});
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetInputTest, TapsThatMustNotClick) {
    d.Tap({3.5f, 1.0f});  // outside the hit rectangle
    EXPECT_EQ(clicks, 0);

    // x = 4 is past the button's right edge at 2, so the press starts on it but the release does
    // not, and that must not count as a click.
    d.PointerDown({1.0f, 1.0f});  // pressed on it, released elsewhere
    d.Step();
    d.PointerUp({4.0f, 1.0f});
    d.Step();
    EXPECT_EQ(clicks, 0);

    // A disabled button must refuse both ways in: the tap through the pointer and Click by name,
    // which reports the refusal as false.
    d.Find("play")->button->interactable = false;
    d.Tap({1.0f, 1.0f});
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(d.Click("play"));

    // Made interactable again so that invisibility alone is what blocks the next tap and click.
    d.Find("play")->button->interactable = true;
    d.Find("play")->visible = false;
    d.Tap({1.0f, 1.0f});
    EXPECT_FALSE(d.Click("play"));
    EXPECT_EQ(clicks, 0);
}

TEST_F(WidgetInputTest, TouchReachesTheButtonLikeTheMouse) {
    d.TouchAt({1.0f, 1.0f}, TouchPhase::Began);
    // The step between Began and Ended makes the held state visible; the click is expected only
    // after the touch ends.
    d.Step();
    EXPECT_TRUE(d.Find("play")->button->pressed);
    d.TouchAt({1.0f, 1.0f}, TouchPhase::Ended);
    d.Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(d.Find("play")->button->pressed);
}

TEST_F(WidgetInputTest, DraggingTheSliderFollowsThePointer) {
    // (-1 + 2) / 4 = 0.25: pressing on the track already sets the value, before any move.
    d.PointerDown({-1.0f, -2.0f});  // a quarter of the track
    d.Step();
    EXPECT_NEAR(lastSlider, 0.25f, 1e-4f);
    d.PointerMove({1.0f, -2.0f});  // three quarters
    d.Step();
    EXPECT_NEAR(d.Find("speed")->slider->Value(), 0.75f, 1e-4f);
    EXPECT_NEAR(lastSlider, 0.75f, 1e-4f);
    // The release lies far to the right of the track, yet the value must stay at 0.75: letting go
    // does not drag the slider to the release point.
    d.PointerUp({9.0f, -2.0f});
    d.Step();
    EXPECT_NEAR(d.Find("speed")->slider->Value(), 0.75f, 1e-4f);
}

TEST_F(WidgetInputTest, KeyboardFocusAndEnterClick) {
    d.PressKey(Key::Tab);
    d.Step();
    EXPECT_TRUE(d.Find("play")->button->focused);
    d.PressKey(Key::Enter);
    d.Step(1.0f / 60.0f, 2);
    EXPECT_EQ(clicks, 1);
}

// Three buttons in a column and, over them when it shows, a veil without a handler carrying a
// button of its own: the shape of a modal dialog.
class FocusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        d.Registry().Register("Menu", [this](Scene& s) {
            for (const char* name : {"a", "b", "c"}) {
                GameObject& o = s.CreateObject(name);
                // The map's size serves as the row counter, giving y = 1, 0 and -1, so the entry
                // for this name must be added after this line. The cast to int keeps the
                // subtraction signed; in unsigned arithmetic 1 - 2 would wrap around.
                o.position = {0.0f, static_cast<float>(1 - static_cast<int>(clicks.size())), 0.0f};
                o.SetHitSize(2.0f, 0.8f);
                clicks[name] = 0;
                // Capturing the bare pointer is fine because it points to a string literal, which
                // outlives the loop and the scene.
                o.GetButton().onClick = [this, name] { ++clicks[name]; };
            }
            GameObject& veil = s.CreateObject("veil");
            veil.SetHitSize(20.0f, 20.0f);
            veil.sortingOrder = 5;
            // Called for its effect alone: the veil gets a button with no onClick, and Focused()
            // reads that button.
            veil.GetButton();
            GameObject& ok = s.CreateObject("ok");
            ok.position = {3.0f, 0.0f, 0.0f};
            ok.SetHitSize(1.0f, 0.8f);
            ok.sortingOrder = 6;
            // As a child of the veil the button shows and hides with it, so tests switch only the
            // veil's visibility.
            ok.parent = &veil;
            ok.GetButton().onClick = [this] { ++clicks["ok"]; };
            veil.visible = false;
        });
        d.LoadScene("Menu");
        d.Step();
    }
    // Shift goes down before the key so that both are held in the same frame. Two frames are
    // stepped, leaving one for the key to come up before the next press.
    void Press(Key key, bool shift = false) {
        if (shift) {
            d.PressKey(Key::Shift);
        }
        d.PressKey(key);
        d.Step(1.0f / 60.0f, 2);
    }
    // Returns the first focused name in this fixed order, or an empty string when none has the
    // focus. Every listed object must exist and have a button, since neither pointer is checked.
    std::string Focused() {
        for (const char* name : {"a", "b", "c", "veil", "ok"}) {
            if (d.Find(name)->button->focused) {
                return name;
            }
        }
        return "";
    }
    HeadlessDriver d;
    std::map<std::string, int> clicks;
};

TEST_F(FocusTest, ShiftTabWalksBackwards) {
    // With nothing focused, going backwards starts at the last button, c, and wraps from a to c
    // again; the forward Tab afterwards wraps from c to a.
    for (const char* expected : {"c", "b", "a", "c"}) {
        Press(Key::Tab, true);
        EXPECT_EQ(Focused(), expected);
    }
    Press(Key::Tab);
    EXPECT_EQ(Focused(), "a");
}

TEST_F(FocusTest, WidgetsUnderTheVeilTakeNoKeys) {
    Press(Key::Tab);
    Press(Key::Tab);
    ASSERT_EQ(Focused(), "b");
    d.Find("veil")->visible = true;
    d.Step();
    EXPECT_EQ(Focused(), "");
    // Neither the click keys nor the arrows may act on b while it is covered, although it had the
    // focus when the veil appeared.
    for (Key key : {Key::Enter, Key::Space, Key::Up, Key::Down}) {
        Press(key);
    }
    EXPECT_EQ(clicks["b"], 0);
    // Tab and Shift+Tab reach only the veil's button; the veil itself does nothing and is passed.
    for (bool shift : {false, true, false}) {
        Press(Key::Tab, shift);
        EXPECT_EQ(Focused(), "ok");
    }
    Press(Key::Enter);
    EXPECT_EQ(clicks["ok"], 1);
    EXPECT_EQ(clicks["a"] + clicks["b"] + clicks["c"], 0);

    // Once the veil goes, the focus left behind it is given back when nothing moved it.
    d.Find("veil")->visible = false;
    Press(Key::Tab);
    EXPECT_EQ(Focused(), "a");
    Press(Key::Tab);
    // No key is pressed while the veil shows this time, so b gets its focus back. In the round
    // before, Tab had moved the focus to ok, and the next Tab after hiding the veil started over
    // at a.
    d.Find("veil")->visible = true;
    d.Step();
    d.Find("veil")->visible = false;
    d.Step();
    EXPECT_EQ(Focused(), "b");
}

}  // namespace
