#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "backends/headless/HeadlessDriver.h"
#include "backends/store/MemoryPreferenceStore.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "screen/AspectRatio.h"
#include "screen/AspectRatioCameraFitter.h"
#include "screen/Letterboxer.h"

namespace {

// One scene with a main camera of size 3.2 carrying the component under test.
struct Screen {
    explicit Screen(Vec2i size, std::function<void(GameObject&)> attach) : d(size) {
        d.Registry().Register("S", [attach](Scene& s) {
            GameObject& cam = s.CreateObject("Main Camera");
            cam.GetCamera().isMain = true;
            attach(cam);
        });
        d.LoadScene("S");
        d.Step();
    }
    Camera& Cam() { return *d.Find("Main Camera")->camera; }
    HeadlessDriver d;
};

void ExpectRect(const Rect& r, Rect expected) {
    EXPECT_NEAR(r.x, expected.x, 1e-4f);
    EXPECT_NEAR(r.y, expected.y, 1e-4f);
    EXPECT_NEAR(r.width, expected.width, 1e-4f);
    EXPECT_NEAR(r.height, expected.height, 1e-4f);
}

auto WithAspectRatio = [](GameObject& o) { o.AddBehaviour<AspectRatio>(); };

TEST(AspectRatioTest, StartWidensOnlyNarrowerScreens) {
    struct Case {
        Vec2i screen;
        float size;
    };
    const Case cases[] = {
        {{2400, 1080}, 3.2f},                                 // wider: unchanged
        {{1136, 640}, 3.2f},                                  // the design
        {{1600, 1200}, 3.2f * 1.775f / (1600.0f / 1200.0f)},  // narrower: widened
    };
    for (const Case& c : cases) {
        Screen s(c.screen, WithAspectRatio);
        EXPECT_NEAR(s.Cam().orthographicSize, c.size, 1e-4f) << c.screen.x << "x" << c.screen.y;
    }
}

TEST(AspectRatioTest, ResizeRefitsEveryShapeFromTheSceneSize) {
    Screen s({1136, 640}, WithAspectRatio);
    s.d.Resize({2400, 1080});
    s.d.Step();
    EXPECT_NEAR(s.Cam().orthographicSize, 3.2f * 1.775f / (2400.0f / 1080.0f), 1e-4f);
    s.d.Resize({1600, 1200});
    s.d.Step();
    EXPECT_NEAR(s.Cam().orthographicSize, 3.2f * 1.775f / (1600.0f / 1200.0f), 1e-4f);
    s.d.Resize({0, 0});  // minimised: the last fit stays
    s.d.Step();
    EXPECT_NEAR(s.Cam().orthographicSize, 3.2f * 1.775f / (1600.0f / 1200.0f), 1e-4f);
}

TEST(AspectRatioTest, StartedMinimisedFitsFromTheSceneSizeOnceShown) {
    Screen s({0, 0}, WithAspectRatio);
    EXPECT_NEAR(s.Cam().orthographicSize, 3.2f, 1e-4f);
    s.d.Resize({1600, 1200});
    s.d.Step();
    EXPECT_NEAR(s.Cam().orthographicSize, 3.2f * 1.775f / (1600.0f / 1200.0f), 1e-4f);
}

auto WithFitter = [](GameObject& o) { o.AddBehaviour<AspectRatioCameraFitter>(); };

TEST(AspectRatioCameraFitterTest, FitsTheLargestCentredSixteenByNine) {
    struct Case {
        Vec2i screen;
        Rect viewport;
    };
    const Case cases[] = {
        {{2400, 1080}, {0.1f, 0.0f, 0.8f, 1.0f}},
        {{1080, 1080}, {0.0f, 0.21875f, 1.0f, 0.5625f}},
        {{1920, 1080}, {0.0f, 0.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        Screen s(c.screen, WithFitter);
        ExpectRect(s.Cam().viewport, c.viewport);
    }
}

TEST(AspectRatioCameraFitterTest, RefitsOnResizeAndOnIndexChange) {
    Screen s({2400, 1080}, WithFitter);
    s.d.Resize({1080, 1080});
    s.d.Step();
    ExpectRect(s.Cam().viewport, {0.0f, 0.21875f, 1.0f, 0.5625f});
    s.d.Find("Main Camera")->GetBehaviour<AspectRatioCameraFitter>()->currentAspectRatioIndex = 2;
    s.d.Step();  // 9:21 on a square screen
    float w = (9.0f / 1080.0f) / (21.0f / 1080.0f);
    ExpectRect(s.Cam().viewport, {0.5f - w * 0.5f, 0.0f, w, 1.0f});
}

struct LetterboxScreen {
    LetterboxScreen(Vec2i size, int setting) {
        store.SetInt("aspectRatio", setting);
        screen = std::make_unique<Screen>(
            size, [this](GameObject& o) { o.AddBehaviour<Letterboxer>(&store); });
    }
    Letterboxer& Box() { return *screen->d.Find("Main Camera")->GetBehaviour<Letterboxer>(); }
    MemoryPreferenceStore store;
    std::unique_ptr<Screen> screen;
};

TEST(LetterboxerTest, DesignShapedScreensGetTheFullViewportAndNoBars) {
    for (Vec2i size : {Vec2i{1136, 640}, Vec2i{1704, 960}}) {
        LetterboxScreen s(size, 1);
        ExpectRect(s.screen->Cam().viewport, {0.0f, 0.0f, 1.0f, 1.0f});
        EXPECT_EQ(s.screen->d.Find("BackgroundCam"), nullptr);
    }
}

TEST(LetterboxerTest, WideScreenGetsBarsLeftAndRightPaintedByABackgroundCamera) {
    LetterboxScreen s({2400, 1080}, 1);
    const Rect& v = s.screen->Cam().viewport;
    float width = 1.775f / (2400.0f / 1080.0f);
    ExpectRect(v, {(1.0f - width) * 0.5f, 0.0f, width, 1.0f});
    EXPECT_NEAR(v.width, 0.799f, 1e-3f);
    EXPECT_NEAR(v.x, 0.1006f, 1e-4f);
    GameObject* bg = s.screen->d.Find("BackgroundCam");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->camera->depth, INT_MIN);
    EXPECT_EQ(bg->camera->cullingMask, 0u);
    EXPECT_EQ(bg->camera->clearColor, Color::Black());
    // The background pass is drawn first and draws no object.
    s.screen->d.Step();
    const DrawList& frame = s.screen->d.GetEngine().LastDrawList();
    ASSERT_EQ(frame.passes.size(), 2u);
    EXPECT_EQ(frame.passes[0].camera.depth, INT_MIN);
    EXPECT_EQ(frame.passes[0].count, 0);
}

TEST(LetterboxerTest, TallScreenGetsBarsTopAndBottom) {
    LetterboxScreen s({1600, 1200}, 1);
    float h = (1600.0f / 1200.0f) / 1.775f;
    ExpectRect(s.screen->Cam().viewport, {0.0f, (1.0f - h) * 0.5f, 1.0f, h});
}

TEST(LetterboxerTest, OffByDefaultAndChangeARZeroRestoresTheStartViewport) {
    LetterboxScreen off({2400, 1080}, 0);
    ExpectRect(off.screen->Cam().viewport, {0.0f, 0.0f, 1.0f, 1.0f});
    EXPECT_EQ(off.screen->d.Find("BackgroundCam"), nullptr);

    off.Box().changeAR(1);
    EXPECT_NEAR(off.screen->Cam().viewport.width, 0.799f, 1e-3f);
    off.Box().changeAR(0);
    ExpectRect(off.screen->Cam().viewport, {0.0f, 0.0f, 1.0f, 1.0f});
    off.screen->d.Step();
    EXPECT_NE(off.screen->d.Find("BackgroundCam"), nullptr);  // stays in place
}

TEST(LetterboxerTest, ResizeToTheWantedShapeRemovesTheBars) {
    LetterboxScreen s({2400, 1080}, 1);
    s.screen->d.Resize({1136, 640});
    s.screen->d.Step();
    s.screen->d.Step();
    ExpectRect(s.screen->Cam().viewport, {0.0f, 0.0f, 1.0f, 1.0f});
    EXPECT_EQ(s.screen->d.Find("BackgroundCam"), nullptr);
}

TEST(LetterboxerTest, SceneChangeForgetsTheClassWideCameras) {
    LetterboxScreen s({2400, 1080}, 1);
    s.screen->d.Registry().Register("Empty", [](Scene&) {});
    s.screen->d.LoadScene("Empty");
    s.screen->d.Step();
    EXPECT_EQ(Letterboxer::cam, nullptr);
    EXPECT_EQ(Letterboxer::backgroundCam, nullptr);
}

}  // namespace
