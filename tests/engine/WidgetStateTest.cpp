/*
 * Checks the widget state classes directly, without a scene or an engine. Most tests attach a
 * handler that appends to a list, make a series of changes and compare the whole list, which pins
 * down the order of reports as well as the changes that must stay silent.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/InputField.h"
#include "platform/NamedAnimation.h"
#include "platform/Slider.h"
#include "platform/Sprite.h"
#include "platform/Toggle.h"
#include "platform/ToggleGroup.h"

namespace {

TEST(SliderTest, ValuesAreClampedRoundedAndReportedOnlyOnChange) {
    Slider s;
    s.minValue = 3.0f;
    s.maxValue = 5.0f;
    s.wholeNumbers = true;
    std::vector<float> seen;
    s.onValueChanged = [&](float v) { seen.push_back(v); };
    // With limits 3 and 5, 4.4 rounds to 4, 9 is cut to 5 and -1 is raised to 3. The normalized
    // 0.5 maps to 3 + 0.5 * 2 = 4, which differs from 3 and is reported.
    s.SetValue(4.4f);
    s.SetValue(4.2f);  // rounds to 4 again: no report
    s.SetValue(9.0f);
    s.SetValue(-1.0f);
    s.SetNormalizedValue(0.5f);
    EXPECT_EQ(seen, (std::vector<float>{4.0f, 5.0f, 3.0f, 4.0f}));
    // The value does change, as the normalized (5 - 3) / (5 - 3) = 1 shows, but the list stays at
    // four entries.
    s.SetValueWithoutNotify(5.0f);
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_FLOAT_EQ(s.NormalizedValue(), 1.0f);
}

TEST(ToggleGroupTest, OneOnAtATimeAndNoSwitchOffByClick) {
    ToggleGroup group;
    Toggle a, b, c;
    std::vector<std::string> log;
    a.onValueChanged = [&](bool on) { log.push_back(std::string("a") + (on ? "1" : "0")); };
    b.onValueChanged = [&](bool on) { log.push_back(std::string("b") + (on ? "1" : "0")); };
    for (Toggle* t : {&a, &b, &c}) {
        t->SetGroup(&group);
    }
    a.SetIsOn(true);
    // Turning b on switches a off first, so a's handler runs before b's.
    b.Click();
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a0", "b1"}));
    EXPECT_EQ(group.ActiveToggle(), &b);
    b.Click();  // the group does not allow switching off
    EXPECT_TRUE(b.IsOn());
    group.allowSwitchOff = true;
    b.Click();
    EXPECT_FALSE(group.AnyTogglesOn());
}

TEST(ToggleGroupTest, DestroyingEitherSideLeavesNoDanglingLink) {
    Toggle kept;
    {
        ToggleGroup group;
        kept.SetGroup(&group);
        // Declared after the group and so destroyed before it: the block ends with a toggle
        // leaving a live group, then the group dying while kept is still linked to it.
        Toggle gone;
        gone.SetGroup(&group);
        EXPECT_EQ(group.Toggles().size(), 2u);
    }
    EXPECT_EQ(kept.Group(), nullptr);
    kept.SetIsOn(true);  // must not touch the dead group
    EXPECT_TRUE(kept.IsOn());
}

TEST(InputFieldTest, TypingBackspaceAndLimitsCountCharactersNotBytes) {
    InputField f;
    f.characterLimit = 5;
    std::vector<std::string> seen;
    f.onValueChanged = [&](const std::string& t) { seen.push_back(t); };
    f.Type("Añ");
    // This fills the limit exactly: 2 + 3 = 5 characters, though they take 8 bytes in UTF-8. Each
    // Backspace below removes one character, two bytes for an accented one.
    f.Type("oñé");
    f.Type("x");  // over the limit: no change
    EXPECT_EQ(f.Text(), "Añoñé");
    f.Backspace();
    EXPECT_EQ(f.Text(), "Añoñ");
    f.Backspace();
    f.Backspace();
    EXPECT_EQ(f.Text(), "Añ");
    EXPECT_EQ(seen, (std::vector<std::string>{"Añ", "Añoñé", "Añoñ", "Año", "Añ"}));
    // The literal is split because a hex escape takes in every hex digit that follows, and the A
    // of the name would be read as part of it.
    f.SetText(
        "\xff\xfe"
        "Ana");  // invalid bytes are dropped
    EXPECT_EQ(f.Text(), "Ana");
    f.SetText("Ana");  // same text: no report
    EXPECT_EQ(seen.back(), "Ana");
    EXPECT_EQ(seen.size(), 6u);
}

TEST(NamedAnimationTest, StatesRunTheirLengthThenFollowOnOrStop) {
    Sprite f1{"a", 0}, f2{"b", 1};
    NamedAnimation anim;
    // Each state gives its name, length in seconds, frames and follow-up state. Two frames share
    // one second, so 0.25 s shows the first and 0.75 s the second.
    anim.states = {{"CoinAnimFront", 1.0f, {&f1, &f2}, "Idle"}, {"Idle", 0.5f, {}, ""}};
    EXPECT_FALSE(anim.Play("Nope"));
    EXPECT_TRUE(anim.Play("CoinAnimFront"));
    EXPECT_EQ(anim.Advance(0.25f), &f1);
    EXPECT_EQ(anim.Advance(0.5f), &f2);
    EXPECT_TRUE(anim.IsInState("CoinAnimFront"));
    // The 0.25 s beyond the first state's length carries over into Idle. Another 0.3 s makes 0.55,
    // past Idle's 0.5, and with no follow-up the animation stops and its state name becomes empty.
    anim.Advance(0.5f);  // 1.25 s: into Idle
    EXPECT_TRUE(anim.IsInState("Idle"));
    EXPECT_NEAR(anim.StateTime(), 0.25f, 1e-6f);
    anim.Advance(0.3f);
    EXPECT_FALSE(anim.IsPlaying());
    EXPECT_EQ(anim.CurrentState(), "");
}

}  // namespace
