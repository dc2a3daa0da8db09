// A window's loop at rest: a frame that looks like the last one drawn is not drawn again, every
// visible change is drawn, and the frame steps (and so timers and network polls) go on at the
// frame rate whether or not anything is drawn.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Backend.h"
#include "engine/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace {

// Counts the frames drawn and records how the loop waits, on a virtual clock.
class PacingBackend final : public Backend {
  public:
    Vec2i ScreenSize() const override { return screen; }
    bool PumpEvents(InputState&) override { return true; }
    void Draw(const DrawList&) override { ++draws; }
    void PlaySound(const SoundClip&) override {}
    std::string SystemLanguage() const override { return "en"; }
    bool OpenURL(std::string_view) override { return true; }
    double NowSeconds() const override { return clock; }
    void SleepUntil(double seconds) override {
        sleeps.push_back(seconds);
        // The clock never runs backwards: a deadline already past leaves it as it is. Time moves
        // only through the two waits, which makes the loop's timing exact and repeatable.
        clock = std::max(clock, seconds);
    }
    // No input ever arrives here, so a wait runs to its deadline. The argument is a point in time
    // on the clock, not a length.
    void WaitForInput(double seconds) override {
        waits.push_back(seconds);
        clock = std::max(clock, seconds);
    }
    bool WantsRedraw() const override { return redraw; }

    Vec2i screen{400, 300};
    int draws = 0;
    bool redraw = false;
    double clock = 0.0;
    std::vector<double> sleeps;
    std::vector<double> waits;
};

// Tells stepped frames from drawn ones: it counts the updates and adds up the time they were
// given, whether or not the frame reached the backend.
struct Clock : Behaviour {
    float seconds = 0.0f;
    int steps = 0;
    void Update(float dt) override {
        seconds += dt;
        ++steps;
    }
};

class FramePacingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The builder runs inside the first Frame(), so the pointers it fills are null until then.
        // Tests must run one frame before they touch an object.
        engine.Registry().Register("S", [this](Scene& s) {
            GameObject& cam = s.CreateObject("cam");
            cam.GetCamera().isMain = true;
            camera = &cam;
            GameObject& card = s.CreateObject("card");
            card.sprite = s.LoadSprite("Images/Cards/1O");
            card.Label().text = "1";
            this->card = &card;
            // One object carries all four controls, so that a change in the state of each can be
            // tested, though it has no picture of its own.
            GameObject& w = s.CreateObject("widgets");
            w.SetHitSize(1.0f, 0.5f);
            w.GetButton();
            w.GetSlider();
            w.GetToggle();
            w.GetInputField();
            widgets = &w;
            clock = &s.CreateObject("clock").AddBehaviour<Clock>();
        });
        engine.SetSkipUnchangedFrames(true);
        engine.LoadScene("S");
    }
    // Runs one frame; whether it was drawn.
    bool Frame() {
        int before = backend.draws;
        engine.Frame(1.0f / 60.0f);
        // Checked on each call: the engine's own report must agree with the number of draws the
        // backend counted.
        EXPECT_EQ(engine.LastFrameDrawn(), backend.draws > before);
        return backend.draws > before;
    }

    PacingBackend backend;
    Engine engine{backend};
    GameObject* camera = nullptr;
    GameObject* card = nullptr;
    GameObject* widgets = nullptr;
    Clock* clock = nullptr;
};

TEST_F(FramePacingTest, AFrameLikeTheLastOneDrawnIsNotDrawnAgain) {
    EXPECT_TRUE(Frame());
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(Frame()) << i;
    }
    // One drawn frame plus five skipped ones make six steps.
    EXPECT_EQ(clock->steps, 6) << "every frame is stepped";
}

TEST_F(FramePacingTest, EveryFrameIsDrawnUnlessAsked) {
    engine.SetSkipUnchangedFrames(false);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Frame());
    }
}

