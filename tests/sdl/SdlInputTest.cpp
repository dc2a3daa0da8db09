/*
 * Checks how SDL events become the engine's InputState, and how the backend measures text and
 * reads locale names. An input test calls BeginFrame, queues made-up events, lets PumpEvents carry
 * them into the state and then reads its fields. BeginFrame has to come before PumpEvents, so that
 * the state read afterwards belongs to the new frame. The event queue is SDL's own and shared by
 * the backends of the process, so an event goes to whichever backend pumps next.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "SdlTestSupport.h"
#include "platform/InputState.h"

namespace {

// The event is taken by value because SDL_PushEvent wants a pointer it may write to. A failed
// ASSERT leaves only this helper, so the test itself goes on.
void Push(SDL_Event e) {
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

SDL_Event Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union, so only the member that belongs to the type may be filled in.
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

// SDL gives finger positions as fractions of the window, from 0 to 1, not as pixels.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event KeyEvent(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    return e;
}

TEST(SdlInputTest, MouseArrivesInScreenPixelsWithTheOriginAtTheBottom) {
    auto backend = MakeOffscreenBackend(1136, 640);
    ASSERT_TRUE(backend);
    InputState in;
    in.BeginFrame();
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 100, 40));
    ASSERT_TRUE(backend->PumpEvents(in));
    EXPECT_TRUE(in.mouseDown);
    EXPECT_TRUE(in.mouseHeld);
    EXPECT_FLOAT_EQ(in.mousePosition.x, 100.0f);
    // SDL counts y from the top: 640 - 40 = 600. The release below at 600 gives 40 in the same
    // way.
    EXPECT_FLOAT_EQ(in.mousePosition.y, 600.0f);

    in.BeginFrame();
    Push(Mouse(SDL_MOUSEMOTION, 300, 600));
    Push(Mouse(SDL_MOUSEBUTTONUP, 300, 600));
    ASSERT_TRUE(backend->PumpEvents(in));
    EXPECT_TRUE(in.mouseUp);
    EXPECT_FALSE(in.mouseHeld);
    EXPECT_FLOAT_EQ(in.mousePosition.y, 40.0f);
}

TEST(SdlInputTest, WheelNotchesAddUpAndFollowTheFlippedSetting) {
    auto backend = MakeOffscreenBackend(320, 200);
    ASSERT_TRUE(backend);
    InputState in;
    in.BeginFrame();
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    wheel.wheel.preciseY = 1.0f;
    Push(wheel);
    Push(wheel);
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    wheel.wheel.preciseY = 0.5f;
    Push(wheel);
    ASSERT_TRUE(backend->PumpEvents(in));
    // 1 + 1 - 0.5: the flipped event counts backwards, and the precise value is used, as the whole
    // notches would give 1.
    EXPECT_FLOAT_EQ(in.wheelY, 1.5f);
}

TEST(SdlInputTest, TouchesGetSmallIdsAndPixelPositions) {
    auto backend = MakeOffscreenBackend(1000, 500);
    ASSERT_TRUE(backend);
    InputState in;
    in.BeginFrame();
    Push(Finger(SDL_FINGERDOWN, 987654321, 0.25f, 0.75f));
    Push(Finger(SDL_FINGERDOWN, 42, 0.5f, 0.5f));
    ASSERT_TRUE(backend->PumpEvents(in));
    ASSERT_EQ(in.touchCount, 2);
    EXPECT_EQ(in.GetTouch(0).fingerId, 0);
    EXPECT_EQ(in.GetTouch(1).fingerId, 1);
    EXPECT_FLOAT_EQ(in.GetTouch(0).position.x, 250.0f);
    // 0.75 from the top of 500 pixels is 375, which leaves 125 from the bottom.
    EXPECT_FLOAT_EQ(in.GetTouch(0).position.y, 125.0f);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);

    in.BeginFrame();
    Push(Finger(SDL_FINGERUP, 987654321, 0.3f, 0.75f));
    Push(Finger(SDL_FINGERUP, 42, 0.5f, 0.5f));
    ASSERT_TRUE(backend->PumpEvents(in));
    // A lifted finger can still be read in the frame it ends in, at the place where it was lifted.
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_FLOAT_EQ(in.GetTouch(0).position.x, 300.0f);

    // Once every finger is up the next touch is number 0 again.
    in.BeginFrame();
    Push(Finger(SDL_FINGERDOWN, 7, 0.1f, 0.1f));
    ASSERT_TRUE(backend->PumpEvents(in));
    ASSERT_EQ(in.touchCount, 1);
    EXPECT_EQ(in.GetTouch(0).fingerId, 0);
}

TEST(SdlInputTest, KeysTextAndQuit) {
    auto backend = MakeOffscreenBackend(320, 200);
    ASSERT_TRUE(backend);
    InputState in;
    in.BeginFrame();
    Push(KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
    Push(KeyEvent(SDL_KEYDOWN, SDLK_q));
    Push(KeyEvent(SDL_KEYDOWN, SDLK_KP_ENTER));
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "Ñu");
    Push(text);
    ASSERT_TRUE(backend->PumpEvents(in));
    EXPECT_TRUE(in.GetKeyDown(Key::Escape));
    EXPECT_TRUE(in.GetKeyDown(Key::Q));
    EXPECT_TRUE(in.GetKeyDown(Key::Enter));
    EXPECT_EQ(in.typedText, "Ñu");

    in.BeginFrame();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    // False is how PumpEvents reports that the program should quit.
    EXPECT_FALSE(backend->PumpEvents(in));
}

// The language is the part before the underscore, in lower case; names that carry no language,
// such as C and POSIX, give English.
TEST(SdlBackendTest, LanguageOfLocaleNames) {
    EXPECT_EQ(SdlBackend::LanguageOf("es_ES.UTF-8"), "es");
    EXPECT_EQ(SdlBackend::LanguageOf("ES"), "es");
    EXPECT_EQ(SdlBackend::LanguageOf("en"), "en");
    EXPECT_EQ(SdlBackend::LanguageOf("C"), "en");
    EXPECT_EQ(SdlBackend::LanguageOf("POSIX"), "en");
    EXPECT_EQ(SdlBackend::LanguageOf(""), "en");
}

TEST(SdlBackendTest, MeasuresTextWithTheRealFont) {
    auto backend = MakeOffscreenBackend(320, 200);
    ASSERT_TRUE(backend);
    Vec2 one = backend->MeasureText("Tolvena", 32.0f);
    Vec2 two = backend->MeasureText("Tolvena Tolvena", 32.0f);
    Vec2 lines = backend->MeasureText("Tolvena\nTolvena", 32.0f);
    // The limits are loose so that they do not depend on exact glyph sizes. Two lines are as wide
    // as the wider one and nearly twice as high as one.
    EXPECT_GT(one.x, 60.0f);
    EXPECT_LT(one.x, 180.0f);
    EXPECT_GT(two.x, 1.9f * one.x);
    EXPECT_NEAR(lines.x, one.x, 0.5f);
    EXPECT_GT(lines.y, 1.8f * one.y);
}

}  // namespace

namespace {

TEST(SdlBackendTest, ASecondBackendOutlivingTheFirstKeepsWorking) {
    auto first = MakeOffscreenBackend(320, 200);
    auto second = MakeOffscreenBackend(320, 200);
    ASSERT_TRUE(first && second);
    // Destroying one backend must not shut down SDL or close the fonts while another still uses
    // them.
    first.reset();
    InputState in;
    in.BeginFrame();
    Push(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
    ASSERT_TRUE(second->PumpEvents(in));
    EXPECT_TRUE(in.mouseDown);
    EXPECT_GT(second->MeasureText("Tolvena", 30.0f).x, 50.0f) << "fonts still open";
}

}  // namespace
