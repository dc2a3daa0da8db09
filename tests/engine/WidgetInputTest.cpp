#include <gtest/gtest.h>

#include "backends/headless/HeadlessDriver.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace {

// A scene with one button at world (1, 1), 2 x 1 units, and a slider below it.
class WidgetInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        d.Registry().Register("Menu", [this](Scene& s) {
            ObjectTemplate tpl;
            tpl.name = "play";
            tpl.position = {1.0f, 1.0f, 0.0f};
            tpl.hitRect = Rect{-1.0f, -0.5f, 2.0f, 1.0f};
            tpl.widget = WidgetKind::Button;
            tpl.label = TextLabel{"Jugar"};
            GameObject& b = s.Instantiate(tpl);
            b.button->onClick = [this] { ++clicks; };

            GameObject& sl = s.CreateObject("speed");
            sl.position = {0.0f, -2.0f, 0.0f};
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
    float lastSlider = -1.0f;
};

TEST_F(WidgetInputTest, TapOnTheButtonClicksItOnce) {
    d.Tap({1.5f, 1.2f});
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetInputTest, TapsThatMustNotClick) {
    d.Tap({3.5f, 1.0f});  // outside the hit rectangle
    EXPECT_EQ(clicks, 0);

    d.PointerDown({1.0f, 1.0f});  // pressed on it, released elsewhere
    d.Step();
    d.PointerUp({4.0f, 1.0f});
    d.Step();
    EXPECT_EQ(clicks, 0);

    d.Find("play")->button->interactable = false;
    d.Tap({1.0f, 1.0f});
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(d.Click("play"));

    d.Find("play")->button->interactable = true;
    d.Find("play")->visible = false;
    d.Tap({1.0f, 1.0f});
    EXPECT_FALSE(d.Click("play"));
    EXPECT_EQ(clicks, 0);
}

TEST_F(WidgetInputTest, TouchReachesTheButtonLikeTheMouse) {
    d.TouchAt({1.0f, 1.0f}, TouchPhase::Began);
    d.Step();
    EXPECT_TRUE(d.Find("play")->button->pressed);
    d.TouchAt({1.0f, 1.0f}, TouchPhase::Ended);
    d.Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(d.Find("play")->button->pressed);
}

TEST_F(WidgetInputTest, DraggingTheSliderFollowsThePointer) {
    d.PointerDown({-1.0f, -2.0f});  // a quarter of the track
    d.Step();
    EXPECT_NEAR(lastSlider, 0.25f, 1e-4f);
    d.PointerMove({1.0f, -2.0f});  // three quarters
    d.Step();
    EXPECT_NEAR(d.Find("speed")->slider->Value(), 0.75f, 1e-4f);
    EXPECT_NEAR(lastSlider, 0.75f, 1e-4f);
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

}  // namespace