TEST_F(FramePacingTest, EachVisibleChangeIsDrawnOnce) {
    Frame();
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The changes build on each other and run in this order, on one scene. "shown" needs "hidden"
    // before it and "button on" needs "button off", or they would change nothing and the frame
    // would rightly be skipped.
    const std::vector<Change> changes = {
        {"position", [&] { card->position.x += 0.01f; }},
        {"scale", [&] { card->scale.x = -1.0f; }},
        {"rotation", [&] { card->rotation = 3.0f; }},
        {"size",
         [&] {
             card->size = {1.0f, 1.5f};
         }},
        {"tint", [&] { card->color.a = 0.5f; }},
        {"picture", [&] { card->sprite = card->GetScene().LoadSprite("Images/Cards/2O"); }},
        {"label text", [&] { card->label->text = "2"; }},
        {"label colour", [&] { card->label->color = Color::Black(); }},
        {"order", [&] { card->sortingOrder = 5; }},
        {"hidden", [&] { card->visible = false; }},
        {"shown", [&] { card->visible = true; }},
        {"button off", [&] { widgets->button->enabled = false; }},
        {"button on", [&] { widgets->button->enabled = true; }},
        {"slider value", [&] { widgets->slider->SetValueWithoutNotify(0.4f); }},
        {"toggle", [&] { widgets->toggle->SetIsOnWithoutNotify(true); }},
        {"typed text", [&] { widgets->inputField->SetTextWithoutNotify("abc"); }},
        {"focus", [&] { widgets->inputField->focused = true; }},
        {"hit rectangle", [&] { widgets->SetHitSize(2.0f, 0.5f); }},
        {"clear colour", [&] { camera->camera->clearColor = Color::White(); }},
        {"camera size", [&] { camera->camera->orthographicSize = 2.0f; }},
        {"camera move", [&] { camera->position.x = 0.5f; }},
        {"screen",
         [&] {
             backend.screen = {800, 600};
         }},
        {"new object", [&] { card->GetScene().CreateObject("more").Label().text = "x"; }},
    };
    for (const Change& c : changes) {
        c.apply();
        EXPECT_TRUE(Frame()) << c.what;
        // The second frame shows that the state compared against was renewed by the draw. If it
        // were not, each later frame would still differ and be drawn.
        EXPECT_FALSE(Frame()) << c.what << ": drawn again without a change";
    }
}

TEST_F(FramePacingTest, AMovingObjectIsDrawnInEveryFrameUntilItStops) {
    Frame();
    // 0.25 s at 60 frames a second is 15 moving frames. The bounds below allow one either way for
    // rounding of the summed time.
    card->GetScene().Tweens().MoveTo(*card, {2.0f, 0.0f, 0.0f}, 0.25f);
    int drawn = 0;
    for (int i = 0; i < 30; ++i) {
        drawn += Frame() ? 1 : 0;
    }
    EXPECT_GE(drawn, 14);
    EXPECT_LE(drawn, 16);
    // Compared exactly: the tween must land on its target, not near it. The 30 frames last 0.5 s,
    // so it has long been at rest here.
    EXPECT_EQ(card->position.x, 2.0f);
    EXPECT_FALSE(Frame());
}

TEST_F(FramePacingTest, TheBackendMayAskForARedraw) {
    Frame();
    // Nothing in the scene has changed, so the backend's request alone causes this draw. Once the
    // request is gone, skipping resumes.
    backend.redraw = true;
    EXPECT_TRUE(Frame());
    backend.redraw = false;
    EXPECT_FALSE(Frame());
}

// The loop of the game's window: step, then wait for the next frame. At rest the wait is for
// input, with the same deadline: frame steps, and so timers, keep the frame rate.
TEST_F(FramePacingTest, AtRestTheLoopWaitsForInputAndKeepsTheFrameRate) {
    double last = backend.NowSeconds();
    for (int i = 0; i < 300; ++i) {
        double start = backend.NowSeconds();
        // The first step gets 0 seconds, because the clock has not moved since last was read.
        // Later steps get the length of the wait before them.
        engine.Frame(static_cast<float>(start - last));
        last = start;
        // The deadline counts from the start of the frame, not from the moment of the call, so
        // time spent in the frame does not add to the period.
        engine.WaitForNextFrame(start);
    }
    EXPECT_EQ(backend.sleeps.size(), 1u) << "only after the one drawn frame";
    ASSERT_EQ(backend.waits.size(), 299u);
    // The first wait for input belongs to the second frame, which starts at 1/60, so its deadline
    // is 2/60.
    EXPECT_DOUBLE_EQ(backend.waits[0], 2.0 / 60.0);
    // 300 periods of 1/60 s: one sleep and 299 waits for input together make exactly 5 seconds, so
    // resting does not slow the loop.
    EXPECT_NEAR(backend.clock, 5.0, 1e-9);
    EXPECT_EQ(clock->steps, 300);
    // 299 and not 300 periods, since the first step was given 0 seconds.
    EXPECT_NEAR(clock->seconds, 299.0f / 60.0f, 1e-3f);

    engine.SetTargetFrameRate(30);
    double start = backend.NowSeconds();
    engine.Frame(1.0f / 60.0f);
    engine.WaitForNextFrame(start);
    // The new rate applies from the next wait: the deadline is now 1/30 s after the start of the
    // frame.
    EXPECT_DOUBLE_EQ(backend.waits.back(), start + 1.0 / 30.0);
}

}  // namespace
