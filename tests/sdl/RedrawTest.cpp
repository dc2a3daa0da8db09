// What makes the window backend draw a frame whose draw list did not change, and its wait for
// input between frames.
#include <SDL.h>
#include <gtest/gtest.h>

#include "SdlTestSupport.h"
#include "backends/sdl/SdlDrawer.h"
#include "backends/sdl/SdlText.h"
#include "backends/sdl/SdlTextureCache.h"
#include "engine/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace {

TEST(SdlRedrawTest, AnEventEndsTheWaitForInput) {
    auto backend = MakeOffscreenBackend(200, 100);
    ASSERT_TRUE(backend);
    InputState input;
    // Making a window can queue events of its own; taking them out first keeps them from ending
    // the timed wait early.
    backend->PumpEvents(input);  // nothing queued

    double start = backend->NowSeconds();
    backend->WaitForInput(start + 0.05);
    EXPECT_GE(backend->NowSeconds(), start + 0.045) << "without input it waits for the time";

    SDL_Event e{};
    e.type = SDL_USEREVENT;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    start = backend->NowSeconds();
    // The wait asked for is far longer than the 5 seconds allowed, so a slow machine still passes
    // while a missed event fails.
    backend->WaitForInput(start + 30.0);
    EXPECT_LT(backend->NowSeconds(), start + 5.0) << "a queued event ends the wait";
    backend->PumpEvents(input);
}

TEST(SdlRedrawTest, SleepingBetweenFramesEndsAtTheDeadlineNotBefore) {
    auto backend = MakeOffscreenBackend(200, 100);
    ASSERT_TRUE(backend);
    // From half a millisecond to about one frame at 60 Hz. The check allows no slack below the
    // deadline.
    for (double wait : {0.0005, 0.004, 0.0166}) {
        double start = backend->NowSeconds();
        backend->SleepUntil(start + wait);
        EXPECT_GE(backend->NowSeconds(), start + wait) << wait;
    }
}

TEST(SdlRedrawTest, ACaptureOrAnUncoveredWindowAsksForARedraw) {
    auto backend = MakeOffscreenBackend(200, 100);
    ASSERT_TRUE(backend);
    Engine engine(*backend);
    engine.Registry().Register("S",
                               [](Scene& s) { s.CreateObject("cam").GetCamera().isMain = true; });
    engine.SetSkipUnchangedFrames(true);
    engine.LoadScene("S");
    engine.Frame(0.01f);
    // The first frame draws the new scene; the second has the same draw list and is skipped, which
    // is the state the rest starts from.
    engine.Frame(0.01f);
    EXPECT_FALSE(engine.LastFrameDrawn());
    EXPECT_FALSE(backend->WantsRedraw());

    TempDir tmp;
    backend->CaptureNextFrame(tmp.Path() / "shot.png");
    // The scene is still unchanged, so only the capture can cause this drawing.
    engine.Frame(0.01f);
    EXPECT_TRUE(engine.LastFrameDrawn());
    EXPECT_TRUE(backend->CaptureDone()) << backend->CaptureError();

    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    ASSERT_EQ(SDL_PushEvent(&exposed), 1);
    engine.Frame(0.01f);
    EXPECT_TRUE(engine.LastFrameDrawn()) << "an uncovered window is drawn again";
    // No value means whole: the window may have lost any of its pixels, so the last frame cannot
    // be built upon.
    EXPECT_FALSE(backend->Drawer().DrawnAreas()) << "and drawn whole";
    // One exposure asks for one drawing; the next unchanged frame is skipped again.
    engine.Frame(0.01f);
    EXPECT_FALSE(engine.LastFrameDrawn());
}

// A focused text field's caret blinks: the frame is drawn again when it turns on or off.
TEST(SdlRedrawTest, ABlinkingCaretAsksForARedraw) {
    auto backend = MakeOffscreenBackend(200, 100);
    ASSERT_TRUE(backend);
    Engine engine(*backend);
    GameObject* field = nullptr;
    engine.Registry().Register("S", [&](Scene& s) {
        s.CreateObject("cam").GetCamera().isMain = true;
        field = &s.CreateObject("field");
        field->SetHitSize(1.0f, 0.4f);
        field->GetInputField().SetTextWithoutNotify("abc");
    });
    engine.LoadScene("S");
    engine.Frame(0.01f);
    ASSERT_NE(field, nullptr);

    // A drawer of the test's own, on the backend's renderer and textures, lets the test choose the
    // time of each drawing.
    SdlText text(backend->Window().Renderer());
    SdlDrawer drawer(backend->Window().Renderer(), backend->Textures(), text);
    drawer.Draw(engine.LastDrawList(), 10.1);
    EXPECT_FALSE(drawer.CaretChanged(10.9)) << "no caret without focus";
    field->inputField->focused = true;         // as the widget input sets it
    drawer.Draw(engine.LastDrawList(), 10.1);  // caret shown
    EXPECT_FALSE(drawer.CaretChanged(10.5));
    // The question compares with the last Draw and does not alter the answer, so it stays true at
    // 10.99. By 11.2 the caret is shown again, as it was at 10.1, and nothing needs drawing.
    EXPECT_TRUE(drawer.CaretChanged(10.6));
    EXPECT_TRUE(drawer.CaretChanged(10.99));
    EXPECT_FALSE(drawer.CaretChanged(11.2));
}

}  // namespace
