/*
 * Checks the tweens of a scene by stepping the headless driver through chosen amounts of time and
 * reading the animated object between steps. The fixture builds a scene with one object and keeps
 * pointers to it and to the scene's tweener. The tests cover delays, easing, loops, sequences,
 * killing and callbacks. One rule stands out: an endless colour loop moves in coarse steps, while
 * the other tweens tested change in each frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "backends/headless/HeadlessDriver.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace {

class TweenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        d.Registry().Register("T", [](Scene& s) { s.CreateObject("box"); });
        d.LoadScene("T");
        // A step of zero length builds the scene without using up any time, so the times in the
        // tests count from 0. The object and the tweener exist only after it.
        d.Step(0.0f);
        box = d.Find("box");
        tweens = &d.CurrentScene()->Tweens();
    }
    HeadlessDriver d;
    GameObject* box = nullptr;
    Tweener* tweens = nullptr;
};

TEST_F(TweenTest, MoveReachesItsTargetAfterDelayAndDurationAndCallsBack) {
    int done = 0;
    tweens->MoveTo(*box, {2.0f, 0.0f, 1.0f}, 0.5f)
        .SetDelay(0.25f)
        .SetEase(Ease::Linear)
        .OnComplete([&] { ++done; });
    d.Step(0.125f, 2);  // still in the delay
    EXPECT_FLOAT_EQ(box->position.x, 0.0f);
    EXPECT_TRUE(tweens->IsTweening(*box));
    // 0.5 s in all, less the delay of 0.25 s, is half of the 0.5 s duration: x = 2 * 0.5 = 1.
    d.Step(0.125f, 2);  // half way
    EXPECT_FLOAT_EQ(box->position.x, 1.0f);
    d.Step(0.125f, 2);  // ends exactly at 0.75 s
    EXPECT_EQ(box->position, (Vec3{2.0f, 0.0f, 1.0f}));
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(tweens->IsTweening(*box));
    d.Step(0.125f, 4);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, NegativeDelayCountsAsZero) {
    // The scale starts at 1, so half of the second gives 1 + (3 - 1) * 0.5 = 2, the same as with
    // no delay.
    tweens->ScaleTo(*box, {3.0f, 3.0f, 1.0f}, 1.0f).SetDelay(-5.0f).SetEase(Ease::Linear);
    d.Step(0.5f);
    EXPECT_FLOAT_EQ(box->scale.x, 2.0f);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    tweens->MoveTo(*box, {4.0f, 0.0f, 0.0f}, 1.0f);
    d.Step(0.5f);
    EXPECT_FLOAT_EQ(box->position.x, 3.0f);  // 4 * (1 - 0.25)
}

TEST_F(TweenTest, KillStopsWithoutCallback) {
    int done = 0;
    tweens->MoveTo(*box, {1.0f, 0.0f, 0.0f}, 1.0f).OnComplete([&] { ++done; });
    tweens->ColorTo(*box, Color{0, 0, 0, 0}, 1.0f);
    d.Step(0.25f);
    // The result is the number of tweens stopped: the move and the colour change.
    EXPECT_EQ(tweens->Kill(*box), 2);
    float x = box->position.x;
    d.Step(1.0f, 2);
    EXPECT_EQ(done, 0);
    // The object stays where the kill found it. It neither jumps to the target nor goes back to
    // the start.
    EXPECT_FLOAT_EQ(box->position.x, x);
    EXPECT_FALSE(tweens->IsTweening(*box));
}

TEST_F(TweenTest, EndlessYoyoGoesForwardAndBackWithoutCompleting) {
    int done = 0;
    tweens->ColorTo(*box, Color{0, 0, 0, 1}, 1.0f)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Yoyo)
        .OnComplete([&] { ++done; });
    d.Step(0.5f);
    EXPECT_FLOAT_EQ(box->color.r, 0.5f);
    d.Step(0.75f);  // 1.25 s: on the way back
    // The first second takes red from 1 to 0 and the next quarter brings it back to 0.25. Both
    // values checked here, 6/12 and 3/12, fall on whole steps, so the stepping of endless colour
    // loops does not disturb them.
    EXPECT_FLOAT_EQ(box->color.r, 0.25f);
    d.Step(1.0f, 20);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(tweens->IsTweening(*box));
}

// An endless colour loop is an ambient pulse: it moves in whole steps of 1/12 of its leg, so
// frames repeat and a window at rest draws only when the colour changes.
TEST_F(TweenTest, EndlessColourLoopMovesInStepsSoItsFramesRepeat) {
    box->color = Color{1, 1, 1, 1};
    tweens->ColorTo(*box, Color{0.75f, 0.65f, 0.30f, 1}, 1.0f).SetLoops(-1, LoopType::Yoyo);
    std::vector<float> blues;
    for (int frame = 0; frame < 240; ++frame) {  // four seconds at 60 fps
        d.Step(1.0f / 60.0f);
        blues.push_back(box->color.b);
    }
    int changes = 0;
    for (std::size_t i = 0; i < blues.size(); ++i) {
        // Turns the colour back into a step number: blue runs from 1 to 0.30, a span of 0.70. A
        // blue of 0.65 gives 0.35 / 0.70 * 12 = 6, a whole step.
        float step = (1.0f - blues[i]) / 0.70f * 12.0f;
        EXPECT_NEAR(step, std::round(step), 1e-3f) << "frame " << i << ": off the steps";
        changes += i > 0 && blues[i] != blues[i - 1] ? 1 : 0;
    }
    // 240 frames are four legs of one second, and a leg has 12 steps, so at most 48 changes. The
    // lower bound of 44 allows one missed step a leg.
    EXPECT_LE(changes, 4 * 12) << "at most one change a step";
    EXPECT_GE(changes, 4 * 11) << "yet every step shows";
    EXPECT_LT(*std::min_element(blues.begin(), blues.end()), 0.31f) << "the pulse reaches its end";
    // A cycle is one leg out and one back, 2 s or 120 frames. Exact equality is possible because
    // the colour takes only the values of its steps.
    for (std::size_t i = 0; i + 120 < blues.size(); ++i) {
        EXPECT_EQ(blues[i], blues[i + 120]) << "frame " << i << " repeats one cycle later";
    }
}

TEST_F(TweenTest, OtherTweensMoveSmoothly) {
    GameObject& other = d.CurrentScene()->CreateObject("other");
    // This loop has an end, so it must not be stepped. The other one is endless but scales, so the
    // stepping must not touch it either.
    tweens->ColorTo(*box, Color{0, 0, 0, 1}, 2.0f).SetLoops(2, LoopType::Yoyo);
    tweens->ScaleTo(other, {2.0f, 2.0f, 1.0f}, 2.0f).SetLoops(-1, LoopType::Yoyo);
    struct Case {
        const char* what;
        std::function<float()> value;
    };
    for (const Case& c : {Case{"a colour tween with an end", [&] { return box->color.r; }},
                          Case{"an endless scale loop", [&] { return other.scale.x; }}}) {
        std::vector<float> seen;
        // 60 frames are one second, half of a leg, so a smooth value never turns back and must
        // differ each time. The second case goes on where the first stopped and covers the other
        // half of its leg.
        for (int frame = 0; frame < 60; ++frame) {
            d.Step(1.0f / 60.0f);
            seen.push_back(c.value());
        }
        std::sort(seen.begin(), seen.end());
        // unique drops equal neighbours only, which is why the values are sorted first. 60 left
        // over means that no two frames showed the same value.
        EXPECT_EQ(std::unique(seen.begin(), seen.end()) - seen.begin(), 60) << c.what;
    }
}

TEST_F(TweenTest, SequenceRunsStepsInTurnWithPauses) {
    std::vector<float> ends;
    Sequence seq = tweens->NewSequence();
    seq.Append(tweens->MoveTo(*box, {1.0f, 0.0f, 0.0f}, 0.5f).SetEase(Ease::Linear))
        .AppendInterval(1.0f)
        .Append(tweens->MoveTo(*box, {1.0f, 2.0f, 0.0f}, 0.5f).SetEase(Ease::Linear))
        .OnComplete(
            [&] { ends.push_back(static_cast<float>(d.CurrentScene()->TimeSinceStart())); });
    // 0.5 for the first move, 1.0 for the pause and 0.5 for the second move.
    EXPECT_FLOAT_EQ(seq.Duration(), 2.0f);
    d.Step(0.25f, 2);
    EXPECT_EQ(box->position, (Vec3{1.0f, 0.0f, 0.0f}));
    d.Step(0.25f, 4);  // the pause
    EXPECT_EQ(box->position, (Vec3{1.0f, 0.0f, 0.0f}));
    // An object counts as tweening through the pause, although nothing moves it.
    EXPECT_TRUE(tweens->IsTweening(*box));
    d.Step(0.25f);
    EXPECT_FLOAT_EQ(box->position.y, 1.0f);  // starts from where the first step left it
    d.Step(0.25f);
    EXPECT_EQ(ends.size(), 1u);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_FALSE(tweens->IsTweening(*box));
}

TEST_F(TweenTest, CallbackMayStartANewTweenOnTheSameObject) {
    // Changes the tweens of the very object whose tween is just completing, so the tweener has to
    // cope with additions and removals while it runs callbacks.
    tweens->ScaleTo(*box, {1.1f, 1.1f, 1.0f}, 1.0f).OnComplete([&] {
        tweens->Kill(*box);
        box->visible = false;
        tweens->ScaleTo(*box, {2.0f, 2.0f, 1.0f}, 1.0f);
    });
    d.Step(0.5f, 2);
    EXPECT_FALSE(box->visible);
    EXPECT_TRUE(tweens->IsTweening(*box));
    // The new tween does not move in the step that created it: the scale is still the end value of
    // the first one.
    EXPECT_FLOAT_EQ(box->scale.x, 1.1f);
}

}  // namespace
